// RI_Vador: the module executable. The order of start and stop is the
// frame's: program object and core connection first, then the switches and
// the automation server, then the main form; at the end the program object
// stops before the main form saves its configuration and closes its logs.
#include "automation/AutomationServer.h"
#include "automation/Registration.h"
#include "forms/MainForm.h"
#include "program/Program.h"
#include "program/Switches.h"
#include "program/TerminationSignals.h"
#include "program/WindowLauncher.h"
#include "program/WindowSetup.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTimer>
#include <cstdio>

using namespace ie;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("RI_Vador");
    QApplication::setQuitOnLastWindowClosed(false);
    RegisterLauncherWindows();
    QuitOnTerminationSignals(&app, [] { QApplication::quit(); });

    const TSwitches switches = ParseSwitches(QApplication::arguments());
    auto* program = TProgram::New<TVXProgramLogic>();
    program->Start();

    const QString exe = QString::fromStdString(program->ExePath());
    if (switches.RegServer || switches.UnregServer) {
        QString error;
        const bool ok = switches.RegServer ? RegisterServer(exe, &error) : UnregisterServer(&error);
        if (!ok) std::fprintf(stderr, "RI_Vador: %s\n", qPrintable(error));
        program->Stop();
        TProgram::FreeProgram(program);
        return ok ? 0 : 1;
    }
    // The activation files follow the executable on every start; a failure
    // only matters when registration was asked for.
    RegisterServer(exe);

    TAutomationServer server(QDBusConnection::sessionBus(), switches.Automation);
    QString busError;
    const bool serving = server.Start(&busError);

    auto* form = new TfmMain;
    if (!serving)
        form->AddToLog(TLogGroupMessage::lgNetwork, TLogTypeMessage::ltWarning,
                       {busError.toStdString()}, "Автоматизация недоступна: \"%s\"");
    QObject::connect(form, &TfmMain::Closed, &app, &QApplication::quit);
    QObject::connect(&server, &TAutomationServer::QuitRequested, &app, &QApplication::quit);
    // Started by the bus, the module shows its windows only when asked to.
    if (!switches.Automation) form->show();
    if (!ScheduleScreenshots(QApplication::arguments(), *form, *program)) return 2;

    const int rc = QApplication::exec();

    program->Stop();
    TProgram::FreeProgram(program);
    delete form;
    DestroyOrbisWindows();
    return rc;
}
