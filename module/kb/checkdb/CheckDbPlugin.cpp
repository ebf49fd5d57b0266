// The structure library: checks the knowledge base's databases against the
// table lists it is handed and creates what is missing (tables, fields,
// indexes, and the rows that describe tables and fields). Loaded with
// dlopen for each call and unloaded after it, so it leaves no Qt connection
// and no static Qt data behind.
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <string>
#include <vector>

#include "CheckDbApi.h"
#include "KbConnection.h"
#include "KbSchema.h"
#include "SqlTypes.h"

// C linkage and default visibility keep the export names unmangled and visible to dlsym.
#define KB_EXPORT extern "C" __attribute__((visibility("default")))

namespace ie::kb {
namespace {

// Group and type codes handed to the log callback with every report.
constexpr int32_t kGroupDataBase = 4;
constexpr int32_t kTypeError = 1, kTypeInformation = 3;

struct TLog {
    TCheckDbLogProc Proc;
    void* Owner;

    // The texts are taken by value so the c_str pointers in args stay valid for the whole callback
    // call.
    void operator()(int32_t type, const char* format, std::vector<std::string> texts) const {
        if (!Proc) return;
        std::vector<TCheckDbLogArg> args;
        for (const std::string& t : texts) args.push_back(TCheckDbLogArg{cakText, 0, 0.0, t.c_str()});
        // Passes the index of the last argument rather than the count, so -1 when there are no
        // texts.
        Proc(Owner, kGroupDataBase, type, int32_t(args.size()) - 1, args.data(), format);
    }
};

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString L(const char* s) { return QString::fromLatin1(s); }

// Trims spaces only, as needed for the comma-separated field lists.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The tables of a packed list, as plain values.
std::vector<TKbTable> ReadTables(const TTableList* list) {
    std::vector<TKbTable> out;
    if (!list || !list->Tables) return out;
    for (uint16_t i = 0; i < list->Count; ++i) {
        const TTableRec* r = list->Tables[i];
        if (!r || !r->Name) continue;
        TKbTable t{r->Name, r->Kind, {}, {}};
        for (uint16_t f = 0; r->Fields && f < r->FieldCount; ++f) {
            const TFieldRec& fr = r->Fields[f];
            if (!fr.Name) continue;
            t.Fields.push_back(TKbField{fr.Name, fr.TypeCode, fr.Size, fr.Required != 0,
                                        fr.Description ? fr.Description : ""});
        }
        for (uint16_t x = 0; r->Indexes && x < r->IndexCount; ++x) {
            const TIndexRec& ir = r->Indexes[x];
            if (!ir.Name || !ir.Fields) continue;
            t.Indexes.push_back(TKbIndex{ir.Name, ir.Fields, ir.Kind});
        }
        out.push_back(std::move(t));
    }
    return out;
}

// One connection for the length of one call.
class TSession {
public:
    TSession(const char* database, const TLog& log) : fLog(log) {
        // The counter gives each session in this load its own Qt connection name.
        static std::atomic<int> counter{0};
        fName = L("KTV_CheckDB_") + QString::number(++counter);
        std::string db = database ? database : "";
        std::string error;
        if (IsConnectionText(db)) {
            // Only the masked form is kept for messages, so a password never reaches the log.
            fShown = MaskConnectionString(db);
            if (!ParseConnectionString(db, fConnection, error)) {
                Fail(error);
                return;
            }
        } else {
            fShown = db;
            // A plain file name keeps the default driver of TKbConnection, which is SQLite.
            fConnection.DataSource = db;
            if (db.empty()) {
                Fail("no database file");
                return;
            }
        }
        if (!OpenKbDatabase(fConnection, fName, error)) {
            Fail(error);
            return;
        }
        fOpen = true;
    }
    // Only an opened session closes; OpenKbDatabase already removed the connection when opening
    // failed.
    ~TSession() {
        if (fOpen) CloseKbDatabase(fName);
    }

