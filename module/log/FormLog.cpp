// The log window.
#include "log/FormLog.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ie {

TFormLog::TFormLog(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Сообщения программы"));

    // The run images: run, stop, then the message images by type.
    QStyle* st = style();
    // The order is the index scheme used by ImageIndex and kImageRole: 0 run, 1 stop, 2 question
    // (no type), 3 warning, 4 critical (error).
    fImages = {st->standardIcon(QStyle::SP_MediaPlay), st->standardIcon(QStyle::SP_MediaStop),
               st->standardIcon(QStyle::SP_MessageBoxQuestion), st->standardIcon(QStyle::SP_MessageBoxWarning),
               st->standardIcon(QStyle::SP_MessageBoxCritical)};

    fTree = new QTreeWidget(this);
    fTree->setHeaderHidden(true);
    fTree->setColumnCount(1);
    // Right-clicking the tree shows the tree's own actions, which here is only the clearing
    // action.
    fTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* clear = new QAction(QStringLiteral("Очистить"), fTree);
    connect(clear, &QAction::triggered, this, [this] { Clear(); });
    fTree->addAction(clear);

    fSidePanel = new QWidget(this);
    fSidePanel->setFixedWidth(20);
    // The panel stays hidden until a caller shows it through SidePanel().
    fSidePanel->hide();

    fCommand = new QLineEdit(this);
    fCommand->hide();
    // Lets eventFilter see the command box's keys so Enter can submit the text.
    fCommand->installEventFilter(this);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(fTree);
    row->addWidget(fSidePanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row);
    column->addWidget(fCommand);

    PlaceAtBottom();
}

void TFormLog::PlaceAtBottom() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen an 800 by 600 screen is assumed, which gives a window 800 wide and
    // 170 high with its top at y 400.
    const QRect r = screen ? screen->geometry() : QRect(0, 0, 800, 600);
    resize(r.width(), 170);
    // On a screen 1080 high the top is at 880 and the bottom at 1050, which leaves 30 pixels
    // below.
    move(0, r.height() - 200);
}

int TFormLog::ImageIndex(TLogTypeMessage type) {
    switch (type) {
        case TLogTypeMessage::ltNone: return 2;
        case TLogTypeMessage::ltError: return 4;
        case TLogTypeMessage::ltWarning: return 3;
        // Information messages get no icon; the index -1 makes Image return the empty icon.
        case TLogTypeMessage::ltInformation: return -1;
    }
    return -1;
}

const QIcon& TFormLog::Image(int index) const {
    // An empty icon shared by every out-of-range index, so a reference can always be returned.
    static const QIcon none;
    return index >= 0 && size_t(index) < fImages.size() ? fImages[size_t(index)] : none;
}

QTreeWidgetItem* TFormLog::FindItem(int id) const {
    // Identifier 0 means "no node": it is never matched, so the item becomes top-level.
    if (id == 0) return nullptr;
    // A linear scan. AddItem does not reject a repeated id, so the first item listed under it is
    // the one found.
    for (const auto& [nodeId, item] : fItems)
        if (nodeId == id) return item;
    return nullptr;
}

QTreeWidgetItem* TFormLog::AddItem(TLogTypeMessage type, const QString& text, int id, int parentId) {
    // The 10001st item since the last clearing empties the tree and the node list first. Its
    // parent then cannot be found, so it starts a new top level.
    if (fLinesSinceClear >= kMaxLines) Clear();
    ++fLinesSinceClear;
    auto* item = new QTreeWidgetItem(QStringList{text});
    const int image = ImageIndex(type);
    // The image index is stored even when it is -1, so readers of kImageRole can tell that no icon
    // was set.
    item->setData(0, kImageRole, image);
    if (image >= 0) item->setIcon(0, Image(image));
    if (QTreeWidgetItem* parent = FindItem(parentId))
        parent->insertChild(0, item);
    else
        fTree->insertTopLevelItem(0, item);
    if (id != 0) fItems.emplace_back(id, item);
    return item;
}

void TFormLog::Clear() {
    fTree->clear();
    // clear() deletes the items, so the pointers in fItems must be dropped at the same time.
    fItems.clear();
    fLinesSinceClear = 0;
}

void TFormLog::SetCommandHandler(TVelMessage handler) {
    fCommandHandler = std::move(handler);
    // An empty handler hides the box again.
    fCommand->setVisible(bool(fCommandHandler));
}

void TFormLog::SubmitCommand(const QString& text) {
    if (text.isEmpty()) return;
    const std::string command = text.toStdString();
    if (OnLog) {
        try {
            // The command is logged first, and any exception from OnLog is swallowed so the
            // handler still runs.
            OnLog(TLogGroupMessage::lgNone, TLogTypeMessage::ltInformation, "Команда \"%s\"", {command});
        } catch (...) {
        }
    }
    if (fCommandHandler) {
        try {
            // The handler's boolean answer is not used.
            fCommandHandler(command);
        } catch (...) {
            // The handler's failure stays in the window.
        }
    }
}

bool TFormLog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fCommand && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+Enter and Enter in an empty box fall through to the default handling.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ControlModifier) && !fCommand->text().isEmpty()) {
            const QString text = fCommand->text();
            // The box is emptied before the handler runs, so it stays empty even if the handler
            // raises.
            fCommand->clear();
            SubmitCommand(text);
            // Returning true consumes the key press.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ie
