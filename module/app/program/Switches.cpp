/*
 * Scans the arguments after the program name. The text after a leading "-" or "/" is upper-cased
 * and compared, so "/regserver" and "-RegServer" set the same flag, and any unmatched argument is
 * skipped.
 */
#include "program/Switches.h"

namespace ie {

TSwitches ParseSwitches(const QStringList& arguments) {
    TSwitches s;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a.size() < 2 || (a[0] != '-' && a[0] != '/')) continue;
        const QString name = a.mid(1).toUpper();
        if (name == "REGSERVER") s.RegServer = true;
        else if (name == "UNREGSERVER") s.UnregServer = true;
        else if (name == "AUTOMATION" || name == "EMBEDDING") s.Automation = true;
    }
    return s;
}

}  // namespace ie
