// The command interpreter: dispatch, printing of results, calls, values,
// deffunction, defglobal and both error modes.
#include <gtest/gtest.h>

#include "core/InferenceEngine.h"
#include "core/FactSet.h"
#include "functions/FunctionCall.h"
#include "parser/ClipsLexer.h"
#include "parser/ClipsParser.h"
#include "parser/Streams.h"
#include "values/Exceptions.h"

using namespace ie;

namespace {

class ParserTest : public ::testing::Test {
protected:
    ParserTest() {
        // Every print-out is appended to out whatever the other two arguments are. Run clears out
        // first, so each call answers only its own output.
        engine.OnPrintOut = [this](TInferenceEngine&, const std::string&, const std::string& text) { out += text; };
    }

    // Runs text; answers the print-out, or the error message after "ERROR: ".
    std::string Run(const std::string& text) {
        out.clear();
        try {
            engine.ParseString(text);
        } catch (const std::exception& e) {
            // Output printed before the failure is kept, so results of earlier items appear ahead
            // of "ERROR: ".
            return out + "ERROR: " + e.what();
        }
        return out;
    }

    TInferenceEngine engine;
    std::string out;
};

TEST_F(ParserTest, TopLevelItemsPrintTheirResults) {
    // One engine serves every case, so f defined in one case is called in the next. Results print
    // with CR LF and floats with four decimals. A multifield prints each element followed by a
    // space, so (f 1 2 3) gives "2 3 " and an empty rest an empty line. Definitions and nil print
    // nothing, and (EOF) stops parsing, so the (+ 1 1) after it never runs.
    struct Case {
        const char* text;
        const char* printed;
    } cases[] = {
        {"(+ 1 2)", "3\r\n"},
        {"(* 1.5 2)", "3.0000\r\n"},
        {"abc 12 1.5", "abc\r\n12\r\n1.5000\r\n"},
        {"(defglobal ?*a* = 1 ?*b* = (+ 1 2)) ?*a* ?*b*", "1\r\n3\r\n"},
        {"(deffunction f (?a $?rest) $?rest) (f 1)", "\r\n"},
        {"(f 1 2 3)", "2 3 \r\n"},
        {"nil", ""},
        {"(EOF) (+ 1 1)", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(c.text), c.printed) << c.text;
}

TEST_F(ParserTest, ParseWithoutExecutionPrintsTheCalls) {
    // Parse(false) prints each parsed call instead of running it. The stream and lexer are locals,
    // so the parser's stream is reset before they go out of scope.
    auto parseOnly = [&](const std::string& text) {
        out.clear();
        TStringStream stream(text);
        TIEClipsStream lexer(&stream);
        engine.Parser().SetStream(&lexer);
        engine.Parser().Parse(false);
        engine.Parser().SetStream(nullptr);
        return out;
    };
    EXPECT_EQ(parseOnly("(+ 1 2)"), "(+ 1 2)\r\n");
    // A call headed by a variable prints as __get-var with the variable first. Leading comments
    // are echoed line by line before the call.
    EXPECT_EQ(parseOnly("(?x 1 2)"), "(__get-var ?x 1 2)\r\n");
    // A slot-value pair prints as its multifield inside parentheses.
    EXPECT_EQ(parseOnly("(modify ?f (name \"x\") (n 1 2))"), "(modify ?f (name \"x\" ) (n 1 2  ))\r\n");
    EXPECT_EQ(parseOnly("(foo (a 1) 2.5)"), "(foo (a 1) 2.5000)\r\n");
    EXPECT_EQ(parseOnly("(foo ((1 2) (3 4)))"), "(foo (1 2) (3 4) )\r\n");
    EXPECT_EQ(parseOnly("; note\r\n(foo)"), "; note\r\n(foo)\r\n");
    EXPECT_EQ(parseOnly("; one\r\n;; two\r\n(foo)"), "; one\r\n;; two\r\n(foo)\r\n");
}

TEST_F(ParserTest, ErrorsNameTheirContextLineAndEcho) {
    // A parse error reads "Parsing Error, ", the reason, " in " the routine that found it, " at
    // line N: ", and the tokens read so far in the construct, each followed by a space. In "(+
    // 1\n2" the echo shows the break as CR LF and ends with EOF. Unknown variables and functions
    // give bare messages without this context.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"\"str\"", "Parsing Error, Unexpected symbol, expected a \"(\", constant, or global variable: \\\"str\"\\ in "
                    "GetConstructType at line 1: \\\"str\"\\ "},
        {"(defglobal ?a = 1)",
         "Parsing Error, Bad Variable Name, must start and end with an asterisk: a in ParseVariable at line 1: ( "
         "defglobal ?a "},
        {"(defglobal ?*a* 1)", "Parsing Error, Expected \"=\" in ParseVariable at line 1: ( defglobal ?*a* 1 "},
        {"(deffunction)", "Parsing Error, Missing name in ParseFunction at line 1: ( deffunction ) "},
        {"(deffunction f ?x)", "Parsing Error, Expected \"(\" in ParseFunction at line 1: ( deffunction f ?x "},
        {"(deffunction f () [)", "Parsing Error, Unexpected character found: \"[\" in ParseFunction at line 1: ( "
                                 "deffunction f ( ) [ "},
        {"(\"x\")", "Parsing Error, Missing name in ParseFunCall at line 1: ( \\\"x\"\\ "},
        {"(+ 1\n2", "Parsing Error, Unexpected end of stream in ParseFunCall at line 2: ( + 1 \r\n2 EOF "},
        {"?nobody", "Unknown variable name: nobody"},
        {"(nofun 1)", "Function is unimplemented or unassigned: nofun"},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(c.text), std::string("ERROR: ") + c.message) << c.text;
}

