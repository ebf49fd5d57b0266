// The modal-logic window: a description typed in the input memo is run on
// the main form's modal-logic object; Info lists what the object holds.
#pragma once

#include "ModalLogic.h"
#include "VersionInfo.h"

#include <QDialog>

class QAction;
class QPlainTextEdit;

namespace ie {

class TfmModalLogic : public QDialog {
    Q_OBJECT
public:
    // The window works on `logic` and never frees it.
    TfmModalLogic(TModalLogic& logic, const TVersionInfo& version, QWidget* parent = nullptr);

    QPlainTextEdit* InputMemo() const { return fInput; }
    QPlainTextEdit* OutputMemo() const { return fOutput; }
    QAction* InfoAction() const { return fInfo; }
    QAction* RunAction() const { return fRun; }
    QAction* AboutAction() const { return fAbout; }

    // The family's web address shown by the about box.
    static const char* const AboutLink;

private:
    void DoInfo();
    void DoRun();
    void DoAbout();

    TModalLogic& fLogic;
    TVersionInfo fVersion;
    QPlainTextEdit* fInput;
    QPlainTextEdit* fOutput;
    QAction* fInfo;
    QAction* fRun;
    QAction* fAbout;
};

}  // namespace ie
