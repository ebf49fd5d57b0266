/*
 * Builds the console editor dialog around its own engine and a holder engine, then attaches it to
 * a host engine as a copy or live. In copy mode, OpenCopy assigns the host engine into the
 * dialog's engine and accept assigns it back. In live mode, OpenLive exchanges handlers so the
 * live engine carries the dialog's handlers while its own wait on the holder. Detach undoes both
 * exchanges in reverse order. done and the destructor stop the runner before detaching, so no job
 * is left firing events through exchanged handlers.
 */
#include "IEConsoleDlg.h"

#include <QDialogButtonBox>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "AdvConsoleDlg.h"
#include "ConsoleEngine.h"
#include "EngineEvents.h"
#include "EngineRunner.h"
#include "core/InferenceEngine.h"
#include "values/Exceptions.h"

namespace ie::console {

TIEConsoleDlg::TIEConsoleDlg(QWidget* parent)
    : QDialog(parent), fOwn(CreateDialogEngine()), fHolder(std::make_unique<TInferenceEngine>()),
      fPane(new TConsolePane(*fOwn, TConsolePane::TEvents::evAll)),
      fButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel)) {
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);
    auto* menus = new QMenuBar;
    auto* tools = new QToolBar;
    BuildConsoleMenus(menus, tools, *fPane, true);
    // No network page in this dialog.
    fPane->Action(TConsoleAction::caViewRete)->setVisible(false);
    layout->setMenuBar(menus);
    layout->addWidget(tools);
    layout->addWidget(fPane, 1);
    layout->addWidget(fButtons);
    // The OK/Cancel buttons and the exit action stay hidden unless OpenCopy shows them.
    fButtons->hide();
    fPane->Action(TConsoleAction::caExit)->setVisible(false);
    connect(fButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(fButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fPane, &TConsolePane::ExitRequested, this, &QDialog::reject);
}

TIEConsoleDlg::~TIEConsoleDlg() {
    fPane->Runner().Stop();
    Detach();
    fPane->Shutdown();
}

void TIEConsoleDlg::OpenCopy(TInferenceEngine& engine) {
    fCopyOf = &engine;
    AssignEngine(*fOwn, engine);
    fButtons->show();
    fPane->Action(TConsoleAction::caExit)->setVisible(true);
}

void TIEConsoleDlg::OpenLive(TInferenceEngine& engine) {
    // A second OpenLive, or one on the dialog's own engine, is ignored.
    if (fLive || &engine == fOwn.get()) return;
    // The dialog's handlers (set on its own engine) go to the live engine,
    // whose own handlers wait on the holder and are called after them.
    ExchangeEvents(*fOwn, *fHolder);
    // Worked order: with the dialog's handlers A and the live engine's handlers L, the first
    // exchange puts A on the holder. The second exchange swaps L with A, leaving A on the live
    // engine and L on the holder.
    ExchangeEvents(engine, *fHolder);
    fLive = &engine;
    fPane->SetEngine(engine);
    // The host's handlers expect the host's thread: commands run on it.
    fPane->Runner().SetUseWorker(false);
    fPane->SetHolder(fHolder.get());
    fPane->RefillLists();
}

void TIEConsoleDlg::Detach() {
    if (!fLive) return;
    fPane->SetHolder(nullptr);
    // Reverse of OpenLive: L returns to the live engine first, then A goes back to the dialog's
    // engine.
    ExchangeEvents(*fLive, *fHolder);
    ExchangeEvents(*fOwn, *fHolder);
    fPane->SetEngine(*fOwn);
    fLive = nullptr;
}

void TIEConsoleDlg::accept() {
    // While a job runs, OK closes without copying back, since done then stops the job. Otherwise
    // Stop only joins a leftover worker before the copy is assigned back.
    if (fCopyOf && !fPane->Runner().Busy()) {
        fPane->Runner().Stop();
        try {
            AssignEngine(*fCopyOf, *fOwn);
        } catch (const std::exception& e) {
            // If assigning back fails, the dialog stays open and the error is shown.
            fPane->ShowMessage(QString::fromStdString(e.what()), true);
            return;
        }
    }
    QDialog::accept();
}

void TIEConsoleDlg::done(int result) {
    fPane->Runner().Stop();
    Detach();
    QDialog::done(result);
}

bool TIEConsoleDialog::Execute(QWidget* parent) {
    if (!Engine) throw EIEException("Unknown/Undefined Inference Engine");
    auto* dlg = new TIEConsoleDlg(parent);
    dlg->setWindowTitle(Caption);
    dlg->Pane().SetEcho(Echo);
    dlg->Pane().SetPrompt(Prompt);
    dlg->Pane().SetActionMask(ActionMask);
    if (Copy) {
        dlg->OpenCopy(*Engine);
        dlg->Pane().SetViewMask(ViewMask);
        const bool ok = dlg->exec() == QDialog::Accepted;
        // Copy mode deletes the dialog once exec returns. Live mode relies on WA_DeleteOnClose,
        // and fDialog, a QPointer, reads null after that.
        delete dlg;
        return ok;
    }
    dlg->OpenLive(*Engine);
    dlg->Pane().SetViewMask(ViewMask);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    fDialog = dlg;
    dlg->show();
    return true;
}

}  // namespace ie::console
