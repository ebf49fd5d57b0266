// Input and output of the standard package and the engine's logical streams:
// print-out text building, format, read and readline routing, open/close,
// files, capture, batch, load, exit, version and values read from text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "core/IOStreams.h"
#include "packages/StandardTestEngine.h"
#include "parser/ClipsLexer.h"
#include "parser/Streams.h"
#include "parser/TextStream.h"
#include "values/Exceptions.h"

namespace ie {
namespace {

namespace fs = std::filesystem;
using test::TCase;

// Fixture giving each test a private temporary directory for the files that open, batch, load,
// dribble-on, remove and rename work on.
class StandardIOTest : public test::StandardEngineTest {
protected:
    // The directory name joins the process id and the current test's name, so separate tests and
    // concurrent runs do not share files; remove_all clears anything left under the same name
    // before the directory is created empty.
    StandardIOTest() {
        dir = fs::temp_directory_path() /
              ("ie_std_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Deletes the directory with every file a test wrote into it.
    ~StandardIOTest() override { fs::remove_all(dir); }

    // A path in the test's directory, as a quoted string of the language.
    std::string Q(const std::string& name) const { return "\"" + (dir / name).string() + "\""; }
    // The unquoted path, for comparing with error messages that put their own quotes around it.
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // Binary mode writes "\n" unchanged; the temporary stream closes, and so flushes, at the end
    // of the statement.
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    // Reads the whole file in binary mode, so the "\r\n" line ends the engine writes are seen as
    // they are.
    std::string Contents(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Set by the constructor and removed by the destructor.
    fs::path dir;
};

// ---------------------------------------------------------------- output

TEST_F(StandardIOTest, PrintOutBuildsOneTextAndSendsItOnce) {
    // One (logical name, text) pair per OnPrintOut call, so a test sees how many sends happen and
    // in which order.
    std::vector<std::pair<std::string, std::string>> calls;
    engine.OnPrintOut = [&](TInferenceEngine&, const std::string& name, const std::string& text) {
        calls.emplace_back(name, text);
    };
    // Each expected text is that of the last send: floats get four decimals (2.5 gives 2.5000),
    // lowercase crlf becomes "\r\n" while CRLF prints as a word, and nil prints nothing.
    const TCase cases[] = {
        {"(printout t a 1 2.5 crlf)", "a12.5000\r\n"},
        {"(printout t (create$ a b))", "(a b )"},
        {"(printout t \"s t\" CRLF crlf)", "s tCRLF\r\n"},
        {"(printout t (gensym*) \"|\" nil \"|\")", "gen1||"},
        {"(printout t)", ""},
        {"(printout)", ""},
        // a printout nested in an argument builds and sends its own text first
        {"(printout t a (printout t inner) b)", "ab"},
    };
    // calls is cleared per case; the outer printout sends last, so calls.back() holds its text
    // even when a nested printout sent first.
    for (const TCase& c : cases) {
        calls.clear();
        engine.ParseString(c.text);
        ASSERT_FALSE(calls.empty()) << c.text;
        EXPECT_EQ(calls.back().first, "t") << c.text;
        EXPECT_EQ(calls.back().second, c.expected) << c.text;
    }
    // Only the last case's sends remain after the loop: "inner" from the nested call, then "ab".
    EXPECT_EQ(calls.size(), 2u);  // the nested printout and the outer one
    EXPECT_EQ(calls.front().second, "inner");
    // the logical name is evaluated after the text arguments
    calls.clear();
    // The two text arguments send "value" and then "name" before the name argument's own printout
    // runs.
    engine.ParseString("(printout (printout t name) (printout t value))");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].second + calls[1].second, "valuename");
    // The outer send's logical name is the result of the nested printout, which is empty.
    EXPECT_EQ(calls[2].first, "");
}

TEST_F(StandardIOTest, FormatWritesAndReturnsNothing) {
    EXPECT_EQ(Run("(format t \"%d-%d\" 1 2)"), "1-2");
    out.clear();
    EXPECT_EQ(Eval("(format t \"%s%n\" x)"), "");
    EXPECT_EQ(out, "x\r\n");
    // the control string is taken as written, the arguments are evaluated
    EXPECT_EQ(Run("(format t \"%d\" (+ 1 2))"), "3");
    // format with nil still gives "5" from Run, while the t cases above write the formatted text.
    EXPECT_EQ(Run("(format nil \"%d\" 5)"), "5");  // no logical name suppresses printing
    // format needs at least a logical name and a control string.
    EXPECT_EQ(Error("(format t)"), "Too few arguments for format");
}

TEST_F(StandardIOTest, PrintOutToUnknownNames) {
    // With a handler assigned, text for an unknown logical name is dropped without an error.
    EXPECT_EQ(Run("(printout nowhere x)"), "");  // dropped while OnPrintOut is assigned
    // A bare engine has no OnPrintOut handler: "t" still works, but an unknown name raises.
    TInferenceEngine bare;
    EXPECT_NO_THROW(bare.ParseString("(printout t x)"));
    try {
        bare.ParseString("(printout nowhere x)");
        FAIL();
    } catch (const EIEException& e) {
        EXPECT_STREQ(e.what(), "Function is unimplemented or unassigned: printout");
    }
}

// ---------------------------------------------------------------- input

TEST_F(StandardIOTest, ReadAndReadLineFromStandardInputEvents) {
    // Queue of replies to the handler; the empty second entry is what reads as EOF.
    std::vector<std::string> lines = {"a line", ""};
    std::vector<std::string> asked;
    // The handler gets the logical name and fills text by reference, taking the next queued line
    // on each call.
    engine.OnReadLine = [&](TInferenceEngine&, const std::string& id, std::string& text) {
        asked.push_back(id);
        text = lines.front();
        lines.erase(lines.begin());
    };
    EXPECT_EQ(Eval("(readline)"), "\"a line\"");
    EXPECT_EQ(Eval("(readline t)"), "EOF");  // an empty line reads as EOF
    // Both calls ask for "t", so readline without a name reads from "t".
    EXPECT_EQ(asked, (std::vector<std::string>{"t", "t"}));

    // A lexer over a fixed string; the OnReadToken handler below hands out its tokens one per
    // read.
    TIEClipsStream lexer(std::make_unique<TStringStream>("word 12 2.5 \"s\" ( ?v"));
    engine.OnReadToken = [&](TInferenceEngine&, const std::string&, IStreamToken& token) {
        token = lexer.ReadToken();
    };
    // A string token keeps its quotes, "(" and ?v come back as single tokens, and once the string
    // is used up read gives EOF.
    const TCase reads[] = {{"(read)", "word"}, {"(read t)", "12"}, {"(float (read))", "2.5000"},
                           {"(read)", "\"s\""}, {"(read)", "("},     {"(read)", "?v"},
                           {"(read)", "EOF"}};
    for (const TCase& c : reads) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
    // The lexer is exhausted, so ?n is bound to EOF, which is not an integer.
    EXPECT_EQ(Eval("(integerp (bind ?n (read)))"), "FALSE");  // EOF again

    // A handler that leaves token as it is makes read return EOF.
    engine.OnReadToken = [](TInferenceEngine&, const std::string&, IStreamToken&) {};
    EXPECT_EQ(Eval("(read)"), "EOF");  // a handler that gives no token: end of input
}

// With neither OnReadLine nor OnReadToken assigned, readline and read each raise their own
// message.
TEST_F(StandardIOTest, ReadingWithoutHandlersRaises) {
    EXPECT_EQ(Error("(readline)"),
              "The readline event has not been implemented or unassigned.\r\nWarning: Implementation of this "
              "function requires a blocking mechanism, \r\nsuch as ShowModal, or the use of threads");
    EXPECT_EQ(Error("(read)"),
              "The read event has not been implemented or unassigned.\r\nWarning: Implementation of this "
              "function requires a blocking mechanism, \r\nsuch as ShowModal, or the use of threads");
}

// ---------------------------------------------------------------- streams and files

TEST_F(StandardIOTest, OpenWriteAppendAndReadBack) {
    // open returns the logical name and files the stream under it in the engine's stream table.
    EXPECT_EQ(Eval("(open " + Q("f.txt") + " out \"w\")"), "out");
    EXPECT_EQ(engine.IOStreams().Count(), 1);
    // Text written to the stream shows up in the file by the time close returns.
    Run("(printout out \"first line\" crlf 42 \" \" 2.5 crlf) (format out \"%s%n\" tail) (close out)");
    EXPECT_EQ(Contents("f.txt"), "first line\r\n42 2.5000\r\ntail\r\n");
    // Mode "a" adds to the end of the existing text.
    Run("(open " + Q("f.txt") + " app \"a\") (printout app more crlf) (close app)");
    EXPECT_EQ(Contents("f.txt"), "first line\r\n42 2.5000\r\ntail\r\nmore\r\n");

    // Given as a string, the name comes back as a string; later reads with in and "in" reach the
    // same stream.
    EXPECT_EQ(Eval("(open " + Q("f.txt") + " \"in\")"), "\"in\"");  // a clone of the name value
    // A word read at the end of a line takes the line break with it.
    const TCase reads[] = {{"(readline in)", "\"first line\""}, {"(read in)", "42"},
                           {"(read in)", "2.5000"},              {"(readline in)", "\"tail\""},
                           {"(read \"in\")", "more"},             {"(readline in)", "EOF"},
                           {"(read in)", "EOF"}};
    for (const TCase& c : reads) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
    // close removes the stream from the table.
    EXPECT_EQ(Eval("(close in)"), "TRUE");
    EXPECT_EQ(engine.IOStreams().Count(), 0);

    // "a" creates a missing file; "r+" reads and writes an existing one
    Run("(open " + Q("new.txt") + " n a) (printout n x) (close n)");
    // Mode "a" created the file that did not exist.
    EXPECT_EQ(Contents("new.txt"), "x");
    // "r+" reads x, and then y is written after it, leaving "xy".
    Run("(open " + Q("new.txt") + " rw \"r+\") (bind ?t (read rw)) (printout rw y) (close rw)");
    EXPECT_EQ(Eval("?t"), "x");
    EXPECT_EQ(Contents("new.txt"), "xy");
}

TEST_F(StandardIOTest, OpenAndCloseErrors) {
    // Access modes are matched case-sensitively, so "R" is refused like "q".
    EXPECT_EQ(Error("(open " + Q("x") + " s q)"), "Invalid File Access Specifier: \"q\"");
    EXPECT_EQ(Error("(open " + Q("x") + " s R)"), "Invalid File Access Specifier: \"R\"");
    EXPECT_FALSE(fs::exists(dir / "x"));  // the mode is checked before the file is touched
    const std::string missing = Error("(open " + Q("missing.txt") + " s)");
    // rfind with position 0 is a starts-with test on the message.
    EXPECT_EQ(missing.rfind("Cannot open file \"" + Path("missing.txt") + "\".", 0), 0u) << missing;
    // "r+" does not create a missing file.
    EXPECT_NE(Error("(open " + Q("missing.txt") + " s \"r+\")"), "no error");
    // A file in a directory that does not exist cannot be created.
    EXPECT_NE(Error("(open " + Q("nodir/x.txt") + " s w)"), "no error");
    EXPECT_EQ(engine.IOStreams().Count(), 0);  // nothing was filed

    Run("(open " + Q("a.txt") + " a w) (open " + Q("b.txt") + " b w)");
    // close handles its names left to right and stops at the first unknown one, so a is already
    // closed and b remains.
    EXPECT_EQ(Error("(close a nope b)"), "Invalid stream name: nope");
    EXPECT_EQ(engine.IOStreams().Names(), std::vector<std::string>{"b"});  // a was closed before the error
    // close without arguments closes every stream, and on an empty table it still returns TRUE.
    EXPECT_EQ(Eval("(close)"), "TRUE");
    EXPECT_EQ(engine.IOStreams().Count(), 0);
    EXPECT_EQ(Eval("(close)"), "TRUE");

    // text written to a stream opened for reading is reported when it closes
    Write("ro.txt", "data");
    // Without a mode the file is opened for reading; the printout to it raises nothing at once.
    Run("(open " + Q("ro.txt") + " ro) (printout ro lost)");
    // The failed write surfaces on close, yet the stream is still removed and the file keeps its
    // text.
    EXPECT_EQ(Error("(close ro)"), "Stream write error: ro");
    EXPECT_EQ(engine.IOStreams().Count(), 0);
    EXPECT_EQ(Contents("ro.txt"), "data");
}

TEST_F(StandardIOTest, ReopeningANameFollowsDuplicateConstructs) {
    Run("(open " + Q("one.txt") + " s w) (printout s 1)");
    // Under the default duplicate setting the new stream replaces the old one, which is closed, so
    // one.txt holds only "1".
    Run("(open " + Q("two.txt") + " s w) (printout s 2)");  // replaces (and closes) the first stream
    EXPECT_EQ(Contents("one.txt"), "1");
    EXPECT_EQ(engine.IOStreams().Count(), 1);

    // With dcIgnore three.txt is created, but s stays bound to two.txt, so "3" lands there.
    engine.SetDuplicateConstructs(TDuplicateConstructs::dcIgnore);
    Run("(open " + Q("three.txt") + " s w) (printout s 3)");
    EXPECT_TRUE(fs::exists(dir / "three.txt"));

    // With dcError the open raises and the table is left as it was.
    engine.SetDuplicateConstructs(TDuplicateConstructs::dcError);
    EXPECT_EQ(Error("(open " + Q("four.txt") + " s w)"), "Duplicate streams defined with same name: \"s\"");
    // Closing s puts "2" and "3" into two.txt; three.txt stays empty.
    Run("(close s)");
    EXPECT_EQ(Contents("two.txt"), "23");
    EXPECT_EQ(Contents("three.txt"), "");
}

// rename and remove report failure as FALSE instead of raising.
TEST_F(StandardIOTest, RemoveAndRename) {
    Write("a.txt", "data");
    fs::create_directory(dir / "sub");
    // The second rename fails because a.txt was already moved; remove fails on a file already
    // gone, on a directory, which stays, and on an empty name.
    const std::pair<std::string, std::string> cases[] = {
        {"(rename " + Q("a.txt") + " " + Q("b.txt") + ")", "TRUE"},
        {"(rename " + Q("a.txt") + " " + Q("c.txt") + ")", "FALSE"},
        {"(remove " + Q("b.txt") + ")", "TRUE"},
        {"(remove " + Q("b.txt") + ")", "FALSE"},
        {"(remove " + Q("sub") + ")", "FALSE"},
        {"(remove \"\")", "FALSE"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Eval(text), expected) << text;
    EXPECT_TRUE(fs::exists(dir / "sub"));

    // an existing file of the new name is not replaced
    Write("x.txt", "x");
    Write("y.txt", "y");
    // rename does not overwrite an existing file of the new name.
    EXPECT_EQ(Eval("(rename " + Q("x.txt") + " " + Q("y.txt") + ")"), "FALSE");
    EXPECT_EQ(Contents("y.txt"), "y");
    // the new name is evaluated first
    EXPECT_EQ(Run("(rename (printout t old) (printout t new))"), "newoldFALSE\r\n");
}

// ---------------------------------------------------------------- capture

TEST_F(StandardIOTest, DribbleCapturesStandardOutputOnly) {
    // dribble-on's own TRUE is captured into d.txt, so nothing reaches standard output.
    EXPECT_EQ(Run("(dribble-on " + Q("d.txt") + ")"), "");
    // Top-level results are captured as well (3 from the sum, s from open), while the printout to
    // s goes to its own file.
    Run("(printout t captured crlf) (+ 1 2) (open " + Q("s.txt") + " s w) (printout s stream)");
    EXPECT_EQ(out, "");
    // Capture has ended when dribble-off's TRUE is printed, so it reaches standard output.
    EXPECT_EQ(Run("(dribble-off) (printout t shown)"), "TRUE\r\nshown");
    EXPECT_EQ(Contents("d.txt"), "TRUE\r\ncaptured\r\n3\r\ns\r\n");
    // dribble-off without a capture running still returns TRUE.
    EXPECT_EQ(Eval("(dribble-off)"), "TRUE");

    // a second dribble-on moves the capture; a file that cannot be created gives FALSE and keeps it
    Run("(dribble-on " + Q("d1.txt") + ") (dribble-on " + Q("d2.txt") + ") (dribble-on " + Q("no/dir.txt") +
        ") (dribble-off)");
    // d1.txt gets only the first dribble-on's TRUE; the second moves capture to d2.txt, which then
    // receives the second's TRUE and the failed third's FALSE, while dribble-off's TRUE goes to
    // standard output.
    EXPECT_EQ(Contents("d1.txt"), "TRUE\r\n");
    EXPECT_EQ(Contents("d2.txt"), "TRUE\r\nFALSE\r\n");
    // dribble-on gives FALSE when the file cannot be created.
    EXPECT_EQ(Eval("(dribble-on " + Q("sub-is-missing/x") + ")"), "FALSE");
}

// ---------------------------------------------------------------- batch, load, exit

TEST_F(StandardIOTest, BatchExecutesCommandsAndReadsFromTheSameStream) {
    // Each read and readline takes its input from the batch file itself: the word, the line or the
    // token that follows it.
    Write("b.bat",
          "(printout t start crlf)\n"
          "(bind ?w (read))\n"
          "hello\n"
          "(bind ?l (readline))\n"
          "a whole line\n"
          "(bind ?n (read)) 7\n"
          "(printout t ?w / ?l / ?n crlf)\n");
    // Every read echoes its input before the command's result is printed.
    EXPECT_EQ(Run("(batch " + Q("b.bat") + ")"),
              "start\r\n"
              "hello\r\nhello\r\n"                    // echo of the read, then the command's result
              "a whole line\r\n\"a whole line\"\r\n"  // the rest of the command's line was blank
              "7\r\n7\r\n"
              "hello/a whole line/7\r\n"
              "TRUE\r\n");
    // The input redirection set up for the batch is cleared when it ends.
    EXPECT_EQ(engine.IOStreams().InputRedirection(), nullptr);
    // after the batch, standard input is the event again
    EXPECT_NE(Error("(read)"), "no error");

    // A batch file that cannot be opened raises the same "Cannot open file" message as open.
    const std::string missing = Error("(batch " + Q("missing.bat") + ")");
    EXPECT_EQ(missing.rfind("Cannot open file", 0), 0u) << missing;
}

TEST_F(StandardIOTest, BatchErrorsRestoreTheParserAndRedirection) {
    // The failing call in the middle stops the rest of the file as well as the outer printout.
    Write("bad.bat", "(printout t one crlf)\n(nosuchfunction)\n(printout t two crlf)\n");
    EXPECT_EQ(Error("(batch " + Q("bad.bat") + ") (printout t never)"),
              "Function is unimplemented or unassigned: nosuchfunction");
    // Only the command before the error printed.
    EXPECT_EQ(out, "one\r\n");
    // The redirection is cleared even though the batch ended with an error.
    EXPECT_EQ(engine.IOStreams().InputRedirection(), nullptr);
    // The engine still runs commands normally afterwards.
    EXPECT_EQ(Run("(printout t ok)"), "ok");

    // nested batches restore the outer redirection
    Write("inner.bat", "(bind ?i (read)) inner-token\n");
    // The outer file runs the inner batch and then reads its own next token, so the inner
    // redirection gives way to the outer one.
    Write("outer.bat", "(batch " + Q("inner.bat") + ")\n(bind ?o (read))\nouter-token\n");
    Run("(batch " + Q("outer.bat") + ")");
    EXPECT_EQ(Eval("?i"), "inner-token");
    EXPECT_EQ(Eval("?o"), "outer-token");
}

TEST_F(StandardIOTest, ExitInsideBatchOrLoadEndsTheOuterCommandToo) {
    Write("exit.bat", "(printout t before crlf)\n(exit)\n(printout t after crlf)\n");
    // Both parser error modes must stop at the exit in the same way.
    for (TErrorHandling handling : {TErrorHandling::ehRaiseImmediate, TErrorHandling::ehRaiseAllAtEnd}) {
        // A fresh engine per mode, so ExitRequested starts unset.
        TInferenceEngine e;
        e.SetParserErrorHandling(handling);
        std::string printed;
        e.OnPrintOut = [&](TInferenceEngine&, const std::string&, const std::string& t) { printed += t; };
        // exit raises EAbort, which may leave ParseString; it is caught so the checks below still
        // run.
        try {
            e.ParseString("(batch " + Q("exit.bat") + ") (printout t outer)");
        } catch (const EAbort&) {
        }
        // Neither the line after (exit) nor the outer printout ran.
        EXPECT_EQ(printed, "before\r\n") << int(handling);
        EXPECT_TRUE(e.ExitRequested());
        EXPECT_EQ(e.IOStreams().InputRedirection(), nullptr);

        // The same file run through load instead of batch.
        TInferenceEngine l;
        l.SetParserErrorHandling(handling);
        printed.clear();
        // Reuses the handler that appends to printed.
        l.OnPrintOut = e.OnPrintOut;
        try {
            l.ParseString("(load " + Q("exit.bat") + ") (printout t outer)");
        } catch (const EAbort&) {
        }
        EXPECT_EQ(printed, "before\r\n") << int(handling);
        EXPECT_TRUE(l.ExitRequested());
    }
}

TEST_F(StandardIOTest, LoadRunsTheFileAndPropagatesErrors) {
    Write("c.clp", "(deffunction twice (?x) (* 2 ?x))\n(printout t loaded crlf)\n");
    // load prints the file's output and returns TRUE; the deffunction stays defined afterwards.
    EXPECT_EQ(Run("(load " + Q("c.clp") + ")"), "loaded\r\nTRUE\r\n");
    EXPECT_EQ(Eval("(twice 4)"), "8");
    const std::string missing = Error("(load " + Q("none.clp") + ")");
    EXPECT_EQ(missing.rfind("Cannot open file", 0), 0u) << missing;
}

TEST_F(StandardIOTest, VersionAndExit) {
    // The version prints as a float with four decimals.
    EXPECT_EQ(Eval("(version)"), "2.1000");
    // The value is the single-precision 2.1 widened to double, so it is compared with double(2.1f)
    // and not with 2.1.
    EXPECT_DOUBLE_EQ(engine.Eval("(version)")->AsFloat(), double(2.1f));
    // exit raises EAbort out of ParseString and sets ExitRequested.
    EXPECT_THROW(engine.ParseString("(exit)"), EAbort);
    EXPECT_TRUE(engine.ExitRequested());
    // exit takes no arguments.
    EXPECT_EQ(Error("(exit 1)"), "Too many arguments for exit");
}

// ---------------------------------------------------------------- engine operations

TEST_F(StandardIOTest, ValueFromTextByKind) {
    // kind is the requested type, printed is the expected print form and resultKind the expected
    // type of the value.
    struct TKindCase {
        TIEType kind;
        const char* text;
        const char* printed;
        TIEType resultKind;
    };
    // dtNone prints as empty; the doubled quotes around "quoted twice" print as one pair while
    // plain text gets quotes added; 7 as a fact id prints as <Fact-7>; empty text as a list is an
    // empty list and one word a one-item list.
    const TKindCase cases[] = {
        {TIEType::dtNone, "x", "", TIEType::dtNone},
        {TIEType::dtAtom, "abc", "abc", TIEType::dtAtom},
        {TIEType::dtString, "\"\"quoted twice\"\"", "\"quoted twice\"", TIEType::dtString},
        {TIEType::dtString, "plain", "\"plain\"", TIEType::dtString},
        {TIEType::dtInteger, "-42", "-42", TIEType::dtInteger},
        {TIEType::dtFactId, "7", "<Fact-7>", TIEType::dtFactId},
        {TIEType::dtFloat, "2.5", "2.5000", TIEType::dtFloat},
        {TIEType::dtVariable, "v", "?v", TIEType::dtVariable},
        {TIEType::dtMultiVariable, "m", "$?m", TIEType::dtMultiVariable},
        {TIEType::dtSlot, "s", "s", TIEType::dtSlot},
        {TIEType::dtFunCall, "(+ 1 2)", "(+ 1 2)", TIEType::dtFunCall},
        {TIEType::dtList, "a 1 \"s\"", "a 1 \"s\" ", TIEType::dtList},
        {TIEType::dtList, "single", "single ", TIEType::dtList},
        {TIEType::dtList, "", "", TIEType::dtList},
    };
    // Each value must exist and match both the expected type and the expected print form.
    for (const TKindCase& c : cases) {
        IIEValue v = engine.ValueFromText(c.text, c.kind);
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(v->DType(), c.resultKind) << c.text;
        EXPECT_EQ(v->PrintForm(), c.printed) << c.text;
    }
    // A dtFunCall value holds the call unevaluated; evaluating it in the root context gives 3.
    EXPECT_EQ(engine.ValueFromText("(+ 1 2)", TIEType::dtFunCall)->Evaluate(&engine.RootContext())->PrintForm(),
              "3");
    // Trailing letters make integer and float text fail with EConvertError.
    EXPECT_THROW(engine.ValueFromText("12z", TIEType::dtInteger), EConvertError);
    EXPECT_THROW(engine.ValueFromText("12z", TIEType::dtFloat), EConvertError);
    // dtObject is a named kind that cannot be parsed from text.
    try {
        engine.ValueFromText("x", TIEType::dtObject);
        FAIL();
    } catch (const EIEException& e) {
        EXPECT_STREQ(e.what(), "Unable to parse strings of dtObject at this time");
    }
    // A type number outside the named kinds is reported by its number.
    try {
        engine.ValueFromText("x", TIEType(40));
        FAIL();
    } catch (const EIEException& e) {
        EXPECT_STREQ(e.what(), "Unable to parse strings of Unknown Type (40) at this time");
    }
}

TEST_F(StandardIOTest, StreamTableOperations) {
    TIOStreams& streams = engine.IOStreams();
    // Add takes ownership of the stream through the unique_ptr.
    streams.Add("s1", std::make_unique<TGTextStream>(std::make_unique<TStringStream>()));
    streams.Add("s2", std::make_unique<TGTextStream>(std::make_unique<TStringStream>()));
    EXPECT_EQ(streams.Names(), (std::vector<std::string>{"s1", "s2"}));
    EXPECT_NE(streams.Find("s2"), nullptr);
    // A name differing only in letter case is not found.
    EXPECT_EQ(streams.Find("S2"), nullptr);  // names are compared exactly
    // "t" always means standard output, even when a stream has that name
    streams.Add("t", std::make_unique<TGTextStream>(std::make_unique<TStringStream>()));
    // printout to t still reaches standard output with a stream of that name in the table.
    EXPECT_EQ(Run("(printout t x)"), "x");
    streams.Remove("s1");
    // Removing a name that is no longer present throws.
    EXPECT_THROW(streams.Remove("s1"), EIEException);
    // Clear empties the whole table.
    streams.Clear();
    EXPECT_EQ(streams.Count(), 0);
}

}  // namespace
}  // namespace ie
