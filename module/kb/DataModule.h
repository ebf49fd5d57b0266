// The database module of the knowledge base: the connection, the tables it
// opens, and the structure checks run through the structure library.
#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "KbConnection.h"
#include "KbLog.h"
#include "KbSchema.h"

namespace ie::kb {

// The executable's folder, ending in "/".
std::string ExecutableFolder();

// A Qt SQL connection of its own name, opened from a connection text.
class TVelAdoConnection {
public:
    TVelAdoConnection();
    ~TVelAdoConnection();
    TVelAdoConnection(const TVelAdoConnection&) = delete;
    TVelAdoConnection& operator=(const TVelAdoConnection&) = delete;

    // When not connected and the connection text is empty while a file name
    // is set, the text names that file; then connects. Answers whether
    // connected; LastError says why not.
    bool Connect();
    // False when closing failed.
    bool Close();
    bool Connected() const { return fConnected; }

    std::string ConnectionString;
    std::string FileName;
    const std::string& LastError() const { return fLastError; }
    const QString& Name() const { return fName; }
    TKbDriver Driver() const { return fDriver; }

private:
    QString fName;
    bool fConnected = false;
    TKbDriver fDriver = TKbDriver::kdSqlite;
    std::string fLastError;
};

// A table of an open connection.
class TVelAdoTable {
public:
    TVelAdoTable(const TVelAdoConnection& connection, std::string name);
    // Activates the table: it must exist and be readable.
    bool Open(std::string& error);
    void Close() { fActive = false; }
    bool Active() const { return fActive; }
    const std::string& TableName() const { return fName; }
    const TVelAdoConnection& Connection() const { return fConnection; }

private:
    const TVelAdoConnection& fConnection;
    std::string fName;
    bool fActive = false;
};

class TVelDataModule {
public:
    // Empty folders and file name are filled in: the databases folder and the
    // library folder lie one level above the executable's folder ("DataBase",
    // "Modules"), the file is "Data.mdb" in the databases folder. With the
    // check flag set, checks the databases and opens the connection.
    TVelDataModule(std::string libraryFolder, TAddToLog log, bool check,
                   std::unique_ptr<TVelAdoConnection> connection, int flag,
                   std::vector<const TKbTable*> descriptionList, std::vector<const TKbTable*> dataList,
                   std::string fileName, std::string databasesFolder);
    ~TVelDataModule();

    bool CheckDB();
    bool OpenDB(const std::string& connectionString);
    std::unique_ptr<TVelAdoTable> OpenTable(const std::string& name);

    const std::string& FileName() const { return fFileName; }
    void SetFileName(const std::string& f) { fFileName = f; }
    const std::string& DatabasesFolder() const { return fDatabasesFolder; }
    const std::string& LibraryFolder() const { return fLibraryFolder; }
    TVelAdoConnection* Connection() const { return fConnection.get(); }
    // The connection setting; "%s" stand for the database file name and the
    // databases folder. Never logged as it is (see MaskConnectionString).
    std::string ConnectionSetting = kDefaultConnectionString;
    // The setting filled in; empty when it does not format.
    std::string ResolvedConnection() const;

    // Reaches the source's log callback.
    bool Log(TLogGroupMessage group, TLogTypeMessage type, std::string_view text, std::span<const TFormatArg> args = {}) const {
        return KbReport(fLog, group, type, text, args);
    }

private:
    std::string fFileName, fDatabasesFolder, fLibraryFolder;
    TAddToLog fLog;
    std::unique_ptr<TVelAdoConnection> fConnection;
    std::vector<const TKbTable*> fDescriptionList, fDataList;
};

// The structure library's wrappers: each loads the library from the folder,
// calls its export and unloads it; a library that does not load answers false.
bool MSAccess_CheckUser(const TVelDataModule& m, const std::string& database);
bool MSAccess_CheckData(const TVelDataModule& m, const std::string& database, const TTableList* tables);
bool MSAccess_CheckDescr(const TVelDataModule& m, const std::string& descrDatabase, const TTableList* tables);

// The structure library's file name in the library folder.
extern const char* const kStructureLibraryName;

}  // namespace ie::kb
