/*
 * Builds the program's main window: a column of buttons beside a text box, configuration and
 * logging set up from the module's folders, a knowledge-base source, the modal logic object and a
 * tray icon. Buttons are found again by their caption through Button, so each connection depends
 * on the exact caption string. The destructor tears these down in reverse order: tray, modal
 * logic, knowledge base, log target, configuration, and finally the main-window registration.
 */
#include "forms/MainForm.h"

#include "ModalLogicForm.h"
#include "automation/AutoClient.h"
#include "program/ModulePaths.h"
#include "program/ModuleVersion.h"
#include "program/WindowLauncher.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <filesystem>
#include <unistd.h>

namespace ie {

namespace {

// Whether the configuration folder exists (or can be made) and is writable.
bool FolderWritable(const std::string& dir) {
    std::error_code ec;
    // A failure to create the folder lands in ec and is ignored; writability is decided by access
    // alone, so a missing folder gives false.
    std::filesystem::create_directories(dir, ec);
    return access(dir.c_str(), W_OK) == 0;
}

}  // namespace

TfmMain::TfmMain(QWidget* parent) : TVelFormMain(parent) {
    setObjectName("fmMain");
    setWindowTitle("RI_Vador");
    // Registered before any logging. The destructor unregisters only if this is still the
    // registered window.
    SetMainFormWindow(this);
    resize(520, 300);

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    auto* buttons = new QVBoxLayout;
    // These captions must match the strings passed to Button below, character for character.
    for (const char* caption : {"Условие 1", "Условие 2", "Условие 3", "Результат", "Button5",
                                "Модальная логика", "Orbis"}) {
        auto* b = new QPushButton(caption, central);
        b->setMinimumWidth(140);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    fMemo = new QPlainTextEdit(central);
    fMemo->setObjectName("Memo1");
    row->addLayout(buttons);
    row->addWidget(fMemo, 1);
    setCentralWidget(central);

    connect(Button("Условие 1"), &QPushButton::clicked, this,
            [this] { fMemo->appendPlainText("Машина + Едет = Машина едет"); });
    // "Условие 2", "Условие 3", "Результат" and "Button5" do nothing.
    connect(Button("Модальная логика"), &QPushButton::clicked, this, [this] { OpenModalLogic(); });
    connect(Button("Orbis"), &QPushButton::clicked, this, [] {
        // Opens the launcher only when the program object is a TVXProgramLogic that has a
        // launcher; otherwise the click does nothing.
        if (auto* p = dynamic_cast<TVXProgramLogic*>(TProgram::Instance()); p && p->Launcher())
            p->Launcher()->ShowMain();
    });

    TProgram* program = TProgram::Instance();
    // With no program object, the paths are derived from an empty executable folder.
    const TModulePaths paths = DeriveModulePaths(program ? program->ExeDir() : std::string());
    LogTypeSet = {TLogType::lFile, TLogType::lWindow, TLogType::lLogSystem};
    ConfigFileName = "RI_Vador.config";
    ConfigFilePath = paths.Configs;
    LogFilePath = paths.Logs;
    LogID = 23;
    LogName = "RI_Vador";
    OpenConfig();
    // When fLogs is null nothing is shown or attached.
    if (fLogs) {
        fLogs->Show();
        // From here the program object's messages reach the log documents
        // too, with those it logged before the form existed.
        if (program) program->AttachLogTarget(fLogs);
    }
    // The configuration folder is passed as the argument that fills the %s in the message.
    if (!FolderWritable(paths.Configs))
        AddToLog(TLogGroupMessage::lgSetup, TLogTypeMessage::ltWarning, {paths.Configs},
                 "Папка конфигурации недоступна для записи: \"%s\"");

    // The knowledge-base source; a normal run leaves it uninitialised, so no
    // database is opened.
    fKnowledgeBase = MakeRef<kb::TAISourceAdo>(
        paths.DataBase + "RI_Vador.mdb",
        [this](TLogGroupMessage g, TLogTypeMessage t, const std::string& text, const TLogArgs& args) {
            // Forwards the source's log calls to AddToLog, reordering the arguments to this form's
            // signature.
            return AddToLog(g, t, args, text);
        });

    AddToLog("Проверка наличия необходимых типов");
    AddToLog("Проверка наличия необходимых типов выполнена");
    AddToLog("Создание оъекта модальной логики");
    fModalLogic = std::make_unique<TModalLogic>();
    AddToLog("Объект модальной логики создан");

    fTray = new TTrayIcon(this);
    QIcon icon = QApplication::windowIcon();
    // Falls back to the standard computer icon when the application has no icon.
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    fTray->SetIcon(icon);
    fTray->SetHint("RI_Vador");
    fTray->SetIsActive(true);
}

TfmMain::~TfmMain() {
    delete fTray;
    fTray = nullptr;
    fModalLogic.reset();
    if (fKnowledgeBase) {
        try {
            // A failure in Finalize is swallowed, so destruction still detaches the log target and
            // closes the configuration.
            fKnowledgeBase->Finalize();
        } catch (...) {
        }
        fKnowledgeBase = nullptr;
    }
    // Detached before CloseConfig, passing the raw pointer held by fLogs.
    if (TProgram* program = TProgram::Instance()) program->DetachLogTarget(fLogs.Get());
    CloseConfig();
    if (MainFormWindow() == this) SetMainFormWindow(nullptr);
}

QPushButton* TfmMain::Button(const QString& caption) const {
    // Returns the first child button whose caption matches exactly, or null.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

void TfmMain::OpenModalLogic(const std::function<void(QDialog&)>& run) {
    // The dialog is parented to this form and shown modally. run, if given, gets the dialog before
    // exec, and the dialog is deleted once exec returns.
    auto* window = new TfmModalLogic(*fModalLogic, ModuleVersionInfo(), this);
    if (run) run(*window);
    window->exec();
    delete window;
}

void TfmMain::closeEvent(QCloseEvent* event) {
    // Closing is always accepted, and Closed is emitted after that.
    event->accept();
    emit Closed();
}


}  // namespace ie
