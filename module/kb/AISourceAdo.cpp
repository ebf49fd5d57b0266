/*
 * Stores frames in two SQL tables opened through a TVelDataModule: Freims holds one row per Id
 * with type, creation time and connection count, and Connects holds one row per Id and connected
 * Id. Initialize reopens the database and tables, then creates any missing base frames. The store
 * operations first check readiness, then use prepared statements built lazily on the Freims
 * table's connection and dropped with the tables. SaveFreims upserts frames and rewrites their
 * connections in one transaction, 64 rows to a statement where it can. Errors are thrown inside
 * each operation and end as a log line and a 0, null or false answer.
 */
#include "AISourceAdo.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "BaseFreims.h"

namespace ie::kb {

namespace {

// Class name given in the error log lines.
constexpr const char* kClass = "TAISourceAdo";
// Rows written by one multi-row statement: one round trip instead of many.
constexpr int kBatch = 64;

// Used for the ASCII SQL text and separators.
QString L(const char* s) { return QString::fromLatin1(s); }

// Turns a failed execution into an exception carrying the driver's message; each public operation
// catches it.
void Exec(QSqlQuery& q) {
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
}

void Prepare(QSqlQuery& q, const QString& sql) {
    // Forward-only: results are read once in order, so the driver need not keep earlier rows.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw std::runtime_error(q.lastError().text().toStdString());
}

// "(?, ?), (?, ?)..." for n rows of the given row text.
QString Rows(const char* row, int n) {
    QString out;
    // For example Rows("(?, ?)", 3) gives "(?, ?), (?, ?), (?, ?)", and n = 0 gives an empty
    // string.
    for (int i = 0; i < n; ++i) out += (i ? L(", ") : QString()) + L(row);
    return out;
}

QString Marks(int n) { return Rows("?", n); }

}  // namespace

// The prepared statements of one open connection; dropped with the tables.
struct TFreimStatements {
    QSqlDatabase Db;
    TKbDriver Driver;
    QSqlQuery Insert, Select, SelectConnects, MaxId, Upsert1, UpsertN, Delete1, DeleteN, Connect1, ConnectN,
        Range, RangeConnects;

    // All twelve statements are prepared here, and any failure throws, so a TFreimStatements
    // exists only with every statement ready.
    TFreimStatements(const QSqlDatabase& db, TKbDriver driver)
        : Db(db), Driver(driver), Insert(db), Select(db), SelectConnects(db), MaxId(db), Upsert1(db), UpsertN(db),
          Delete1(db), DeleteN(db), Connect1(db), ConnectN(db), Range(db), RangeConnects(db) {
        // New frames start with no connections and no data.
        Prepare(Insert, L("INSERT INTO \"Freims\" (\"Id\", \"Typ\", \"ConnectCount\", \"DataSize\", \"DTCreate\") "
                          "VALUES (?, ?, 0, 0, ?)"));
        // Read by position: 0 Id, 1 Typ, 2 DataSize, 3 ConnectCount, 4 DTCreate; GetFreim uses 0,
        // 1, 3 and 4.
        Prepare(Select, L("SELECT \"Id\", \"Typ\", \"DataSize\", \"ConnectCount\", \"DTCreate\" FROM \"Freims\" "
                          "WHERE \"Id\" = ?"));
        Prepare(SelectConnects, L("SELECT \"Con\" FROM \"Connects\" WHERE \"Id\" = ? ORDER BY \"Con\""));
        Prepare(MaxId, L("SELECT MAX(\"Id\") FROM \"Freims\""));
        const QString upsert = L("INSERT INTO \"Freims\" (\"Id\", \"Typ\", \"DTCreate\", \"DataSize\", \"ConnectCount\") "
                                 "VALUES ");
        // On a stored Id the type, time and count are replaced, and DataSize keeps its stored
        // value.
        const QString onConflict = L(" ON CONFLICT (\"Id\") DO UPDATE SET \"Typ\" = excluded.\"Typ\", "
                                     "\"DTCreate\" = excluded.\"DTCreate\", \"ConnectCount\" = excluded.\"ConnectCount\"");
        Prepare(Upsert1, upsert + Rows("(?, ?, ?, 0, ?)", 1) + onConflict);
        // The batch form has kBatch rows of four parameters (256 in all); row k binds positions 4k
        // to 4k+3.
        Prepare(UpsertN, upsert + Rows("(?, ?, ?, 0, ?)", kBatch) + onConflict);
        Prepare(Delete1, L("DELETE FROM \"Connects\" WHERE \"Id\" = ?"));
        // An IN list of kBatch Ids, so one statement clears the connections of a whole batch.
        Prepare(DeleteN, L("DELETE FROM \"Connects\" WHERE \"Id\" IN (") + Marks(kBatch) + L(")"));
        Prepare(Connect1, L("INSERT INTO \"Connects\" (\"Id\", \"Con\") VALUES (?, ?)"));
        Prepare(ConnectN, L("INSERT INTO \"Connects\" (\"Id\", \"Con\") VALUES ") + Rows("(?, ?)", kBatch));
        // Read by position: 0 Id, 1 Typ, 2 ConnectCount, 3 DTCreate; ordered by Id for the join in
        // GetFreims.
        Prepare(Range, L("SELECT \"Id\", \"Typ\", \"ConnectCount\", \"DTCreate\" FROM \"Freims\" "
                         "WHERE \"Id\" BETWEEN ? AND ? ORDER BY \"Id\""));
        Prepare(RangeConnects, L("SELECT \"Id\", \"Con\" FROM \"Connects\" WHERE \"Id\" BETWEEN ? AND ? "
                                 "ORDER BY \"Id\", \"Con\""));
    }

