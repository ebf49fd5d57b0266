/*
 * Implements the pane both consoles share: the output and input areas, four live lists, the Rete
 * page and every action, over an engine it does not own. Commands go through Execute to a
 * TEngineRunner. Engine handlers run on the engine's thread, copy out what they need and Post
 * closures that update the widgets. The lists follow the engine incrementally through those events
 * and are rebuilt whole from a snapshot by RefillLists and OnClear. Shutdown must come before the
 * engine is destroyed; fShutDown then turns later commands and refills into no-ops. ChooseFile,
 * AskText and ShowMessage are replaceable function members.
 */
#include "ConsolePane.h"

#include <QApplication>
#include <QFileDialog>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextStream>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ConsoleInput.h"
#include "ConstructEditorDlg.h"
#include "EngineEvents.h"
#include "EngineRunner.h"
#include "SyntaxHighlighter.h"
#include "core/InferenceEngine.h"
#include "core/rete/ReteNetwork.h"
#include "parser/ClipsLexer.h"
#include "parser/Streams.h"
#include "values/Exceptions.h"

namespace ie::console {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Group is a bit index into the action mask. SetActionMask shows an action only when that bit is
// set, so actions in the same group appear and disappear together.
struct TActionInfo {
    const char* Caption;
    QKeySequence Key;
    const char* Hint;
    int Group;  // bit of the action mask
};

// Captions, shortcuts and groups of the actions (see docs/console.md).
const TActionInfo kActions[] = {
    {"&New", QKeySequence(Qt::CTRL | Qt::Key_N), "Clear the output and the engine", 0},
    {"&Open", QKeySequence(Qt::CTRL | Qt::Key_O), "Load an expert system", 1},
    {"&Save", QKeySequence(Qt::CTRL | Qt::Key_S), "Save the expert system", 2},
    {"Save &As...", QKeySequence(), "Save the expert system", 2},
    {"Save Output &As...", QKeySequence(), "Save the output area", 3},
    {"View Expert System", QKeySequence(), "Show the expert system in the output area", 4},
    {"E&xit", QKeySequence(), "Close the window", 5},
    {"Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X), "Cut", 6},
    {"&Copy", QKeySequence(Qt::CTRL | Qt::Key_C), "Copy", 6},
    {"&Paste", QKeySequence(Qt::CTRL | Qt::Key_V), "Paste", 6},
    {"Clear Output Window", QKeySequence(), "Empty the output area", 7},
    {"&Find...", QKeySequence(Qt::CTRL | Qt::Key_F), "Find text in the output area", 8},
    {"Find A&gain", QKeySequence(Qt::CTRL | Qt::Key_G), "Find the text again", 8},
    {"Defined T&ypes...", QKeySequence(), "Edit the defined types", 9},
    {"F&acts...", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F), "Edit the facts", 9},
    {"Fact &Templates...", QKeySequence(Qt::CTRL | Qt::Key_T), "Edit the fact templates", 9},
    {"&Rules...", QKeySequence(Qt::CTRL | Qt::Key_U), "Edit the rules", 9},
    {"Rese&t", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T), "Reset the engine", 10},
    {"&Run", QKeySequence(Qt::CTRL | Qt::Key_R), "Run the engine", 10},
    {"Run One &Step", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), "Fire one rule", 10},
    {"&Halt", QKeySequence(Qt::Key_Escape), "Halt the running command", 10},
    {"Rete &Network", QKeySequence(), "Show the Rete network", 11},
    {"&About...", QKeySequence(), "About the console", 11},
    {"&Help", QKeySequence(), "Help", 11},
};
// The table is indexed by TConsoleAction value, so its entries follow the enum's order; the assert
// checks only that the counts agree.
static_assert(std::size(kActions) == size_t(TConsoleAction::caCount));

// ChooseFile gives the default suffix txt when the filter names *.txt, and ie otherwise.
const char* const kFileFilter =
    "All Files (*.ie *.clp);;Inference Engine Files (*.ie);;CLIPS Files (*.clp);;All Files (*)";
const char* const kTextFilter = "Text File (*.txt);;All Files (*)";

}  // namespace

