/*
 * Manages the database side of the knowledge base through Qt SQL. A connection is registered under
 * a unique name, and each table is opened by probing it with a query that returns no rows. The
 * module fills in default folders and a default file name, checks the database structure, and only
 * then connects. Structure checks go through an external shared library that is loaded with dlopen
 * for each call. The library's log messages come back through a C callback, which turns its
 * argument records into format arguments and forwards them to the module's Log.
 */
#include "DataModule.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <climits>

namespace ie::kb {

const char* const kStructureLibraryName = "KTV_CheckDB_MSAccess.so";

namespace {

constexpr const char* kModuleClass = "TVelDataModule";

// The folder one level above the executable's, with a sub-folder.
std::string BesideExecutable(const char* sub) { return ExecutableFolder() + "../" + sub + "/"; }

}  // namespace

// Reads the /proc/self/exe link to get the executable's full path. readlink adds no terminating
// zero, so only the n bytes it returns are used. The result keeps its trailing slash:
// "/opt/app/bin/prog" gives "/opt/app/bin/". When the link cannot be read, the current folder "./"
// is used instead.
std::string ExecutableFolder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    std::string path(buf, size_t(n));
    return path.substr(0, path.rfind('/') + 1);
}

// --- connection ------------------------------------------------------------

TVelAdoConnection::TVelAdoConnection() {
    // Qt keeps its connections in a registry by name, so each instance takes a name of its own
    // (kb_1, kb_2, ...). The counter is atomic so that two threads creating instances cannot draw
    // the same number.
    static std::atomic<int> counter{0};
    fName = QString::fromLatin1("kb_%1").arg(++counter);
}

TVelAdoConnection::~TVelAdoConnection() { Close(); }

// A second call while connected does nothing. When there is no connection text but there is a file
// name, a Jet provider text naming that file is built and kept for later calls. On a parse or open
// failure, the reason stays in fLastError and the connection stays closed.
bool TVelAdoConnection::Connect() {
    if (fConnected) return true;
    if (ConnectionString.empty() && !FileName.empty())
        ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + FileName + ";Persist Security Info=False";
    TKbConnection c;
    if (!ParseConnectionString(ConnectionString, c, fLastError)) return false;
    if (!OpenKbDatabase(c, fName, fLastError)) return false;
    fDriver = c.Driver;
    fConnected = true;
    fLastError.clear();
    return true;
}

// The flag is cleared before the Qt connection is removed, so Connected reports false from that
// point on.
bool TVelAdoConnection::Close() {
    if (!fConnected) return true;
    fConnected = false;
    CloseKbDatabase(fName);
    return true;
}

// --- table -----------------------------------------------------------------

TVelAdoTable::TVelAdoTable(const TVelAdoConnection& connection, std::string name)
    : fConnection(connection), fName(std::move(name)) {}

bool TVelAdoTable::Open(std::string& error) {
    fActive = false;
    // The false argument fetches the registered connection without opening it, so a closed
    // connection is reported as an error rather than reopened here.
    QSqlDatabase db = QSqlDatabase::database(fConnection.Name(), false);
    if (!fConnection.Connected() || !db.isOpen()) {
        error = "Active = False";
        return false;
    }
    // The name comes from the schema tables only, never from outside input.
    QSqlQuery q(db);
    const QString table = db.driver()->escapeIdentifier(QString::fromStdString(fName), QSqlDriver::TableName);
    // The WHERE 1 = 0 filter checks that the table exists and can be read, without fetching any
    // rows.
    if (!q.exec(QString::fromLatin1("SELECT * FROM ") + table + QString::fromLatin1(" WHERE 1 = 0"))) {
        error = q.lastError().text().toStdString();
        return false;
    }
    fActive = true;
    return true;
}

// --- module ----------------------------------------------------------------

TVelDataModule::TVelDataModule(std::string libraryFolder, TAddToLog log, bool check,
                               std::unique_ptr<TVelAdoConnection> connection, int,
                               std::vector<const TKbTable*> descriptionList, std::vector<const TKbTable*> dataList,
                               std::string fileName, std::string databasesFolder)
    : fFileName(std::move(fileName)),
      fDatabasesFolder(std::move(databasesFolder)),
      fLibraryFolder(std::move(libraryFolder)),
      fLog(std::move(log)),
      fConnection(std::move(connection)),
      fDescriptionList(std::move(descriptionList)),
      fDataList(std::move(dataList)) {
    // Empty folders and an empty file name fall back to places beside the executable. With the
    // program in /opt/app/bin/, the databases go in /opt/app/bin/../DataBase/, and the default
    // file is Data.mdb inside that folder.
    if (fDatabasesFolder.empty()) fDatabasesFolder = BesideExecutable("DataBase");
    if (fLibraryFolder.empty()) fLibraryFolder = BesideExecutable("Modules");
    if (fFileName.empty()) fFileName = fDatabasesFolder + "Data.mdb";
    // The result of CheckDB is not used here, so a connection is still tried after a failed check.
    // A connection passed in is connected as it is; otherwise OpenDB builds one from the formatted
    // ConnectionSetting.
    if (check) {
        CheckDB();
        if (fConnection) fConnection->Connect();
        else OpenDB("");
    }
}

