/*
 * Fills the launcher's factory table for this executable and implements the screenshot option.
 * RegisterLauncherWindows picks the console windows or their unavailable reason by build option,
 * and sends the six demonstration windows to CreateDemoWindow. When the option is present,
 * ScheduleScreenshots queues one timed pass that shows windows, saves each as a PNG file in the
 * folder, then quits the application.
 */
#include "program/WindowSetup.h"

#include "ModalLogicForm.h"
#include "demos/DemoCatalogue.h"
#include "demos/FuzzyCalculatorForm.h"
#include "forms/MainForm.h"
#include "program/Program.h"
#include "program/WindowLauncher.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>

#ifdef IE_HAVE_CONSOLE
#include "AdvConsoleDlg.h"
#include "ConsoleMain.h"
#endif

namespace ie {

void RegisterLauncherWindows() {
#ifdef IE_HAVE_CONSOLE
    SetOrbisWindowFactory(TOrbisWindow::owConsoleEditor, [] { return new console::TAdvConsoleDlg(); });
    SetOrbisWindowFactory(TOrbisWindow::owConsoleMain, [] { return new console::TfmConsoleMain(); });
#else
    const QString why = "The console windows are not part of this build yet.";
    SetOrbisWindowUnavailable(TOrbisWindow::owConsoleEditor, why);
    SetOrbisWindowUnavailable(TOrbisWindow::owConsoleMain, why);
#endif
    SetOrbisWindowFactory(TOrbisWindow::owFuzzyCalculator, [] { return new TfrmFuzzyCalculator(); });
    for (TOrbisWindow w : {TOrbisWindow::owBuildUI, TOrbisWindow::owEvalution, TOrbisWindow::owHSM,
                           TOrbisWindow::owPaint, TOrbisWindow::owRisk, TOrbisWindow::owThread})
        SetOrbisWindowFactory(w, [w] { return CreateDemoWindow(w); });
}

namespace {

bool Save(QWidget* w, const QString& file) {
    if (!w) return false;
    // grab renders the widget into a pixmap; a failed save is reported on stderr and answered
    // false, and the pass goes on.
    const bool ok = w->grab().save(file, "PNG");
    if (!ok) std::fprintf(stderr, "RI_Vador: cannot write %s\n", qPrintable(file));
    return ok;
}

}  // namespace

bool ScheduleScreenshots(const QStringList& arguments, TfmMain& form, TProgram& program) {
    const qsizetype at = arguments.indexOf("--screenshots");
    // An absent option means nothing to schedule and is not an error.
    if (at < 0) return true;
    if (at + 1 >= arguments.size()) {
        std::fprintf(stderr, "RI_Vador: --screenshots needs a folder\n");
        return false;
    }
    const QString dir = arguments[at + 1];
    QDir().mkpath(dir);
    // The 300 ms delay lets the event loop start first; form and program are captured by
    // reference, so both must outlive the timer.
    QTimer::singleShot(300, &form, [&form, &program, dir] {
        form.show();
        form.Memo()->appendPlainText("Машина + Едет = Машина едет");
        Save(&form, dir + "/main-form.png");
        // Only a TVXProgramLogic has a launcher; other programs skip the launcher, calculator and
        // risk images.
        auto* logic = dynamic_cast<TVXProgramLogic*>(&program);
        if (logic && logic->Launcher()) {
            Save(logic->Launcher()->ShowMain(), dir + "/launcher.png");
            if (auto* calc = dynamic_cast<TfrmFuzzyCalculator*>(logic->Launcher()->ShowFuzzyCalculator())) {
                calc->ShowExample();
                Save(calc, dir + "/fuzzy-calculator.png");
            }
            Save(logic->Launcher()->ShowRisk(), dir + "/demo-risk.png");
        }
        // The inner timer fires while the dialog is open: it triggers both actions, saves the
        // window, then accepts it to close the dialog.
        form.OpenModalLogic([dir](QDialog& dialog) {
            auto* window = static_cast<TfmModalLogic*>(&dialog);
            QTimer::singleShot(200, window, [window, dir] {
                window->RunAction()->trigger();
                window->InfoAction()->trigger();
                Save(window, dir + "/modal-logic.png");
                window->accept();
            });
        });
        QApplication::quit();
    });
    return true;
}

}  // namespace ie