// The runner is created in the initializer list and the widgets before CreateActions, because
// UpdateActions, reached from RefillLists, reads fRunner, the actions and fSubmit. The dialog
// helpers are assigned before any action exists to call them.
TConsolePane::TConsolePane(TInferenceEngine& engine, TEvents events, QWidget* parent)
    : QWidget(parent), fEngine(&engine), fEvents(events), fRunner(new TEngineRunner(engine, this)) {
    ChooseFile = [this](const QString& caption, const QString& filter, bool save) {
        QFileDialog dlg(this, caption, fFileName, filter);
        dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setDefaultSuffix(filter.contains("*.txt") ? "txt" : "ie");
        if (!save) dlg.setFileMode(QFileDialog::ExistingFile);
        // Cancelling returns an empty string, which callers treat as no file chosen.
        return dlg.exec() == QDialog::Accepted ? dlg.selectedFiles().value(0) : QString();
    };
    AskText = [this](const QString& title, const QString& prompt) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, QString(), &ok);
        // nullopt tells Cancel apart from an accepted empty answer.
        if (!ok) return std::nullopt;
        return text;
    };
    ShowMessage = [this](const QString& message, bool error) {
        // open() returns at once and the box deletes itself when closed, so reporting does not
        // block the caller.
        auto* box = new QMessageBox(error ? QMessageBox::Critical : QMessageBox::Information,
                                    window()->windowTitle(), message, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };
    CreateWidgets();
    CreateActions();
    connect(fRunner, &TEngineRunner::Started, this, &TConsolePane::UpdateActions);
    connect(fRunner, &TEngineRunner::Finished, this, &TConsolePane::OnFinished);
    AttachEvents();
    RefillLists();
}

TConsolePane::~TConsolePane() { Shutdown(); }

// fShutDown makes this callable from both the window's destructor and the pane's.
void TConsolePane::Shutdown() {
    if (fShutDown) return;
    fShutDown = true;
    // The run first, then the handlers: no event reaches a window that goes.
    fRunner->Stop();
    DetachEvents(*fEngine);
}

// Deletes the old runner and builds a new one over the new engine with the same signal
// connections. Only the runner, the activation flag and the action states change here; the event
// handlers and lists are left as they are.
void TConsolePane::SetEngine(TInferenceEngine& engine) {
    fEngine = &engine;
    delete fRunner;
    fRunner = new TEngineRunner(engine, this);
    connect(fRunner, &TEngineRunner::Started, this, &TConsolePane::UpdateActions);
    connect(fRunner, &TEngineRunner::Finished, this, &TConsolePane::OnFinished);
    fHasActivations = engine.Agenda().Count() > 0;
    UpdateActions();
}

// ---------------------------------------------------------------- widgets

void TConsolePane::CreateWidgets() {
    // No wrapping and a fixed font keep column-aligned printouts aligned.
    fOutput = new QPlainTextEdit;
    fOutput->setObjectName("mmOutput");
    fOutput->setReadOnly(true);
    fOutput->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    fOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fOutput->setToolTip(tr("Display Area"));
    fOutput->setStatusTip(tr("Display Area"));
    fOutput->setLineWrapMode(QPlainTextEdit::NoWrap);

    fInput = new TConsoleInput;
    fInput->setObjectName("mmInput");
    fInput->setStatusTip(tr("Enter commands"));
    fInput->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    new TRuleSyntaxHighlighter(fInput->document());
    fSubmit = new QPushButton(tr("&Submit"));
    fSubmit->setDefault(true);
    connect(fSubmit, &QPushButton::clicked, this, &TConsolePane::Submit);
    // Enter in the input and the Submit button lead to the same slot, which refuses while busy.
    connect(fInput, &TConsoleInput::SubmitRequested, this, &TConsolePane::Submit);

    auto* inputRow = new QWidget;
    auto* inputLayout = new QHBoxLayout(inputRow);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    inputLayout->addWidget(fInput, 1);
    inputLayout->addWidget(fSubmit, 0, Qt::AlignTop);

    auto* left = new QSplitter(Qt::Vertical);
    left->addWidget(fOutput);
    left->addWidget(inputRow);
    left->setStretchFactor(0, 4);
    left->setStretchFactor(1, 1);

    fListSplitter = new QSplitter(Qt::Vertical);
    // List i pairs with bit 1 << i of the view mask in ApplySnapshot and SetViewMask, so these
    // arrays follow the agenda, facts, templates, rules order that TakeSnapshot uses.
    const char* captions[] = {"&Agenda", "Fa&cts", "Fact &Templates", "&Rules"};
    const char* names[] = {"lbAgenda", "lbFacts", "lbFactTemplates", "lbRules"};
    for (int i = 0; i < 4; ++i) {
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        fListLabels[i] = new QLabel(tr(captions[i]));
        fListViews[i] = new QListView;
        fListViews[i]->setObjectName(names[i]);
        fListViews[i]->setModel(&fLists[i]);
        fListViews[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        fListLabels[i]->setBuddy(fListViews[i]);
        layout->addWidget(fListLabels[i]);
        layout->addWidget(fListViews[i]);
        fListSplitter->addWidget(box);
    }
    // SetViewMask hides this panel when no list is chosen.
    fListPanel = fListSplitter;

    fMainSplitter = new QSplitter(Qt::Horizontal);
    fMainSplitter->addWidget(left);
    fMainSplitter->addWidget(fListSplitter);
    fMainSplitter->setStretchFactor(0, 3);
    fMainSplitter->setStretchFactor(1, 2);

    fReteTree = new QTreeWidget;
    fReteTree->setHeaderHidden(true);
    fPages = new QTabWidget;
    fPages->addTab(fMainSplitter, tr("Console"));
    fPages->addTab(fReteTree, tr("&Rete Network"));
    // The network page is reached through the View menu only.
    fPages->tabBar()->hide();
    // The network tree is not updated live, so entering its page rebuilds it.
    connect(fPages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1) FillReteTree();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fPages);
}