// The body runs before any member is destroyed, so the connection is closed through its destructor
// while the rest of the module is still intact.
TVelDataModule::~TVelDataModule() { fConnection.reset(); }

// Any exception thrown by Format is swallowed, and an empty text is returned in its place.
std::string TVelDataModule::ResolvedConnection() const {
    try {
        return Format(ConnectionSetting, fFileName, fDatabasesFolder);
    } catch (...) {
        return std::string();
    }
}

bool TVelDataModule::CheckDB() {
    {
        const TFormatArg args[] = {fFileName, fLibraryFolder};
        Log(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltInformation, "Проверка БД \"%s\" DllPath=\"%s\"", args);
    }
    // A server keeps the descriptions in the same database; SQLite in a file
    // of their own.
    std::string database = fFileName, descr = fDatabasesFolder + "descr_db.mdb";
    const std::string resolved = ResolvedConnection();
    TKbConnection c;
    std::string error;
    // When parsing fails, both names keep the defaults set above. For a driver other than
    // PostgreSQL, only the data database takes the parsed data source.
    if (ParseConnectionString(resolved, c, error)) {
        if (c.Driver == TKbDriver::kdPostgres) database = descr = resolved;
        else database = c.DataSource;
    }
    const TKbTableListRecords descrList(fDescriptionList), dataList(fDataList);
    auto warn = [this](const char* text) {
        const TFormatArg args[] = {kModuleClass, "CheckDB"};
        Log(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltWarning, text, args);
    };
    // Every check runs even after an earlier one has failed, so all the problems are logged in one
    // pass. A failed user check on the description database only logs a warning and does not
    // change the result.
    if (!MSAccess_CheckUser(*this, descr)) warn("MSAccess_CheckUser(ReportBuilder) = False <%s.%s>");
    bool ok = true;
    if (!MSAccess_CheckData(*this, descr, descrList.List())) {
        warn("MSAccess_CheckData(ReportBuilder) = False <%s.%s>");
        ok = false;
    }
    if (!MSAccess_CheckUser(*this, database)) {
        warn("MSAccess_CheckUser = False <%s.%s>");
        ok = false;
    }
    if (!MSAccess_CheckData(*this, database, dataList.List())) {
        warn("MSAccess_CheckData = False <%s.%s>");
        ok = false;
    }
    if (!MSAccess_CheckDescr(*this, descr, dataList.List())) {
        warn("MSAccess_CheckDescr = False <%s.%s>");
        ok = false;
    }
    return ok;
}

// An open connection is closed first, so a second call reconnects with the new text. FileName is
// also passed, so that Connect can build a file-based text when the connection text turns out
// empty. A refused connection and an exception both end in the same logged error and a false
// result.
bool TVelDataModule::OpenDB(const std::string& connectionString) {
    std::string message;
    try {
        if (!fConnection) fConnection = std::make_unique<TVelAdoConnection>();
        if (fConnection->Connected()) fConnection->Close();
        std::string text = connectionString;
        if (text.empty()) text = Format(ConnectionSetting, fFileName, fDatabasesFolder);
        fConnection->ConnectionString = text;
        fConnection->FileName = fFileName;
        if (fConnection->Connect()) {
            Log(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltInformation, "Соединено");
            return true;
        }
        message = fConnection->LastError();
    } catch (const std::exception& e) {
        message = e.what();
    }
    const TFormatArg args[] = {fFileName, message, kModuleClass, "OpenDB"};
    Log(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltError, "Ошибка при присоединении к БД \"%s\" \"%s\" <%s.%s>", args);
    return false;
}

