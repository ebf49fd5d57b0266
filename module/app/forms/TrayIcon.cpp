/*
 * Keeps the icon's settings and mirrors them onto a QSystemTrayIcon that Update creates on first
 * need; every setter except SetIsShowApp and SetPopupMenu calls Update. The system icon is hidden
 * while the component is inactive or the desktop has no notification area, but the settings still
 * change. Clicks reach HandleActivation through the system icon's activated signal and go to the
 * assigned callbacks.
 */
#include "forms/TrayIcon.h"

#include "automation/AutoClient.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QWidget>

namespace ie {

TTrayIcon::TTrayIcon(QObject* parent) : QObject(parent) {}

TTrayIcon::~TTrayIcon() {
    // Removes the icon from the notification area.
    if (fTray) fTray->hide();
}

bool TTrayIcon::Visible() const { return fTray && fTray->isVisible(); }

void TTrayIcon::Update() {
    // Checked on every call, so deactivating hides an icon already created without destroying it.
    if (!fActive || !QSystemTrayIcon::isSystemTrayAvailable()) {
        if (fTray) fTray->hide();
        return;
    }
    if (!fTray) {
        // The icon is a child of this object, so Qt deletes it with the component; the signal is
        // connected only here, once.
        fTray = new QSystemTrayIcon(this);
        connect(fTray, &QSystemTrayIcon::activated, this, &TTrayIcon::HandleActivation);
    }
    fTray->setIcon(fIcon);
    fTray->setToolTip(fHint);
    fTray->show();
}

void TTrayIcon::SetIsActive(bool active) {
    fActive = active;
    Update();
}

void TTrayIcon::SetIcon(const QIcon& icon) {
    fIcon = icon;
    Update();
}

void TTrayIcon::SetIDMessage(const QString& id) {
    fIDMessage = id;
    Update();
}

void TTrayIcon::SetHint(const QString& hint) {
    // A 70-character hint keeps its first 62 characters.
    fHint = hint.left(kMaxHint);
    Update();
}

void TTrayIcon::SetIsShowApp(bool show) {
    fShowApp = show;
    QWidget* main = MainFormWindow();
    // Without a main window only the flag changes, so the next left click toggles from the stored
    // value.
    if (!main) return;
    if (show) {
        main->showNormal();
        main->raise();
        main->activateWindow();
    } else {
        main->hide();
    }
}

void TTrayIcon::HandleActivation(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        // A left-click callback replaces the default toggle of the main window.
        if (OnLeftClick) OnLeftClick(*this);
        else SetIsShowApp(!fShowApp);
        break;
    case QSystemTrayIcon::DoubleClick:
        if (OnDblClick) OnDblClick(*this);
        break;
    case QSystemTrayIcon::Context: {
        if (QWidget* main = MainFormWindow()) main->activateWindow();
        const QPoint at = QCursor::pos();
        // fMenu is a guarded pointer, so a menu deleted elsewhere reads as null and is skipped;
        // the callback still gets the cursor position.
        if (fMenu) fMenu->popup(at);
        if (OnRightClick) OnRightClick(*this, Qt::RightButton, at);
        break;
    }
    default:
        break;
    }
}

}  // namespace ie