// Each action gets a window-wide shortcut and is added to the pane, so its key works anywhere in
// the window. Find Again starts disabled until SetFindText receives non-empty text.
void TConsolePane::CreateActions() {
    for (size_t i = 0; i < fActions.size(); ++i) {
        auto* a = new QAction(tr(kActions[i].Caption), this);
        a->setShortcut(kActions[i].Key);
        a->setStatusTip(tr(kActions[i].Hint));
        a->setShortcutContext(Qt::WindowShortcut);
        fActions[i] = a;
        addAction(a);
    }
    // on connects an action's triggered signal to a handler owned by the pane. Connections a
    // window adds later run after these.
    auto on = [this](TConsoleAction a, auto&& f) { connect(Action(a), &QAction::triggered, this, f); };
    on(TConsoleAction::caNew, [this] {
        fOutput->clear();
        // The output is cleared at once, while the engine's Clear runs as a command. With all
        // events hooked, its OnClear handler then rebuilds the lists.
        Execute([e = fEngine] { e->Clear(); });
    });
    on(TConsoleAction::caOpen, [this] { OpenFile(); });
    on(TConsoleAction::caSave, [this] { SaveFile(); });
    // Save asks for a name every time, just like Save As.
    on(TConsoleAction::caSaveAs, [this] { SaveFile(); });
    on(TConsoleAction::caSaveOutputAs, [this] { SaveOutput(); });
    on(TConsoleAction::caViewExpertSystem, [this] { ViewExpertSystem(); });
    on(TConsoleAction::caExit, [this] { emit ExitRequested(); });
    // Cut and Paste act only on a focused plain-text edit. Copy falls back to the output, so
    // selected output can be copied wherever the focus is.
    auto focusedEdit = [] { return qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()); };
    on(TConsoleAction::caCut, [focusedEdit] {
        if (auto* e = focusedEdit()) e->cut();
    });
    on(TConsoleAction::caCopy, [this, focusedEdit] {
        if (auto* e = focusedEdit()) e->copy();
        else fOutput->copy();
    });
    on(TConsoleAction::caPaste, [focusedEdit] {
        if (auto* e = focusedEdit()) e->paste();
    });
    on(TConsoleAction::caClearOutput, [this] { fOutput->clear(); });
    on(TConsoleAction::caFind, [this] {
        bool ok = false;
        const QString text = QInputDialog::getText(this, tr("Find"), tr("Find what:"), QLineEdit::Normal, fFindText, &ok);
        if (!ok || text.isEmpty()) return;
        const bool matchCase = QMessageBox::question(this, tr("Find"), tr("Match case?")) == QMessageBox::Yes;
        SetFindText(text, matchCase);
        FindNext();
    });
    on(TConsoleAction::caFindAgain, [this] { FindNext(); });
    on(TConsoleAction::caDefinedTypes, [this] { OpenEditor(TConstructKind::ckDefinedTypes); });
    on(TConsoleAction::caFacts, [this] { OpenEditor(TConstructKind::ckFacts); });
    on(TConsoleAction::caFactTemplates, [this] { OpenEditor(TConstructKind::ckFactTemplates); });
    on(TConsoleAction::caRules, [this] { OpenEditor(TConstructKind::ckRules); });
    on(TConsoleAction::caReset, [this] { Execute([e = fEngine] { e->Reset(); }); });
    // 2147483647 is INT_MAX, the largest limit an int can pass; Step passes 1.
    on(TConsoleAction::caRun, [this] { RunEngine(2147483647); });
    on(TConsoleAction::caStep, [this] { RunEngine(1); });
    on(TConsoleAction::caHalt, [this] { Halt(); });
    on(TConsoleAction::caViewRete, [this] { ShowRetePage(); });
    on(TConsoleAction::caAbout, [this] {
        QMessageBox::about(this, tr("About"),
                           tr("Inference Engine Console\nA forward-chaining expert-system engine with fuzzy logic."));
    });
    // "&Help" does nothing.
    Action(TConsoleAction::caFindAgain)->setEnabled(false);
}

