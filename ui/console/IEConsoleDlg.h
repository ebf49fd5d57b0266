// The console editor dialog, opened by its dialog component on an existing
// engine: on a private copy (modal, OK assigns the copy back, Cancel drops
// it) or live (non-modal; the engine's own handlers are parked on a holder
// engine meanwhile and still called after the dialog's).
#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>

#include "ConsolePane.h"

class QDialogButtonBox;

namespace ie::console {

class TIEConsoleDlg : public QDialog {
    Q_OBJECT
public:
    explicit TIEConsoleDlg(QWidget* parent = nullptr);
    // Detaches from a live engine (its handlers go back) before closing.
    ~TIEConsoleDlg() override;

    // Works on a private copy of the engine.
    void OpenCopy(TInferenceEngine& engine);
    // Works live on the engine: exchanges the events through the holder and
    // fills the lists from the engine.
    void OpenLive(TInferenceEngine& engine);
    // Gives a live engine its own handlers back (also on closing).
    void Detach();

    TConsolePane& Pane() const noexcept { return *fPane; }
    TInferenceEngine& OwnEngine() const noexcept { return *fOwn; }
    TInferenceEngine& Holder() const noexcept { return *fHolder; }
    QDialogButtonBox* Buttons() const noexcept { return fButtons; }
    bool IsCopy() const noexcept { return fCopyOf != nullptr; }

    void accept() override;
    void done(int result) override;

private:
    std::unique_ptr<TInferenceEngine> fOwn;
    std::unique_ptr<TInferenceEngine> fHolder;
    TConsolePane* fPane;
    QDialogButtonBox* fButtons;
    TInferenceEngine* fCopyOf = nullptr;  // the engine a copy goes back to
    TInferenceEngine* fLive = nullptr;    // the live engine while attached
};

// The dialog component: opens the console editor dialog on an engine.
class TIEConsoleDialog : public QObject {
    Q_OBJECT
public:
    explicit TIEConsoleDialog(QObject* parent = nullptr) : QObject(parent) {}

    TInferenceEngine* Engine = nullptr;
    bool Copy = true;
    QString Caption = QStringLiteral("Inference Engine Console");
    bool Echo = true;
    QString Prompt = QStringLiteral(">");
    int ActionMask = 4095;
    int ViewMask = vmAll;

    // Opens the dialog. With Copy it runs modally and answers whether OK
    // was pressed; live it is shown non-modally (deleted on close) and the
    // answer is true. Without an engine raises "Unknown/Undefined Inference
    // Engine".
    bool Execute(QWidget* parent = nullptr);
    // The live dialog while it is open.
    TIEConsoleDlg* Dialog() const { return fDialog; }

private:
    QPointer<TIEConsoleDlg> fDialog;
};

}  // namespace ie::console