    bool Open() const { return fOpen; }
    // Looks the connection up without reopening it.
    QSqlDatabase Db() const { return QSqlDatabase::database(fName, false); }
    TKbDriver Driver() const { return fConnection.Driver; }
    const std::string& Shown() const { return fShown; }
    void Fail(const std::string& error) const {
        // Every failure before the connection opens is reported with the shown, masked database
        // name and the reason.
        fLog(kTypeError, "Ошибка при открытии БД \"%s\" \"%s\"", {fShown, error});
    }

private:
    const TLog& fLog;
    QString fName;
    TKbConnection fConnection;
    std::string fShown;
    bool fOpen = false;
};

QString Ident(const QSqlDatabase& db, const std::string& name) {
    // Quoting goes through the driver, so names are escaped in the style of SQLite or PostgreSQL.
    return db.driver()->escapeIdentifier(Q(name), QSqlDriver::TableName);
}

QString FieldList(const QSqlDatabase& db, const std::string& fields) {
    QStringList out;
    size_t i = 0;
    // Running to i equal to the size handles the last field after the final comma; blank entries
    // are dropped, so "ID_TABLE, FLD_NAME" gives two quoted names.
    while (i <= fields.size()) {
        size_t comma = fields.find(',', i);
        if (comma == std::string::npos) comma = fields.size();
        std::string f = Trim(fields.substr(i, comma - i));
        if (!f.empty()) out << Ident(db, f);
        i = comma + 1;
    }
    return out.join(L(", "));
}

bool HasTable(const QSqlDatabase& db, const std::string& name) {
    return db.tables(QSql::Tables).contains(Q(name));
}

void Exec(QSqlQuery& q, const QString& sql) {
    // Turns a failed statement into an exception so InTransaction rolls back the whole body.
    if (!q.exec(sql)) throw std::runtime_error(q.lastError().text().toStdString());
}

// Creates the table with its primary key, or adds its missing fields; then
// its other indexes.
void CheckTable(const QSqlDatabase& db, TKbDriver driver, const TKbTable& t, const TLog& log) {
    QSqlQuery q(db);
    // A new table gets every field and a PRIMARY KEY constraint for each kind-2 index in one
    // statement.
    if (!HasTable(db, t.Name)) {
        QStringList parts;
        for (const TKbField& f : t.Fields)
            parts << Ident(db, f.Name) + L(" ") + Q(SqlColumnType(f.TypeCode, f.Size, driver)) +
                         (f.Required ? L(" NOT NULL") : QString());
        for (const TKbIndex& i : t.Indexes)
            if (i.Kind == 2)
                parts << L("CONSTRAINT ") + Ident(db, i.Name) + L(" PRIMARY KEY (") + FieldList(db, i.Fields) + L(")");
        Exec(q, L("CREATE TABLE IF NOT EXISTS ") + Ident(db, t.Name) + L(" (") + parts.join(L(", ")) + L(")"));
        log(kTypeInformation, "Таблица \"%s\" создана", {t.Name});
    } else {
        // For an existing table only field names are compared; the types of fields already there
        // are not checked.
        const QSqlRecord rec = db.record(Ident(db, t.Name));
        for (const TKbField& f : t.Fields) {
            if (rec.contains(Q(f.Name))) continue;
            // Rows already there have no value: a required field is added nullable.
            Exec(q, L("ALTER TABLE ") + Ident(db, t.Name) + L(" ADD COLUMN ") + Ident(db, f.Name) + L(" ") +
                        Q(SqlColumnType(f.TypeCode == 10 ? 3 : f.TypeCode, f.Size, driver)));
            log(kTypeInformation, "Поле \"%s.%s\" добавлено", {t.Name, f.Name});
        }
    }
    // The other indexes are created for new and existing tables alike; kind 1 is unique, any other
    // kind plain, and IF NOT EXISTS makes repeats harmless.
    for (const TKbIndex& i : t.Indexes) {
        if (i.Kind == 2) continue;
        Exec(q, L(i.Kind == 1 ? "CREATE UNIQUE INDEX IF NOT EXISTS " : "CREATE INDEX IF NOT EXISTS ") +
                    Ident(db, i.Name) + L(" ON ") + Ident(db, t.Name) + L(" (") + FieldList(db, i.Fields) + L(")"));
    }
}

// Runs the body in one transaction: all or nothing.
template <class F>
bool InTransaction(const TSession& s, const char* what, const TLog& log, F body) {
    QSqlDatabase db = s.Db();
    // A transaction that cannot start is reported with a fixed message instead of the caller's.
    if (!db.transaction()) {
        log(kTypeError, "Ошибка при проверке БД \"%s\" \"%s\"", {s.Shown(), db.lastError().text().toStdString()});
        return false;
    }
    try {
        body(db);
        if (!db.commit()) throw std::runtime_error(db.lastError().text().toStdString());
        return true;
    } catch (const std::exception& e) {
        // Any std::exception from the body or the commit undoes all of the body's changes before
        // the caller's message is logged.
        db.rollback();
        log(kTypeError, what, {s.Shown(), e.what()});
        return false;
    }
}

// Answers the first column of the first row, or an invalid QVariant when there is none; finish
// releases the result so the prepared query can run again.
QVariant Single(QSqlQuery& q) {
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
    QVariant v = q.next() ? q.value(0) : QVariant();
    q.finish();
    return v;
}

}  // namespace
}  // namespace ie::kb

using namespace ie::kb;

