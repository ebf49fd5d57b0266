/*
 * Builds the module's type library and the files that let the session bus start the module. One
 * static table lists every interface with its methods and result signatures. Describe turns one
 * entry into introspection XML, and the public functions combine entries into the whole library, a
 * single interface, or the list of interfaces flagged as the module's own. RegisterServer writes
 * one activation file per class name and one XML file per own interface into the user's data
 * folders. UnregisterServer deletes those same files.
 */
#include "automation/Registration.h"

#include "automation/BusNames.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <vector>

namespace ie {

namespace {

struct TMember {
    const char* Name;
    const char* Out;  // signature of the one result, or "" for none
    const char* In = "";  // signatures of the arguments, in order
};

struct TInterface {
    const char* Name;
    std::vector<TMember> Members;
    // Own marks the interfaces that get their own file. The family-wide ones appear only in the
    // whole library.
    bool Own;
};

const std::vector<TInterface>& Interfaces() {
    // Built once, on the first call. The order here is the order of the type library.
    static const std::vector<TInterface> interfaces = {
        {bus::kClassFactory, {{"CreateInstance", "o"}}, false},
        {bus::kUnknown, {{"Release", ""}}, false},
        {bus::kVXObject,
         {{"ObjectID", "i"}, {"ObjectName", "s"}, {"ObjectCaption", "s"},
          {"ObjectDescription", "s"}, {"ObjectVersion", "s"}, {"ObjectOwner", "s"},
          {"ObjectParameters", "s"}, {"ObjectState", "i"}, {"ObjectType", "i"},
          {"ObjectFlags", "i"}, {"ObjectErrorCode", "i"}, {"ObjectCreated", "x"},
          {"ObjectModified", "x"}},
         false},
        {bus::kVXModule,
         {{"ModuleIsActive", "b"}, {"ModuleActivate", ""}, {"ModuleIsRunning", "b"},
          {"ModuleDeactivate", ""}, {"ModuleState", "i"}},
         false},
        {bus::kILogic, {{"Show", ""}, {"Hide", ""}}, true},
        {bus::kILogicEvents, {}, true},
        {bus::kIOrbis,
         {{"Run", ""}, {"ConsoleEditor", ""}, {"FuzzyCalculator", ""}, {"ConsoleMain", ""},
          {"BuildUI", ""}, {"Evalution", ""}, {"HSM", ""}, {"Paint", ""}, {"Thread", ""}},
         true},
    };
    return interfaces;
}

QString Describe(const TInterface& i, const QString& indent) {
    QString xml = indent + QString("<interface name=\"%1\">\n").arg(i.Name);
    for (const TMember& m : i.Members) {
        xml += indent + QString("  <method name=\"%1\">\n").arg(m.Name);
        // A member whose Out is empty, such as Release or Show, gets a method element with no arg.
        if (*m.Out) xml += indent + QString("    <arg type=\"%1\" direction=\"out\"/>\n").arg(m.Out);
        xml += indent + "  </method>\n";
    }
    return xml + indent + "</interface>\n";
}

const char kDoctype[] =
    "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n";

bool WriteFile(const QString& path, const QByteArray& data, QString* error) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    if (error) *error = path + ": " + file.errorString();
    return false;
}

// Quotes an Exec argument the way the bus daemon splits the line.
QString ExecArgument(const QString& arg) {
    static const QString special = " \t\"'\\";
    // An empty argument is never plain, so it becomes "" and still counts as an argument.
    bool plain = !arg.isEmpty();
    for (QChar c : arg) plain = plain && !special.contains(c);
    if (plain) return arg;
    QString quoted = "\"";
    for (QChar c : arg) {
        // For example, /opt/my app/run becomes "/opt/my app/run", and any quote or backslash
        // inside is preceded by a backslash.
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

const char* const kServices[] = {bus::kLogicService, bus::kOrbisService};

}  // namespace

QString TypeLibraryXml() {
    QString xml = kDoctype;
    xml += "<node>\n";
    for (const TInterface& i : Interfaces()) xml += Describe(i, "  ");
    return xml + "</node>\n";
}

QString InterfaceXml(const QString& interfaceName) {
    for (const TInterface& i : Interfaces())
        if (interfaceName == i.Name) return QString(kDoctype) + "<node>\n" + Describe(i, "  ") + "</node>\n";
    return {};
}

QStringList OwnInterfaces() {
    QStringList names;
    for (const TInterface& i : Interfaces())
        if (i.Own) names << i.Name;
    return names;
}

QString ActivationDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           "/dbus-1/services";
}

QString InterfaceDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           "/dbus-1/interfaces";
}

bool RegisterServer(const QString& exePath, QString* error) {
    // Both folders are made before any file is written; mkpath also succeeds when a folder already
    // exists.
    for (const QString& dir : {ActivationDir(), InterfaceDir()}) {
        if (!QDir().mkpath(dir)) {
            if (error) *error = dir + ": cannot create the folder";
            return false;
        }
    }
    for (const char* service : kServices) {
        // For example, RI_Vador.Logic with /opt/x/app gives Name=RI_Vador.Logic and
        // Exec=/opt/x/app -AUTOMATION, so the bus starts the program in automation mode.
        const QString text = QString("[D-BUS Service]\nName=%1\nExec=%2 -AUTOMATION\n")
                                 .arg(service, ExecArgument(exePath));
        // Stops at the first failed write, and files already written stay in place.
        if (!WriteFile(ActivationDir() + "/" + service + ".service", text.toUtf8(), error))
            return false;
    }
    for (const QString& name : OwnInterfaces())
        if (!WriteFile(InterfaceDir() + "/" + name + ".xml", InterfaceXml(name).toUtf8(), error))
            return false;
    return true;
}

bool UnregisterServer(QString* error) {
    QStringList files;
    for (const char* service : kServices) files << ActivationDir() + "/" + service + ".service";
    for (const QString& name : OwnInterfaces()) files << InterfaceDir() + "/" + name + ".xml";
    bool ok = true;
    for (const QString& f : files) {
        // Missing files are skipped. A failed removal marks the result false but the loop goes on,
        // so `error` holds the last failure.
        if (QFile::exists(f) && !QFile::remove(f)) {
            if (error) *error = f + ": cannot remove the file";
            ok = false;
        }
    }
    return ok;
}

}  // namespace ie
