/*
 * Builds the about box. AboutText turns the version fields into lines. TfmAbout shows the caption
 * in a larger bold font, then that text, a clickable link and an OK button in a dialog of fixed
 * size, placed over the window that opened it.
 */
#include "AboutForm.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace ie {

namespace {
// A value counts only when longer than one character: "" and "1" are skipped, "1.0" is kept.
bool Present(const std::string& s) { return s.size() > 1; }
}  // namespace

std::string AboutText(const TVersionInfo& v) {
    std::string text;
    if (Present(v.ProductName)) {
        text += v.ProductName;
        // The product version appears only together with the product name, in parentheses: name
        // "P" and version "2.1" give "P (2.1)".
        if (Present(v.ProductVersion)) text += " (" + v.ProductVersion + ")";
        text += "\n";
    }
    auto part = [&text](const char* label, const std::string& value) {
        if (Present(value)) text += label + value + "\n";
    };
    part("Имя файла: ", v.OriginalFilename);
    part("", v.InternalName);
    part("Версия: ", v.FileVersion);
    part("", v.LegalCopyright);
    part("Компания: ", v.CompanyName);
    part("Описание: ", v.FileDescription);
    return text;
}

TfmAbout::TfmAbout(const QString& name, const TVersionInfo& info, const QString& link,
                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle("About");
    setObjectName("fmAbout");
    auto* layout = new QVBoxLayout(this);
    fName = new QLabel(name, this);
    QFont big = fName->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    fName->setFont(big);
    // trimmed drops the line break that ends the last part.
    fText = new QLabel(QString::fromStdString(AboutText(info)).trimmed(), this);
    // The escaped link fills both %1 places, the target and the visible text.
    fLink = new QLabel(QString("<a href=\"%1\">%1</a>").arg(link.toHtmlEscaped()), this);
    fLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(fLink, &QLabel::linkActivated, this,
            [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); });
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(fName);
    layout->addWidget(fText);
    layout->addWidget(fLink);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // The dialog's size follows the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Centred on the window that opened it.
    if (parent) {
        // adjustSize runs first so rect() holds the final size before centring. Without a parent
        // the window system places the dialog.
        adjustSize();
        move(parent->window()->geometry().center() - rect().center());
    }
}

}  // namespace ie
