// The knowledge base's connection setting: a text of "key=value" pairs
// separated by ";" in the form the module's configuration keeps. "Provider"
// chooses the driver: "Microsoft.Jet.OLEDB.4.0" or "SQLite" the embedded
// SQLite file named by "Data Source"; "PostgreSQL" a server, with "Host"
// (a name or a socket folder), "Port", "User ID", "Password" and the
// database in "Data Source". Other keys are accepted and ignored.
#pragma once

#include <string>

class QString;

namespace ie::kb {

enum class TKbDriver { kdSqlite, kdPostgres };

struct TKbConnection {
    TKbDriver Driver = TKbDriver::kdSqlite;
    std::string DataSource;
    std::string UserId;
    std::string Password;
    std::string Host;
    int Port = 0;
    int BusyTimeoutMs = 5000;     // waiting for a locked SQLite file
    int ConnectTimeoutSec = 10;   // reaching a server
};

// The setting's default, formatted with the database file name and the
// databases folder.
extern const char* const kDefaultConnectionString;

// False with a message for a text that names no known provider or whose
// pairs do not read.
bool ParseConnectionString(const std::string& text, TKbConnection& out, std::string& error);

// The text with every password value replaced by "***": the only form in
// which a connection text may be logged or shown.
std::string MaskConnectionString(const std::string& text);

// Whether a database argument of the structure library is a connection
// text rather than a file name.
bool IsConnectionText(const std::string& database);

// Adds and opens a Qt SQL connection of that name: SQLite files get their
// folder created and are read once, so a corrupt file fails here. On failure
// the connection is removed again and the error says why.
bool OpenKbDatabase(const TKbConnection& c, const QString& name, std::string& error);
// Closes and removes the connection of that name.
void CloseKbDatabase(const QString& name);

}  // namespace ie::kb
