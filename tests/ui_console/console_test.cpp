// The console windows driven offscreen through their actions; the lists are
// checked through their models.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include "AdvConsoleDlg.h"
#include "ConsoleEngine.h"
#include "ConsoleInput.h"
#include "ConsoleMain.h"
#include "ConsolePane.h"
#include "ConstructEditorDlg.h"
#include "EngineRunner.h"
#include "IEConsoleDlg.h"
#include "SyntaxHighlighter.h"
#include "core/InferenceEngine.h"
#include "values/Exceptions.h"

using namespace ie;
using namespace ie::console;
using A = TConsoleAction;

namespace {

// Messages shown by a pane, instead of message boxes.
struct TMessages {
    // Texts collected in order of arrival, split by the pane's error flag.
    QStringList errors, infos;
    void Watch(TConsolePane& pane) {
        // Replaces the pane's message hook, so each message lands in one of the two lists instead
        // of a box.
        pane.ShowMessage = [this](const QString& m, bool error) { (error ? errors : infos) << m; };
    }
};

QStringList OutputLines(TConsolePane& pane) { return pane.Output()->toPlainText().split('\n'); }

// Submits text through the input area and the Submit button, and waits for the command's end.
bool SubmitText(TConsolePane& pane, const QString& text) {
    // The spy exists before the click, so a command that finishes inside the click is counted;
    // otherwise the wait covers an asynchronous finish, for up to 10 seconds.
    QSignalSpy done(&pane, &TConsolePane::CommandFinished);
    pane.Input()->setPlainText(text);
    QTest::mouseClick(pane.SubmitButton(), Qt::LeftButton);
    return done.count() > 0 || done.wait(10000);
}

bool Trigger(TConsolePane& pane, A action) {
    QSignalSpy done(&pane, &TConsolePane::CommandFinished);
    // Same waiting scheme as SubmitText, for commands started by an action.
    pane.Action(action)->trigger();
    return done.count() > 0 || done.wait(10000);
}

}  // namespace

class ConsoleTest : public QObject {
    Q_OBJECT
private slots:
    // Qt's test mode points standard paths at test locations, so settings and history files stay
    // out of the user's own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void submitEchoesAndListsTheFact() {
        TAdvConsoleDlg dlg;
        TConsolePane& pane = dlg.Pane();
        // The testers watch the facts and agenda models for inconsistent change signals throughout
        // the test.
        QAbstractItemModelTester facts(&pane.Facts()), agenda(&pane.Agenda());
        QCOMPARE(dlg.windowTitle(), QString("Inference Engine Console Demo"));
        QVERIFY(!pane.Action(A::caRun)->isEnabled());
        QVERIFY(!pane.Action(A::caStep)->isEnabled());
        QVERIFY(!pane.Action(A::caFindAgain)->isEnabled());

        // The lists start with what the engine holds: the initial fact.
        QCOMPARE(pane.Facts().rowCount(), 1);
        QVERIFY(SubmitText(pane, "(assert (a b))"));
        QCOMPARE(OutputLines(pane).first(), QString("> (assert (a b))"));
        QCOMPARE(pane.Facts().rowCount(), 2);
        // The initial fact holds index 0, so (a b) gets 1 and the later (c) gets 2.
        QCOMPARE(pane.Facts().Texts().last(), QString::fromStdString(dlg.Engine().FactByIndex(1)->PrintForm()));
        QVERIFY(pane.Facts().Texts().last().startsWith("(a b"));
        QCOMPARE(pane.Facts().Items().last().Id, 1);
        QCOMPARE(pane.Agenda().rowCount(), 0);
        QVERIFY(!pane.Action(A::caRun)->isEnabled());
        // Typing replaces the submitted text.
        QCOMPARE(pane.Input()->textCursor().selectedText(), QString("(assert (a b))"));