// Logs the problem and returns null when no connection exists yet or the probe fails. On success,
// the caller owns the returned table.
std::unique_ptr<TVelAdoTable> TVelDataModule::OpenTable(const std::string& name) {
    if (!fConnection) {
        Log(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltError, "Соединение не создано");
        return nullptr;
    }
    auto table = std::make_unique<TVelAdoTable>(*fConnection, name);
    std::string error;
    if (table->Open(error)) {
        const TFormatArg args[] = {name};
        Log(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltInformation, "Таблица %s открыта", args);
        return table;
    }
    const TFormatArg args[] = {name, error};
    Log(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltError, "Ошибка при открытии таблици %s \"%s\"", args);
    return nullptr;
}

// --- the structure library -------------------------------------------------

namespace {

// The log callback handed to the library; the owner is the module.
bool LibraryLog(void* owner, int32_t group, int32_t type, int32_t highIndex, const TCheckDbLogArg* args,
                const char* format) {
    if (!owner || !format) return false;
    // Exceptions are caught because this function is called from the library's C code, and no C++
    // exception may pass through that code.
    try {
        std::vector<TFormatArg> list;
        // Arguments run from index 0 to highIndex inclusive: highIndex 1 means two arguments, and
        // -1 means none. A null text becomes an empty string.
        for (int32_t i = 0; args && i <= highIndex; ++i) {
            const TCheckDbLogArg& a = args[i];
            if (a.Kind == cakInteger) list.emplace_back(int64_t(a.Integer));
            else if (a.Kind == cakFloat) list.emplace_back(a.Float);
            else list.emplace_back(std::string(a.Text ? a.Text : ""));
        }
        // Ordinals outside the two log enums are refused with false instead of being cast into
        // invalid enumerators.
        if (group < 0 || group > int32_t(TLogGroupMessage::lgUser) || type < 0 || type > int32_t(TLogTypeMessage::ltInformation))
            return false;
        return static_cast<const TVelDataModule*>(owner)->Log(TLogGroupMessage(group), TLogTypeMessage(type), format, list);
    } catch (...) {
        return false;
    }
}

// The library, loaded for the length of one call.
class TLibrary {
public:
    explicit TLibrary(const TVelDataModule& m) {
        const std::string path = m.LibraryFolder() + kStructureLibraryName;
        // RTLD_NOW resolves every symbol at load time, so missing dependencies fail here and not
        // partway through a call. RTLD_LOCAL keeps the library's symbols out of the global
        // namespace. A failed load only logs a warning, after which Export yields null.
        fHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!fHandle) {
            const char* e = dlerror();
            const TFormatArg args[] = {path, std::string(e ? e : "")};
            m.Log(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltWarning, "Библиотека \"%s\" не загружена \"%s\"", args);
        }
    }
    ~TLibrary() {
        // The library is unloaded when this object is destroyed. A pointer from Export is
        // therefore valid only within the scope of the TLibrary that returned it.
        if (fHandle) dlclose(fHandle);
    }
    template <class F>
    F Export(const char* name) const {
        return fHandle ? reinterpret_cast<F>(dlsym(fHandle, name)) : nullptr;
    }

private:
    void* fHandle = nullptr;
};

// The C interface takes a plain void pointer, and LibraryLog casts it back to const before calling
// Log.
void* Owner(const TVelDataModule& m) { return const_cast<TVelDataModule*>(&m); }

}  // namespace

// Returns false when the library or its export is missing, as well as when the check itself fails.
bool MSAccess_CheckUser(const TVelDataModule& m, const std::string& database) {
    TLibrary lib(m);
    auto f = lib.Export<TCheckDBUserProc>("CheckDBUser");
    return f && f(database.c_str(), &LibraryLog, Owner(m));
}

// Of the three check wrappers, only this one catches a standard exception; it logs the exception
// as a database error and reports false.
bool MSAccess_CheckData(const TVelDataModule& m, const std::string& database, const TTableList* tables) {
    try {
        TLibrary lib(m);
        auto f = lib.Export<TCheckDBDataProc>("CheckDBData");
        return f && f(database.c_str(), tables, &LibraryLog, Owner(m));
    } catch (const std::exception& e) {
        const TFormatArg args[] = {std::string(e.what()), "unDBGlobals", "MSAccess_CheckData"};
        m.Log(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltError, "Ошибка при проверке БД \"%s\" <%s.%s>", args);
        return false;
    }
}

bool MSAccess_CheckDescr(const TVelDataModule& m, const std::string& descrDatabase, const TTableList* tables) {
    TLibrary lib(m);
    auto f = lib.Export<TCheckDBDescrProc>("CheckDBDescr");
    return f && f(descrDatabase.c_str(), tables, &LibraryLog, Owner(m));
}

}  // namespace ie::kb
