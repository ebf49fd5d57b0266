// SIGTERM, SIGINT and SIGHUP end the message loop the ordinary way, so the
// stop sequence runs and the configuration is saved (a session that logs
// out, a terminal that closes, a service manager that stops the module).
#pragma once

class QObject;

namespace ie {

// Installs the handlers; `quit` is called on the GUI thread.
void QuitOnTerminationSignals(QObject* context, void (*quit)());

}  // namespace ie
