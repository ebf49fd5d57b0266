// The frame's form classes: TVelForm (logging through the form's log
// documents, position kept in a configuration element) and TVelFormMain
// (the main form's configuration file and log documents).
#pragma once

#include "log/LogDocumentsAll.h"
#include "log/LogMessage.h"
#include "program/Program.h"
#include "xml/XmlDocument.h"

#include <QMainWindow>
#include <memory>

namespace ie {

class TVelForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TVelForm(QWidget* parent = nullptr);
    ~TVelForm() override;

    // Writes to the log documents (a failure there answers false); when the
    // message event is assigned, its answer is the answer.
    virtual bool AddToLog(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                          const std::string& text);
    bool AddToLog(const std::string& text) {
        return AddToLog(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltInformation, {}, text);
    }
    // As AddToLog; without log documents it falls back to AddToLog and
    // answers 1.
    virtual int AddToLogW(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                          const std::string& text);
    // Applies "Left", "Top", "Width", "Height", "WindowState" and "Caption"
    // of the form's element, each when present; false without an element.
    virtual bool LoadPosition();
    // Writes the position unless maximised, then the state and caption.
    virtual bool SavePosition();
    virtual bool CanShowForm() { return true; }
    virtual void FreeForm() { deleteLater(); }
    virtual bool CanCloseForm() { return true; }

    TAddToLog OnMessage;  // the form's message event

    const IVelXmlNode1& ConfigNode() const { return fNode; }
    void SetConfigNode(IVelXmlNode1 node) { fNode = std::move(node); }
    const ILogDocumentsAll& LogDocuments() const { return fLogs; }

protected:
    IVelXmlNode1 fNode;
    ILogDocumentsAll fLogs;
};

class TVelFormMain : public TVelForm {
    Q_OBJECT
public:
    explicit TVelFormMain(QWidget* parent = nullptr);
    ~TVelFormMain() override;

    virtual void CloseConfig();
    virtual void OpenConfig();

    std::string ConfigFileName;
    std::string ConfigFilePath;
    std::string LogFilePath;
    int LogID = 123;
    std::string LogName;
    TLogTypeSet LogTypeSet;

    const IVelXmlDocument1& ConfigDocument() const { return fConfig; }
    // The file the configuration was read from and is saved to.
    const std::string& ConfigFile() const { return fConfigFile; }

protected:
    // Makes the log documents from the "Logs" element (none when the form
    // has no element) and the form's log settings.
    virtual ILogDocumentsAll CreateLogDocuments(const IVelXmlNode1& logsNode);

private:
    IVelXmlDocument1 fConfig;
    std::string fConfigFile;
};

}  // namespace ie
