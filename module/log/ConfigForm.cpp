// Window positions in configuration elements.
#include "log/ConfigForm.h"

#include <QWidget>

namespace ie {

namespace {
// The three "WindowState" codes written by SavePosition. On load, any other stored value clears
// both the minimised and the maximised flags.
enum : int32_t { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };
}

bool TConfigForm::LoadPosition() {
    if (!fNode || !fForm) return false;
    int32_t v = 0;
    // The current geometry and position are the starting point, so a missing element leaves that
    // part as it is. A width or height of zero or less is also ignored.
    QRect g = fForm->geometry();
    QPoint pos = fForm->pos();
    if (fNode->ReadInteger("Left", v)) pos.setX(v);
    if (fNode->ReadInteger("Top", v)) pos.setY(v);
    if (fNode->ReadInteger("Width", v) && v > 0) g.setWidth(v);
    if (fNode->ReadInteger("Height", v) && v > 0) g.setHeight(v);
    fForm->resize(g.size());
    fForm->move(pos);
    if (fNode->ReadInteger("WindowState", v)) {
        // Only the minimised and maximised flags are replaced; other state flags such as full
        // screen stay as they were.
        Qt::WindowStates s = fForm->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        if (v == wsMinimized) s |= Qt::WindowMinimized;
        if (v == wsMaximized) s |= Qt::WindowMaximized;
        fForm->setWindowState(s);
    }
    std::string caption;
    if (fNode->ReadString("Caption", caption)) fForm->setWindowTitle(QString::fromStdString(caption));
    return true;
}

bool TConfigForm::SavePosition() {
    if (!fNode || !fForm) return false;
    const Qt::WindowStates s = fForm->windowState();
    // While maximised the window covers the screen, so the stored rectangle from the last normal
    // save is left untouched.
    if (!(s & Qt::WindowMaximized)) {
        fNode->WriteInteger("Left", fForm->x());
        fNode->WriteInteger("Top", fForm->y());
        fNode->WriteInteger("Width", fForm->width());
        fNode->WriteInteger("Height", fForm->height());
    }
    // Maximised wins when both flags are set.
    fNode->WriteInteger("WindowState",
                        s & Qt::WindowMaximized ? wsMaximized : s & Qt::WindowMinimized ? wsMinimized : wsNormal);
    fNode->WriteString("Caption", fForm->windowTitle().toStdString());
    return true;
}

}  // namespace ie