// Whether the database opens for the user the connection names.
KB_EXPORT bool CheckDBUser(const char* database, TCheckDbLogProc log, void* owner) {
    // All exceptions are swallowed, so the caller only sees false; the session's destructor closes
    // the connection either way.
    try {
        TLog l{log, owner};
        TSession s(database, l);
        return s.Open();
    } catch (...) {
        return false;
    }
}

// Whether the list's tables exist with their fields and indexes; whatever
// is missing is created.
KB_EXPORT bool CheckDBData(const char* database, const TTableList* tables, TCheckDbLogProc log, void* owner) {
    TLog l{log, owner};
    TSession s(database, l);
    if (!s.Open()) return false;
    // All tables are checked in one transaction, so a failure in any table undoes changes made for
    // the earlier ones.
    const std::vector<TKbTable> list = ReadTables(tables);
    return InTransaction(s, "Ошибка при создании структуры БД \"%s\" \"%s\"", l, [&](const QSqlDatabase& db) {
        for (const TKbTable& t : list) CheckTable(db, s.Driver(), t, l);
    });
}

// Whether the list's tables and fields are described in the description
// database; missing descriptions are added.
KB_EXPORT bool CheckDBDescr(const char* descrDatabase, const TTableList* tables, TCheckDbLogProc log, void* owner) {
    TLog l{log, owner};
    TSession s(descrDatabase, l);
    if (!s.Open()) return false;
    QSqlDatabase db0 = s.Db();
    // Both description tables must already exist; this check does not create them.
    for (const char* need : {"KTV_DESC_TABLE", "KTV_DESC_FIELD"})
        if (!HasTable(db0, need)) {
            l(kTypeError, "В БД описаний \"%s\" нет таблицы \"%s\"", {s.Shown(), need});
            return false;
        }
    const std::vector<TKbTable> list = ReadTables(tables);
    return InTransaction(s, "Ошибка при описании структуры БД \"%s\" \"%s\"", l, [&](const QSqlDatabase& db) {
        // The statements are prepared once and rebound for each table and field.
        QSqlQuery findTable(db), addTable(db), findField(db), addField(db);
        findTable.prepare(L("SELECT \"ID\" FROM \"KTV_DESC_TABLE\" WHERE \"TBL_NAME\" = ?"));
        addTable.prepare(L("INSERT INTO \"KTV_DESC_TABLE\" (\"TBL_NAME\", \"TBL_DESC\") VALUES (?, ?)"));
        findField.prepare(L("SELECT count(*) FROM \"KTV_DESC_FIELD\" WHERE \"ID_TABLE\" = ? AND \"FLD_NAME\" = ?"));
        addField.prepare(L("INSERT INTO \"KTV_DESC_FIELD\" (\"ID_TABLE\", \"TBL_NAME\", \"FLD_NAME\", \"FLD_DESC\", "
                           "\"FLD_SELECT\", \"FLD_SEARCH\", \"FLD_SORT\", \"FLD_PARAM\", \"FLD_REQUER\", "
                           "\"FLD_TYPE\", \"FLD_VISIBLE\") VALUES (?, ?, ?, ?, '1', '1', '1', '0', ?, ?, ?)"));
        for (const TKbTable& t : list) {
            findTable.addBindValue(Q(t.Name));
            QVariant id = Single(findTable);
            // An invalid id means the table has no description row yet.
            if (!id.isValid()) {
                addTable.addBindValue(Q(t.Name));
                // The table's name is also written as its description.
                addTable.addBindValue(Q(t.Name));
                if (!addTable.exec()) throw std::runtime_error(addTable.lastError().text().toStdString());
                findTable.addBindValue(Q(t.Name));
                // The lookup is repeated to read the ID the database generated for the new row.
                id = Single(findTable);
                l(kTypeInformation, "Описание таблицы \"%s\" добавлено", {t.Name});
            }
            for (const TKbField& f : t.Fields) {
                findField.addBindValue(id.toLongLong());
                findField.addBindValue(Q(f.Name));
                // A field already described for this table ID is left untouched.
                if (Single(findField).toLongLong() > 0) continue;
                addField.addBindValue(id.toLongLong());
                addField.addBindValue(Q(t.Name));
                addField.addBindValue(Q(f.Name));
                // A field without a description is described by its name.
                addField.addBindValue(Q(f.Description.empty() ? f.Name : f.Description));
                addField.addBindValue(L(f.Required ? "1" : "0"));
                // The field's type code is stored as its dictionary type name, e.g. code 9 gives
                // "dtDateTime".
                addField.addBindValue(L(DictionaryTypeName(f.TypeCode)));
                addField.addBindValue(true);
                if (!addField.exec()) throw std::runtime_error(addField.lastError().text().toStdString());
            }
        }
    });
}