// Every action that would touch the engine is disabled while the runner is busy. Run and Step also
// need a pending activation, and Halt is enabled only while busy. Save Output, Clear Output, Find,
// the edit actions, Exit and the view actions are left as they are.
void TConsolePane::UpdateActions() {
    const bool busy = fRunner->Busy();
    for (TConsoleAction a :
         {TConsoleAction::caNew, TConsoleAction::caOpen, TConsoleAction::caSave, TConsoleAction::caSaveAs,
          TConsoleAction::caViewExpertSystem, TConsoleAction::caDefinedTypes, TConsoleAction::caFacts,
          TConsoleAction::caFactTemplates, TConsoleAction::caRules, TConsoleAction::caReset})
        Action(a)->setEnabled(!busy);
    Action(TConsoleAction::caRun)->setEnabled(!busy && fHasActivations);
    Action(TConsoleAction::caStep)->setEnabled(!busy && fHasActivations);
    Action(TConsoleAction::caHalt)->setEnabled(busy);
    fSubmit->setEnabled(!busy);
    emit StateChanged();
}

// Only the low 16 bits are kept. For example, mask 0x400 (bit 10) leaves only Reset, Run, Run One
// Step and Halt visible, and the menus whose entries are all hidden then disappear as well.
void TConsolePane::SetActionMask(int mask) {
    fActionMask = mask & 0xFFFF;
    for (size_t i = 0; i < fActions.size(); ++i) fActions[i]->setVisible((fActionMask >> kActions[i].Group) & 1);
}

// Before the mask changes, the current splitter heights are stored if more than one list shows, so
// a lone list's height is never stored. Lists that are no longer chosen are emptied. Stored
// heights, or 0 for hidden lists, are applied only when two or more lists show. fViewMask is read
// with load() because the engine-thread handlers read it through visible.
void TConsolePane::SetViewMask(int mask) {
    mask &= vmAll;
    // Heights of the panels as they are now, for restoring later.
    if (fViewMask.load() != 0 && std::popcount(unsigned(fViewMask.load())) > 1) {
        const QList<int> sizes = fListSplitter->sizes();
        // Only positive heights are stored, so a collapsed list keeps its earlier height.
        for (int i = 0; i < 4 && i < sizes.size(); ++i)
            if (sizes[i] > 0) fStoredHeights[i] = sizes[i];
    }
    fViewMask = mask;
    for (int i = 0; i < 4; ++i)
        if (!((mask >> i) & 1)) fLists[size_t(i)].Clear();
    fListPanel->setVisible(mask != 0);
    for (int i = 0; i < 4; ++i) fListSplitter->widget(i)->setVisible((mask >> i) & 1);
    if (std::popcount(unsigned(mask)) > 1) {
        QList<int> sizes;
        for (int i = 0; i < 4; ++i) sizes << ((mask >> i) & 1 ? fStoredHeights[i] : 0);
        fListSplitter->setSizes(sizes);
    }
    RefillLists();
}