        // Two lines: the first behind the prompt, the engine gets both as one text.
        QVERIFY(SubmitText(pane, "(assert (c)\n)"));
        const QStringList lines = OutputLines(pane);
        const int echo = int(lines.indexOf("> (assert (c)"));
        QVERIFY(echo > 0);
        // Only the first line of a multi-line submission carries the "> " prompt; the result
        // follows the last line.
        QCOMPARE(lines.mid(echo), QStringList({"> (assert (c)", ")", "<Fact-2>"}));
        QCOMPARE(pane.Facts().rowCount(), 3);

        // Retraction removes the item carrying the identifier.
        QVERIFY(SubmitText(pane, "(retract 1)"));
        // Retracting 1 removes the (a b) row, leaving the initial fact and (c).
        QCOMPARE(pane.Facts().Texts().last(), QString("(c)"));
        QCOMPARE(pane.Facts().rowCount(), 2);
    }

    // Rule rows show the name plus any quoted comment; template rows are flattened to one line.
    void rulesAgendaAndRunState() {
        TAdvConsoleDlg dlg;
        TConsolePane& pane = dlg.Pane();
        QAbstractItemModelTester rules(&pane.Rules()), agenda(&pane.Agenda()), templates(&pane.FactTemplates());
        QVERIFY(SubmitText(pane,
                           "(deftemplate item (slot n))"
                           "(defrule plain (item (n ?n)) => (printout t fired \" \" ?n crlf))"
                           "(defrule commented \"x\" (declare (salience 10)) (item (n 2)) =>)"));
        QCOMPARE(pane.Rules().Texts(), QStringList({"plain", "commented \"x\""}));
        QVERIFY(pane.FactTemplates().Texts().last().startsWith("(deftemplate item"));
        QVERIFY(!pane.FactTemplates().Texts().last().contains('\n'));
        // Everything except the new deftemplate; after (clear) only these remain.
        const int implied = pane.FactTemplates().rowCount() - 1;

        QVERIFY(SubmitText(pane, "(assert (item (n 1))) (assert (item (n 2)))"));
        // The salience-10 activation goes to the head: the index the event gave.
        QCOMPARE(pane.Agenda().rowCount(), 3);
        QVERIFY(pane.Agenda().Texts().first().contains("commented"));
        QVERIFY(pane.Action(A::caRun)->isEnabled());
        QVERIFY(pane.Action(A::caStep)->isEnabled());

        // One step fires one activation, leaving two and Run still enabled.
        QVERIFY(Trigger(pane, A::caStep));
        QCOMPARE(pane.Agenda().rowCount(), 2);
        QVERIFY(pane.Action(A::caRun)->isEnabled());
        QVERIFY(Trigger(pane, A::caRun));
        QCOMPARE(pane.Agenda().rowCount(), 0);
        // Removing the last activation disables Run and Step.
        QVERIFY(!pane.Action(A::caRun)->isEnabled());
        QVERIFY(!pane.Action(A::caStep)->isEnabled());
        // Printed by plain firing on the item with n 2.
        QVERIFY(pane.Output()->toPlainText().contains("fired 2"));

        // Clear empties the lists (the engine keeps its implied templates).
        QVERIFY(SubmitText(pane, "(clear)"));
        QCOMPARE(pane.Agenda().rowCount() + pane.Rules().rowCount() + pane.Facts().rowCount(), 0);
        QCOMPARE(pane.FactTemplates().rowCount(), implied);
    }

    void errorsAreReportedAndTheInputKept() {
        TAdvConsoleDlg dlg;
        TMessages messages;
        messages.Watch(dlg.Pane());
        // An unknown rule name is reported as one error and the input stays for editing.
        QVERIFY(SubmitText(dlg.Pane(), "(matches nope)"));
        QCOMPARE(messages.errors.size(), 1);
        QVERIFY2(messages.errors.first().contains("No Rule exists with name: nope"), qPrintable(messages.errors.first()));
        QCOMPARE(dlg.Pane().Input()->toPlainText(), QString("(matches nope)"));

        // matches on a rule prints through the output area.
        QVERIFY(SubmitText(dlg.Pane(), "(defrule r (a) =>) (assert (a)) (matches r)"));
        QVERIFY(dlg.Pane().Output()->toPlainText().contains("Activations"));
    }

    void clearOutputLeavesTheEngine() {
        TAdvConsoleDlg dlg;
        QVERIFY(SubmitText(dlg.Pane(), "(defrule r (a) =>) (assert (a))"));
        // Clearing the output touches only the text area; the rule and both facts stay in the
        // engine.
        dlg.Pane().Action(A::caClearOutput)->trigger();
        QVERIFY(dlg.Pane().Output()->toPlainText().isEmpty());
        QCOMPARE(dlg.Engine().RuleCount(), 1);
        QCOMPARE(dlg.Engine().Facts().Count(), 2);

        // View Expert System appends the construct text.
        dlg.Pane().Action(A::caViewExpertSystem)->trigger();
        QVERIFY(dlg.Pane().Output()->toPlainText().contains("(defrule r"));
    }

    void findAgainWalksThroughEveryOccurrence() {
        TAdvConsoleDlg dlg;
        TConsolePane& pane = dlg.Pane();
        TMessages messages;
        messages.Watch(pane);
        // Positions 1 ("A") and 4 ("a") are the two matches when case is ignored.
        pane.Output()->setPlainText("xAx\nax");
        pane.SetFindText("a", false);
        QVERIFY(pane.Action(A::caFindAgain)->isEnabled());
        QList<int> hits;
        // Three searches: two hits, then a not-found message; hits are recorded only until that
        // message appears.
        for (int i = 0; i < 3; ++i) {
            pane.Action(A::caFindAgain)->trigger();
            if (messages.infos.isEmpty()) hits << pane.Output()->textCursor().selectionStart();
        }
        QCOMPARE(hits, QList<int>({1, 4}));
        QCOMPARE(messages.infos, QStringList({"Search string 'a' not found"}));

        // Matching case: only the lower-case one.
        pane.Output()->moveCursor(QTextCursor::Start);
        pane.SetFindText("a", true);
        // Case-sensitive from the start skips "A" at 1 and lands on 4.
        QVERIFY(pane.FindNext());
        QCOMPARE(pane.Output()->textCursor().selectionStart(), 4);
    }

    void readLineAsksAndCancelAbortsSilently() {
        TAdvConsoleDlg dlg;
        TConsolePane& pane = dlg.Pane();
        TMessages messages;
        messages.Watch(pane);
        QStringList asked;
        // The last printed line serves as the prompt: "Name?" first, then the echoed answer "hello
        // there".
        pane.AskText = [&](const QString& title, const QString& prompt) -> std::optional<QString> {
            asked << title + "|" + prompt;
            return QString("hello there");
        };
        QVERIFY(SubmitText(pane, "(printout t \"Name?\" crlf) (printout t (readline) crlf) (printout t (read) crlf)"));
        QCOMPARE(asked, QStringList({"Enter line:|Name?", "Enter token:|hello there"}));
        const QStringList lines = OutputLines(pane);
        // The readline answer, its printout, the read answer, then the first token "hello" that
        // read returned.
        QCOMPARE(lines.mid(lines.size() - 4), QStringList({"hello there", "hello there", "hello there", "hello"}));

        // A cancelled prompt aborts the command without an error, so "after" is never printed and
        // the output ends at the echo.
        pane.AskText = [](const QString&, const QString&) -> std::optional<QString> { return std::nullopt; };
        QVERIFY(SubmitText(pane, "(printout t (readline) crlf) (printout t after crlf)"));
        QVERIFY(messages.errors.isEmpty());
        QCOMPARE(OutputLines(pane).last(), QString("> (printout t (readline) crlf) (printout t after crlf)"));
    }

    // The rule loops forever; while the runner is busy Halt is enabled and Submit disabled, Escape
    // ends the run, the agenda is emptied, and the engine accepts commands again.
    void aLongRunStaysResponsiveAndHalts() {
        TAdvConsoleDlg dlg;
        TConsolePane& pane = dlg.Pane();
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QVERIFY(SubmitText(pane, "(defrule spin (go) => (printout t spinning crlf) (while TRUE (bind ?x 1)))"
                                 "(assert (go))"));
        QSignalSpy done(&pane, &TConsolePane::CommandFinished);
        pane.Action(A::caRun)->trigger();
        QVERIFY(pane.Runner().Busy());
        QVERIFY(pane.Action(A::caHalt)->isEnabled());
        QVERIFY(!pane.SubmitButton()->isEnabled());
        // The window's thread goes on: the print-out of the running rule arrives.
        QTRY_VERIFY(OutputLines(pane).contains("spinning"));
        QCOMPARE(done.count(), 0);
        // Escape on the window halts the run; CommandFinished then follows.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(done.wait(10000));
        QVERIFY(!pane.Runner().Busy());
        QCOMPARE(pane.Agenda().rowCount(), 0);
        QCOMPARE(dlg.Engine().Agenda().Count(), 0);
        QVERIFY(!pane.Action(A::caHalt)->isEnabled());
        QVERIFY(SubmitText(pane, "(printout t (+ 1 2) crlf)"));
        QCOMPARE(OutputLines(pane).last(), QString("3"));
    }

    // Each window is destroyed while a run is still going; the short wait lets queued events be
    // processed after destruction.
    void closingWhileRunningStopsTheRunFirst() {
        auto dlg = std::make_unique<TAdvConsoleDlg>();
        QVERIFY(SubmitText(dlg->Pane(), "(defrule spin (go) => (while TRUE (printout t x crlf)))(assert (go))"));
        dlg->Pane().Action(A::caRun)->trigger();
        QTRY_VERIFY(OutputLines(dlg->Pane()).contains("x"));
        dlg.reset();  // runs under the sanitizers in CI: nothing may reach the dead window
        QTest::qWait(20);

        auto basic = std::make_unique<TfmConsoleMain>();
        basic->InputBox()->setText("(while TRUE (bind ?x 1))");
        QTest::keyClick(basic->InputBox(), Qt::Key_Return);
        // Return in the basic console's input box starts the endless loop as a run.
        QVERIFY(basic->Pane().Runner().Busy());
        basic.reset();
    }

    // The basic console submits on Return without echoing the command, and printed text is trimmed
    // of surrounding white space.
    void basicConsoleDefersPrintoutsAndTrimsLines() {
        TfmConsoleMain win;
        QVERIFY(win.DeferPrintouts()->isChecked());
        QSignalSpy done(&win.Pane(), &TConsolePane::CommandFinished);
        win.InputBox()->setText("(printout t \"  padded  \" crlf)");
        QTest::keyClick(win.InputBox(), Qt::Key_Return);
        QVERIFY(done.count() > 0 || done.wait(10000));
        // No echo; leading and trailing white space removed.
        QCOMPARE(win.Pane().Output()->toPlainText(), QString("padded"));

        win.InputBox()->setText("(defrule r (go) => (printout t ran crlf)) (assert (go))");
        QTest::keyClick(win.InputBox(), Qt::Key_Return);
        QVERIFY(done.wait(10000));
        bool suspended = false;
        // Suspension is over by the time done.wait returns, so it is recorded at any state change
        // during the run.
        connect(&win.Pane(), &TConsolePane::StateChanged, this, [&] { suspended |= win.OutputSuspended(); });
        win.Pane().Action(A::caRun)->trigger();
        QVERIFY(win.OutputSuspended());
        QVERIFY(done.wait(10000));
        QVERIFY(suspended);
        QVERIFY(!win.OutputSuspended());
        QVERIFY(win.Pane().Output()->toPlainText().contains("ran"));

        // Unchecked, a run leaves the memo alone.
        win.DeferPrintouts()->setChecked(false);
        win.InputBox()->setText("(assert (go2))");
        QTest::keyClick(win.InputBox(), Qt::Key_Return);
        // Here the command only has to finish with deferral switched off.
        QVERIFY(done.wait(10000));
    }

    // On a copy the dialog shows Ok and Cancel; only Ok carries the copy's changes back, so the
    // host keeps 1 fact after Cancel and has 2 after Ok.
    void consoleDialogOnACopyAppliesOnlyOnOk() {
        auto host = CreateFullConsoleEngine();
        host->ParseString("(deftemplate t1 (slot a))");
        for (bool ok : {false, true}) {
            TIEConsoleDialog component;
            component.Engine = host.get();
            component.Caption = "Copy";
            // The zero-delay timer fires once Execute's modal loop is running, so the open dialog
            // can be driven from inside it.
            QTimer::singleShot(0, [ok] {
                auto* dlg = qobject_cast<TIEConsoleDlg*>(QApplication::activeModalWidget());
                QVERIFY(dlg);
                QVERIFY(dlg->IsCopy());
                QVERIFY(dlg->Buttons()->isVisible());
                QCOMPARE(dlg->Pane().FactTemplates().rowCount(), 1);  // filled from the copy
                QVERIFY(SubmitText(dlg->Pane(), "(assert (t1 (a 5)))"));
                QCOMPARE(dlg->Pane().Facts().rowCount(), 2);
                if (ok) dlg->Buttons()->button(QDialogButtonBox::Ok)->click();
                else dlg->Buttons()->button(QDialogButtonBox::Cancel)->click();
            });
            QCOMPARE(component.Execute(), ok);
            QCOMPARE(host->Facts().Count(), ok ? 2 : 1);
        }

        // Without an engine Execute throws rather than opening the dialog.
        TIEConsoleDialog none;
        try {
            none.Execute();
            QFAIL("no error without an engine");
        } catch (const EIEException& e) {
            QCOMPARE(QString(e.what()), QString("Unknown/Undefined Inference Engine"));
        }
    }

    // A live dialog works on the host itself with no buttons, and Execute returns while it stays
    // open. The host's OnAssertion keeps running alongside the dialog's handlers and is still set
    // after closing, while OnAddRule is null again.
    void liveDialogParksTheHostsHandlers() {
        auto host = CreateFullConsoleEngine();
        QStringList hostSaw;
        host->OnAssertion = [&](TInferenceEngine&, const TRef<TFact>& f) {
            hostSaw << QString::fromStdString(f->PrintForm());
        };
        host->ParseString("(defrule r (a) =>) (assert (a))");
        hostSaw.clear();
        TIEConsoleDialog component;
        component.Engine = host.get();
        component.Copy = false;
        component.ViewMask = vmFacts | vmRules;
        QVERIFY(component.Execute());
        // QPointer becomes null when the dialog is deleted, which QTRY_VERIFY waits for after
        // close.
        QPointer<TIEConsoleDlg> dlg = component.Dialog();
        QVERIFY(dlg);
        QVERIFY(!dlg->Buttons()->isVisible());
        // Lists filled from the live engine; the agenda is not chosen.
        QCOMPARE(dlg->Pane().Facts().rowCount(), 2);
        QCOMPARE(dlg->Pane().Rules().Texts(), QStringList({"r"}));
        // The agenda is outside the view mask, so its list stays empty although the rule is
        // activated.
        QCOMPARE(dlg->Pane().Agenda().rowCount(), 0);
        QVERIFY(dlg->Pane().ListPanel()->isVisibleTo(dlg));
        QVERIFY(!dlg->Pane().ListView(0)->isVisibleTo(dlg));

        QVERIFY(SubmitText(dlg->Pane(), "(assert (b))"));
        QCOMPARE(dlg->Pane().Facts().rowCount(), 3);
        QCOMPARE(hostSaw, QStringList({"(b)"}));  // the host's own handler still runs
        QCOMPARE(dlg->Pane().Agenda().rowCount(), 0);

        dlg->close();
        QTRY_VERIFY(!dlg);
        QVERIFY(bool(host->OnAssertion));
        host->AssertString("(c)");
        QCOMPARE(hostSaw, QStringList({"(b)", "(c)"}));
        QVERIFY(!host->OnAddRule);  // the dialog's handlers are gone
    }

    void viewAndActionMasks() {
        TIEConsoleDlg dlg;
        TConsolePane& pane = dlg.Pane();
        dlg.show();
        // Mask 0 hides the whole list panel; vmRules shows the rules view at index 3 only.
        pane.SetViewMask(0);
        QVERIFY(!pane.ListPanel()->isVisible());
        pane.SetViewMask(vmRules);
        QVERIFY(pane.ListPanel()->isVisible());
        QVERIFY(pane.ListView(3)->isVisible());
        QVERIFY(!pane.ListView(1)->isVisible());
        QVERIFY(SubmitText(pane, "(defrule r (a) =>) (assert (a))"));
        QCOMPARE(pane.Rules().rowCount(), 1);
        QCOMPARE(pane.Facts().rowCount(), 0);  // not chosen: its events are not followed
        pane.SetViewMask(vmAll);
        // Widening the mask refills lists that were not followed, giving both facts and the
        // activation.
        QCOMPARE(pane.Facts().rowCount(), 2);  // refilled
        QCOMPARE(pane.Agenda().rowCount(), 1);

        // Hiding the file group hides its actions, and a menu left empty.
        pane.SetActionMask(4095 & ~(1 << 6));
        QVERIFY(!pane.Action(A::caCut)->isVisible());
        QVERIFY(pane.Action(A::caFind)->isVisible());
        pane.SetActionMask(1 << 6);
        auto* menus = dlg.findChild<QMenuBar*>();
        QVERIFY(menus);
        QStringList shown;
        for (QAction* m : menus->actions())
            if (m->isVisible()) shown << m->text();
        QCOMPARE(shown, QStringList({"&Edit"}));
    }

    void retePageFromTheViewMenu() {
        TAdvConsoleDlg dlg;
        QVERIFY(SubmitText(dlg.Pane(), "(defrule r (a ?x) (b ?x) =>)"));
        QCOMPARE(dlg.Pane().Pages()->currentIndex(), 0);
        // The Rete page is page 1, its first top-level item expanded with children.
        dlg.Pane().Action(A::caViewRete)->trigger();
        QCOMPARE(dlg.Pane().Pages()->currentIndex(), 1);
        QTreeWidget* tree = dlg.Pane().ReteTree();
        QVERIFY(tree->topLevelItemCount() > 0);
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        QVERIFY(tree->topLevelItem(0)->childCount() > 0);
    }

    void editorsEditTheirConstructs() {
        TAdvConsoleDlg dlg;
        TInferenceEngine& e = dlg.Engine();
        // Loaded straight into the engine, so the editors below start from one rule and two facts.
        e.ParseString("(defrule r1 (a) =>) (deftemplate point (slot x)) (assert (point (x 1)))");
        {
            TConstructEditorDlg rules(e, TConstructKind::ckRules);
            QCOMPARE(rules.windowTitle(), QString("Edit Rules..."));
            QCOMPARE(rules.List()->count(), 1);
            rules.List()->setCurrentRow(0);
            QVERIFY(rules.Editor()->toPlainText().contains("(defrule r1"));
            rules.Editor()->setPlainText("(defrule r1 \"now with a comment\" (a) =>)");
            // Apply reparses the edited text, replaces the rule and updates the pane's list.
            QVERIFY(rules.Apply());
            QCOMPARE(QString::fromStdString(e.FindRule("r1")->Comment()), QString("now with a comment"));
            QCOMPARE(dlg.Pane().Rules().Texts(), QStringList({"r1 \"now with a comment\""}));
            rules.Editor()->setPlainText("(defrule broken (a) => (");
            // A text that fails to parse is refused and the error is shown in the label.
            QVERIFY(!rules.Apply());
            QVERIFY(!rules.ErrorLabel()->text().isEmpty());
            QVERIFY(rules.DeleteSelected());
            QCOMPARE(e.RuleCount(), 0);
            QCOMPARE(dlg.Pane().Rules().rowCount(), 0);
        }
        {
            TConstructEditorDlg facts(e, TConstructKind::ckFacts);
            // Two facts: the initial one at row 0 and the point at row 1.
            QCOMPARE(facts.List()->count(), 2);
            facts.List()->setCurrentRow(1);
            QCOMPARE(facts.Editor()->toPlainText(), QString("(point (x 1))"));
            facts.Editor()->setPlainText("(point (x 2))");
            QVERIFY(facts.Apply());
            QCOMPARE(QString::fromStdString(e.Facts().At(1)->PrintForm()), QString("(point (x 2))"));
            QCOMPARE(dlg.Pane().Facts().Texts().last(), QString("(point (x 2))"));
        }
        {
            TConstructEditorDlg templates(e, TConstructKind::ckFactTemplates);
            QVERIFY(templates.List()->count() >= 1);
            TConstructEditorDlg types(e, TConstructKind::ckDefinedTypes);
            QCOMPARE(types.windowTitle(), QString("Edit Defined Types..."));
        }
        // The actions open them on the console's engine.
        QTimer::singleShot(0, [] {
            auto* ed = qobject_cast<TConstructEditorDlg*>(QApplication::activeModalWidget());
            QVERIFY(ed);
            QCOMPARE(ed->windowTitle(), QString("Edit Fact Templates..."));
            ed->reject();
        });
        dlg.Pane().Action(A::caFactTemplates)->trigger();
    }

    void fileActionsUseTheChosenFiles() {
        QTemporaryDir dir;
        TAdvConsoleDlg dlg;
        TConsolePane& pane = dlg.Pane();
        const QString file = dir.filePath("x.clp");
        // Filters mentioning "*.txt" get the output file, every other request the construct file.
        pane.ChooseFile = [&](const QString&, const QString& filter, bool) {
            return filter.contains("*.txt") ? dir.filePath("out.txt") : file;
        };
        QVERIFY(SubmitText(pane, "(defrule saved (a) =>)"));
        pane.Action(A::caSaveAs)->trigger();
        QVERIFY(QFile::exists(file));
        // New empties the engine and Open reloads the saved rule.
        QVERIFY(Trigger(pane, A::caNew));
        QCOMPARE(dlg.Engine().RuleCount(), 0);
        QVERIFY(Trigger(pane, A::caOpen));
        QVERIFY(dlg.Engine().FindRule("saved"));
        QCOMPARE(pane.Rules().Texts(), QStringList({"saved"}));

        pane.Output()->setPlainText("one\ntwo");
        pane.Action(A::caSaveOutputAs)->trigger();
        QFile out(dir.filePath("out.txt"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        // Saved output ends each line with "\r\n", the last one included.
        QCOMPARE(out.readAll(), QByteArray("one\r\ntwo\r\n"));
    }

    // Return with unbalanced parentheses inserts a line break; Shift+Return never submits; Return
    // on balanced text submits. History written through the file is reloaded by a new input.
    void inputHistoryBracketsAndEnter() {
        QTemporaryDir dir;
        const QString historyFile = dir.filePath("history");
        {
            TConsoleInput input;
            input.SetHistoryFile(historyFile);
            QSignalSpy submit(&input, &TConsoleInput::SubmitRequested);
            input.setPlainText("(assert (a)");
            input.moveCursor(QTextCursor::End);
            QTest::keyClick(&input, Qt::Key_Return);
            QCOMPARE(submit.count(), 0);  // unbalanced: a line break instead
            QCOMPARE(input.toPlainText(), QString("(assert (a)\n"));
            input.insertPlainText(")");
            QTest::keyClick(&input, Qt::Key_Return, Qt::ShiftModifier);
            QCOMPARE(submit.count(), 0);
            QTest::keyClick(&input, Qt::Key_Return);
            QCOMPARE(submit.count(), 1);
            input.AddHistory("(first)");
            input.AddHistory("(second\n line)");
        }
        TConsoleInput input;
        input.SetHistoryFile(historyFile);  // kept across sessions
        QCOMPARE(input.History(), QStringList({"(first)", "(second\n line)"}));
        input.setPlainText("draft");
        // Up replaces the draft with the newest entry.
        QTest::keyClick(&input, Qt::Key_Up);
        QCOMPARE(input.toPlainText(), QString("(second\n line)"));
        // With the cursor at the start, the next Up moves to the older entry.
        input.moveCursor(QTextCursor::Start);
        QTest::keyClick(&input, Qt::Key_Up);
        QCOMPARE(input.toPlainText(), QString("(first)"));
        QTest::keyClick(&input, Qt::Key_Down);
        QTest::keyClick(&input, Qt::Key_Down);
        // Down past the newest entry restores the draft.
        QCOMPARE(input.toPlainText(), QString("draft"));
    }

    // Position 0 on "(" finds its ")" at 8; position 6, just after ")", finds its "(" at 3.
    // Parentheses inside strings and after ";" are ignored; -1 means unbalanced or no parenthesis.
    void matchingParenthesis_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("match");
        QTest::newRow("open") << "(a (b) c)" << 0 << 8;
        QTest::newRow("after close") << "(a (b) c)" << 6 << 3;
        QTest::newRow("string skipped") << "(a \")\" b)" << 0 << 8;
        QTest::newRow("comment skipped") << "(a ; )\n b)" << 0 << 9;
        QTest::newRow("unbalanced") << "((a)" << 0 << -1;
        QTest::newRow("no paren") << "abc" << 1 << -1;
    }
    void matchingParenthesis() {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, match);
        QCOMPARE(TConsoleInput::MatchingParenthesis(text, position), match);
    }

    void syntaxColouring() {
        QPlainTextEdit edit;
        // Created with the document as parent, which deletes it.
        auto* h = new TRuleSyntaxHighlighter(edit.document());
        edit.setPlainText("(defrule r ?x \"s\" 12 ; note");
        const QList<QTextLayout::FormatRange> formats = edit.document()->firstBlock().layout()->formats();
        // Returns the format of the range covering a position, or a default format when none does.
        auto formatAt = [&](int pos) {
            for (const auto& f : formats)
                if (pos >= f.start && pos < f.start + f.length) return f.format;
            return QTextCharFormat();
        };
        // Positions: 1 in "defrule", 11 on "?x", 15 in the string, 18 on "12", 23 in the comment,
        // and 9 on the rule name "r".
        QCOMPARE(formatAt(1).foreground(), h->FormatOf(TRuleSyntaxHighlighter::skKeyword).foreground());
        QCOMPARE(formatAt(11).foreground(), h->FormatOf(TRuleSyntaxHighlighter::skVariable).foreground());
        QCOMPARE(formatAt(15).foreground(), h->FormatOf(TRuleSyntaxHighlighter::skString).foreground());
        QCOMPARE(formatAt(18).foreground(), h->FormatOf(TRuleSyntaxHighlighter::skNumber).foreground());
        QCOMPARE(formatAt(23).foreground(), h->FormatOf(TRuleSyntaxHighlighter::skComment).foreground());
        QCOMPARE(formatAt(9).foreground(), QTextCharFormat().foreground());  // the rule's name
    }
};

QTEST_MAIN(ConsoleTest)
#include "console_test.moc"
