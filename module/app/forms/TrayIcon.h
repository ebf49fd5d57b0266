// The notification-area icon over QSystemTrayIcon. On a desktop without a
// notification area the component keeps its state and answers clicks made
// through HandleActivation, but shows nothing.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QMenu>
#include <QSystemTrayIcon>
#include <functional>

class QMenu;

namespace ie {

class TTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TTrayIcon(QObject* parent = nullptr);
    ~TTrayIcon() override;

    bool IsActive() const { return fActive; }
    void SetIsActive(bool active);
    const QIcon& Icon() const { return fIcon; }
    void SetIcon(const QIcon& icon);
    const QString& IDMessage() const { return fIDMessage; }
    void SetIDMessage(const QString& id);
    // The name of the callback message: IDMessage followed by "_TrayIcon".
    QString CallbackMessageName() const { return fIDMessage + "_TrayIcon"; }
    bool IsShowApp() const { return fShowApp; }
    void SetIsShowApp(bool show);
    const QString& Hint() const { return fHint; }
    void SetHint(const QString& hint);  // cut to 62 characters
    QMenu* PopupMenu() const { return fMenu; }
    void SetPopupMenu(QMenu* menu) { fMenu = menu; }

    std::function<void(TTrayIcon&)> OnLeftClick;
    std::function<void(TTrayIcon&)> OnDblClick;
    std::function<void(TTrayIcon&, Qt::MouseButton, QPoint)> OnRightClick;

    // Whether the icon is really on screen (false without a notification area).
    bool Visible() const;
    // Handles a click on the icon.
    void HandleActivation(QSystemTrayIcon::ActivationReason reason);

    static constexpr int kMaxHint = 62;

private:
    void Update();

    bool fActive = false;
    QIcon fIcon;
    QString fIDMessage = "KTV";
    bool fShowApp = true;
    QString fHint;
    QPointer<QMenu> fMenu;
    QSystemTrayIcon* fTray = nullptr;
};

}  // namespace ie
