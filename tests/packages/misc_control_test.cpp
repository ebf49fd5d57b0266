// The miscellaneous package's commands, dates and dialogs through a real
// engine: parse, guard, setgen and the engine switches; dates and times in
// the C locale; dialogs through scripted hooks and the text prompts.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "core/HostDialogs.h"
#include "core/TextDialogs.h"
#include "packages/DateTimeText.h"
#include "packages/StandardTestEngine.h"

namespace ie {
namespace {

using test::TCase;

class MiscControlTest : public test::StandardEngineTest {
protected:
    std::string Printed(const std::string& text) {
        out.clear();
        engine.Eval(text);
        std::string s = out;
        s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
        return s;
    }
};

// parse returns TRUE when its string reads in. An unbalanced form or a call to an unknown function
// yields FALSE instead of an error. The is-deffunction check confirms that the broken form left no
// partial deffunction behind.
TEST_F(MiscControlTest, ParseReportsSuccessAndSwallowsErrors) {
    EXPECT_EQ(Eval("(parse \"(deffunction twice (?x) (* 2 ?x))\")"), "TRUE");
    EXPECT_EQ(Eval("(twice 4)"), "8");
    EXPECT_EQ(Eval("(parse \"(deffunction broken (?x)\")"), "FALSE");
    EXPECT_EQ(Eval("(parse \"(no-such-function)\")"), "FALSE");
    EXPECT_EQ(Eval("(is-deffunction broken)"), "FALSE");
}

// Without the guard, a rule that changes the fact it matched activates
// itself again; inside the guard it cannot, also when the guard fails.
TEST_F(MiscControlTest, GuardKeepsTheFiringRuleFromReactivating) {
    // Each rule is paired with the firing count that (run) returns. Unguarded, each modify
    // re-matches the rule, so n goes 0, 1, 2, 3 over three firings and stops when (< 3 3) fails.
    // Guarded, the modified fact cannot reactivate the rule, so it fires once.
    const TCase rules[] = {
        {"(defrule step ?c <- (counter (n ?n&:(< ?n 3))) => (modify ?c (n (+ ?n 1))))", "3"},
        {"(defrule step ?c <- (counter (n ?n&:(< ?n 3))) => (guard (modify ?c (n (+ ?n 1)))))", "1"},
    };
    for (const TCase& r : rules) {
        // Clearing for each case lets the second defrule step replace the first with a fresh
        // engine state.
        Run("(clear) (deftemplate counter (slot n))");
        Run(r.text);
        Run("(reset) (assert (counter (n 0)))");
        EXPECT_EQ(Eval("(run)"), r.expected) << r.text;
        // Whichever form ran, the rule must be enabled once the run ends.
        EXPECT_TRUE(engine.FindRule("step")->Enabled());
    }
    // The rule is enabled again when the guarded actions fail.
    Run("(defrule failing ?c <- (counter (n 9)) => (guard (modify ?c (n 9)) (no-such-function)))"
        "(assert (counter (n 9)))");
    // Any error text other than the "no error" marker passes here; what matters is the Enabled
    // check that follows.
    EXPECT_NE(Error("(run)"), "no error");
    EXPECT_TRUE(engine.FindRule("failing")->Enabled());
    // Outside a rule it only evaluates.
    EXPECT_EQ(Eval("(guard 1 2 3)"), "3");
}

TEST_F(MiscControlTest, GeneratorAndEngineSwitches) {
    Run("(setgen 100)");
    // setgen sets the counter that gensym* uses, so the next generated symbol is gen100.
    EXPECT_EQ(Eval("(gensym*)"), "gen100");
    // With no argument, set-reset-globals reports the current flag, and with one it returns that
    // argument. The set-*-constraint-checking calls return the previous setting, which is why
    // enabling dynamic checking returns FALSE.
    const TCase cases[] = {
        {"(set-reset-globals)", "TRUE"},
        {"(set-reset-globals FALSE)", "FALSE"},
        {"(set-reset-globals)", "FALSE"},
        {"(set-reset-globals yes)", "yes"},  // anything but TRUE switches off
        {"(set-reset-globals)", "FALSE"},
        {"(set-reset-globals TRUE)", "TRUE"},
        {"(get-static-constraint-checking)", "TRUE"},
        {"(get-dynamic-constraint-checking)", "FALSE"},
        {"(set-dynamic-constraint-checking TRUE)", "FALSE"},
        {"(get-dynamic-constraint-checking)", "TRUE"},
        {"(set-static-constraint-checking FALSE)", "TRUE"},
        {"(get-static-constraint-checking)", "FALSE"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
    // After the calls above, static checking is off and dynamic checking is on, so the set holds
    // tcDynamic alone.
    EXPECT_EQ(engine.TypeChecks(), TTypeChecks{TTypeCheck::tcDynamic});
    EXPECT_FALSE(engine.ResetGlobals() == false);
}

// Dates and times in the C locale (the tests' process keeps it).
TEST_F(MiscControlTest, DatesAndTimes) {
    // Dates are day counts from 30 December 1899, with the time of day as the fraction.
    // (encode-date 2000) defaults month and day to 1: 2 days reach 1900, and 100 years with 24
    // leap days add 36524, giving 36526. (encode-time 18) is 18/24 = 0.75, and 0.0625 is 1.5
    // hours, hence 01:30. In the format strings, single letters print unpadded, zzz is
    // milliseconds, and quoted text is copied literally.
    const TCase cases[] = {
        {"(encode-date 2000)", "36526.0000"},
        {"(encode-date 1899 12 30)", "0.0000"},
        {"(encode-date 2024 2 29)", "45351.0000"},
        {"(encode-time 18)", "0.7500"},
        {"(encode-time 6 0 0 0)", "0.2500"},
        {"(decode-hour 0.75)", "18"},
        {"(decode-year 36526.75)", "2000"},
        {"(decode-month 45351)", "2"},
        {"(decode-day 45351)", "29"},
        {"(decode-minute (encode-time 1 2 3 4))", "2"},
        {"(decode-second (encode-time 1 2 3 4))", "3"},
        {"(decode-millisecond (encode-time 1 2 3 4))", "4"},
        {"(decode-day -1)", "29"},  // 29 December 1899
        {"(decode-hour -1.25)", "6"},  // the time of a negative value is its absolute fraction
        {"(datetime-str 36526.75)", "\"2000-01-01 18:00:00\""},
        {"(date-str 36526.75)", "\"2000-01-01\""},
        {"(time-str 0.5)", "\"12:00:00\""},
        {"(str-date \"2000-01-01\")", "36526.0000"},
        {"(str-time \"18:00:00\")", "0.7500"},
        {"(str-time \"06:00\")", "0.2500"},
        {"(str-datetime \"2000-01-01 18:00:00\")", "36526.7500"},
        {"(str-datetime (datetime-str 45351.5))", "45351.5000"},
        {"(datetime-str-format 36526.75)", "\"2000-01-01 18:00:00\""},
        {"(datetime-str-format 36526.75 \"d/m/yy h:n:s\")", "\"1/1/00 18:0:0\""},
        {"(datetime-str-format 45351.0625 \"dd.mm.yyyy hh:nn:ss.zzz\")", "\"29.02.2024 01:30:00.000\""},
        {"(datetime-str-format 45351.75 \"ddd dddd mmm mmmm\")", "\"Thu Thursday Feb February\""},
        {"(datetime-str-format 45351.75 \"h:nn am/pm\")", "\"6:00 pm\""},
        {"(datetime-str-format 45351.0 \"hh AM/PM a/p\")", "\"12 AM a\""},
        {"(datetime-str-format 45351.75 \"'at' h \\\"o'clock\\\"\")", "\"at 18 o'clock\""},
    };
    for (const TCase& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
    // (time) is the seconds of system-time
    const double t = engine.Eval("(time)")->AsNumeric();
    // (time) is a count of seconds within one day, so it must lie in [0, 86400).
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 86400.0);
    const double now = engine.Eval("(system-datetime)")->AsNumeric();
    // system-date must equal the whole-day part of system-datetime.
    EXPECT_EQ(engine.Eval("(system-date)")->AsNumeric(), std::trunc(now));
    EXPECT_GT(now, 45000.0);
}

TEST_F(MiscControlTest, DatesThatDoNotConvert) {
    // Text that does not parse is echoed with the kind expected. A well-formed date naming no real
    // day, such as a non-leap 29 February, fails in the encoder with the same message encode-date
    // gives.
    const TCase cases[] = {
        {"(str-date \"yesterday\")", "'yesterday' is not a valid date"},
        {"(str-date \"2001-02-29\")", "Invalid argument to date encode"},
        {"(str-time \"25:00:00\")", "'25:00:00' is not a valid time"},
        {"(str-datetime \"2000-01-01 noon\")", "'2000-01-01 noon' is not a valid date and time"},
        {"(encode-date 2001 2 29)", "Invalid argument to date encode"},
        {"(encode-date 2000 13)", "Invalid argument to date encode"},
        {"(encode-time 24)", "Invalid argument to time encode"},
        {"(encode-time 1 60)", "Invalid argument to time encode"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Error(c.text), c.expected) << c.text;
}

// A host whose dialogs answer from a script and record what they were asked.
class TScriptedDialogs : public IHostDialogs {
public:
    // Answers are taken from the front, one per InputQuery call; the literal "<cancel>" makes the
    // query return false, as a user cancel would.
    std::deque<std::string> answers;  // "<cancel>" cancels
    TModalResult result = TModalResult::mrOk;
    std::string log;

    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& text) override {
        // The text is logged before it is overwritten, so the log shows the default each call
        // offered.
        log += "input " + caption + "|" + prompt + "|" + text + "\n";
        const std::string a = answers.front();
        answers.pop_front();
        if (a == "<cancel>") return false;
        text = a;
        return true;
    }
    TModalResult MessageDlg(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons, int32_t help) override {
        // The dialog type and button set are logged as numbers, so the test sees the exact values
        // the engine passed.
        log += "message " + text + "|" + std::to_string(int(kind)) + "|" + std::to_string(buttons.Bits()) + "|" +
               std::to_string(help) + "\n";
        return result;
    }
    void ShowMessage(const std::string& text) override { log += "show " + text + "\n"; }
};

TEST_F(MiscControlTest, DialogsGoThroughTheHostsHooks) {
    EXPECT_EQ(Error("(show-message hi)"), "Function show-message needs a host application");
    TScriptedDialogs host;
    engine.SetHostDialogs(&host);
    // The four answers go in order to the two input-box and the two input-query calls below. A
    // cancelled input-box returns its default "bob", while a cancelled input-query returns FALSE.
    host.answers = {"typed", "<cancel>", "typed", "<cancel>"};
    const TCase cases[] = {
        {"(input-box \"Title\" \"Name?\" \"bob\")", "\"typed\""},
        {"(input-box \"Title\" \"Name?\" \"bob\")", "\"bob\""},
        {"(input-query)", "\"typed\""},
        {"(input-query \"T\" \"P\" \"d\")", "FALSE"},
        {"(show-message \"all done\")", "TRUE"},
        {"(message-dlg \"Sure?\" mtConfirmation \"[mbYes,mbNo]\" 7)", "mrOk"},
        {"(message-dlg \"Note\" mtInformation)", "mrOk"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
    EXPECT_EQ(host.log,
              "input Title|Name?|bob\ninput Title|Name?|bob\ninput ||\ninput T|P|d\nshow all done\n"
              "message Sure?|3|3|7\n"   // mbYes and mbNo
              "message Note|2|4|0\n");  // no buttons: OK
    // mrNone and mrHelp both map to the name mrHelp, so this mapping does not run both ways.
    const std::pair<TModalResult, const char*> results[] = {
        {TModalResult::mrCancel, "mrCancel"}, {TModalResult::mrYes, "mrYes"},
        {TModalResult::mrNo, "mrNo"},         {TModalResult::mrYesToAll, "mrYesToAll"},
        {TModalResult::mrNone, "mrHelp"},     {TModalResult::mrHelp, "mrHelp"},
    };
    for (const auto& [r, name] : results) {
        host.result = r;
        // Buttons may also be given as a space-separated list without brackets.
        EXPECT_EQ(Eval("(message-dlg x mtWarning \"mbYes mbNo mbCancel\")"), name);
    }
    EXPECT_EQ(Error("(message-dlg x mtLoud)"), "Invalid message dialog type: mtLoud");
    EXPECT_EQ(Error("(message-dlg x mtError \"[mbMaybe]\")"), "Invalid message dialog button: mbMaybe");
    // host is a local object, so it is detached before it goes out of scope.
    engine.SetHostDialogs(nullptr);
}

TEST(TextDialogsTest, PromptsAndAnswers) {
    std::string written;
    std::deque<std::string> lines;
    // The writer collects every prompt in written; the reader hands out queued lines and returns
    // false once none are left, which stands for end of input.
    TTextDialogs dialogs([&](const std::string& s) { written += s; },
                         [&](std::string& line) {
                             if (lines.empty()) return false;
                             line = lines.front();
                             lines.pop_front();
                             return true;
                         });
    std::string text = "bob";
    lines = {"al"};
    EXPECT_TRUE(dialogs.InputQuery("Person", "Name?", text));
    EXPECT_EQ(text, "al");
    lines = {""};
    EXPECT_TRUE(dialogs.InputQuery("", "Name?", text));  // empty line keeps the default
    EXPECT_EQ(text, "al");
    EXPECT_FALSE(dialogs.InputQuery("", "Again?", text));  // end of input cancels
    // The caption gets its own line only when it is not empty. Each prompt shows the current
    // default in brackets with no newline, and the cancelled query ends with a newline.
    EXPECT_EQ(written, "Person\nName? [bob]: Name? [al]: Again? [al]: \n");

    written.clear();
    // An answer that matches no button repeats the [Yes/No] prompt: "maybe" is rejected and "no"
    // then yields mrNo.
    lines = {"maybe", "no"};
    EXPECT_EQ(dialogs.MessageDlg("Sure?", TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0),
              TModalResult::mrNo);
    EXPECT_EQ(written, "Confirm: Sure?\n[Yes/No] [Yes/No] ");
    lines = {""};
    EXPECT_EQ(dialogs.MessageDlg("x", TMsgDlgType::mtCustom, {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbRetry}, 0),
              TModalResult::mrCancel);  // an empty answer takes the first button
    // lines is empty by now, so the reader fails at once and the dialog returns mrCancel.
    EXPECT_EQ(dialogs.MessageDlg("x", TMsgDlgType::mtError, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0),
              TModalResult::mrCancel);  // end of input
    written.clear();
    EXPECT_EQ(dialogs.MessageDlg("Done", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, 0), TModalResult::mrOk);
    dialogs.ShowMessage("bye");
    EXPECT_EQ(written, "Information: Done\nbye\n");  // one button: nothing read
}

}  // namespace
}  // namespace ie
