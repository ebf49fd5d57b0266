// The message model, nodes and the composite's fan-out.
#include <gtest/gtest.h>

#include "log/LogDocument.h"
#include "log/LogProgram.h"
#include "RecordingTarget.h"

using namespace ie;

namespace {

const TLogTime kTime{2026, 3, 4, 5, 6, 7, 8};
TLogClock FixedClock() { return [] { return kTime; }; }

}  // namespace

TEST(LogMessage, AbbreviationsAndCodes) {
    const char* groups[] = {"Non", "Net", "Set", "Gen", "DB", "Key", "Equ", "Alg", "Sys", "Usr"};
    // Index 0 maps to 0 and the others to single bits; for example, index 3 (Gen) maps to 4.
    // LogGroupFromCode inverts the mapping.
    const int groupCodes[] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 256};
    for (int i = 0; i < 10; ++i) {
        const auto g = TLogGroupMessage(i);
        EXPECT_EQ(LogGroupAbbreviation(g), groups[i]);
        EXPECT_EQ(LogGroupCode(g), groupCodes[i]);
        TLogGroupMessage back{};
        EXPECT_TRUE(LogGroupFromCode(groupCodes[i], back) && back == g);
    }
    const char* types[] = {"N", "E", "W", "I"};
    const int typeCodes[] = {0, 1, 2, 4};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(LogTypeAbbreviation(TLogTypeMessage(i)), types[i]);
        EXPECT_EQ(LogTypeCode(TLogTypeMessage(i)), typeCodes[i]);
    }
    TLogGroupMessage g{};
    // 3 is not a group code, so the lookup fails.
    EXPECT_FALSE(LogGroupFromCode(3, g));

    // Formatting: no arguments means the text stands as it is; arguments
    // that do not fit leave it unformatted.
    EXPECT_EQ(FormatLogText("100%", {}), "100%");
    EXPECT_EQ(FormatLogText("ID=%d Name=\"%s\"", {23, "RI"}), "ID=23 Name=\"RI\"");
    // One argument for two placeholders leaves the text unchanged rather than partly filled.
    EXPECT_EQ(FormatLogText("%d and %d", {1}), "%d and %d");
}

TEST(LogNode, StateCodesAndNodeMessages) {
    TLogNode node;
    EXPECT_EQ(node.State(), 0);
    // A rejected code leaves the earlier accepted state in place.
    node.SetState(32);
    node.SetState(8);  // not a state code
    EXPECT_EQ(node.State(), 32);
    // Codes set group and type through the same tables as above: 64 gives lgAlgorithm and 2 gives
    // ltWarning.
    node.SetGroupCode(64);
    node.SetTypeCode(2);
    EXPECT_EQ(node.Group(), TLogGroupMessage::lgAlgorithm);
    EXPECT_EQ(node.Type(), TLogTypeMessage::ltWarning);
    EXPECT_EQ(node.AddMessage(TLogGroupMessage::lgUser, TLogTypeMessage::ltError, {}, "x"), -1);  // no document

    TRef<TRecordingTarget> doc = MakeRef<TRecordingTarget>();
    node.SetDocument(doc.Get());
    node.SetNodeID(7);
    // With a document attached, the node wraps the formatted text in a ### NewNode marker carrying
    // its own Id, and returns the document's answer of 1.
    EXPECT_EQ(node.AddMessage(TLogGroupMessage::lgUser, TLogTypeMessage::ltError, {5}, "step %d"), 1);
    EXPECT_EQ(doc->calls, std::vector<std::string>{"AddMessage E Usr ###<NewNode ParentNodeID=7>step 5</NewNode>"});
}

TEST(LogDocument, BaseAnswersAndHandler) {
    TLogDocument doc;
    // With no handler the base answers false, -1 and null; Hide still answers true.
    EXPECT_FALSE(doc.AddToLog(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltError, {}, "x"));
    EXPECT_EQ(doc.AddMessage(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltError, {}, "x"), -1);
    EXPECT_EQ(doc.AddNode(TLogTypeMessage::ltError, "x", 0, 0), nullptr);
    EXPECT_TRUE(doc.Hide());
    std::string seen;
    // The handler gets group, type, text and arguments, and its result becomes AddToLog's answer.
    doc.OnAddToLog = [&](TLogGroupMessage g, TLogTypeMessage, const std::string& text, const TLogArgs& args) {
        seen = std::string(LogGroupAbbreviation(g)) + " " + FormatLogText(text, args);
        return true;
    };
    EXPECT_TRUE(doc.AddToLog(TLogGroupMessage::lgKey, TLogTypeMessage::ltError, {"k"}, "key %s"));
    EXPECT_EQ(seen, "Key key k");
    // A throwing handler is caught, and AddToLog answers false.
    doc.OnAddToLog = [](auto...) -> bool { throw std::runtime_error("handler failed"); };
    EXPECT_FALSE(doc.AddToLog(TLogGroupMessage::lgKey, TLogTypeMessage::ltError, {}, "x"));
}