// Left undone while a command runs or after Shutdown; outside those times the snapshot reads the
// engine on the window's thread.
void TConsolePane::RefillLists() {
    if (fRunner->Busy() || fShutDown) return;
    ApplySnapshot(TakeSnapshot(fViewMask));
}

// Copies the engine's state into plain item vectors without touching the models, so it can also
// run inside OnClear on the engine's thread and be applied later. Only the lists whose bit is in
// mask are filled. Template tags are renumbered from 0 in print order. For example, three
// templates get tags 0, 1 and 2, fTemplateCounter ends at 3, and OnNewFactTemplate gives 3 to the
// next one.
TConsolePane::TListSnapshot TConsolePane::TakeSnapshot(int mask) {
    TInferenceEngine& e = *fEngine;
    TListSnapshot snap;
    snap.Mask = mask;
    if (mask & vmAgenda)
        for (int i = 0; i < e.Agenda().Count(); ++i) snap.Lists[0].push_back({Q(e.Agenda().ActivationAt(i)->PrintForm())});
    if (mask & vmFacts)
        for (int i = 0; i < e.Facts().Count(); ++i)
            snap.Lists[1].push_back({Q(e.Facts().At(i)->PrintForm()), e.Facts().At(i)->FactIndex()});
    if (mask & vmFactTemplates) {
        // The tags restart with the list.
        fTemplateCounter = 0;
        for (const IFactTemplate& t : e.TemplatesInPrintOrder()) {
            t->SetTag(fTemplateCounter);
            // Line breaks are removed so each template fits in one row; the tag is kept as the id
            // that OnRemoveFactTemplate later reads back with Tag().
            snap.Lists[2].push_back({Q(t->PrintForm()).remove('\r').remove('\n'), fTemplateCounter++});
        }
    }
    if (mask & vmRules)
        for (TRule* r : e.Rules()) {
            QString text = Q(r->RuleName());
            if (!r->Comment().empty()) text += " \"" + Q(r->Comment()) + "\"";
            // Rules carry no id; the rule name is the key that RemoveByKey looks for.
            snap.Lists[3].push_back({text, -1, Q(r->RuleName())});
        }
    snap.HasActivations = e.Agenda().Count() > 0;
    return snap;
}

// Only lists in the snapshot's mask are reset, so the other lists keep their items.
void TConsolePane::ApplySnapshot(const TListSnapshot& snap) {
    for (int i = 0; i < 4; ++i)
        if (snap.Mask & (1 << i)) fLists[size_t(i)].Reset(snap.Lists[i]);
    fHasActivations = snap.HasActivations;
    UpdateActions();
}

// ---------------------------------------------------------------- engine events

