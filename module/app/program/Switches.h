// The command-line switches: "REGSERVER", "UNREGSERVER", "AUTOMATION" and
// "EMBEDDING", each after "-" or "/" and in any case. Other arguments are
// left alone (Qt's own options, "--screenshot").
#pragma once

#include <QStringList>

namespace ie {

struct TSwitches {
    bool RegServer = false;
    bool UnregServer = false;
    bool Automation = false;  // "AUTOMATION" or "EMBEDDING"
};

TSwitches ParseSwitches(const QStringList& arguments);

}  // namespace ie
