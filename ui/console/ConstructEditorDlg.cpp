/*
 * Edits one kind of an engine's constructs in a dialog: a list of names on the left, the selected
 * construct's printed text in a highlighted editor on the right, and an error label below.
 * Constructs reads text and name pairs from the engine, and Refresh turns them into list items
 * that carry the text as user data. Selecting a row copies that text into the editor. Apply and
 * DeleteSelected change the engine, show any exception's message in the label, and on success
 * refill the list through Refresh.
 */
#include "ConstructEditorDlg.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "SyntaxHighlighter.h"
#include "core/InferenceEngine.h"

namespace ie::console {

namespace {
// Converts an engine string and turns each CRLF into LF, so printed forms show single line breaks
// in the editor.
QString Q(const std::string& s) { return QString::fromStdString(s).replace("\r\n", "\n"); }
}  // namespace

QString TConstructEditorDlg::CaptionOf(TConstructKind kind) {
    switch (kind) {
    case TConstructKind::ckDefinedTypes: return QStringLiteral("Edit Defined Types...");
    case TConstructKind::ckFacts: return QStringLiteral("Edit Facts...");
    case TConstructKind::ckFactTemplates: return QStringLiteral("Edit Fact Templates...");
    case TConstructKind::ckRules: return QStringLiteral("Edit Rules...");
    }
    // Reached only for a value outside the four kinds; the caption is then empty.
    return {};
}

TConstructEditorDlg::TConstructEditorDlg(TInferenceEngine& engine, TConstructKind kind, QWidget* parent)
    : QDialog(parent), fEngine(engine), fKind(kind), fList(new QListWidget), fEditor(new QPlainTextEdit),
      fError(new QLabel) {
    setWindowTitle(CaptionOf(kind));
    resize(720, 420);
    fEditor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The highlighter is created on the editor's document as its parent, so no pointer to it is
    // kept.
    new TRuleSyntaxHighlighter(fEditor->document());
    fError->setWordWrap(true);
    fError->setStyleSheet("color: #a00000");

    auto* split = new QSplitter;
    split->addWidget(fList);
    split->addWidget(fEditor);
    split->setStretchFactor(1, 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    auto* add = buttons->addButton(tr("&New"), QDialogButtonBox::ActionRole);
    auto* apply = buttons->addButton(tr("&Apply"), QDialogButtonBox::ApplyRole);
    auto* del = buttons->addButton(tr("&Delete"), QDialogButtonBox::DestructiveRole);
    connect(add, &QPushButton::clicked, this, &TConstructEditorDlg::New);
    connect(apply, &QPushButton::clicked, this, &TConstructEditorDlg::Apply);
    connect(del, &QPushButton::clicked, this, &TConstructEditorDlg::DeleteSelected);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fList, &QListWidget::currentRowChanged, this, &TConstructEditorDlg::ShowSelected);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(fError);
    layout->addWidget(buttons);
    // Fills the list once every widget exists.
    Refresh();
}

// Each pair is the printed form, then the list name. For facts the list row equals the fact's
// index in Facts(), which Apply and DeleteSelected rely on when they retract by row.
QList<std::pair<QString, QString>> TConstructEditorDlg::Constructs() const {
    QList<std::pair<QString, QString>> out;
    switch (fKind) {
    case TConstructKind::ckDefinedTypes:
        for (const auto& entry : fEngine.DefinedTypes())
            out.append({Q(entry.Value->PrintForm()), Q(entry.Value->Name())});
        break;
    case TConstructKind::ckFacts:
        for (int i = 0; i < fEngine.Facts().Count(); ++i) {
            const TFact* f = fEngine.Facts().At(i);
            // The form printed with true serves as the fact's list name.
            out.append({Q(f->PrintForm()), Q(f->PrintForm(true))});
        }
        break;
    case TConstructKind::ckFactTemplates:
        for (const IFactTemplate& t : fEngine.TemplatesInPrintOrder()) out.append({Q(t->PrintForm()), Q(t->Name())});
        break;
    case TConstructKind::ckRules:
        for (TRule* r : fEngine.Rules()) out.append({Q(fEngine.PrintRule(*r)), Q(r->RuleName())});
        break;
    }
    return out;
}

void TConstructEditorDlg::Refresh() {
    // The current item's name is read before clearing, so a construct parsed again under the same
    // name stays selected; after applying an edited rule, for example, its row is found again by
    // its name.
    const QString keep = fList->currentItem() ? fList->currentItem()->text() : QString();
    // Blocking signals keeps clear() and setCurrentItem from calling ShowSelected on each change;
    // it runs once below, after the list is complete.
    const QSignalBlocker block(fList);
    fList->clear();
    for (const auto& [text, name] : Constructs()) {
        auto* item = new QListWidgetItem(name, fList);
        item->setData(Qt::UserRole, text);
        if (name == keep) fList->setCurrentItem(item);
    }
    ShowSelected();
}

void TConstructEditorDlg::ShowSelected() {
    // With no current item the editor keeps whatever text it holds.
    if (QListWidgetItem* item = fList->currentItem()) fEditor->setPlainText(item->data(Qt::UserRole).toString());
    fError->clear();
}

void TConstructEditorDlg::New() {
    // Row -1 clears the selection, so a following Apply adds a fact instead of replacing one, and
    // Refresh finds no name to keep.
    fList->setCurrentRow(-1);
    fEditor->clear();
    fError->clear();
    fEditor->setFocus();
}

bool TConstructEditorDlg::Apply() {
    const std::string text = fEditor->toPlainText().toStdString();
    const int row = fList->currentRow();
    try {
        if (fKind == TConstructKind::ckFacts) {
            // The list row is the fact's index in the engine, so the selected fact is retracted
            // and the edited text is asserted in its place.
            if (row >= 0) fEngine.Retract(row);
            fEngine.AssertString(text);
        } else {
            // Other kinds are parsed as a definition; one with an existing name takes the old
            // one's place.
            fEngine.ParseString(text);
        }
    } catch (const std::exception& e) {
        // The message is trimmed of surrounding whitespace, and the list stays as it was so the
        // text can be corrected and applied again.
        fError->setText(QString::fromStdString(e.what()).trimmed());
        return false;
    }
    fError->clear();
    Refresh();
    return true;
}

bool TConstructEditorDlg::DeleteSelected() {
    const int row = fList->currentRow();
    if (row < 0) return false;
    // Defined types, templates and rules are removed by the name shown in the list; facts are
    // removed by row.
    const std::string name = fList->item(row)->text().toStdString();
    try {
        switch (fKind) {
        case TConstructKind::ckDefinedTypes: fEngine.RemoveDefinedType(name); break;
        case TConstructKind::ckFacts: fEngine.Retract(row); break;
        case TConstructKind::ckFactTemplates: fEngine.RemoveFactTemplate(name); break;
        case TConstructKind::ckRules: fEngine.RemoveRule(name); break;
        }
    } catch (const std::exception& e) {
        fError->setText(QString::fromStdString(e.what()).trimmed());
        return false;
    }
    // Selection and editor are cleared before Refresh, so no name is kept and the deleted text
    // does not linger in the editor.
    fList->setCurrentRow(-1);
    fEditor->clear();
    Refresh();
    return true;
}

}  // namespace ie::console