void TConsolePane::AttachEvents() {
    // evInputOutput hooks only printing and the two input requests; evAll adds the list, agenda
    // and lifecycle events. Each handler passes its original arguments on to the matching handler
    // of fHolder when that handler is set.
    TInferenceEngine& e = *fEngine;
    // Every handler runs on the engine's thread: it takes what it needs from
    // the engine there and posts it to the window's thread.
    auto post = [this](std::function<void()> fn) { fRunner->Post(std::move(fn)); };

    // evAll strips only trailing whitespace and keeps indentation, while the basic console trims
    // both ends. fLastLine becomes the prompt of the next input dialog.
    e.OnPrintOut = [this, post](TInferenceEngine& sender, const std::string& id, const std::string& text) {
        QString line = Q(text);
        if (fEvents == TEvents::evAll) {
            while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
        } else {
            line = line.trimmed();
        }
        // Widgets are touched only on the window's thread, so the append is posted.
        post([this, line] {
            fLastLine = line;
            AppendOutput(line);
        });
        if (fHolder && fHolder->OnPrintOut) fHolder->OnPrintOut(sender, id, text);
    };
    auto ask = [this](const QString& title) {
        // Ask waits for the window's thread to run the dialog and returns its answer; an accepted
        // answer is also echoed to the output.
        std::optional<QString> answer = fRunner->Ask([this, title]() -> std::optional<QString> {
            std::optional<QString> text = AskText(title, fLastLine);
            if (text) AppendOutput(*text);
            return text;
        });
        // Cancelling aborts the engine's operation without a message.
        if (!answer) throw EAbort();
        return *answer;
    };
    // Input requests are answered by the console itself (a parked handler
    // would answer them a second time).
    e.OnReadLine = [ask](TInferenceEngine&, const std::string&, std::string& text) {
        text = ask(tr("Enter line:")).toStdString();
    };
    e.OnReadToken = [ask](TInferenceEngine&, const std::string&, IStreamToken& token) {
        // The answer is lexed and only its first token is kept.
        const std::string text = ask(tr("Enter token:")).toStdString();
        TStringStream stream(text);
        TIEClipsStream lexer(&stream);
        token = lexer.ReadToken();
    };
    if (fEvents != TEvents::evAll) return;

    // visible reads the view mask when the event fires. Hidden lists get no posts and are rebuilt
    // from a snapshot when SetViewMask shows them again.
    auto visible = [this](int bit) { return (fViewMask.load() & bit) != 0; };
    e.OnAddActivation = [this, post, visible](TInferenceEngine& sender, int index, TActivation& a) {
        if (visible(vmAgenda)) {
            const QString text = Q(a.PrintForm());
            // The engine's agenda index is used directly, so the rows stay in the engine's order
            // as long as every change arrives through these posts.
            post([this, index, text] { Agenda().Insert(index, {text}); });
        }
        // The flag is posted even when the agenda list is hidden, so whether Run and Step are
        // enabled does not depend on what is shown.
        post([this] {
            fHasActivations = true;
            UpdateActions();
        });
        if (fHolder && fHolder->OnAddActivation) fHolder->OnAddActivation(sender, index, a);
    };
    e.OnRemoveActivation = [this, post, visible](TInferenceEngine& sender, int index, TActivation& a) {
        if (visible(vmAgenda)) post([this, index] { Agenda().RemoveAt(index); });
        // The activation leaves the agenda after this event.
        const bool left = sender.Agenda().Count() - (a.OnAgenda() ? 1 : 0) > 0;
        // For example, with a count of 1 and the activation still on the agenda, left is false and
        // Run and Step turn off.
        post([this, left] {
            fHasActivations = left;
            UpdateActions();
        });
        if (fHolder && fHolder->OnRemoveActivation) fHolder->OnRemoveActivation(sender, index, a);
    };
    e.OnClear = [this, post](TInferenceEngine& sender) {
        // The engine empties its facts and templates without their events and
        // makes its implied templates again: every chosen list is read anew.
        post([this, snap = TakeSnapshot(fViewMask)] { ApplySnapshot(snap); });
        if (fHolder && fHolder->OnClear) fHolder->OnClear(sender);
    };
    e.OnAssertion = [this, post, visible](TInferenceEngine& sender, const TRef<TFact>& fact) {
        if (visible(vmFacts)) {
            const QString text = Q(fact->PrintForm());
            const qlonglong id = fact->FactIndex();
            post([this, text, id] { Facts().Append({text, id}); });
        }
        if (fHolder && fHolder->OnAssertion) fHolder->OnAssertion(sender, fact);
    };
    e.OnRetraction = [this, post, visible](TInferenceEngine& sender, const TRef<TFact>& fact) {
        // The fact's index is the id that OnAssertion's Append stored, so the matching row is
        // removed.
        if (visible(vmFacts)) post([this, id = qlonglong(fact->FactIndex())] { Facts().RemoveById(id); });
        if (fHolder && fHolder->OnRetraction) fHolder->OnRetraction(sender, fact);
    };
    e.OnClearFacts = [this, post](TInferenceEngine& sender) {
        post([this] { Facts().Clear(); });
        if (fHolder && fHolder->OnClearFacts) fHolder->OnClearFacts(sender);
    };
    e.OnNewFactTemplate = [this, post, visible](TInferenceEngine& sender, const IFactTemplate& tpl) {
        // Each new template takes the next tag whether or not the list is shown, which keeps tags
        // unique for RemoveById.
        const int tag = fTemplateCounter++;
        tpl->SetTag(tag);
        if (visible(vmFactTemplates)) {
            const QString text = Q(tpl->PrintForm()).remove('\r').remove('\n');
            post([this, text, tag] { FactTemplates().Append({text, tag}); });
        }
        if (fHolder && fHolder->OnNewFactTemplate) fHolder->OnNewFactTemplate(sender, tpl);
    };
    e.OnRemoveFactTemplate = [this, post, visible](TInferenceEngine& sender, const IFactTemplate& tpl) {
        if (visible(vmFactTemplates)) post([this, tag = qlonglong(tpl->Tag())] { FactTemplates().RemoveById(tag); });
        if (fHolder && fHolder->OnRemoveFactTemplate) fHolder->OnRemoveFactTemplate(sender, tpl);
    };
    e.OnClearFactTemplates = [this, post](TInferenceEngine& sender) {
        // Restarting at 0 matches the numbering TakeSnapshot uses.
        fTemplateCounter = 0;
        post([this] { FactTemplates().Clear(); });
        if (fHolder && fHolder->OnClearFactTemplates) fHolder->OnClearFactTemplates(sender);
    };
    e.OnAddRule = [this, post, visible](TInferenceEngine& sender, TRule& rule) {
        if (visible(vmRules)) {
            QString text = Q(rule.RuleName());
            if (!rule.Comment().empty()) text += " \"" + Q(rule.Comment()) + "\"";
            post([this, text, key = Q(rule.RuleName())] { Rules().Append({text, -1, key}); });
        }
        if (fHolder && fHolder->OnAddRule) fHolder->OnAddRule(sender, rule);
    };
    e.OnRemoveRule = [this, post, visible](TInferenceEngine& sender, TRule& rule) {
        if (visible(vmRules)) post([this, key = Q(rule.RuleName())] { Rules().RemoveByKey(key); });
        if (fHolder && fHolder->OnRemoveRule) fHolder->OnRemoveRule(sender, rule);
    };
    e.OnClearRules = [this, post](TInferenceEngine& sender) {
        post([this] { Rules().Clear(); });
        if (fHolder && fHolder->OnClearRules) fHolder->OnClearRules(sender);
    };
    // The events the console does not show still reach a parked handler.
    e.OnStartInference = [this](TInferenceEngine& s) {
        if (fHolder && fHolder->OnStartInference) fHolder->OnStartInference(s);
    };
    e.OnEndInference = [this](TInferenceEngine& s, int n) {
        if (fHolder && fHolder->OnEndInference) fHolder->OnEndInference(s, n);
    };
    e.OnRuleFired = [this](TInferenceEngine& s, TRule& r) {
        if (fHolder && fHolder->OnRuleFired) fHolder->OnRuleFired(s, r);
    };
    e.OnReset = [this](TInferenceEngine& s) {
        if (fHolder && fHolder->OnReset) fHolder->OnReset(s);
    };
}

