// The window launcher: one reference per console or demonstration window,
// each window made on first request (without owner) and shown non-modally,
// and the "Orbis" launcher window whose nine buttons call the same
// operations. What each window is comes from a factory set by the program
// (see main.cpp); a window without a factory cannot be opened, and its
// button is disabled.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class QPushButton;

namespace ie {

enum class TOrbisWindow : uint8_t {
    owBuildUI, owConsoleEditor, owConsoleMain, owEvalution, owFuzzyCalculator, owHSM, owPaint,
    owRisk, owThread
};
inline constexpr int kOrbisWindowCount = 9;

using TWindowFactory = std::function<QWidget*()>;

// Factories of the windows, set once by the program before the launcher is
// used; `reason` is shown as the tooltip of a button without a factory.
void SetOrbisWindowFactory(TOrbisWindow window, TWindowFactory factory);
void SetOrbisWindowUnavailable(TOrbisWindow window, const QString& reason);
bool OrbisWindowAvailable(TOrbisWindow window);
QString OrbisWindowUnavailableReason(TOrbisWindow window);

// Frees every window the launchers made. The windows live until the process
// ends; the program calls this at its very end.
void DestroyOrbisWindows();

class TfmOrbisMain;

class TOrbisLauncher {
public:
    TOrbisLauncher() = default;
    // The windows stay open: they belong to the process.
    ~TOrbisLauncher() = default;

    // Shows the launcher window (one per process).
    TfmOrbisMain* ShowMain();
    // Creates the window on first use and shows it; none when it has no
    // factory or its factory failed.
    QWidget* Show(TOrbisWindow window);
    // The window made so far, or none.
    QWidget* Window(TOrbisWindow window) const { return fWindows[size_t(window)]; }

    QWidget* ShowBuildUI() { return Show(TOrbisWindow::owBuildUI); }
    QWidget* ShowConsoleEditor() { return Show(TOrbisWindow::owConsoleEditor); }
    QWidget* ShowConsoleMain() { return Show(TOrbisWindow::owConsoleMain); }
    QWidget* ShowEvalution() { return Show(TOrbisWindow::owEvalution); }
    QWidget* ShowFuzzyCalculator() { return Show(TOrbisWindow::owFuzzyCalculator); }
    QWidget* ShowHSM() { return Show(TOrbisWindow::owHSM); }
    QWidget* ShowPaint() { return Show(TOrbisWindow::owPaint); }
    QWidget* ShowRisk() { return Show(TOrbisWindow::owRisk); }
    QWidget* ShowThread() { return Show(TOrbisWindow::owThread); }

private:
    std::array<QPointer<QWidget>, kOrbisWindowCount> fWindows;
};

// The launcher window: caption "Orbis" and nine buttons.
class TfmOrbisMain : public QWidget {
    Q_OBJECT
public:
    explicit TfmOrbisMain(TOrbisLauncher& launcher);

    // Buttons in the window's order.
    QPushButton* Button(const QString& caption) const;

    // The process-wide instance, or none.
    static TfmOrbisMain* Instance();

    // Re-points the buttons at another launcher (the program's launcher
    // is remade when the program object is).
    void SetLauncher(TOrbisLauncher& launcher) { fLauncher = &launcher; }

private:
    TOrbisLauncher* fLauncher;
};

}  // namespace ie