    // SQLite keeps times as ISO text in UTC; PostgreSQL as a time stamp
    // with zone. Both to the millisecond.
    QVariant Time(TAIDateTime t) const {
        QDateTime d = QDateTime::fromMSecsSinceEpoch(t.time_since_epoch().count(), Qt::UTC);
        // Any other driver is given the QDateTime itself.
        if (Driver == TKbDriver::kdSqlite) return d.toString(Qt::ISODateWithMs);
        return d;
    }
    static TAIDateTime Time(const QVariant& v) {
        // Text is parsed as ISO, and other values go through toDateTime. An unreadable value
        // becomes the epoch (0 ms) rather than an error.
        QDateTime d = v.typeId() == QMetaType::QString ? QDateTime::fromString(v.toString(), Qt::ISODateWithMs)
                                                       : v.toDateTime();
        return TAIDateTime(std::chrono::milliseconds(d.isValid() ? d.toMSecsSinceEpoch() : 0));
    }
};

namespace {

// The distinct connected Ids of a frame, ascending (the table's key is the pair).
std::vector<int64_t> ConnectionIds(const TAIFreim& f) {
    // A frame without a list gives no Ids. Connections 7, 3, 7 become 3, 7, so a repeated
    // connection never inserts the same pair twice.
    std::vector<int64_t> ids;
    if (const auto& c = f.Connects()) {
        const int32_t n = c->GetCount();
        for (int32_t i = 0; i < n; ++i) ids.push_back(c->GetItem(i));
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Whether a record with the Id is stored (errors answer false).
bool Stored(TFreimStatements& s, int64_t id) {
    // Shares Select with GetFreim; finish releases the result so the next use starts clean.
    s.Select.bindValue(0, qlonglong(id));
    const bool found = s.Select.exec() && s.Select.next();
    s.Select.finish();
    return found;
}

// Inserts (Id, Con) pairs, kBatch to a statement.
void InsertConnections(TFreimStatements& s, const std::vector<std::pair<int64_t, int64_t>>& pairs) {
    size_t i = 0;
    // Whole batches go through ConnectN and the remainder through Connect1. For example, 150 pairs
    // make two batch statements (128 pairs) and 22 single inserts.
    for (; i + kBatch <= pairs.size(); i += kBatch) {
        for (int k = 0; k < kBatch; ++k) {
            s.ConnectN.bindValue(2 * k, qlonglong(pairs[i + k].first));
            s.ConnectN.bindValue(2 * k + 1, qlonglong(pairs[i + k].second));
        }
        Exec(s.ConnectN);
    }
    for (; i < pairs.size(); ++i) {
        s.Connect1.bindValue(0, qlonglong(pairs[i].first));
        s.Connect1.bindValue(1, qlonglong(pairs[i].second));
        Exec(s.Connect1);
    }
}

}  // namespace

TAISourceAdo::TAISourceAdo(const std::string& fileName, TAddToLog log, TAISourceAdoFolders folders) {
    SetLogCallback(std::move(log));
    fFileName = fileName;
    // Automatic Ids start at 1024.
    fNextId = 1024;
    Name = "Ado";
    KindName = "SourceAdo";
    std::string library = folders.LibraryFolder;
    // An empty library folder or file name falls back to a path relative to the executable's
    // folder.
    if (library.empty()) library = ExecutableFolder() + "../Modules/";
    if (fFileName.empty()) fFileName = ExecutableFolder() + "../DataBase/VX32.mdb";
    // The module logs through this source's callback. The lambda captures this, so the module must
    // not outlive the source; the destructor resets it.
    TAddToLog forward = [this](TLogGroupMessage g, TLogTypeMessage t, const std::string& text,
                                 const TLogArgs& args) { return AddToLog(g, t, text, args); };
    fModule = std::make_unique<TVelDataModule>(library, std::move(forward), false, nullptr, 1, DescriptionTables(),
                                               DataTables(), fFileName, folders.DatabasesFolder);
    AddToLog(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltInformation, "Объект источник Ado создан");
}

TAISourceAdo::~TAISourceAdo() {
    // Statements and tables are dropped before the module they were opened through.
    CloseTables();
    fModule.reset();
}

void TAISourceAdo::CloseTables() {
    // Statements go first, since they were prepared on the tables' connection.
    fStatements.reset();
    if (fFreims) fFreims->Close();
    if (fConnects) fConnects->Close();
    fFreims.reset();
    fConnects.reset();
}

void TAISourceAdo::Clear() {
    CloseTables();
    TAISource::Clear();
}

void TAISourceAdo::Finalize() {
    TAISource::Finalize();
    AddToLog(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltInformation, "Финализировано");
}

bool TAISourceAdo::Initialize() {
    // The base call runs DoInitialize only once, but the database and tables are reopened on every
    // call.
    const bool result = TAISource::Initialize();
    CloseTables();
    fModule->SetFileName(fFileName);
    fModule->CheckDB();
    fModule->OpenDB("");
    fFreims = fModule->OpenTable("Freims");
    fConnects = fModule->OpenTable("Connects");
    // Runs after both tables are open, because it reads and inserts frames through them.
    CheckFreims();
    AddToLog(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltInformation, "Инициализировано");
    // False when DoInitialize failed or either table did not open.
    return result && fFreims && fConnects;
}

bool TAISourceAdo::ReadyFreimsTable() {
    // Logs the first problem found and answers false; true only with a set, active Freims table.
    if (!fFreims) AddToLog(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltError, "Таблица фреймов не задана");
    else if (!fFreims->Active()) AddToLog(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltError, "Таблица фреймов не открыта");
    else return true;
    return false;
}

bool TAISourceAdo::Ready() {
    // Checks every part instead of stopping at the first failure, so each problem is logged on
    // each call.
    bool ok = true;
    TVelAdoConnection* c = fModule->Connection();
    if (!c) {
        AddToLog(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltError, "Connection в БЗ не задано");
        ok = false;
    } else if (!c->Connected()) {
        AddToLog(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltError, "Connection в БЗ не активно");
        ok = false;
    }
    if (!ReadyFreimsTable()) ok = false;
    if (!fConnects) {
        AddToLog(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltError, "Таблица связей не задана");
        ok = false;
    } else if (!fConnects->Active()) {
        AddToLog(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltError, "Таблица связей не открыта");
        ok = false;
    }
    return ok;
}

TFreimStatements& TAISourceAdo::Statements() {
    if (!fStatements) {
        // Built on first use from the Freims table's named connection; the false argument asks
        // QSqlDatabase::database not to open it. Callers pass Ready or ReadyFreimsTable first, so
        // fFreims is set.
        const TVelAdoConnection& c = fFreims->Connection();
        fStatements = std::make_unique<TFreimStatements>(QSqlDatabase::database(c.Name(), false), c.Driver());
    }
    return *fStatements;
}

IAIFreim TAISourceAdo::MakeFreim(int64_t id, int64_t type, TAIDateTime created) {
    // Each frame logs through the source's callback and gets its list from NewConnects; GetFreim
    // and GetFreims then add connections into that list.
    IAIFreim f = MakeRef<TAIFreim>();
    f->SetFreim(id, type, created);
    f->SetLogCallback(LogCallback());
    f->SetConnects(NewConnects());
    return f;
}

int64_t TAISourceAdo::NewFreim(int64_t id, int64_t type) {
    if (!Ready()) return 0;
    // Id 0 asks for the next automatic Id from fNextId.
    const bool automatic = id == 0;
    try {
        TFreimStatements& s = Statements();
        for (int attempt = 0;; ++attempt) {
            if (automatic) {
                if (fNextId <= 0) return 0;
                id = fNextId;
                // Past INT32_MAX the counter becomes 0, which ends automatic Ids: the next
                // automatic call answers 0.
                fNextId = fNextId == INT32_MAX ? 0 : fNextId + 1;
            }
            s.Insert.bindValue(0, qlonglong(id));
            s.Insert.bindValue(1, qlonglong(type));
            s.Insert.bindValue(2, s.Time(AINow()));
            if (s.Insert.exec()) return id;
            const std::string error = s.Insert.lastError().text().toStdString();
            // Another module sharing the base may have taken the automatic
            // Id: go on after the highest Id stored.
            if (!automatic || attempt >= 3 || !Stored(s, id)) throw std::runtime_error(error);
            Exec(s.MaxId);
            const qlonglong max = s.MaxId.next() ? s.MaxId.value(0).toLongLong() : 0;
            s.MaxId.finish();
            // Moves the counter past the highest stored Id: a max of 2000 makes the next try 2001.
            // A lower max leaves the counter, and a max at or over INT32_MAX ends automatic Ids.
            if (max >= fNextId) fNextId = max >= INT32_MAX ? 0 : int32_t(max + 1);
        }
    } catch (const std::exception& e) {
        // Every failure, including a refused insert, is logged and answers 0.
        const TFormatArg args[] = {std::string(e.what()), kClass, "NewFreim"};
        AddToLog(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltError,
                 "Произоша ошибка при добавлении новйо записи \"%s\" <%s.%s>", args);
        return 0;
    }
}

IAIFreim TAISourceAdo::GetFreim(int64_t id) {
    if (!ReadyFreimsTable()) return nullptr;
    try {
        TFreimStatements& s = Statements();
        s.Select.bindValue(0, qlonglong(id));
        Exec(s.Select);
        // No row means null, with no log line.
        if (!s.Select.next()) {
            s.Select.finish();
            return nullptr;
        }
        const int64_t storedId = s.Select.value(0).toLongLong();
        const int64_t type = s.Select.value(1).toLongLong();
        const int64_t count = s.Select.value(3).toLongLong();
        const TAIDateTime created = TFreimStatements::Time(s.Select.value(4));
        s.Select.finish();
        if (storedId != id) return nullptr;
        IAIFreim f = MakeFreim(storedId, type, created);
        // Connections are read only when the stored count is positive and the Connects table is
        // active; otherwise the frame comes back with an empty list.
        if (count > 0 && fConnects && fConnects->Active()) {
            s.SelectConnects.bindValue(0, qlonglong(id));
            Exec(s.SelectConnects);
            while (s.SelectConnects.next()) f->Connects()->Add(s.SelectConnects.value(0).toLongLong());
            s.SelectConnects.finish();
        }
        return f;
    } catch (const std::exception& e) {
        const TFormatArg args[] = {std::string(e.what())};
        AddToLog(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltError, "Ошибка при чтении записи из БЗ \"%s\"", args);
        return nullptr;
    }
}

bool TAISourceAdo::GetFreim(int64_t id, IAIFreim& found) {
    // True exactly when the interface form yields a frame, so read errors count as not found.
    found = GetFreim(id);
    return bool(found);
}

bool TAISourceAdo::CheckFreims() {
    AddToLog(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltInformation, "Проверка базовых фреймов в БЗ");
    for (const TAIBaseFreim& row : BaseFreims()) {
        // Rows with Id 0 or less are not checked.
        if (row.Id <= 0) continue;
        try {
            IAIFreim found;
            if (GetFreim(row.Id, found)) continue;
            const TFormatArg args[] = {row.Id, row.Type, row.ConnectCount, DataFormatInfo(row.DataFormat).Description,
                                       row.Description};
            AddToLog(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltInformation,
                     "Фрейм не найден -> Создание Id=%d Type=%d ConnectCount=%d DataType=%s Descript=%s", args);
            // NewFreim keeps the explicit Id; the reread confirms the row now exists.
            const int64_t id = NewFreim(row.Id, row.Type);
            if (!GetFreim(id, found))
                AddToLog(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltError, "Ошибка при создании фрейма. Фрейм не создан.");
        } catch (const std::exception& e) {
            const TFormatArg args[] = {std::string(e.what()), kClass, "CheckFreims"};
            AddToLog(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltError, "Ошибка при проверке типа фрейма. \"%s\" <%s.%s>",
                     args);
        }
    }
    // Always true: missing or failed frames are logged, not reported to the caller.
    return true;
}

int64_t TAISourceAdo::RegisterFreimType(const std::string& name) {
    {
        const TFormatArg args[] = {name};
        AddToLog(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltInformation, "Регистрация типа фрейма \"%s\"", args);
    }
    // Type frames get an automatic Id and type 1.
    const int64_t id = NewFreim(0, 1);
    if (id > 0) {
        const TFormatArg args[] = {name, id};
        AddToLog(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltInformation, "Тип фрейма \"%s\" зарегистрирован. Id=%d", args);
    } else {
        const TFormatArg args[] = {name};
        AddToLog(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltError, "Тип фрейма \"%s\" не зарегистрирован", args);
    }
    return id;
}

void TAISourceAdo::WriteFreim(TFreimStatements& s, const TAIFreim& f) {
    // The count written is that of distinct Ids, so it can be lower than the list's own count.
    const std::vector<int64_t> ids = ConnectionIds(f);
    s.Upsert1.bindValue(0, qlonglong(f.Id()));
    s.Upsert1.bindValue(1, qlonglong(f.GetType()));
    s.Upsert1.bindValue(2, s.Time(f.GetDateTimeCreate()));
    s.Upsert1.bindValue(3, qlonglong(ids.size()));
    Exec(s.Upsert1);
    // Old connections are deleted and rewritten, so the stored set equals the frame's list
    // exactly.
    s.Delete1.bindValue(0, qlonglong(f.Id()));
    Exec(s.Delete1);
    std::vector<std::pair<int64_t, int64_t>> pairs;
    for (int64_t c : ids) pairs.emplace_back(f.Id(), c);
    InsertConnections(s, pairs);
}

bool TAISourceAdo::SaveFreim(const IAIFreim& freim) {
    if (!freim) return false;
    // One frame takes the same transaction path as a list of one; null answers false without
    // logging.
    return SaveFreims(std::span<const IAIFreim>(&freim, 1));
}

bool TAISourceAdo::SaveFreims(std::span<const IAIFreim> freims) {
    // Every write of the call shares one transaction, so any failure rolls back all frames of the
    // call.
    if (!Ready()) return false;
    QSqlDatabase db;
    bool open = false;
    try {
        TFreimStatements& s = Statements();
        db = s.Db;
        if (!db.transaction()) throw std::runtime_error(db.lastError().text().toStdString());
        open = true;
        size_t i = 0;
        // Whole batches of frames with distinct Ids go through the multi-row
        // statements; the rest one by one.
        while (i < freims.size()) {
            // A batch needs 64 non-null frames with distinct Ids, with null counted as Id 0.
            // Otherwise only the frame at i is written alone and the window moves by one. With 70
            // valid frames there is one batch, then 6 single writes.
            bool batch = i + kBatch <= freims.size();
            if (batch) {
                std::vector<int64_t> seen;
                for (size_t k = i; k < i + kBatch; ++k) seen.push_back(freims[k] ? freims[k]->Id() : 0);
                std::sort(seen.begin(), seen.end());
                batch = std::adjacent_find(seen.begin(), seen.end()) == seen.end() &&
                        std::all_of(freims.begin() + long(i), freims.begin() + long(i + kBatch),
                                    [](const IAIFreim& f) { return bool(f); });
            }
            if (!batch) {
                // Null entries are skipped.
                if (freims[i]) WriteFreim(s, *freims[i]);
                ++i;
                continue;
            }
            std::vector<std::pair<int64_t, int64_t>> pairs;
            // Frame k binds positions 4k to 4k+3 of the upsert and position k of the delete; the
            // connection pairs of all 64 frames are gathered for one insert pass.
            for (int k = 0; k < kBatch; ++k) {
                const TAIFreim& f = *freims[i + size_t(k)];
                const std::vector<int64_t> ids = ConnectionIds(f);
                s.UpsertN.bindValue(4 * k, qlonglong(f.Id()));
                s.UpsertN.bindValue(4 * k + 1, qlonglong(f.GetType()));
                s.UpsertN.bindValue(4 * k + 2, s.Time(f.GetDateTimeCreate()));
                s.UpsertN.bindValue(4 * k + 3, qlonglong(ids.size()));
                s.DeleteN.bindValue(k, qlonglong(f.Id()));
                for (int64_t c : ids) pairs.emplace_back(f.Id(), c);
            }
            // Upsert, then delete, then insert connections: the same order as WriteFreim.
            Exec(s.UpsertN);
            Exec(s.DeleteN);
            InsertConnections(s, pairs);
            i += kBatch;
        }
        if (!db.commit()) throw std::runtime_error(db.lastError().text().toStdString());
        return true;
    } catch (const std::exception& e) {
        // Rolled back only once the transaction has begun; a failure in Statements or in
        // transaction() has nothing to undo.
        if (open) db.rollback();
        const TFormatArg args[] = {std::string(e.what()), kClass, "SaveFreims"};
        AddToLog(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltError, "Ошибка при записи фрейма в БЗ \"%s\" <%s.%s>", args);
        return false;
    }
}

bool TAISourceAdo::GetFreims(int64_t first, int64_t last, std::vector<IAIFreim>& out) {
    // Emptied first, so out is empty on every failure.
    out.clear();
    if (!Ready()) return false;
    try {
        TFreimStatements& s = Statements();
        std::vector<IAIFreim> frames;
        s.Range.bindValue(0, qlonglong(first));
        s.Range.bindValue(1, qlonglong(last));
        Exec(s.Range);
        // Frames arrive in ascending Id order, which the join below relies on.
        while (s.Range.next())
            frames.push_back(MakeFreim(s.Range.value(0).toLongLong(), s.Range.value(1).toLongLong(),
                                       TFreimStatements::Time(s.Range.value(3))));
        s.Range.finish();
        s.RangeConnects.bindValue(0, qlonglong(first));
        s.RangeConnects.bindValue(1, qlonglong(last));
        Exec(s.RangeConnects);
        // Both lists are in Id order: one pass joins them.
        size_t at = 0;
        while (s.RangeConnects.next()) {
            const int64_t id = s.RangeConnects.value(0).toLongLong();
            while (at < frames.size() && frames[at]->Id() < id) ++at;
            if (at < frames.size() && frames[at]->Id() == id)
                frames[at]->Connects()->Add(s.RangeConnects.value(1).toLongLong());
        }
        s.RangeConnects.finish();
        // out receives the frames only after both reads succeed.
        out = std::move(frames);
        return true;
    } catch (const std::exception& e) {
        const TFormatArg args[] = {std::string(e.what())};
        AddToLog(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltError, "Ошибка при чтении записи из БЗ \"%s\"", args);
        return false;
    }
}

}  // namespace ie::kb
