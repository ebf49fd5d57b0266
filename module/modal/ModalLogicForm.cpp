/*
 * Builds the modal-logic dialog: a menu bar with Info, Run and About, over a vertical splitter
 * with the input memo on top and the output memo below. Run clears the output and prints the
 * object's answer for the input text. Info appends the report lines, and About opens the about box
 * modally. The dialog keeps only a reference to the logic object, so that object must outlive it.
 */
#include "ModalLogicForm.h"

#include "AboutForm.h"

#include <QAction>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

namespace ie {

const char* const TfmModalLogic::AboutLink = IE_ABOUT_LINK;

namespace {

// A monospaced font with a typewriter style hint in case the named face is missing, no line
// wrapping, and scroll bars always shown.
QPlainTextEdit* MakeMemo(QWidget* parent, const char* name) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    QFont font("Courier New");
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(11);
    memo->setFont(font);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

}  // namespace

TfmModalLogic::TfmModalLogic(TModalLogic& logic, const TVersionInfo& version, QWidget* parent)
    : QDialog(parent), fLogic(logic), fVersion(version) {
    setObjectName("fmModalLogic");
    setWindowTitle("Модальная логика");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* menu = new QMenuBar(this);
    fInfo = menu->addAction("Info");
    fRun = menu->addAction("Run");
    fAbout = menu->addAction("About");
    layout->setMenuBar(menu);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    fInput = MakeMemo(splitter, "mmInput");
    fOutput = MakeMemo(splitter, "mmOutput");
    fInput->setPlainText(
        "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n"
        "<ModalLogic>\n"
        "  <Space id=\"1\">\n"
        "  </Space>\n"
        "</ModalLogic>");
    splitter->addWidget(fInput);
    splitter->addWidget(fOutput);
    // Of 259 pixels, the input gets 121 and the output 138. The stretch factor sends any extra
    // height to the output only.
    splitter->setSizes({121, 259 - 121});
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter);
    // The menu bar's height is added so the splitter itself keeps its 259 pixels.
    resize(419, 259 + menu->sizeHint().height());

    connect(fInfo, &QAction::triggered, this, &TfmModalLogic::DoInfo);
    connect(fRun, &QAction::triggered, this, &TfmModalLogic::DoRun);
    connect(fAbout, &QAction::triggered, this, &TfmModalLogic::DoAbout);
}

// The output is not cleared, so each Info click adds another copy of the report.
void TfmModalLogic::DoInfo() {
    for (const std::string& line : ModalLogicInfoLines(fLogic))
        fOutput->appendPlainText(QString::fromStdString(line));
}

void TfmModalLogic::DoRun() {
    fOutput->clear();
    // The whole input, converted to UTF-8, is passed to Run.
    const bool answer = fLogic.Run(fInput->toPlainText().toStdString());
    fOutput->appendPlainText(QString("Run = ") + (answer ? "True" : "False"));
}

void TfmModalLogic::DoAbout() {
    // The dialog's own title becomes the about box caption. exec blocks until the box is closed,
    // and the box is destroyed on return.
    TfmAbout about(windowTitle(), fVersion, AboutLink, this);
    about.exec();
}

}  // namespace ie
