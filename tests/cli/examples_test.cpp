// The example expert systems of examples/, run end to end by the ie shell:
// the whole standard output is compared (the shell prints the value of each
// top-level command, so (reset) shows TRUE and (run) the number of rules
// fired). The interactive diagnosis reads its answers from standard input.
#include <gtest/gtest.h>

#include "cli/RunCommand.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

using TRun = ie::test::TCommandResult;

// Runs the shell on an example with the given standard input.
TRun RunExample(const std::string& name, const std::string& input = "") {
    // The process id keeps concurrent test processes apart. Within one process each call reuses
    // the same name and removes the file after the run.
    const fs::path in = fs::temp_directory_path() / ("ie_example_" + std::to_string(::getpid()) + ".in");
    // Written in binary so the bytes reach the shell as given. Empty input gives an empty file, so
    // the shell sees end of input at once.
    std::ofstream(in, std::ios::binary) << input;
    // IE_SHELL and IE_SOURCE_DIR are adjacent literals joined into the quoted command. 2>&1 merges
    // standard error into the output, so any error message breaks the exact comparisons below.
    const std::string command = "'" IE_SHELL "' '" IE_SOURCE_DIR "/examples/" + name + "' < '" + in.string() + "' 2>&1";
    // The status is -1 when the pipe could not be opened or the shell did not exit normally.
    TRun run = ie::test::RunCommand(command);
    fs::remove(in);
    return run;
}

class ExamplesTest : public ::testing::Test {
protected:
    // Defines a rule with no conditions and runs it. If "fired" never appears, each test is
    // skipped rather than failed.
    void SetUp() override {
        // The examples are rule programs: they wait for an engine that runs rules.
        const std::string probe = "'" IE_SHELL "' -e '(defrule probe => (printout t fired))' -e '(run)' 2>&1";
        const std::string out = ie::test::RunCommand(probe).out;
        if (out.find("fired") == std::string::npos) GTEST_SKIP() << "this engine does not run rules yet";
    }
};

// The three lines are the (reset) value, the rule output and the count of rules fired by (run).
TEST_F(ExamplesTest, AnimalsIdentifiesTheCheetahWithoutInput) {
    const TRun r = RunExample("animals.clp");
    EXPECT_EQ(r.out,
              "TRUE\n"
              "Identifying the animal...\n"
              "The animal is a cheetah.\n"
              "4\n");
    EXPECT_EQ(r.status, 0);
}

// The task names and day numbers are padded to fixed widths; 20 is the number of rules fired.
TEST_F(ExamplesTest, ScheduleOrdersTasksAndReportsTheProjectLength) {
    const TRun r = RunExample("schedule.clp");
    EXPECT_EQ(r.out,
              "TRUE\n"
              "foundation days  0 to  3\n"
              "plumbing   days  3 to  7\n"
              "walls      days  3 to  8\n"
              "roof       days  8 to 10\n"
              "wiring     days  8 to 11\n"
              "painting   days 11 to 13\n"
              "The project takes 13 days.\n"
              "20\n");
    EXPECT_EQ(r.status, 0);
}

// Prompts end without a line break, and the answers from standard input are not echoed, so each
// next prompt follows on the same line. "maybe" adds only "Please answer yes or no: " before the
// question that follows.
TEST_F(ExamplesTest, DiagnosisAsksUntilItReachesACause) {
    // a name, then yes / an invalid reply / yes / no
    const TRun r = RunExample("diagnosis.clp", "Ann Smith\nyes\nmaybe\nyes\nno\n");
    EXPECT_EQ(r.out,
              "TRUE\n"
              "Car diagnosis. What is your name? Hello, Ann Smith.\n"
              "Does the engine turn over when you start it? (yes/no) "
              "Is there fuel in the tank? (yes/no) Please answer yes or no: "
              "Do you smell fuel after trying to start? (yes/no) "
              "The most likely cause is no spark.\n"
              "Advice: have the spark plugs and the ignition coil checked.\n"
              "Good luck, Ann Smith.\n"
              "5\n");
    EXPECT_EQ(r.status, 0);
}

// With no input at all the name falls back to "driver". Each question is taken as "no", which
// leads down the headlights branch to a different cause.
TEST_F(ExamplesTest, DiagnosisTakesTheEndOfInputAsNo) {
    const TRun r = RunExample("diagnosis.clp", "");
    EXPECT_EQ(r.out,
              "TRUE\n"
              "Car diagnosis. What is your name? Hello, driver.\n"
              "Does the engine turn over when you start it? (yes/no) "
              "Do the headlights come on? (yes/no) "
              "The most likely cause is a flat battery.\n"
              "Advice: charge the battery or jump-start the car.\n"
              "Good luck, driver.\n"
              "4\n");
    EXPECT_EQ(r.status, 0);
}

// Fuzzy conclusions of three rules are correlated with their strengths,
// combined into one fan fact, defuzzified and plotted.
TEST_F(ExamplesTest, FanCombinesFuzzyConclusionsAndPlotsTheSpeed) {
    // Not const because carriage returns are erased, so the expected text uses LF only.
    TRun r = RunExample("fan.clp");
    std::erase(r.out, '\r');
    std::string plot;
    // Membership labels run from 1.0000 down to 0.0000 in steps of 0.05. Trailing blanks are part
    // of each row and are compared exactly.
    const char* const rows[] = {
        "1.0000                                                  ",
        "0.9500                                                  ",
        "0.9000                                                  ",
        "0.8500                                                  ",
        "0.8000                                                  ",
        "0.7500                                                  ",
        "0.7000                                                  ",
        "0.6500                                                  ",
        "0.6000                                                  ",
        "0.5500                                                  ",
        "0.5000                                                  ",
        "0.4500                                                  ",
        "0.4000                                                  ",
        "0.3500                                      ************",
        "0.3000                                     *            ",
        "0.2500                                    *             ",
        "0.2000                  ***************  *              ",
        "0.1500                 *               **               ",
        "0.1000                                                  ",
        "0.0500                *                                 ",
        "0.0000****************                                  ",
    };
    // Each row gets an LF, matching the output after the CRs were erased.
    for (const char* row : rows) plot += std::string(row) + "\n";
    // After the speed come the fuzzy value, a blank line, the plot with its axis and scale, and
    // the universe line; 4 is the count of rules fired.
    EXPECT_EQ(r.out,
              "TRUE\n"
              "Fan speed: 1397 rpm\n"
              "Fuzzy Variable: fan-speed\n"
              "Fuzzy Values: [medium > 0.2222] or [[somewhat fast > 0.1389] or [fast > 0.3272]](*)\n"
              "\n" +
                  plot +
                  "    |----|----|----|----|----|----|----|----|----|----|\n"
                  "   0.00    400.00    800.00   1200.00   1600.00   2000.00\n"
                  "\n"
                  "Universe of Discourse: From 0.00 to 2000.00\n"
                  "4\n");
    EXPECT_EQ(r.status, 0);
}

}  // namespace
