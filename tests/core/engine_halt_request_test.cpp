// A halt requested from another thread ends an endless run: between firings,
// inside a rule's action loop, and in a top-level command. The engine is
// left consistent and runs again once the request is cleared.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "core/InferenceEngine.h"
#include "values/Exceptions.h"

namespace {

using namespace ie;

// Requests a halt once the engine shows it is busy (the first print-out).
class HaltRequestTest : public ::testing::Test {
protected:
    HaltRequestTest() {
        engine.OnPrintOut = [this](TInferenceEngine&, const std::string&, const std::string& text) {
            out += text;
            busy.store(true);
        };
    }
    ~HaltRequestTest() override {
        if (halter.joinable()) halter.join();
    }
    void HaltFromAnotherThread(bool request) {
        halter = std::thread([this, request] {
            while (!busy.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (request) engine.RequestHalt();
            else engine.Halt();
        });
    }

    TInferenceEngine engine;
    std::string out;
    std::atomic<bool> busy{false};
    std::thread halter;
};

TEST_F(HaltRequestTest, EndsTheActionLoopOfTheFiringRule) {
    engine.ParseString("(defrule spin (go) => (printout t spin crlf) (while TRUE (bind ?x 1)) (printout t never))");
    engine.AssertString("(go)");
    ASSERT_EQ(engine.Agenda().Count(), 1);
    int ended = -1;
    engine.OnEndInference = [&](TInferenceEngine&, int fired) { ended = fired; };
    int removed = 0;
    engine.OnRemoveActivation = [&](TInferenceEngine&, int, TActivation&) { ++removed; };
    HaltFromAnotherThread(true);
    EXPECT_EQ(engine.Run(), 1);
    EXPECT_EQ(out, "spin\r\n");
    // The run ended as a halted run, and the activation left the agenda with its event.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(engine.Agenda().Count(), 0);
    EXPECT_EQ(engine.Facts().Count(), 2);

    // Until cleared the request ends whatever evaluates; then all is as before.
    EXPECT_THROW(engine.Eval("(+ 1 2)"), EInterrupt);
    engine.ClearHaltRequest();
    EXPECT_EQ(engine.Eval("(+ 1 2)")->AsInteger(), 3);
    engine.Reset();
    engine.AssertString("(go)");
    EXPECT_EQ(engine.Agenda().Count(), 1);
}

TEST_F(HaltRequestTest, HaltFromAnotherThreadEndsAnEndlessChainOfFirings) {
    // Each firing makes the next activation: the run never empties the agenda.
    engine.ParseString(
        "(defrule again ?f <- (n ?i) => (printout t . ) (retract ?f) (assert (n (+ ?i 1))))"
        "(assert (n 0))");
    HaltFromAnotherThread(false);
    const int fired = engine.Run();
    EXPECT_GT(fired, 0);
    EXPECT_EQ(engine.Agenda().Count(), 1);  // the next one waits
    EXPECT_EQ(engine.Facts().Count(), 2);
    EXPECT_EQ(engine.Run(3), 3);  // the halt flag ends one run only
}

TEST_F(HaltRequestTest, EndsATopLevelCommandAndDropsTheRestOfTheText) {
    const std::string text = "(printout t go crlf) (while TRUE (bind ?x 1)) (printout t after crlf)";
    // Parse errors raised at once: the halt reaches the caller as EInterrupt.
    HaltFromAnotherThread(true);
    EXPECT_THROW(engine.ParseString(text), EInterrupt);
    EXPECT_EQ(out, "go\r\n");
    halter.join();

    // Errors collected to the end (the consoles): the parse ends silently.
    engine.SetParserErrorHandling(TErrorHandling::ehRaiseAllAtEnd);
    engine.ClearHaltRequest();
    out.clear();
    busy.store(false);
    HaltFromAnotherThread(true);
    engine.ParseString(text);
    EXPECT_EQ(out, "go\r\n");
    EXPECT_TRUE(engine.HaltRequested());
}

// An action that raises ends the run like a halt does for the lists that
// follow the agenda: the activation it consumed leaves with its event.
TEST_F(HaltRequestTest, AnActionErrorRemovesItsActivationWithTheEvent) {
    engine.ParseString("(defrule bad (go) => (printout t before crlf) (+ 1 abc))");
    engine.AssertString("(go)");
    int removed = 0;
    engine.OnRemoveActivation = [&](TInferenceEngine&, int index, TActivation&) {
        EXPECT_EQ(index, 0);
        ++removed;
    };
    EXPECT_THROW(engine.Run(), EIEException);
    EXPECT_EQ(out, "before\r\n");
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(engine.Agenda().Count(), 0);
}

}  // namespace
