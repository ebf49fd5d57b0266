// The main form: caption "RI_Vador", a memo and the condition buttons, the
// configuration file and log documents, the knowledge-base source, the
// modal-logic object and the notification-area icon.
#pragma once

#include "AISourceAdo.h"
#include "ModalLogic.h"
#include "forms/TrayIcon.h"
#include "forms/VelForm.h"

class QPlainTextEdit;
class QPushButton;

namespace ie {

class TfmMain : public TVelFormMain {
    Q_OBJECT
public:
    explicit TfmMain(QWidget* parent = nullptr);
    ~TfmMain() override;

    TModalLogic* ModalLogic() const { return fModalLogic.get(); }
    kb::TAISourceAdo* KnowledgeBase() const { return fKnowledgeBase.Get(); }
    TTrayIcon* TrayIcon() const { return fTray; }
    QPlainTextEdit* Memo() const { return fMemo; }
    QPushButton* Button(const QString& caption) const;

    // Opens the modal-logic window on the form's object; `run` (for tests)
    // is called with the window before it is shown modally.
    void OpenModalLogic(const std::function<void(QDialog&)>& run = {});

signals:
    // The form was closed: the message loop ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPlainTextEdit* fMemo;
    std::unique_ptr<TModalLogic> fModalLogic;
    TRef<kb::TAISourceAdo> fKnowledgeBase;
    TTrayIcon* fTray = nullptr;
};

}  // namespace ie
