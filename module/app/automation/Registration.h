// Registration of the automation server with the session bus: an activation
// file per class (so calling its bus name starts the module) and the
// interface descriptions, which serve as the module's type library.
#pragma once

#include <QString>
#include <QStringList>

namespace ie {

// The whole type library as one introspection document: the family's
// factory, lifetime, object and module interfaces and the module's own.
QString TypeLibraryXml();
// One interface's description (empty for an unknown name).
QString InterfaceXml(const QString& interfaceName);
// The names of the interfaces the module itself defines.
QStringList OwnInterfaces();

// Folders of the current user: $XDG_DATA_HOME/dbus-1/services and
// .../interfaces ($XDG_DATA_HOME defaults to ~/.local/share).
QString ActivationDir();
QString InterfaceDir();

// Writes the activation files (running `exePath` with "-AUTOMATION") and the
// interface files; false with `error` set when a file cannot be written.
bool RegisterServer(const QString& exePath, QString* error = nullptr);
// Removes them; missing files are not an error.
bool UnregisterServer(QString* error = nullptr);

}  // namespace ie
