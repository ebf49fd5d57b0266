// One live list of a console (agenda, facts, templates, rules): the printed
// text of each item and what is attached to it (a fact's identifier, a
// template's tag, a rule's name), as the engine's events report them.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVector>

namespace ie::console {

class TConsoleListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The attached identifier (qlonglong) and key (QString) of an item.
    enum Roles { IdRole = Qt::UserRole + 1, KeyRole };

    struct TItem {
        TItem(QString text = {}, qlonglong id = -1, QString key = {})
            : Text(std::move(text)), Id(id), Key(std::move(key)) {}
        QString Text;
        qlonglong Id;
        QString Key;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Inserts at a row (clamped to the list's end).
    void Insert(int row, const TItem& item);
    void Append(const TItem& item) { Insert(int(fItems.size()), item); }
    void RemoveAt(int row);
    // Removes the first item carrying the identifier (or key); false when none.
    bool RemoveById(qlonglong id);
    bool RemoveByKey(const QString& key);
    void Clear();
    void Reset(const QVector<TItem>& items);

    const QVector<TItem>& Items() const noexcept { return fItems; }
    QStringList Texts() const;

private:
    QVector<TItem> fItems;
};

}  // namespace ie::console
