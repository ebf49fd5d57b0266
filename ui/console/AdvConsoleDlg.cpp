/*
 * Builds the full console window around an engine it creates and owns, and a pane that listens to
 * every engine event. BuildConsoleMenus only arranges actions that the pane already owns. Enabling
 * and hiding those actions therefore stay in the pane, and the menus follow them through each
 * action's changed signal. Closing the window stops a running command. Destruction then shuts the
 * pane down while the engine still exists.
 */
#include "AdvConsoleDlg.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "ConsoleEngine.h"
#include "ConsoleInput.h"
#include "EngineRunner.h"
#include "core/InferenceEngine.h"

namespace ie::console {

// caCount serves in the item lists as a separator marker, and caExit is skipped unless withExit is
// set. For example, the Edit list {caCut, caCopy, caPaste, caCount, caClearOutput, ...} gives
// three entries, a separator, Clear Output Window and so on.
void BuildConsoleMenus(QMenuBar* menus, QToolBar* tools, TConsolePane& pane, bool withExit) {
    using A = TConsoleAction;
    auto menu = [&](const QString& title, std::initializer_list<A> items) {
        QMenu* m = menus->addMenu(title);
        for (A a : items) {
            if (a == A::caCount) m->addSeparator();
            else if (a != A::caExit || withExit) m->addAction(pane.Action(a));
        }
        // A menu whose entries are all hidden disappears.
        auto update = [m] {
            bool any = false;
            for (QAction* a : m->actions())
                if (!a->isSeparator() && a->isVisible()) any = true;
            m->menuAction()->setVisible(any);
        };
        // Every action's changed signal re-runs the check, so a later SetActionMask that hides
        // every entry also hides the menu title. Separators never count as visible entries.
        for (QAction* a : m->actions()) QObject::connect(a, &QAction::changed, m, update);
        update();
    };
    menu(QObject::tr("&File"), {A::caNew, A::caOpen, A::caSave, A::caSaveAs, A::caCount, A::caSaveOutputAs,
                                A::caViewExpertSystem, A::caCount, A::caExit});
    menu(QObject::tr("&Edit"), {A::caCut, A::caCopy, A::caPaste, A::caCount, A::caClearOutput, A::caCount, A::caFind,
                                A::caFindAgain});
    menu(QObject::tr("&View"), {A::caViewRete});
    menu(QObject::tr("E&ngine"), {A::caDefinedTypes, A::caFacts, A::caFactTemplates, A::caRules, A::caCount,
                                  A::caReset, A::caRun, A::caStep, A::caHalt});
    menu(QObject::tr("&Help"), {A::caHelp, A::caAbout});
    // A null tool bar builds the menus only.
    if (tools) {
        for (A a : {A::caNew, A::caOpen, A::caSave}) tools->addAction(pane.Action(a));
        tools->addSeparator();
        for (A a : {A::caReset, A::caRun, A::caStep, A::caHalt}) tools->addAction(pane.Action(a));
    }
}

// fEngine is declared before fPane, so the engine exists when the pane is built over a reference
// to it. evAll makes the pane hook the list and agenda events as well as printing.
TAdvConsoleDlg::TAdvConsoleDlg(QWidget* parent)
    : QMainWindow(parent), fEngine(CreateFullConsoleEngine()), fPane(new TConsolePane(*fEngine, TConsolePane::TEvents::evAll)) {
    setWindowTitle(QStringLiteral("Inference Engine Console Demo"));
    setMinimumSize(200, 200);
    resize(900, 600);
    setCentralWidget(fPane);
    BuildConsoleMenus(menuBar(), addToolBar(tr("Tools")), *fPane, true);
    statusBar()->showMessage(tr("Ready"));
    // An empty default path, returned when there is no writable location, keeps the history in
    // memory only.
    fPane->Input()->SetHistoryFile(TConsoleInput::DefaultHistoryFile());
    connect(fPane, &TConsolePane::ExitRequested, this, &QWidget::close);
    // Centred on the window that opened it.
    if (parent) move(parent->window()->frameGeometry().center() - rect().center());
}

// Shutdown runs in the body, before fEngine is destroyed, so the handlers are detached from a live
// engine. The pane's own destructor runs later, when QMainWindow deletes its children; by then
// fShutDown is set and it does nothing.
TAdvConsoleDlg::~TAdvConsoleDlg() { fPane->Shutdown(); }

void TAdvConsoleDlg::closeEvent(QCloseEvent* event) {
    // A run stops when its window closes.
    fPane->Runner().Stop();
    QMainWindow::closeEvent(event);
}

}  // namespace ie::console