// ---------------------------------------------------------------- commands

void TConsolePane::AppendOutput(const QString& line) {
    fOutput->appendPlainText(line);
}

// Does nothing after Shutdown. Otherwise the runner's Started and Finished signals drive
// UpdateActions and OnFinished.
void TConsolePane::Execute(std::function<void()> job) {
    if (fShutDown) return;
    fRunner->Start(std::move(job));
}

// With echo on, the first line is shown after the prompt and continuation lines are shown as they
// are. The whole text is filed in history before the command starts.
void TConsolePane::Submit() {
    if (fRunner->Busy() || fShutDown) return;
    const QString text = fInput->toPlainText();
    if (fEcho) {
        const QStringList lines = text.split('\n');
        for (int i = 0; i < lines.size(); ++i) AppendOutput(i == 0 ? fPrompt + " " + lines[i] : lines[i]);
    }
    fInput->AddHistory(text);
    const std::string command = text.toStdString();
    Execute([e = fEngine, command] { e->ParseString(command); });
}

void TConsolePane::RunEngine(int limit) {
    Execute([e = fEngine, limit] { e->Run(limit); });
}

void TConsolePane::Halt() { fRunner->Halt(); }

// The activation flag is read back from the engine once the run has finished, whatever the posted
// events left it at. The Rete page is rebuilt if it is showing, and an error goes both to
// ShowMessage and to CommandFinished.
void TConsolePane::OnFinished(const QString& error) {
    if (fShutDown) return;
    fHasActivations = fEngine->Agenda().Count() > 0;
    UpdateActions();
    // Typing replaces the input; with an error it stays for correcting.
    fInput->selectAll();
    if (fPages->currentIndex() == 1) FillReteTree();
    if (!error.isEmpty() && ShowMessage) ShowMessage(error, true);
    emit CommandFinished(error);
}

