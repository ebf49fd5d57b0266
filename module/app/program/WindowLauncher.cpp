/*
 * Keeps one factory per launcher window in a process-wide table and records every window made, so
 * DestroyOrbisWindows can free them at the end. TOrbisLauncher::Show fills its own slot from the
 * factory on first request, detaches the window from any parent and presents it. ShowMain does the
 * same for the single launcher window. TfmOrbisMain lays out its buttons three to a row and wires
 * each available one to the launcher's Show.
 */
#include "program/WindowLauncher.h"

#include <QGridLayout>
#include <QPushButton>
#include <vector>

namespace ie {

namespace {

// Reason is read only as the tooltip of a button whose window has no factory;
// SetOrbisWindowFactory leaves it as it is.
struct TFactoryEntry {
    TWindowFactory Factory;
    QString Reason = "This window is not part of this build.";
};

// A function-local static, so the table exists before any registration call whatever the order of
// static initialisation.
std::array<TFactoryEntry, kOrbisWindowCount>& Factories() {
    static std::array<TFactoryEntry, kOrbisWindowCount> factories;
    return factories;
}

// Every window the launchers made, freed at the end of the process.
std::vector<QPointer<QWidget>>& ProcessWindows() {
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

QPointer<TfmOrbisMain>& MainInstance() {
    static QPointer<TfmOrbisMain> instance;
    return instance;
}

void Present(QWidget* w) {
    w->show();
    // A minimised window is restored before it is raised and activated.
    if (w->isMinimized()) w->showNormal();
    w->raise();
    w->activateWindow();
}

}  // namespace

void SetOrbisWindowFactory(TOrbisWindow window, TWindowFactory factory) {
    Factories()[size_t(window)].Factory = std::move(factory);
}

void SetOrbisWindowUnavailable(TOrbisWindow window, const QString& reason) {
    // Clears the factory too, so OrbisWindowAvailable answers false afterwards.
    Factories()[size_t(window)] = {nullptr, reason};
}

bool OrbisWindowAvailable(TOrbisWindow window) {
    return bool(Factories()[size_t(window)].Factory);
}

QString OrbisWindowUnavailableReason(TOrbisWindow window) {
    return Factories()[size_t(window)].Reason;
}

void DestroyOrbisWindows() {
    std::vector<QPointer<QWidget>> windows;
    windows.swap(ProcessWindows());
    // Swapped out first, so the shared list is empty while windows are deleted; windows are freed
    // newest first, and a QPointer to a window already gone yields null, whose delete does
    // nothing.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) delete it->data();
}

TfmOrbisMain* TOrbisLauncher::ShowMain() {
    QPointer<TfmOrbisMain>& main = MainInstance();
    // One launcher window per process: a later launcher reuses it, and SetLauncher re-points its
    // buttons.
    if (!main) {
        main = new TfmOrbisMain(*this);
        ProcessWindows().push_back(main.data());
    }
    main->SetLauncher(*this);
    Present(main);
    return main;
}

QWidget* TOrbisLauncher::Show(TOrbisWindow window) {
    QPointer<QWidget>& slot = fWindows[size_t(window)];
    if (!slot) {
        const TWindowFactory& factory = Factories()[size_t(window)].Factory;
        if (!factory) return nullptr;
        QWidget* w = factory();
        if (!w) return nullptr;
        // Made windows have no owner, so each is a top-level window that outlives the code that
        // asked for it.
        w->setParent(nullptr);
        slot = w;
        ProcessWindows().push_back(w);
    }
    Present(slot);
    return slot;
}

// ---- TfmOrbisMain

TfmOrbisMain* TfmOrbisMain::Instance() { return MainInstance(); }

TfmOrbisMain::TfmOrbisMain(TOrbisLauncher& launcher) : fLauncher(&launcher) {
    setObjectName("fmOrbisMain");
    setWindowTitle("Orbis");
    struct TButton {
        const char* Caption;
        TOrbisWindow Window;
    };
    static const TButton kButtons[] = {
        {"Console Editor", TOrbisWindow::owConsoleEditor},
        {"FuzzyCalculator", TOrbisWindow::owFuzzyCalculator},
        {"Basic Console", TOrbisWindow::owConsoleMain},
        {"Build UI", TOrbisWindow::owBuildUI},
        {"Evalution", TOrbisWindow::owEvalution},
        {"Risk", TOrbisWindow::owRisk},
        {"HSM", TOrbisWindow::owHSM},
        {"Paint", TOrbisWindow::owPaint},
        {"Thread", TOrbisWindow::owThread},
    };
    auto* grid = new QGridLayout(this);
    int i = 0;
    for (const TButton& b : kButtons) {
        auto* button = new QPushButton(b.Caption, this);
        button->setMinimumSize(120, 32);
        if (OrbisWindowAvailable(b.Window)) {
            const TOrbisWindow window = b.Window;
            connect(button, &QPushButton::clicked, this, [this, window] { fLauncher->Show(window); });
        } else {
            button->setEnabled(false);
            button->setToolTip(OrbisWindowUnavailableReason(b.Window));
        }
        // Three columns: button i goes to row i / 3, column i % 3; for example the fifth button (i
        // = 4) goes to row 1, column 1.
        grid->addWidget(button, i / 3, i % 3);
        ++i;
    }
}

QPushButton* TfmOrbisMain::Button(const QString& caption) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

}  // namespace ie
