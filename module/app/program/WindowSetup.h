// What the launcher's windows are in this executable, and the screenshot
// option ("--screenshots DIR": the main form, the launcher, the modal-logic
// window and the fuzzy calculator are saved as PNG files, then the module
// ends).
#pragma once

#include <QStringList>

namespace ie {

class TfmMain;
class TProgram;

void RegisterLauncherWindows();

// False when the option is malformed.
bool ScheduleScreenshots(const QStringList& arguments, TfmMain& form, TProgram& program);

}  // namespace ie
