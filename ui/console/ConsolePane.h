// The body shared by the full console and the console editor dialog: output
// and input areas, the four live lists, the Rete network page, the actions,
// and the handling of the engine's events. Commands run through a
// TEngineRunner, so the window stays responsive during a long run and the
// Halt action (Esc) can stop it; the engine's events reach the lists on the
// window's thread, in the order they fired.
#pragma once

#include <QAction>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <optional>

#include "ConsoleListModel.h"

class QListView;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QLabel;

namespace ie {
class TInferenceEngine;
}

namespace ie::console {

class TConsoleInput;
class TEngineRunner;
class TConstructEditorDlg;

// The actions, in the order of the menus.
enum class TConsoleAction {
    caNew, caOpen, caSave, caSaveAs, caSaveOutputAs, caViewExpertSystem, caExit,
    caCut, caCopy, caPaste, caClearOutput, caFind, caFindAgain,
    caDefinedTypes, caFacts, caFactTemplates, caRules,
    caReset, caRun, caStep, caHalt, caViewRete, caAbout, caHelp,
    caCount
};

// The four editor kinds.
enum class TConstructKind { ckDefinedTypes, ckFacts, ckFactTemplates, ckRules };

// View mask bits.
enum : int { vmAgenda = 1, vmFacts = 2, vmFactTemplates = 4, vmRules = 8, vmAll = 15 };

class TConsolePane : public QWidget {
    Q_OBJECT
public:
    // Which engine events the pane handles: all of them (full console and
    // dialog) or print-out and input only.
    enum class TEvents { evAll, evInputOutput };

    TConsolePane(TInferenceEngine& engine, TEvents events, QWidget* parent = nullptr);
    // Shutdown must have run while the engine was alive (the owners do so).
    ~TConsolePane() override;

    // Stops a running command and detaches every handler the pane set on its
    // engine. Idempotent; the pane does nothing with the engine afterwards.
    void Shutdown();

    // The engine the pane works on (a live dialog switches to the host's).
    TInferenceEngine& Engine() const noexcept { return *fEngine; }
    void SetEngine(TInferenceEngine& engine);
    // Sets the pane's handlers on its engine.
    void AttachEvents();
    // A holder whose handlers are called after the pane's own (live dialog).
    void SetHolder(TInferenceEngine* holder) noexcept { fHolder = holder; }
    TEngineRunner& Runner() const noexcept { return *fRunner; }

    QAction* Action(TConsoleAction a) const { return fActions[size_t(a)]; }
    TConsoleListModel& Agenda() noexcept { return fLists[0]; }
    TConsoleListModel& Facts() noexcept { return fLists[1]; }
    TConsoleListModel& FactTemplates() noexcept { return fLists[2]; }
    TConsoleListModel& Rules() noexcept { return fLists[3]; }
    QPlainTextEdit* Output() const noexcept { return fOutput; }
    TConsoleInput* Input() const noexcept { return fInput; }
    QPushButton* SubmitButton() const noexcept { return fSubmit; }
    QTreeWidget* ReteTree() const noexcept { return fReteTree; }
    QTabWidget* Pages() const noexcept { return fPages; }
    QWidget* ListPanel() const noexcept { return fListPanel; }
    QListView* ListView(int i) const { return fListViews[size_t(i)]; }

    bool Echo() const noexcept { return fEcho; }
    void SetEcho(bool on) noexcept { fEcho = on; }
    const QString& Prompt() const noexcept { return fPrompt; }
    void SetPrompt(const QString& p) { fPrompt = p; }
    const QString& LastPrintOut() const noexcept { return fLastLine; }
    int ActionMask() const noexcept { return fActionMask; }
    // One bit per action group (see docs/console.md); a hidden group's
    // actions vanish from menus and tool bar.
    void SetActionMask(int mask);
    int ViewMask() const noexcept { return fViewMask; }
    void SetViewMask(int mask);
    // Refills the chosen lists from the engine (a live dialog on opening).
    void RefillLists();

    // The find dialog's state; FindNext searches as "Find A&gain" does.
    void SetFindText(const QString& text, bool matchCase);
    bool FindNext();

    // Dialog hooks, replaceable by tests: a file name ("" = cancelled) and
    // an input line (nullopt = cancelled).
    std::function<QString(const QString& caption, const QString& filter, bool save)> ChooseFile;
    std::function<std::optional<QString>(const QString& title, const QString& prompt)> AskText;
    // Shows an error or information message (a non-modal box by default).
    std::function<void(const QString& message, bool error)> ShowMessage;

public slots:
    void Submit();
    void RunEngine(int limit);
    void Halt();
    void ShowRetePage();

signals:
    // After each command ended (the message of its error, or empty).
    void CommandFinished(const QString& error);
    // The window should close ("E&xit").
    void ExitRequested();
    // The console's state changed: busy or idle, Run and Step.
    void StateChanged();

private:
    void CreateActions();
    void CreateWidgets();
    void UpdateActions();
    void AppendOutput(const QString& line);
    // Runs a command through the runner (refused while busy).
    void Execute(std::function<void()> job);
    void OpenFile();
    void SaveFile();
    void SaveOutput();
    void ViewExpertSystem();
    void OpenEditor(TConstructKind kind);
    void FillReteTree();
    void OnFinished(const QString& error);
    // The chosen lists as the engine holds them now (read on the engine's
    // thread), and putting them into the models (on the window's).
    struct TListSnapshot {
        int Mask = 0;
        QVector<TConsoleListModel::TItem> Lists[4];
        bool HasActivations = false;
    };
    TListSnapshot TakeSnapshot(int mask);
    void ApplySnapshot(const TListSnapshot& snap);

    TInferenceEngine* fEngine;
    TInferenceEngine* fHolder = nullptr;
    TEvents fEvents;
    TEngineRunner* fRunner;
    bool fShutDown = false;
    // The runner's posted work and the handlers check this before touching the pane.
    std::array<QAction*, size_t(TConsoleAction::caCount)> fActions{};
    std::array<TConsoleListModel, 4> fLists;
    std::array<QListView*, 4> fListViews{};
    std::array<QLabel*, 4> fListLabels{};
    std::array<int, 4> fStoredHeights{1, 1, 1, 1};
    QPlainTextEdit* fOutput = nullptr;
    TConsoleInput* fInput = nullptr;
    QPushButton* fSubmit = nullptr;
    QTabWidget* fPages = nullptr;
    QTreeWidget* fReteTree = nullptr;
    QSplitter* fMainSplitter = nullptr;
    QSplitter* fListSplitter = nullptr;
    QWidget* fListPanel = nullptr;

    QString fLastLine;
    bool fEcho = true;
    QString fPrompt = QStringLiteral(">");
    int fActionMask = 4095;
    // Read by the handlers on the engine's thread.
    std::atomic<int> fViewMask{vmAll};
    // The template counter and whether the agenda holds activations are
    // kept by the handlers on the engine's thread.
    int fTemplateCounter = 0;
    bool fHasActivations = false;
    QString fFindText;
    bool fFindCase = false;
    QString fFileName;
};

}  // namespace ie::console