TEST_F(ParserTest, CollectingModeFilesGoodItemsAndReportsAllErrors) {
    // In this mode good items are still filed and run, here ok1 and (+ 1 1), giving "1\r\n2\r\n".
    // Errors are collected and raised together at the end after the summary line.
    engine.SetParserErrorHandling(TErrorHandling::ehRaiseAllAtEnd);
    std::string r = Run("(deffunction ok1 () 1) (nofun) (defglobal ?x = 1) (ok1) \"s\" (+ 1 1)");
    EXPECT_EQ(r.substr(0, r.find("ERROR")), "1\r\n2\r\n");
    EXPECT_NE(r.find("ERROR: Errors parsing stream:\r\nParsing Error, Function is unimplemented or unassigned: "
                     "nofun in Parse at line 1: ( nofun ) \r\n"),
              std::string::npos)
        << r;
    EXPECT_NE(r.find("Bad Variable Name"), std::string::npos);
    EXPECT_NE(r.find("Unexpected symbol"), std::string::npos);

    // One error: its message followed by CR LF, without the summary line.
    EXPECT_EQ(Run("(nofun)"),
              "ERROR: Parsing Error, Function is unimplemented or unassigned: nofun in Parse at line 1: ( nofun ) \r\n");

    // A stray ")" is reported on its own and the next command still runs.
    r = Run(") (+ 2 2)");
    EXPECT_EQ(r.substr(0, r.find("ERROR")), "4\r\n");

    // With a maximum of one error, the second error ends parsing, so a2 is reported and a3 is
    // never reached.
    engine.SetParserMaxErrors(1);
    r = Run("(a1) (a2) (a3) (+ 1 2)");
    EXPECT_EQ(r.find("a3"), std::string::npos) << "parsing stops after the second error";
    EXPECT_NE(r.find("a2"), std::string::npos);
}

// OnParse hands over the filed rule or fact set (nothing after another
// construct, or for a rule that was not filed), with the type ptNone.
TEST_F(ParserTest, OnParseCarriesTheFiledRuleOrFactSet) {
    std::vector<std::pair<TParsedType, void*>> seen;
    engine.Parser().OnParse = [&](TIEClipsParser&, TParsedType type, void* object, const IIEValue&) {
        seen.emplace_back(type, object);
    };
    Run("(defrule r (a) => ) (deffacts s (a)) (deftemplate t (slot x)) (+ 1 2)");
    ASSERT_EQ(seen.size(), 5u);  // and the end of the text
    EXPECT_EQ(seen[0], std::make_pair(TParsedType::ptNone, static_cast<void*>(engine.FindRule("r"))));
    ASSERT_EQ(seen[1].first, TParsedType::ptNone);
    ASSERT_NE(seen[1].second, nullptr);
    EXPECT_EQ(std::string(static_cast<TFactSet*>(seen[1].second)->FactSetName()), "s");
    EXPECT_EQ(seen[2], std::make_pair(TParsedType::ptNone, static_cast<void*>(nullptr)));
    EXPECT_EQ(seen[3], std::make_pair(TParsedType::ptFunCall, static_cast<void*>(nullptr)));

    // Rule r already exists from the first Run, so under dcIgnore the second definition is
    // dropped.
    engine.SetDuplicateConstructs(TDuplicateConstructs::dcIgnore);
    seen.clear();
    Run("(defrule r (b) => )");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], std::make_pair(TParsedType::ptNone, static_cast<void*>(nullptr)));
}

