// The about box: the opener's caption, the version data, and a link opened
// with the desktop's default handler.
#pragma once

#include "VersionInfo.h"

#include <QDialog>

class QLabel;

namespace ie {

class TfmAbout : public QDialog {
    Q_OBJECT
public:
    TfmAbout(const QString& name, const TVersionInfo& info, const QString& link,
             QWidget* parent = nullptr);

    QLabel* NameLabel() const { return fName; }
    QLabel* TextLabel() const { return fText; }
    QLabel* LinkLabel() const { return fLink; }

private:
    QLabel* fName;
    QLabel* fText;
    QLabel* fLink;
};

}  // namespace ie
