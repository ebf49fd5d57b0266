/*
 * A flat list model over a vector of items. Items change only through row inserts, row removals
 * and full resets, each wrapped in the matching begin/end notification so attached views stay in
 * step.
 */
#include "ConsoleListModel.h"

namespace ie::console {

// A flat list has no children, so any valid parent has zero rows.
int TConsoleListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(fItems.size()); }

QVariant TConsoleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= fItems.size()) return {};
    const TItem& item = fItems[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    // The tooltip repeats the display text, so a row cut off in a narrow view can still be read
    // whole.
    case Qt::ToolTipRole: return item.Text;
    case IdRole: return item.Id;
    case KeyRole: return item.Key;
    default: return {};
    }
}

void TConsoleListModel::Insert(int row, const TItem& item) {
    // Out-of-range rows are clamped rather than rejected; for example, row 9 on a 3-item list
    // inserts at row 3.
    row = std::clamp(row, 0, int(fItems.size()));
    beginInsertRows({}, row, row);
    fItems.insert(row, item);
    endInsertRows();
}

void TConsoleListModel::RemoveAt(int row) {
    // An out-of-range row is ignored without notifying views.
    if (row < 0 || row >= fItems.size()) return;
    beginRemoveRows({}, row, row);
    fItems.removeAt(row);
    endRemoveRows();
}

// Only the first matching item is removed; a duplicate id stays in the list.
bool TConsoleListModel::RemoveById(qlonglong id) {
    for (int i = 0; i < fItems.size(); ++i)
        if (fItems[i].Id == id) {
            RemoveAt(i);
            return true;
        }
    return false;
}

bool TConsoleListModel::RemoveByKey(const QString& key) {
    for (int i = 0; i < fItems.size(); ++i)
        if (fItems[i].Key == key) {
            RemoveAt(i);
            return true;
        }
    return false;
}

void TConsoleListModel::Clear() {
    // An empty list skips the reset, so views get no refresh.
    if (fItems.isEmpty()) return;
    beginResetModel();
    fItems.clear();
    endResetModel();
}

void TConsoleListModel::Reset(const QVector<TItem>& items) {
    beginResetModel();
    fItems = items;
    endResetModel();
}

QStringList TConsoleListModel::Texts() const {
    QStringList out;
    for (const TItem& i : fItems) out << i.Text;
    return out;
}

}  // namespace ie::console
