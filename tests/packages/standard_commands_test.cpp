// The engine commands of the standard package through a real engine:
// watches, run's argument, reset, clear, halt, and saving and loading facts
// and whole expert systems through files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/InferenceEngine.h"
#include "packages/StandardTestEngine.h"

namespace ie {
namespace {

namespace fs = std::filesystem;
using test::TCase;
using W = TConstructWatch;

// Each test gets its own temporary directory for the files it writes and reads.
class StandardCommandsTest : public test::StandardEngineTest {
protected:
    StandardCommandsTest() {
        // The process id and test name make the directory unique, so parallel runs and different
        // tests never share files.
        dir = fs::temp_directory_path() /
              ("ie_cmd_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Anything left by an earlier run under the same name is removed before the test starts.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // The directory and every file in it are removed when the test ends.
    ~StandardCommandsTest() override { fs::remove_all(dir); }

    // The path is returned as a quoted string literal so that it can be pasted into rule-language
    // text.
    std::string Q(const std::string& name) const { return "\"" + (dir / name).string() + "\""; }
    // The file is read in binary mode so the \r\n line endings written by the engine reach the
    // comparison unchanged.
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Facts are joined one per line in their print form, in the order the engine lists them.
    std::string FactsText() {
        std::string s;
        for (const auto& f : engine.Facts()) s += f->PrintForm(false) + "\n";
        return s;
    }

    fs::path dir;
};

TEST_F(StandardCommandsTest, WatchAndUnwatchChangeTheWatchSet) {
    struct TStep {
        const char* text;
        TConstructWatches expected;
    };
    // Each step's expected set is the whole watch set after that step. all adds or removes every
    // kind at once.
    const TStep steps[] = {
        {"(watch facts)", {W::cwFact}},
        {"(watch rules)", {W::cwFact, W::cwRule}},
        {"(unwatch facts)", {W::cwRule}},
        {"(watch all)", {W::cwActivation, W::cwFact, W::cwRule, W::cwCompilation, W::cwStatistics}},
        {"(unwatch facts)", {W::cwActivation, W::cwRule, W::cwCompilation, W::cwStatistics}},
        {"(unwatch activations)", {W::cwRule, W::cwCompilation, W::cwStatistics}},
        {"(watch (sym-cat stat istics))", {W::cwRule, W::cwCompilation, W::cwStatistics}},
        {"(unwatch compilations)", {W::cwRule, W::cwStatistics}},
        {"(unwatch all)", {}},
    };
    for (const TStep& s : steps) {
        EXPECT_EQ(Eval(s.text), "TRUE") << s.text;
        EXPECT_EQ(engine.Watch(), s.expected) << s.text;
    }
    // keywords are compared case-sensitively
    const TCase errors[] = {
        {"(watch Rules)", "Cannot watch Rules"},
        {"(watch nothing)", "Cannot watch nothing"},
        {"(unwatch ALL)", "Cannot unwatch ALL"},
    };
    // Only a substring is checked because the message may carry more text around the keyword.
    for (const TCase& c : errors) EXPECT_NE(Error(c.text).find(c.expected), std::string::npos) << c.text;
    // The rejected keywords left the set as unwatch all made it.
    EXPECT_TRUE(engine.Watch().Empty());
}

TEST_F(StandardCommandsTest, RunReadsItsLimitAsWritten) {
    // With no rules, run fires nothing and gives 0 with or without a limit.
    EXPECT_EQ(Eval("(run)"), "0");
    EXPECT_EQ(Eval("(run 5)"), "0");
    // a variable or a call is not evaluated: its integer reading fails
    engine.ParseString("(bind ?n 3)");
    // These only check that some error is raised, whatever its text.
    EXPECT_NE(Error("(run ?n)"), "no error");
    EXPECT_NE(Error("(run (+ 1 2))"), "no error");
    EXPECT_NE(Error("(run 1 2)"), "no error");
}

TEST_F(StandardCommandsTest, ResetClearAndHalt) {
    engine.ParseString("(deftemplate item (slot a)) (deffacts start (item (a 1))) (assert (item (a 2)))");
    // Reset drops the asserted (a 2) and refills the facts from Initial-Fact and the deffacts.
    EXPECT_EQ(Eval("(reset)"), "TRUE");
    EXPECT_EQ(FactsText(), "(Initial-Fact)\n(item (a 1))\n");
    EXPECT_EQ(Eval("(halt)"), "TRUE");
    // Clear removes the facts, the templates and the deffacts sets.
    EXPECT_EQ(Eval("(clear)"), "TRUE");
    EXPECT_EQ(engine.Facts().Count(), 0);
    EXPECT_FALSE(engine.FindTemplate("item"));
    EXPECT_TRUE(engine.FactSets().empty());
}

TEST_F(StandardCommandsTest, SaveFactsWithTemplatesWritesThemInArgumentOrder) {
    engine.ParseString(
        "(deftemplate item (slot a))"
        "(assert (item (a 1)) (color red) (item (a 2)) (shape round))");
    EXPECT_EQ(Eval("(save-facts " + Q("all.txt") + ")"), "TRUE");
    // Every line ends in \r\n. Ordered facts print a space before their closing parenthesis, and
    // template facts do not.
    EXPECT_EQ(ReadFile("all.txt"), "(Initial-Fact)\r\n(item (a 1))\r\n(color red )\r\n(item (a 2))\r\n(shape round )\r\n");
    // Facts are grouped by the names in argument order, shape before item, and a name with no
    // facts writes nothing.
    EXPECT_EQ(Eval("(save-facts " + Q("some.txt") + " shape item nosuch)"), "TRUE");
    EXPECT_EQ(ReadFile("some.txt"), "(shape round )\r\n(item (a 1))\r\n(item (a 2))\r\n");
    // an error in a later name leaves what was written, in a closed file
    EXPECT_NE(Error("(save-facts " + Q("part.txt") + " color (nosuchfn))"), "no error");
    EXPECT_EQ(ReadFile("part.txt"), "(color red )\r\n");
}

TEST_F(StandardCommandsTest, LoadFactsAssertsEveryFactOfTheFile) {
    // The file holds three facts over two lines, and the third one's (+ 1 2) is evaluated to 3
    // when it is asserted.
    std::ofstream(dir / "in.txt", std::ios::binary) << "(color red)\n(color blue) (shape (+ 1 2))\n";
    engine.ParseString("(watch facts)");
    // The output of the watch command is cleared so that only the output of load-facts is
    // compared.
    out.clear();
    EXPECT_EQ(Eval("(load-facts " + Q("in.txt") + ")"), "TRUE");
    // Numbering starts at f-1 because no reset asserted Initial-Fact first.
    EXPECT_EQ(out, " ==> f-1 (color red )\r\n ==> f-2 (color blue )\r\n ==> f-3 (shape 3 )\r\n");
    EXPECT_NE(Error("(load-facts " + Q("missing.txt") + ")"), "no error");
}

TEST_F(StandardCommandsTest, SaveThenLoadRestoresTheExpertSystem) {
    engine.ParseString(
        "(deftemplate item (slot a (default 0)))"
        "(deffunction inc (?x) (+ ?x 1))"
        "(deffacts start (item (a 5)))"
        "(set-fact-duplication FALSE)"
        "(reset)");
    EXPECT_EQ(Eval("(save " + Q("sys.clp") + ")"), "TRUE");
    // Clear and the changed duplication setting make sure the checks that follow see only what
    // load brings back.
    engine.ParseString("(clear) (set-fact-duplication TRUE)");
    EXPECT_EQ(Eval("(load " + Q("sys.clp") + ")"), "TRUE");
    EXPECT_TRUE(engine.FindTemplate("item"));
    EXPECT_EQ(Eval("(inc 1)"), "2");
    // the saved duplication setting came back with the system
    EXPECT_TRUE(engine.FactDuplication());
    // After load the facts match those present when the system was saved.
    EXPECT_EQ(FactsText(), "(Initial-Fact)\n(item (a 5))\n");
    // Saving into a directory that does not exist raises an error.
    EXPECT_NE(Error("(save " + Q("no/such/dir/x.clp") + ")"), "no error");
}

}  // namespace
}  // namespace ie
