// Saving an expert system or its facts and loading them back: the exact
// saved text, section framing and order, round trips, fact files by
// template, and the clearing cascade of a load.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "core/InferenceEngine.h"
#include "packages/StandardTestEngine.h"
#include "parser/Streams.h"

namespace ie {
namespace {

namespace fs = std::filesystem;

class EnginePersistenceTest : public test::StandardEngineTest {
protected:
    EnginePersistenceTest() {
        // The process id and test name make the directory unique, so concurrent test runs do not
        // share files.
        dir = fs::temp_directory_path() /
              ("ie_persist_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers from an earlier run are removed before the directory is created fresh.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~EnginePersistenceTest() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    static std::string ReadFile(const std::string& path) {
        // Binary mode keeps the CRLF line ends that the expectations spell out.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The saved text with the creation time replaced by a fixed mark, after
    // checking that it has the documented form.
    std::string Saved() {
        std::string text = engine.SaveToString();
        // The creation line must match this date and time pattern. It is then replaced by a fixed
        // mark, so exact comparisons do not depend on the clock.
        const std::regex created("; Created: \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}\r\n");
        EXPECT_TRUE(std::regex_search(text, created)) << text;
        return std::regex_replace(text, created, "; Created: <now>\r\n");
    }
    std::string FactsText() {
        std::string s;
        // PrintForm(true) puts the f-N id before each fact, as the FactsText expectations show.
        for (const auto& f : engine.Facts()) s += f->PrintForm(true) + "\n";
        return s;
    }

    fs::path dir;
};

TEST_F(EnginePersistenceTest, TwoFactsGiveTheHeaderAndOneFactsSection) {
    // A new engine holds (Initial-Fact); a second one of the same template
    // leaves every other container empty.
    engine.SetFactDuplication(true);
    // Fact duplication is on, so the second (Initial-Fact) is accepted and the count is 2.
    engine.Assert(engine.InitialFactTemplate()->CreateFact());
    EXPECT_EQ(Saved(),
              "; *************************\r\n"
              "; Inference Engine v2.1000 Output\r\n"
              "; Created: <now>\r\n"
              "; Number of Global Variables: 0\r\n"
              "; Number of Defined Types:    0\r\n"
              "; Number of Fact Templates:   0\r\n"
              "; Number of Rules:            0\r\n"
              "; Number of Fact Sets:        0\r\n"
              "; Number of Facts:            2\r\n"
              "(set-fact-duplication FALSE)\r\n"
              "\r\n"
              "; *************************\r\n"
              "; Facts \r\n"
              "\r\n"
              "(assert\r\n"
              "    (Initial-Fact)\r\n"
              "    (Initial-Fact)\r\n"
              ")\r\n");
}

TEST_F(EnginePersistenceTest, EmptyEngineSavesOnlyTheHeader) {
    // Clear removes even (Initial-Fact), so every count is 0 and no section follows the header.
    engine.Clear();
    EXPECT_EQ(Saved(),
              "; *************************\r\n"
              "; Inference Engine v2.1000 Output\r\n"
              "; Created: <now>\r\n"
              "; Number of Global Variables: 0\r\n"
              "; Number of Defined Types:    0\r\n"
              "; Number of Fact Templates:   0\r\n"
              "; Number of Rules:            0\r\n"
              "; Number of Fact Sets:        0\r\n"
              "; Number of Facts:            0\r\n"
              "(set-fact-duplication TRUE)\r\n");
}

TEST_F(EnginePersistenceTest, SectionsComeInOrderWithTheirFraming) {
    // One item of each kind except a rule, so the test can check which sections appear and which
    // are left out.
    engine.ParseString(
        "(defglobal ?*limit* = 10)"
        "(deftype small extends (type INTEGER) (range 0 9))"
        "(deftemplate item (slot size (type small)))"
        "(deffunction twice (?x) (* 2 ?x))"
        "(deffacts start (item (size 1)))"
        "(assert (item (size 2)))");
    const std::string text = Saved();
    // Deffunctions have no count line in the header; the other five counts are checked as one
    // block.
    EXPECT_NE(text.find("; Number of Global Variables: 1\r\n; Number of Defined Types:    1\r\n"
                        "; Number of Fact Templates:   1\r\n; Number of Rules:            0\r\n"
                        "; Number of Fact Sets:        1\r\n; Number of Facts:            2\r\n"),
              std::string::npos)
        << text;
    const char* titles[] = {"\r\n; *************************\r\n; Global Variables \r\n\r\n",
                            "\r\n; *************************\r\n; Defined Types \r\n\r\n",
                            "\r\n; *************************\r\n; Fact Templates \r\n\r\n",
                            // the deffunctions title has no empty line after it
                            "\r\n; *************************\r\n; Deffunctions \r\n(deffunction",
                            "\r\n; *************************\r\n; Fact Sets \r\n\r\n",
                            "\r\n; *************************\r\n; Facts \r\n\r\n(assert\r\n"};
    // Each title must be found strictly after the previous one, which fixes the section order.
    size_t last = 0;
    for (const char* title : titles) {
        const size_t at = text.find(title);
        ASSERT_NE(at, std::string::npos) << title << "\n" << text;
        EXPECT_GT(at, last) << title;
        last = at;
    }
    // With no rules, no Rules section is written.
    EXPECT_EQ(text.find("; Rules "), std::string::npos);
    EXPECT_NE(text.find("    (item (size 2))\r\n)\r\n"), std::string::npos) << text;
}

TEST_F(EnginePersistenceTest, SavedSystemLoadsBackToTheSameText) {
    // The reset asserts the deffacts, so the saved facts include deffacts facts alongside the
    // asserted item.
    engine.ParseString(
        "(defglobal ?*limit* = 10)"
        "(deftemplate item \"a thing\" (slot size (default 3)) (multislot tags))"
        "(deffunction twice (?x) (* 2 ?x))"
        "(deffacts start (item (size 1)) (color red))"
        "(reset)"
        "(assert (item (size 2) (tags a \"b c\" 4.5)))");
    const std::string first = Saved();
    engine.SaveToFile(Path("sys.clp"));
    const std::string written = ReadFile(Path("sys.clp"));
    // The comparison starts at "; Number", skipping the creation line, because the file may be
    // written in a later minute than the string.
    EXPECT_EQ(written.substr(written.find("; Number")), first.substr(first.find("; Number")));
    EXPECT_NE(first.find("; Deffunctions \r\n(deffunction twice (?x)\r\n    (* 2 ?x)\r\n)\r\n\r\n; ****"), std::string::npos)
        << first;

    TInferenceEngine e2;
    e2.LoadFromFile(Path("sys.clp"));
    std::string second = e2.SaveToString();
    // This looser pattern replaces whatever creation line the second save wrote.
    second = std::regex_replace(second, std::regex("; Created: [^\r]*\r\n"), "; Created: <now>\r\n");
    EXPECT_EQ(second, first);
    // A deffunction loaded from the file can still be called.
    EXPECT_EQ(e2.Eval("(twice 4)")->PrintForm(), "8");
}

TEST_F(EnginePersistenceTest, LoadClearsTypesTemplatesAndFactsButKeepsGlobalsSetsAndFunctions) {
    engine.ParseString(
        "(defglobal ?*g* = 1)"
        "(deftype small extends (type INTEGER))"
        "(deftemplate old (slot a))"
        "(deffunction f () 1)"
        "(deffacts keep (color blue))"
        "(assert (old (a 1)))");
    int typesCleared = 0, templatesCleared = 0;
    // Each handler counts how often its clearing event fires during the load.
    engine.OnClearDefinedTypes = [&](TInferenceEngine&) { ++typesCleared; };
    engine.OnClearFactTemplates = [&](TInferenceEngine&) { ++templatesCleared; };
    TStringStream text("(deftemplate fresh (slot b))");
    engine.LoadFromStream(text);
    EXPECT_EQ(typesCleared, 1);
    EXPECT_EQ(templatesCleared, 1);
    EXPECT_FALSE(engine.FindDefinedType("small"));
    EXPECT_FALSE(engine.FindTemplate("old"));
    EXPECT_TRUE(engine.FindTemplate("fresh"));
    // After the load the fact list is empty; even (Initial-Fact) is gone.
    EXPECT_EQ(engine.Facts().Count(), 0);
    // The global, the deffacts and the deffunction survive the load.
    EXPECT_EQ(engine.GlobalVariables().size(), 1u);
    EXPECT_EQ(engine.FactSets().size(), 1u);
    EXPECT_EQ(engine.Eval("(f)")->PrintForm(), "1");
}

TEST_F(EnginePersistenceTest, FactFilesByTemplateAndBack) {
    engine.ParseString(
        "(deftemplate item (slot size))"
        "(assert (item (size 1)) (color red) (item (size 2)) (color \"dark blue\"))");
    engine.SaveFactsToFile(Path("all.txt"));
    // The fact file has one fact per line, CRLF ended, with no f-N ids.
    EXPECT_EQ(ReadFile(Path("all.txt")),
              "(Initial-Fact)\r\n(item (size 1))\r\n(color red )\r\n(item (size 2))\r\n(color \"dark blue\" )\r\n");
    // Passing a template name writes only that template's facts.
    engine.SaveFactsToFile(Path("items.txt"), "item");
    EXPECT_EQ(ReadFile(Path("items.txt")), "(item (size 1))\r\n(item (size 2))\r\n");

    // Reset leaves only (Initial-Fact), so the loaded file is checked against it.
    engine.Reset();
    engine.LoadFactsFromFile(Path("all.txt"));
    // (Initial-Fact) is already there and refused as a duplicate
    EXPECT_EQ(FactsText(),
              "f-0 (Initial-Fact)\nf-1 (item (size 1))\nf-2 (color red )\nf-3 (item (size 2))\n"
              "f-4 (color \"dark blue\" )\n");
}

TEST_F(EnginePersistenceTest, DefinedTypesToStream) {
    engine.ParseString("(deftype small extends (type INTEGER) (range 0 9)) (deftype word extends (type SYMBOL))");
    TStringStream out;
    engine.SaveDefinedTypesToStream(out);
    const std::string text = out.DataString();
    EXPECT_NE(text.find("(deftype small"), std::string::npos) << text;
    EXPECT_NE(text.find("(deftype word"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 3), ")\r\n");
    // what was written reads back
    TInferenceEngine other;
    other.ParseString(text);
    EXPECT_TRUE(other.FindDefinedType("small"));
    EXPECT_TRUE(other.FindDefinedType("word"));
}

TEST_F(EnginePersistenceTest, FileFailuresRaiseAndLeaveNothingOpen) {
    // The directories do not exist, so every file operation on this path fails.
    const std::string missing = Path("no/such/dir/x.clp");
    EXPECT_THROW(engine.SaveToFile(missing), std::exception);
    EXPECT_THROW(engine.SaveFactsToFile(missing), std::exception);
    EXPECT_THROW(engine.LoadFromFile(missing), std::exception);
    EXPECT_THROW(engine.LoadFactsFromFile(missing), std::exception);
    // a fact file with an error stops at it; facts read before stay
    {
        // The second fact is left unclosed, so reading stops there with an error.
        std::ofstream(Path("bad.txt"), std::ios::binary) << "(color red)\n(color\n";
    }
    EXPECT_THROW(engine.LoadFactsFromFile(Path("bad.txt")), std::exception);
    // The fact read before the error stays asserted.
    EXPECT_EQ(FactsText(), "f-0 (Initial-Fact)\nf-1 (color red )\n");
    // the parser's stream was restored: parsing goes on normally
    engine.ParseString("(assert (color green))");
    // Three facts: (Initial-Fact), (color red) and (color green).
    EXPECT_EQ(engine.Facts().Count(), 3);
}

}  // namespace
}  // namespace ie
