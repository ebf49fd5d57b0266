// The shared demonstration window: what the expert system does, its inputs,
// Run / Reset (and Halt for a threaded one), its print-out and its facts.
#pragma once

#include "demos/DemoCatalogue.h"

#include <QTimer>
#include <QWidget>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace ie {

class TInferenceEngine;

class TfmDemo : public QWidget {
    Q_OBJECT
public:
    explicit TfmDemo(const TDemoSpec& spec, QWidget* parent = nullptr);
    ~TfmDemo() override;

    // A fresh engine with the expert system, reset, with the inputs
    // asserted; false (with the error shown) when the text does not load.
    bool Reset();
    // Runs the engine (on a worker thread for a threaded demonstration;
    // then it answers at once and Finished follows).
    void Run();
    void Halt();
    bool Running() const { return fWorker.joinable(); }

    QLineEdit* Input(const QString& name) const;
    QPlainTextEdit* PrintOut() const { return fOutput; }
    QListWidget* Facts() const { return fFacts; }
    QPushButton* RunButton() const { return fRun; }
    QPushButton* HaltButton() const { return fHalt; }

signals:
    void Finished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Print(const std::string& text);
    void FlushPrintOut();
    void ShowFacts();
    void RunFinished();
    void StopWorker();

    TDemoSpec fSpec;
    std::unique_ptr<TInferenceEngine> fEngine;
    std::thread fWorker;
    std::mutex fLock;          // guards fPending while a worker prints
    std::string fPending;
    QTimer fFlush;
    QPlainTextEdit* fOutput;
    QListWidget* fFacts;
    QPushButton* fRun;
    QPushButton* fReset;
    QPushButton* fHalt;
    std::vector<std::pair<QString, QLineEdit*>> fInputs;
};

}  // namespace ie