TEST_F(ParserTest, LongEchoIsShortenedToBothEnds) {
    // Ten-byte groups are added until the text reaches 300 bytes. The echo keeps its first 128 and
    // last 128 bytes with "... \r\n" between them, 262 bytes in all.
    std::string args;
    while (args.size() < 300) args += "abcdefghi ";
    std::string r = Run("(nofun " + args);
    const std::string prefix = "at line 1: ";
    size_t at = r.find(prefix);
    ASSERT_NE(at, std::string::npos) << r;
    std::string echo = r.substr(at + prefix.size());
    EXPECT_EQ(echo.size(), 128u + 6u + 128u) << echo;
    EXPECT_EQ(echo.substr(128, 6), "... \r\n");
}

TEST_F(ParserTest, DeepNestingAndRecursionGiveErrorsNotCrashes) {
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "(+ 1 ";
    // 5000 nested calls exceed the parse nesting limit of 256, and a self-calling deffunction
    // exceeds the call depth limit of 512. Both end in errors instead of exhausting the stack.
    EXPECT_NE(Run(deep + std::string(5000, ')')).find("nested deeper than 256"), std::string::npos);
    EXPECT_NE(Run("(deffunction r (?x) (r ?x)) (r 1)").find("nested deeper than 512"), std::string::npos);
    EXPECT_EQ(Run("(+ 1 1)"), "2\r\n");  // the engine is still usable
}

TEST_F(ParserTest, DeffunctionBindingAndCounts) {
    // Arguments beyond a deffunction's parameters are accepted and not evaluated, otherwise
    // (nofun) would fail. A multifield parameter can be empty, but the single parameters before it
    // must still be given.
    EXPECT_EQ(Run("(deffunction two (?a ?b) (+ ?a ?b)) (two 1 2 (nofun))"), "3\r\n")
        << "a third argument is never evaluated";
    EXPECT_EQ(Run("(deffunction g (?a $?r) (length$ ?r)) (g)"), "ERROR: Too few arguments for g");
    EXPECT_EQ(Run("(deffunction h () ) (h)"), "") << "no actions: nil";
    // Redefinition replaces the function (overwrite is the default).
    EXPECT_EQ(Run("(deffunction k () 1) (deffunction k () 2) (k)"), "2\r\n");
    engine.SetDuplicateConstructs(TDuplicateConstructs::dcError);
    // With dcError a second definition of an existing name is refused, and the name is quoted in
    // the message.
    EXPECT_EQ(Run("(deffunction k () 3)"), "ERROR: Function Name already exists: \"k\"");
}

TEST_F(ParserTest, DeffunctionPrintsItsDefinition) {
    Run("(deffunction f (?a $?r) \"adds\" (+ ?a 1) ?a)");
    IUserFunction fn;
    ASSERT_TRUE(engine.FindFunction("f", fn));
    // The definition prints with each action, the comment string included, on its own line
    // indented by four spaces, and the closing parenthesis alone on the last line.
    EXPECT_EQ(fn->PrintForm(), "(deffunction f (?a $?r)\r\n    \"adds\"\r\n    (+ ?a 1)\r\n    ?a\r\n)\r\n");
}

TEST(FunctionCall, UnresolvedCallFindsALaterDefinition) {
    TInferenceEngine engine;
    // The call is built before any function of that name exists. Because it looks the name up when
    // evaluated, it fails first and returns 7 once the deffunction is parsed.
    IFunCall call(new TFunctionCall(&engine, "later"));
    EXPECT_THROW(call->Evaluate(&engine.RootContext()), EIEException);
    engine.ParseString("(deffunction later () 7)");
    EXPECT_EQ(call->Evaluate(&engine.RootContext())->PrintForm(), "7");
}

TEST(FunctionCall, CountsAndSynopsis) {
    TUserFunction fn;
    // ArgumentString lists the required arguments plainly and nests each optional one in brackets.
    // Raising the minimum above the maximum raises the maximum, and lowering the maximum below the
    // minimum lowers the minimum. BuildSynopsis with minimum 0 makes every name optional, and with
    // a minimum above the maximum it gives an empty string.
    fn.SetMinArgumentCount(1);
    fn.SetMaxArgumentCount(3);
    EXPECT_EQ(fn.ArgumentString(), "<expression>[ <expression>[ <expression>]]");
    fn.SetMinArgumentCount(5);
    EXPECT_EQ(fn.StoredMaxArgumentCount(), 5);
    fn.SetMaxArgumentCount(2);
    EXPECT_EQ(fn.StoredMinArgumentCount(), 2);
    EXPECT_EQ(BuildSynopsis(0, 2, " <a> <b>"), "[ <a>[ <b>]]");
    EXPECT_EQ(BuildSynopsis(2, 1, ""), "");
}

}  // namespace
