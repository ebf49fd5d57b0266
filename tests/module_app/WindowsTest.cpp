// The module's windows offscreen: the main form and its configuration, the
// tray icon, the launcher, modal logic with its about box, the fuzzy
// calculator and the demonstration windows.
#include "AboutForm.h"
#include "ModalLogicForm.h"
#include "demos/DemoCatalogue.h"
#include "demos/DemoForm.h"
#include "demos/FuzzyCalculatorForm.h"
#include "forms/MainForm.h"
#include "program/Program.h"
#include "program/WindowLauncher.h"
#include "program/WindowSetup.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ie;

class WindowsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir fRoot;
    TVXProgramLogic* fProgram = nullptr;

    // The path sits inside the temporary root that initTestCase exports as RI_VADOR_ROOT;
    // positionIsSavedAndRestored checks that TfmMain reports this same file.
    std::string ConfigFile() const { return fRoot.path().toStdString() + "/Configs/RI_Vador.config"; }

private slots:
    void initTestCase() {
        // The variable is set before the program is created, so the program and every window built
        // later find their folders inside the temporary root.
        qputenv("RI_VADOR_ROOT", fRoot.path().toUtf8());
        RegisterLauncherWindows();
        // The program is created under the temporary root and must start its objects before any
        // test asks it for its launcher.
        fProgram = TProgram::New<TVXProgramLogic>(fRoot.path().toStdString() + "/RI_Vador");
        QVERIFY(fProgram->StartObjects());
    }
    void cleanupTestCase() {
        // Shutdown mirrors initTestCase: the objects stop before the program is freed, and the
        // launcher's windows are destroyed last.
        fProgram->StopObjects();
        TProgram::FreeProgram(fProgram);
        DestroyOrbisWindows();
    }

    // ---- modal logic

    void modalLogicAnswersFalseAndListsNothing() {
        // The logic object is created fresh, with no rules and no spaces loaded.
        TModalLogic logic;
        // Empty input fails without counting a parse. An empty ModalLogic element counts one parse
        // and still answers false.
        QCOMPARE(logic.Run(""), false);
        QCOMPARE(logic.ParseCount(), 0);
        QCOMPARE(logic.Run("<ModalLogic/>"), false);
        QCOMPARE(logic.ParseCount(), 1);
        // With nothing parsed, both an in-range index and a negative one return no rule.
        QVERIFY(!logic.Rule(0));
        QVERIFY(!logic.Rule(-1));
        // Only kind 1 has a name here; kind 2 gives an empty string rather than failing.
        QCOMPARE(RuleKindName(1), std::string("Аксиома"));
        QCOMPARE(RuleKindName(2), std::string());
    }

    void modalLogicWindowRunsAndInforms() {
        TModalLogic logic;
        // The window works on the caller's logic object, which is why logic.ParseCount() below
        // sees the window's Run.
        TfmModalLogic window(logic, {});
        QCOMPARE(window.windowTitle(), QString("Модальная логика"));
        // A new window pre-fills its input with an XML skeleton that holds one empty space.
        QCOMPARE(window.InputMemo()->toPlainText().split('\n'),
                 (QStringList{"<?xml version=\"1.0\" encoding=\"Windows-1251\"?>", "<ModalLogic>",
                              "  <Space id=\"1\">", "  </Space>", "</ModalLogic>"}));
        QCOMPARE(window.InputMemo()->font().family(), QString("Courier New"));
        QCOMPARE(window.InputMemo()->font().pixelSize(), 11);
        QStringList menu;
        for (QAction* a : {window.InfoAction(), window.RunAction(), window.AboutAction()}) menu << a->text();
        QCOMPARE(menu, (QStringList{"Info", "Run", "About"}));

        // The placeholder text shows that Run replaces the output rather than appending to it.
        window.OutputMemo()->setPlainText("old");
        window.RunAction()->trigger();
        QCOMPARE(window.OutputMemo()->toPlainText(), QString("Run = False"));
        // Run went through the shared object, so its parse count rose from 0 to 1.
        QCOMPARE(logic.ParseCount(), 1);

        window.OutputMemo()->clear();
        window.InfoAction()->trigger();
        const QStringList info = window.OutputMemo()->toPlainText().split('\n');
        QCOMPARE(info, (QStringList{QString(55, '='),
                                    "  Информация о модуле                                  ",
                                    QString(55, '-'),
                                    "--- Правила -------------------------------------------",
                                    "Колличество: 0",
                                    "--- Множества -----------------------------------------",
                                    "Колличество: 0",
                                    QString(55, '=')}));
        // Each line of the info block is padded to 55 characters. The exception is the count
        // lines: "Колличество: 0" has 14 characters, which is 55 − 41.
        for (const QString& line : info) QCOMPARE(line.size(), 55 - (line.startsWith("Колл") ? 41 : 0));
    }

    void aboutTextTakesThePartsThatArePresent_data() {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("text");
        // With every part present, the first line is the product followed by its version in
        // parentheses.
        QTest::newRow("full") << "RI_Vador" << "1.0" << "ACME"
                              << "RI_Vador (1.0)\nИмя файла: ri\nВерсия: 1.0.0\nКомпания: ACME\n";
        // An empty version drops the parentheses and leaves the bare product name.
        QTest::newRow("no version") << "RI_Vador" << "" << "ACME"
                                    << "RI_Vador\nИмя файла: ri\nВерсия: 1.0.0\nКомпания: ACME\n";
        // A product and a company of one character each produce neither the first line nor the
        // company line. Only the file name and the file version remain.
        QTest::newRow("one character is absent") << "R" << "1.0" << "A"
                                                 << "Имя файла: ri\nВерсия: 1.0.0\n";
    }
    void aboutTextTakesThePartsThatArePresent() {
        QFETCH(QString, product);
        QFETCH(QString, version);
        QFETCH(QString, company);
        QFETCH(QString, text);
        TVersionInfo v;
        v.ProductName = product.toStdString();
        v.ProductVersion = version.toStdString();
        v.OriginalFilename = "ri";
        v.FileVersion = "1.0.0";
        v.CompanyName = company.toStdString();
        QCOMPARE(QString::fromStdString(AboutText(v)), text);
    }

    void aboutBoxShowsItsOpenersCaption() {
        // The first argument is the opener's caption. The window title stays "About" whatever that
        // caption is.
        TfmAbout about("Модальная логика", {}, "https://www.example.org/x");
        QCOMPARE(about.windowTitle(), QString("About"));
        QCOMPARE(about.NameLabel()->text(), QString("Модальная логика"));
        QVERIFY(about.LinkLabel()->text().contains("https://www.example.org/x"));
    }

    // ---- main form

    void mainFormOpensTheModalLogicWindowOnItsObjectTwice() {
        TfmMain form;
        QCOMPARE(form.windowTitle(), QString("RI_Vador"));
        TModalLogic* logic = form.ModalLogic();
        QVERIFY(logic);
        for (int i = 0; i < 2; ++i) {
            // The zero-delay timer defers the Run and accept until events are processed, that is,
            // after the dialog has been started. Using &d as the timer's context drops the call if
            // the dialog is already gone.
            form.OpenModalLogic([](QDialog& d) {
                QTimer::singleShot(0, &d, [&d] {
                    static_cast<TfmModalLogic&>(d).RunAction()->trigger();
                    d.accept();
                });
            });
            // Each opening reuses the same TModalLogic object, so the parse count climbs by one
            // per pass: 1, then 2.
            QCOMPARE(form.ModalLogic(), logic);
            QCOMPARE(logic->ParseCount(), i + 1);
        }
        // Only "Условие 1" writes to the memo. The loop below checks that each other button leaves
        // that text untouched.
        QTest::mouseClick(form.Button("Условие 1"), Qt::LeftButton);
        QCOMPARE(form.Memo()->toPlainText(), QString("Машина + Едет = Машина едет"));
        for (const char* idle : {"Условие 2", "Условие 3", "Результат", "Button5"}) {
            QTest::mouseClick(form.Button(idle), Qt::LeftButton);
            QCOMPARE(form.Memo()->toPlainText(), QString("Машина + Едет = Машина едет"));
        }
    }

    void positionIsSavedAndRestored() {
        // The file is removed first so the first form starts without a saved position.
        QFile::remove(QString::fromStdString(ConfigFile()));
        {
            TfmMain form;
            QCOMPARE(form.ConfigFile(), ConfigFile());
            // No explicit save is called; the geometry is written when the form goes out of scope
            // at the closing brace.
            form.setGeometry(40, 50, 610, 320);
        }
        IVelXmlDocument1 doc = MakeRef<TVelXmlDocument1>(ConfigFile());
        IVelXmlNode1 node = doc->Root()->ChildByName("FormMain");
        QVERIFY(node);
        int32_t v = 0;
        // The saved width is read straight from the configuration's FormMain node, independently
        // of TfmMain.
        QVERIFY(node->ReadInteger("Width", v));
        QCOMPARE(v, 610);
        {
            TfmMain form;
            // A new form reads back the exact rectangle that the previous form stored.
            QCOMPARE(form.geometry(), QRect(40, 50, 610, 320));
            form.showMaximized();
            form.setWindowTitle("Renamed");
        }
        // Maximised: only the state and caption change; the position stays.
        doc = MakeRef<TVelXmlDocument1>(ConfigFile());
        node = doc->Root()->ChildByName("FormMain");
        QVERIFY(node->ReadInteger("Width", v));
        QCOMPARE(v, 610);
        QVERIFY(node->ReadInteger("WindowState", v));
        // WindowState 2 is the value written for a maximised form. Width still reads 610, so the
        // saved position is kept rather than replaced by the maximised size.
        QCOMPARE(v, 2);
        std::string caption;
        QVERIFY(node->ReadString("Caption", caption));
        QCOMPARE(caption, std::string("Renamed"));
    }

    void trayIconClicksHideAndShowTheApplication() {
        TfmMain form;
        form.show();
        TTrayIcon* tray = form.TrayIcon();
        // The icon is active but not visible, because the offscreen platform has no notification
        // area.
        QVERIFY(tray->IsActive());
        QVERIFY(!tray->Visible());  // no notification area offscreen
        // With no OnLeftClick handler, a Trigger toggles the form: the first hides it and clears
        // IsShowApp, the second shows it again.
        tray->HandleActivation(QSystemTrayIcon::Trigger);
        QVERIFY(!form.isVisible());
        QVERIFY(!tray->IsShowApp());
        tray->HandleActivation(QSystemTrayIcon::Trigger);
        QVERIFY(form.isVisible());
        int clicks = 0;
        // Once a handler is set, a Trigger calls it instead of toggling. The click is counted and
        // the form stays visible.
        tray->OnLeftClick = [&clicks](TTrayIcon&) { ++clicks; };
        tray->HandleActivation(QSystemTrayIcon::Trigger);
        QCOMPARE(clicks, 1);
        QVERIFY(form.isVisible());
        // A 100-character hint is cut to 62 characters.
        tray->SetHint(QString(100, 'h'));
        QCOMPARE(tray->Hint().size(), 62);
        QCOMPARE(tray->CallbackMessageName(), QString("KTV_TrayIcon"));
    }

    // ---- launcher

    void launcherButtonsOpenEachWindowOnce() {
        TfmOrbisMain* main = fProgram->Launcher()->ShowMain();
        QCOMPARE(main->windowTitle(), QString("Orbis"));
        QStringList captions;
        for (QPushButton* b : main->findChildren<QPushButton*>()) captions << b->text();
        // The expected list also fixes the order in which findChildren returns the buttons.
        QCOMPARE(captions, (QStringList{"Console Editor", "FuzzyCalculator", "Basic Console", "Build UI",
                                        "Evalution", "Risk", "HSM", "Paint", "Thread"}));
        for (const char* caption : {"Build UI", "Risk", "FuzzyCalculator"}) {
            QPushButton* button = main->Button(caption);
            QVERIFY(button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QWidget* risk = fProgram->Launcher()->Window(TOrbisWindow::owRisk);
        // The Risk window opens as a top-level window with no parent.
        QVERIFY(risk && risk->isVisible() && !risk->parent());
        // After hiding, pressing the button again shows the same object instead of creating a new
        // window.
        risk->hide();
        QTest::mouseClick(main->Button("Risk"), Qt::LeftButton);
        QCOMPARE(fProgram->Launcher()->Window(TOrbisWindow::owRisk), risk);
        QVERIFY(risk->isVisible());
        QCOMPARE(fProgram->Launcher()->ShowMain(), main);
        // When the console window is not available, its button must be disabled with an
        // explanatory tooltip, and the remaining console checks are skipped.
        if (!OrbisWindowAvailable(TOrbisWindow::owConsoleMain)) {
            QVERIFY(!main->Button("Basic Console")->isEnabled());
            QVERIFY(!main->Button("Basic Console")->toolTip().isEmpty());
            return;
        }
        // Pressing "Basic Console" twice shows the same window.
        QTest::mouseClick(main->Button("Basic Console"), Qt::LeftButton);
        QWidget* console = fProgram->Launcher()->Window(TOrbisWindow::owConsoleMain);
        QVERIFY(console && console->isVisible());
        QCOMPARE(console->metaObject()->className(), "ie::console::TfmConsoleMain");
        console->hide();
        QTest::mouseClick(main->Button("Basic Console"), Qt::LeftButton);
        QCOMPARE(fProgram->Launcher()->Window(TOrbisWindow::owConsoleMain), console);
        QVERIFY(console->isVisible());
        QTest::mouseClick(main->Button("Console Editor"), Qt::LeftButton);
        QVERIFY(fProgram->Launcher()->Window(TOrbisWindow::owConsoleEditor));
    }

    // ---- fuzzy calculator

    void fuzzyCalculatorEvaluatesExpressions() {
        TfrmFuzzyCalculator calc;
        // The calculator starts with two variables.
        QCOMPARE(calc.VariableBox()->count(), 2);
        calc.VariableBox()->setCurrentText("speed");
        calc.ExpressionBox()->setText("slow");
        // Each successful evaluation adds one row to Results, giving 3 rows after three
        // expressions.
        QVERIFY(calc.EvaluateExpression());
        calc.ExpressionBox()->setText("very slow");
        QVERIFY(calc.EvaluateExpression());
        calc.ExpressionBox()->setText("fast");
        QVERIFY(calc.EvaluateExpression());
        QCOMPARE(calc.Results()->count(), 3);
        // Reads the number that each result row stores under Qt::UserRole + 2.
        auto cog = [&](int row) { return calc.Results()->item(row)->data(Qt::UserRole + 2).toDouble(); };
        // "very" concentrates the set towards its core, left of plain "slow".
        QVERIFY(cog(1) < cog(0));
        QVERIFY(cog(2) > 60);
        // The terms (3) and the three results are plotted.
        QCOMPARE(int(calc.Plot()->Curves().size()), 6);
        // Evaluating leaves the variable's terms as they were.
        QCOMPARE(calc.Calculator().Variable("speed")->Items().Count(), 3);
    }

    void fuzzyCalculatorKeepsItsStateOnErrors() {
        TfrmFuzzyCalculator calc;
        calc.ExpressionBox()->setText("very nosuch");
        // A failed evaluation returns false and names the unknown term in the status line.
        QVERIFY(!calc.EvaluateExpression());
        QVERIFY(calc.Status()->text().contains("nosuch"));
        // The definition is unbalanced, so it is refused and the variable list keeps its two
        // entries.
        calc.DefinitionBox()->setPlainText("(deffuzzy broken (range 0 10) (values (term a (z 1");
        QVERIFY(!calc.DefineFromText());
        QCOMPARE(calc.VariableBox()->count(), 2);
        // Defining a name that already exists replaces that variable instead of adding a third
        // one.
        calc.DefinitionBox()->setPlainText("(deffuzzy speed (range 0 10) (values (term crawl (z 1 3))))");
        QVERIFY(calc.DefineFromText());
        QCOMPARE(calc.VariableBox()->count(), 2);  // speed replaced, temperature kept
        QVERIFY(calc.Calculator().Variable("speed")->Items().Find("crawl"));
    }

    // ---- demonstrations

    void everyDemonstrationRunsItsExpertSystem_data() {
        // The window is stored as an int column and cast back to TOrbisWindow in the test body.
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("fact");
        QTest::newRow("build UI") << int(TOrbisWindow::owBuildUI) << "[ Send ]" << "(field";
        QTest::newRow("evaluation") << int(TOrbisWindow::owEvalution) << "Score 63: good" << "(category good";
        QTest::newRow("HSM") << int(TOrbisWindow::owHSM) << "WARNING: heat" << "(alert";
        QTest::newRow("paint") << int(TOrbisWindow::owPaint) << "* * * *" << "(row 8";
        QTest::newRow("risk") << int(TOrbisWindow::owRisk) << "Severe risk" << "(risk severe";
    }
    void everyDemonstrationRunsItsExpertSystem() {
        QFETCH(int, window);
        QFETCH(QString, printed);
        QFETCH(QString, fact);
        TfmDemo demo(DemoSpec(TOrbisWindow(window)));
        // Only the evaluation demo gets an input before running; its expected "Score 63: good"
        // relies on absences being 14.
        if (window == int(TOrbisWindow::owEvalution)) demo.Input("absences")->setText("14");
        QTest::mouseClick(demo.RunButton(), Qt::LeftButton);
        // On failure, the whole print-out is shown as the message.
        QVERIFY2(demo.PrintOut()->toPlainText().contains(printed), qPrintable(demo.PrintOut()->toPlainText()));
        QStringList facts;
        // The facts are joined with newlines so that one substring search covers every fact.
        for (int i = 0; i < demo.Facts()->count(); ++i) facts << demo.Facts()->item(i)->text();
        QVERIFY2(facts.join('\n').contains(fact), qPrintable(facts.join('\n')));
    }

    void aBadInputIsReportedNotCrashed() {
        TfmDemo demo(DemoSpec(TOrbisWindow::owPaint));
        // The unbalanced input must not crash Run. The print-out is then either empty or lacks any
        // "Drawing" line.
        demo.Input("size")->setText("(oops");
        demo.Run();
        QVERIFY(demo.PrintOut()->toPlainText().isEmpty() ||
                !demo.PrintOut()->toPlainText().contains("Drawing"));
    }

    void threadingRunsOnAWorkerAndHalts() {
        TfmDemo demo(DemoSpec(TOrbisWindow::owThread));
        QVERIFY(demo.HaltButton()->isVisibleTo(&demo));
        // The large limit keeps the countdown running long enough for Halt to arrive before it
        // finishes.
        demo.Input("limit")->setText("100000000");
        // The spy is attached before Run so that a Finished emission cannot be missed.
        QSignalSpy finished(&demo, &TfmDemo::Finished);
        demo.Run();
        QVERIFY(demo.Running());
        QVERIFY(demo.HaltButton()->isEnabled());
        // Waits up to 10 seconds for the worker's first output, which proves it has started.
        QTRY_VERIFY_WITH_TIMEOUT(demo.PrintOut()->toPlainText().contains("Counting down"), 10000);
        demo.Halt();
        // Halting must produce exactly one Finished. The missing "Done." below shows that the
        // countdown stopped early.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QVERIFY(!demo.Running());
        QVERIFY(!demo.PrintOut()->toPlainText().contains("Done."));
        QVERIFY(demo.RunButton()->isEnabled());
    }
};

QTEST_MAIN(WindowsTest)
#include "WindowsTest.moc"
