// The basic console: an output memo, a one-line input box submitted by
// Enter, "Defer Printouts", and its own engine with nothing watched.
#pragma once

#include <QMainWindow>

#include <memory>

#include "ConsolePane.h"

class QCheckBox;
class QLineEdit;

namespace ie::console {

class TfmConsoleMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfmConsoleMain(QWidget* parent = nullptr);
    ~TfmConsoleMain() override;

    TConsolePane& Pane() const noexcept { return *fPane; }
    TInferenceEngine& Engine() const noexcept { return *fEngine; }
    QLineEdit* InputBox() const noexcept { return fInput; }
    QCheckBox* DeferPrintouts() const noexcept { return fDefer; }
    // Whether the output memo's updates are suspended now.
    bool OutputSuspended() const;

    // Enter in the input box: the text to the engine, without echo.
    void SubmitLine();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Suspends the memo's updates around a load or run while deferring.
    void Deferred(QAction* action);

    std::unique_ptr<TInferenceEngine> fEngine;
    TConsolePane* fPane;
    QLineEdit* fInput;
    QCheckBox* fDefer;
};

}  // namespace ie::console