// The engine is cleared and loaded in the same job, so the file replaces the current expert
// system.
void TConsolePane::OpenFile() {
    const QString name = ChooseFile(tr("Open"), tr(kFileFilter), false);
    if (name.isEmpty()) return;
    fFileName = name;
    Execute([e = fEngine, file = name.toStdString()] {
        e->Clear();
        e->LoadFromFile(file);
    });
}

// Saving runs on the window's thread, so it refuses while a command runs. A std::exception from
// the engine becomes an error message.
void TConsolePane::SaveFile() {
    if (fRunner->Busy()) return;
    const QString name = ChooseFile(tr("Save As"), tr(kFileFilter), true);
    if (name.isEmpty()) return;
    fFileName = name;
    try {
        fEngine->SaveToFile(name.toStdString());
    } catch (const std::exception& e) {
        ShowMessage(Q(e.what()), true);
    }
}

void TConsolePane::SaveOutput() {
    const QString name = ChooseFile(tr("Save Output As"), tr(kTextFilter), true);
    if (name.isEmpty()) return;
    QFile f(name);
    // Truncate replaces the contents of any existing file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ShowMessage(tr("Cannot create file \"%1\"").arg(name), true);
        return;
    }
    // One line per output line, CR LF as the engine's saved files have it.
    const QStringList lines = fOutput->toPlainText().split('\n');
    for (const QString& l : lines) f.write((l + "\r\n").toUtf8());
}

// Prints SaveToString's text line by line and drops the CR before each line break. It refuses
// while a command runs because the engine is read directly.
void TConsolePane::ViewExpertSystem() {
    if (fRunner->Busy()) return;
    const QString text = Q(fEngine->SaveToString());
    for (QString line : text.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        AppendOutput(line);
    }
}

// Modal: exec returns when the dialog closes. It is refused while busy because the dialog works on
// the engine directly.
void TConsolePane::OpenEditor(TConstructKind kind) {
    if (fRunner->Busy()) return;
    TConstructEditorDlg dlg(*fEngine, kind, this);
    dlg.exec();
}

// ---------------------------------------------------------------- find

void TConsolePane::SetFindText(const QString& text, bool matchCase) {
    // Empty text disables Find Again.
    fFindText = text;
    fFindCase = matchCase;
    Action(TConsoleAction::caFindAgain)->setEnabled(!text.isEmpty());
}

// Searches from the end of the current selection, or from the start when nothing is selected, so
// repeated calls step through the matches. Past the last match it reports not found. A
// case-insensitive search lowercases both sides. For example, after a match at 10 with length 3,
// the next search starts at 13.
bool TConsolePane::FindNext() {
    if (fFindText.isEmpty()) return false;
    const QString all = fOutput->toPlainText();
    QTextCursor c = fOutput->textCursor();
    const int from = c.hasSelection() ? c.selectionEnd() : 0;
    const int at = fFindCase ? int(all.indexOf(fFindText, from)) : int(all.toLower().indexOf(fFindText.toLower(), from));
    if (at < 0) {
        ShowMessage("Search string '" + fFindText + "' not found", false);
        return false;
    }
    c.setPosition(at);
    c.setPosition(at + int(fFindText.size()), QTextCursor::KeepAnchor);
    fOutput->setTextCursor(c);
    fOutput->setFocus();
    return true;
}

// ---------------------------------------------------------------- Rete page

void TConsolePane::ShowRetePage() {
    // The action toggles between the console page and the network page.
    fPages->setCurrentIndex(fPages->currentIndex() == 1 ? 0 : 1);
    if (fPages->currentIndex() == 1) FillReteTree();
}

// Rebuilds the whole tree from the network's item tree. It is skipped while a command runs;
// OnFinished rebuilds it afterwards if the page is showing.
void TConsolePane::FillReteTree() {
    if (fRunner->Busy() || fShutDown) return;
    fReteTree->clear();
    // add is a std::function so the lambda can call itself for each child.
    std::function<void(QTreeWidgetItem*, const TReteTreeItem&)> add = [&](QTreeWidgetItem* parent,
                                                                          const TReteTreeItem& item) {
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(fReteTree);
        node->setText(0, Q(item.Text));
        for (const TReteTreeItem& child : item.Children) add(node, child);
    };
    for (const TReteTreeItem& root : fEngine->Network().Tree()) add(nullptr, root);
    fReteTree->expandAll();
}

}  // namespace ie::console
