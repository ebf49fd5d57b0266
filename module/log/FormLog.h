// The log window: a tree of messages, newest on top, with children under
// their parent node; an optional command box under the tree.
#pragma once

#include <QIcon>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "log/LogMessage.h"

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace ie {

// A handler of typed commands: (command text) -> handled.
using TVelMessage = std::function<bool(const std::string&)>;

class TFormLog : public QWidget {
public:
    static constexpr int kMaxLines = 10000;
    static constexpr int kImageRole = Qt::UserRole + 1;  // the item's image index, -1 for none

    explicit TFormLog(QWidget* parent = nullptr);

    // Where the window logs the commands typed into it.
    TAddToLog OnLog;

    // Adds an item: under the item of `parentId` when that node is listed,
    // else as the first top-level item. A non-zero `id` lists the item as
    // that node. The item after kMaxLines since the last clearing clears
    // the tree first.
    QTreeWidgetItem* AddItem(TLogTypeMessage type, const QString& text, int id = 0, int parentId = 0);
    // Empties the tree and the node list.
    void Clear();

    // Setting a handler shows the command box.
    void SetCommandHandler(TVelMessage handler);
    const TVelMessage& CommandHandler() const { return fCommandHandler; }
    // What Enter in the command box does.
    void SubmitCommand(const QString& text);

    // Along the bottom of the screen: 170 pixels high, 200 above its foot.
    void PlaceAtBottom();

    // The image shown for a type: 2 none, 4 error, 3 warning, -1 information.
    static int ImageIndex(TLogTypeMessage type);
    const QIcon& Image(int index) const;

    QTreeWidget* Tree() const { return fTree; }
    QLineEdit* CommandBox() const { return fCommand; }
    QWidget* SidePanel() const { return fSidePanel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* FindItem(int id) const;

    QTreeWidget* fTree;
    QLineEdit* fCommand;
    QWidget* fSidePanel;
    std::vector<std::pair<int, QTreeWidgetItem*>> fItems;  // node identifier -> item
    std::vector<QIcon> fImages;
    TVelMessage fCommandHandler;
    int fLinesSinceClear = 0;
};

}  // namespace ie
