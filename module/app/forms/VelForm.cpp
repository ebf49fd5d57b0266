/*
 * Implements form logging, window positions kept in an XML configuration element, and the main
 * form's configuration file and log documents. OpenConfig reads the file, takes its "FormMain"
 * element, applies the saved position and builds the log documents under that element's "Logs"
 * child. CloseConfig undoes this in order: it closes the logs, saves the position into the element
 * and writes the document back to the same file.
 */
#include "forms/VelForm.h"

#include <filesystem>

namespace ie {

// ---- TVelForm

TVelForm::TVelForm(QWidget* parent) : QMainWindow(parent) {}

TVelForm::~TVelForm() = default;

bool TVelForm::AddToLog(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                        const std::string& text) {
    // Exceptions from the log documents or from the event are swallowed and count as failure, so
    // logging never throws. The documents are written even when the event's answer is what gets
    // returned.
    bool written = false;
    if (fLogs) {
        try {
            written = fLogs->AddMessage(group, type, args, text) >= 0;
        } catch (...) {
            written = false;
        }
    }
    if (OnMessage) {
        try {
            return OnMessage(group, type, text, args);
        } catch (...) {
            return false;
        }
    }
    return written;
}

int TVelForm::AddToLogW(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                        const std::string& text) {
    // Without log documents the answer is 1 whatever AddToLog returns; with them, false maps to
    // -1.
    if (!fLogs) {
        AddToLog(group, type, args, text);
        return 1;
    }
    return AddToLog(group, type, args, text) ? 1 : -1;
}

namespace {

// The stored window states: normal, minimised, maximised.
int StateCode(Qt::WindowStates s) {
    // Maximised is tested first, so a window flagged both minimised and maximised is stored as 2.
    if (s & Qt::WindowMaximized) return 2;
    if (s & Qt::WindowMinimized) return 1;
    return 0;
}

// Any other code, for example 7 from a hand-edited file, gives the normal state.
Qt::WindowStates StateOfCode(int code) {
    switch (code) {
    case 1: return Qt::WindowMinimized;
    case 2: return Qt::WindowMaximized;
    default: return Qt::WindowNoState;
    }
}

}  // namespace

bool TVelForm::LoadPosition() {
    if (!fNode) return false;
    QRect g = geometry();
    int32_t v = 0;
    // Each key is applied only when it can be read; a stored width or height of 0 keeps the
    // current size.
    if (fNode->ReadInteger("Left", v)) g.moveLeft(v);
    if (fNode->ReadInteger("Top", v)) g.moveTop(v);
    if (fNode->ReadInteger("Width", v) && v > 0) g.setWidth(v);
    if (fNode->ReadInteger("Height", v) && v > 0) g.setHeight(v);
    setGeometry(g);
    if (fNode->ReadInteger("WindowState", v)) setWindowState(StateOfCode(v));
    std::string caption;
    if (fNode->ReadString("Caption", caption)) setWindowTitle(QString::fromStdString(caption));
    return true;
}

bool TVelForm::SavePosition() {
    if (!fNode) return false;
    // A maximised window's geometry is not its normal rectangle, so the rectangle saved earlier
    // stays and only state 2 is written.
    if (!(windowState() & Qt::WindowMaximized)) {
        const QRect g = geometry();
        fNode->WriteInteger("Left", g.left());
        fNode->WriteInteger("Top", g.top());
        fNode->WriteInteger("Width", g.width());
        fNode->WriteInteger("Height", g.height());
    }
    fNode->WriteInteger("WindowState", StateCode(windowState()));
    fNode->WriteString("Caption", windowTitle().toStdString());
    return true;
}

// ---- TVelFormMain

TVelFormMain::TVelFormMain(QWidget* parent) : TVelForm(parent) {
    // The default log name is the executable's name without its extension.
    if (TProgram* p = TProgram::Instance()) LogName = p->ModuleName();
}

TVelFormMain::~TVelFormMain() = default;

void TVelFormMain::OpenConfig() {
    // A file is read only when there is neither a document nor an element, for example one set
    // through SetConfigNode. The log documents are rebuilt either way.
    if (!fConfig && !fNode) {
        try {
            namespace fs = std::filesystem;
            const TProgram* program = TProgram::Instance();
            const std::string exeDir = program ? program->ExeDir() : std::string();
            std::string name = ConfigFileName;
            // "RI_Vador" becomes "RI_Vador.config"; a name without a folder then gets
            // ConfigFilePath or the executable folder, which ends with "/", in front.
            if (name.empty() && program) name = fs::path(program->ExeName()).replace_extension(".config").string();
            if (fs::path(name).parent_path().empty())
                name = (!ConfigFilePath.empty() ? ConfigFilePath : exeDir) + name;
            fConfigFile = name;
            // If reading or the element lookup throws, fNode stays unset and the logs are built
            // without an element.
            fConfig = new TVelXmlDocument1(name);
            fNode = fConfig->Root()->GetOrAddChild("FormMain");
            LoadPosition();
        } catch (...) {
            // The form keeps its designed position.
        }
    }
    IVelXmlNode1 logsNode = fNode ? fNode->GetOrAddChild("Logs") : IVelXmlNode1();
    fLogs = CreateLogDocuments(logsNode);
}

void TVelFormMain::CloseConfig() {
    // Failures in closing or saving are swallowed so shutdown goes on. The references are dropped,
    // so a second call only runs SavePosition, which then answers false.
    if (fLogs) {
        try {
            fLogs->Close();
        } catch (...) {
        }
        fLogs = nullptr;
    }
    SavePosition();
    if (fConfig) {
        try {
            fConfig->SaveToFile(fConfigFile);
        } catch (...) {
        }
        fConfig = nullptr;
    }
    fNode = nullptr;
}

ILogDocumentsAll TVelFormMain::CreateLogDocuments(const IVelXmlNode1& logsNode) {
    // A new set is built on each call; the executable path is empty when there is no program
    // object.
    ILogDocumentsAll logs = MakeRef<TLogDocumentsAll>();
    const TProgram* program = TProgram::Instance();
    logs->CreateTargets(logsNode, LogName, LogID, LogFilePath, LogTypeSet,
                        program ? program->ExePath() : std::string());
    return logs;
}

}  // namespace ie
