// The database source: frames kept in the "Freims" and "Connects" tables of
// an embedded SQLite file or a shared PostgreSQL database. A frame is
// written together with its connections in one transaction.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "AISource.h"
#include "DataModule.h"

namespace ie::kb {

struct TFreimStatements;

// Where the source looks for its library and databases; empty parts are
// the places beside the executable.
struct TAISourceAdoFolders {
    std::string LibraryFolder;
    std::string DatabasesFolder;
};

class TAISourceAdo : public TAISource {
public:
    // An empty file name is "VX32.mdb" in the "DataBase" folder one level
    // above the executable's folder.
    TAISourceAdo(const std::string& fileName, TAddToLog log, TAISourceAdoFolders folders = {});
    ~TAISourceAdo() override;
    const char* ClassName() const override { return "TAISourceAdo"; }

    void Clear() override;
    void Finalize() override;
    // Checks and opens the database, opens the tables and checks the base
    // frames; repeated on every call. Answers false when the tables could
    // not be opened.
    bool Initialize() override;
    bool Open() override { return Initialize(); }
    IAIFreim GetFreim(int64_t id) override;
    bool GetFreim(int64_t id, IAIFreim& found) override;
    TRef<TAI_Connects> NewConnects() override { return MakeRef<TAI_ConnectsList>(); }
    int64_t NewFreim(int64_t id, int64_t type) override;
    int64_t RegisterFreimType(const std::string& name) override;
    bool CheckFreims();

    // Writes the frame's record and replaces its connections, all in one
    // transaction: on failure the stored version stays as it was.
    bool SaveFreim(const IAIFreim& freim);
    // Writes many frames in one transaction (all or none).
    bool SaveFreims(std::span<const IAIFreim> freims);
    // The frames whose Ids lie in [first, last], in Id order, with their
    // connections; false (and nothing) on failure.
    bool GetFreims(int64_t first, int64_t last, std::vector<IAIFreim>& out);

    const std::string& FileName() const { return fFileName; }
    int32_t NextId() const { return fNextId; }
    void SetNextId(int32_t id) { fNextId = id; }
    TVelDataModule* DataModule() const { return fModule.get(); }
    // The connection setting kept in the module's configuration.
    void SetConnectionString(const std::string& text) { fModule->ConnectionSetting = text; }
    const std::string& ConnectionString() const { return fModule->ConnectionSetting; }
    TVelAdoTable* FreimsTable() const { return fFreims.get(); }
    TVelAdoTable* ConnectsTable() const { return fConnects.get(); }

private:
    bool Ready();
    bool ReadyFreimsTable();
    void CloseTables();
    TFreimStatements& Statements();
    void WriteFreim(TFreimStatements& s, const TAIFreim& f);
    IAIFreim MakeFreim(int64_t id, int64_t type, TAIDateTime created);

    std::unique_ptr<TVelDataModule> fModule;
    std::unique_ptr<TVelAdoTable> fConnects, fFreims;
    std::unique_ptr<TFreimStatements> fStatements;
    std::string fFileName;
    int32_t fNextId = 1024;
};

}  // namespace ie::kb
