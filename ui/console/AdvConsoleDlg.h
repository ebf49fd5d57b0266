// The full console: a window that owns an engine, with a menu and tool bar
// over every action, the output and input areas, the four live lists and
// the Rete network page.
#pragma once

#include <QMainWindow>

#include <memory>

#include "ConsolePane.h"

namespace ie::console {

class TAdvConsoleDlg : public QMainWindow {
    Q_OBJECT
public:
    explicit TAdvConsoleDlg(QWidget* parent = nullptr);
    // Stops a running command and detaches the engine's events before the
    // engine goes.
    ~TAdvConsoleDlg() override;

    TConsolePane& Pane() const noexcept { return *fPane; }
    TInferenceEngine& Engine() const noexcept { return *fEngine; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<TInferenceEngine> fEngine;
    TConsolePane* fPane;
};

// Builds the menus and tool bar of a console over its pane's actions.
void BuildConsoleMenus(QMenuBar* menus, QToolBar* tools, TConsolePane& pane, bool withExit);

}  // namespace ie::console
