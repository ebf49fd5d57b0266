// ie-console: the full console (or, with --basic, the basic console) in a
// window of its own. Files named on the command line are loaded and run.
// --screenshot FILE saves a picture of the window once the files have run
// (for the documentation; works offscreen).
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTimer>

#include "AdvConsoleDlg.h"
#include "ConsoleInput.h"
#include "ConsoleMain.h"
#include "ConsolePane.h"

using namespace ie::console;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("ie-console");
    QCommandLineParser options;
    options.setApplicationDescription("The inference engine's console window.");
    options.addHelpOption();
    options.addOption({"basic", "Open the basic console instead of the full one."});
    options.addOption({"screenshot", "Save a picture of the window to <file> after the files ran, then quit.", "file"});
    options.addPositionalArgument("files", "Expert systems to load, reset and run.", "[FILE...]");
    options.process(app);

    std::unique_ptr<QWidget> window;
    TConsolePane* pane = nullptr;
    if (options.isSet("basic")) {
        auto* basic = new TfmConsoleMain;
        pane = &basic->Pane();
        window.reset(basic);
    } else {
        auto* full = new TAdvConsoleDlg;
        pane = &full->Pane();
        window.reset(full);
    }
    window->show();

    QString command;
    for (const QString& f : options.positionalArguments())
        command += "(batch \"" + QDir::current().absoluteFilePath(f).replace('\\', "\\\\").replace('"', "\\\"") + "\")\n";
    if (!command.isEmpty()) {
        if (options.isSet("basic")) {
            auto* basic = static_cast<TfmConsoleMain*>(window.get());
            basic->InputBox()->setText(command.simplified());
            basic->SubmitLine();
        } else {
            pane->Input()->setPlainText(command.trimmed());
            pane->Submit();
        }
    }
    const QString shot = options.value("screenshot");
    if (!shot.isEmpty()) {
        auto grab = [&window, shot] {
            window->grab().save(shot, "PNG");
            qApp->quit();
        };
        if (command.isEmpty()) QTimer::singleShot(300, grab);
        else QObject::connect(pane, &TConsolePane::CommandFinished, [grab] { QTimer::singleShot(300, grab); });
    }
    const int status = app.exec();
    window.reset();
    return status;
}
