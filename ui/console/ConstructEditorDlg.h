// An editor of one kind of construct of an engine (defined types, facts,
// fact templates or rules): lists them, shows one in its printed form for
// editing, applies the edited text by parsing it back, deletes one.
#pragma once

#include <QDialog>

#include "ConsolePane.h"

class QListWidget;
class QPlainTextEdit;
class QLabel;

namespace ie::console {

class TConstructEditorDlg : public QDialog {
    Q_OBJECT
public:
    TConstructEditorDlg(TInferenceEngine& engine, TConstructKind kind, QWidget* parent = nullptr);

    static QString CaptionOf(TConstructKind kind);

    QListWidget* List() const noexcept { return fList; }
    QPlainTextEdit* Editor() const noexcept { return fEditor; }
    QLabel* ErrorLabel() const noexcept { return fError; }

    // Refills the list from the engine (the selection is kept by name).
    void Refresh();
    // Parses the editor's text back into the engine: a fact replaces the
    // selected one (or is added when none is selected); other constructs
    // replace the one of the same name. False with the message shown.
    bool Apply();
    // Removes the selected construct; false when none is selected.
    bool DeleteSelected();
    // Clears the selection for typing a new construct.
    void New();

private:
    void ShowSelected();
    // The printed forms and names, in the engine's order.
    QList<std::pair<QString, QString>> Constructs() const;

    TInferenceEngine& fEngine;
    TConstructKind fKind;
    QListWidget* fList;
    QPlainTextEdit* fEditor;
    QLabel* fError;
};

}  // namespace ie::console