TEST(LogDocument, NodeListNumbersAndStampsNodes) {
    TLogDocumentA doc;
    doc.SetClock(FixedClock());
    // Id 0 takes the next number from 1, while an explicit Id such as 40 is kept. The parent Id is
    // stored and the text is prefixed with the clock stamp.
    ILogNode a = doc.AddNode(TLogTypeMessage::ltInformation, "first", 0, 0);
    ILogNode b = doc.AddNode(TLogTypeMessage::ltError, "second", 0, 1);
    ILogNode c = doc.AddNode(TLogTypeMessage::ltError, "own id", 40, 0);
    EXPECT_EQ(a->NodeID(), 1);
    EXPECT_EQ(b->NodeID(), 2);
    EXPECT_EQ(c->NodeID(), 40);
    EXPECT_EQ(a->Text(), "04.03.2026 05:06:07 first");
    EXPECT_EQ(b->ParentNodeID(), 1);
    EXPECT_EQ(a->Document(), &doc);
    EXPECT_EQ(doc.FindNode(40), c);
    EXPECT_EQ(doc.FindNode(3), nullptr);
}

TEST(LogDocument, CompositeFansOutAndSurvivesFailingChildren) {
    TLogDocuments all;
    all.SetClock(FixedClock());
    TRef<TRecordingTarget> a = MakeRef<TRecordingTarget>(), b = MakeRef<TRecordingTarget>(),
                           c = MakeRef<TRecordingTarget>();
    // a answers 3, b throws on every call, and c answers -1.
    a->answer = 3;
    b->raise = true;
    c->answer = -1;
    all.Add(a);
    all.Add(b);
    all.Add(c);
    EXPECT_EQ(a->Document(), &all);

    // The last non-negative answer; a raising child is passed over.
    EXPECT_EQ(all.AddMessage(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltWarning, {2}, "n=%d"), 3);
    // True because at least one child answered zero or more.
    EXPECT_TRUE(all.AddToLog(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltWarning, {}, "x"));
    EXPECT_FALSE(all.Open());  // b raised
    EXPECT_FALSE(all.Close());
    all.Show();
    all.Hide();
    all.SetParams(4, 5);
    // The composite keeps the second value passed to SetParams.
    EXPECT_EQ(all.SecondParam(), 5);
    // The composite numbers its own node from 1 but forwards the original arguments, Id 0 and
    // parent 0, to each child.
    ILogNode own = all.AddNode(TLogTypeMessage::ltError, "node", 0, 0);
    EXPECT_EQ(own->NodeID(), 1);
    const std::vector<std::string> expected{
        "AddMessage W Gen n=2", "AddMessage W Gen x", "Open", "Close", "Show", "Hide", "SetParams 4 5",
        "AddNode E node 0 0"};
    // Every child, including the raising b, received every call, so one failing child does not
    // stop the fan-out.
    EXPECT_EQ(a->calls, expected);
    EXPECT_EQ(b->calls, expected);
    EXPECT_EQ(c->calls, expected);

    a->answer = -1;
    b->raise = false;
    b->answer = -1;
    // With every child answering -1, AddMessage gives -1 and AddToLog gives false.
    EXPECT_EQ(all.AddMessage(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltWarning, {}, "x"), -1);
    EXPECT_FALSE(all.AddToLog(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltWarning, {}, "x"));
}

namespace {
// Records which entry point each call used: the safe one with formatted text, the plain one with
// raw text.
struct TFakeProgram : IProgramLog {
    std::vector<std::string> calls;
    int AddToLogSafe(TLogGroupMessage, TLogTypeMessage, const TLogArgs& args, const std::string& text) override {
        calls.push_back("safe " + FormatLogText(text, args));
        return 0;
    }
    bool AddToLog(TLogGroupMessage, TLogTypeMessage, const TLogArgs&, const std::string& text) override {
        calls.push_back("log " + text);
        return true;
    }
    void ShowLog() override { calls.push_back("show"); }
};
}  // namespace

TEST(LogProgram, ReachesTheProgramObjectWhileItLives) {
    TLogProgram target;
    // With no program object set, the target answers -1 and false.
    EXPECT_EQ(target.AddMessage(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltError, {}, "x"), -1);
    EXPECT_FALSE(target.AddToLog(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltError, {}, "x"));
    TFakeProgram program;
    SetProgramLog(&program);
    // AddMessage goes through AddToLogSafe and returns its 0; AddToLog and Show reach AddToLog and
    // ShowLog.
    EXPECT_EQ(target.AddMessage(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltError, {1}, "a%d"), 0);
    EXPECT_TRUE(target.AddToLog(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltError, {}, "b"));
    target.Show();
    // Cleared before program goes out of scope, so the target never keeps a pointer to a destroyed
    // object.
    SetProgramLog(nullptr);
    EXPECT_EQ(program.calls, (std::vector<std::string>{"safe a1", "log b", "show"}));
}
