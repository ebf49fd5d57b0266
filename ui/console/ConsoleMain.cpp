/*
 * Builds the basic console window. It has its own engine with nothing watched, a pane that relays
 * only printing and input requests, and a one-line box whose text is parsed as a command. The
 * pane's output memo is moved into this window's layout. The pane keeps its actions and runner,
 * with its pages hidden. With Defer Printouts checked, Open, Run and Step suspend the memo's
 * painting while their command runs, and CommandFinished turns painting back on.
 */
#include "ConsoleMain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "ConsoleEngine.h"
#include "EngineRunner.h"
#include "core/InferenceEngine.h"

namespace ie::console {

TfmConsoleMain::TfmConsoleMain(QWidget* parent)
    : QMainWindow(parent), fEngine(CreateBasicConsoleEngine()),
      fPane(new TConsolePane(*fEngine, TConsolePane::TEvents::evInputOutput)), fInput(new QLineEdit),
      fDefer(new QCheckBox(tr("Defer Printouts"))) {
    setWindowTitle(QStringLiteral("Inference Engine Console Demo"));
    resize(640, 420);
    fDefer->setChecked(true);
    fInput->setObjectName("edInput");
    connect(fInput, &QLineEdit::returnPressed, this, &TfmConsoleMain::SubmitLine);

    // Only the pane's output memo is shown: the lists and the full input
    // area belong to the full console.
    fPane->Pages()->hide();
    // Detaching the memo from the pane's splitter lets it sit in this layout; the pane keeps its
    // pointer and still appends to it.
    fPane->Output()->setParent(nullptr);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->addWidget(fPane->Output(), 1);
    layout->addWidget(fInput);
    layout->addWidget(fDefer);
    layout->addWidget(fPane);
    setCentralWidget(body);

    using A = TConsoleAction;
    QMenu* file = menuBar()->addMenu(tr("&File"));
    for (A a : {A::caNew, A::caOpen, A::caSave, A::caSaveAs}) file->addAction(fPane->Action(a));
    file->addSeparator();
    file->addAction(fPane->Action(A::caExit));
    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    for (A a : {A::caCut, A::caCopy, A::caPaste}) edit->addAction(fPane->Action(a));
    menuBar()->addMenu(tr("&Help"))->addAction(fPane->Action(A::caAbout));
    QToolBar* tools = addToolBar(tr("Tools"));
    for (A a : {A::caNew, A::caOpen, A::caSave}) tools->addAction(fPane->Action(a));
    tools->addSeparator();
    for (A a : {A::caRun, A::caStep, A::caHalt}) tools->addAction(fPane->Action(a));
    statusBar()->showMessage(tr("Ready"));
    connect(fPane, &TConsolePane::ExitRequested, this, &QWidget::close);

    // Run, Step and Open suspend the memo's updates while deferring; the
    // end of the command resumes them, also after a failure.
    for (A a : {A::caOpen, A::caRun, A::caStep})
        connect(fPane->Action(a), &QAction::triggered, this, [this, a] { Deferred(fPane->Action(a)); },
                Qt::DirectConnection);
    // Runs after every finished command, with or without an error, so a suspended memo always
    // comes back.
    connect(fPane, &TConsolePane::CommandFinished, this, [this] { fPane->Output()->setUpdatesEnabled(true); });
}

// As in the full console, the pane is shut down here while fEngine still lives, before QMainWindow
// deletes the pane as a child.
TfmConsoleMain::~TfmConsoleMain() { fPane->Shutdown(); }

void TfmConsoleMain::closeEvent(QCloseEvent* event) {
    fPane->Runner().Stop();
    QMainWindow::closeEvent(event);
}

bool TfmConsoleMain::OutputSuspended() const { return !fPane->Output()->updatesEnabled(); }

// These connections are made after the pane's own, so Qt calls Deferred after the pane's handler
// for the same trigger. A cancelled Open therefore leaves the memo live, because the runner is not
// busy.
void TfmConsoleMain::Deferred(QAction*) {
    if (fDefer->isChecked() && fPane->Runner().Busy()) fPane->Output()->setUpdatesEnabled(false);
}

void TfmConsoleMain::SubmitLine() {
    // Ignored while a command runs. Unlike the pane's Submit, nothing is echoed or filed in
    // history, and the box's text is selected afterwards so typing replaces it.
    if (fPane->Runner().Busy()) return;
    const std::string text = fInput->text().toStdString();
    TInferenceEngine* e = fEngine.get();
    // The text is copied into the job, which captures the raw engine pointer owned by this window.
    fPane->Runner().Start([e, text] { e->ParseString(text); });
    fInput->selectAll();
}

}  // namespace ie::console
