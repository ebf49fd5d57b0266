// Shared pieces of the knowledge-base tests: a log that records its lines,
// a temporary folder, and the two database back ends.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "AISourceAdo.h"
#include "KbLog.h"

namespace kbtest {

using namespace ie;
using namespace ie::kb;

// Records every message as "<type> <group>: text", e.g. "E DB: Соединение не создано".
struct TLogLines {
    // Holds every message in arrival order, formatted by Callback.
    std::vector<std::string> Lines;

    // The lambda captures this, so the TLogLines object must outlive any holder of the callback.
    // The group and type enums index the arrays directly, so their values must stay within 0–9 and
    // 0–3. The lambda always answers true.
    TAddToLog Callback() {
        return [this](TLogGroupMessage g, TLogTypeMessage t, const std::string& text, const ie::TLogArgs& args) {
            static const char* groups[] = {"Non", "Net", "Set", "Gen", "DB", "Key", "Equ", "Alg", "Sys", "Usr"};
            static const char* types[] = {"N", "E", "W", "I"};
            Lines.push_back(std::string(types[int(t)]) + " " + groups[int(g)] + ": " + FormatLogText(text, args));
            return true;
        };
    }
    bool Has(const std::string& part) const { return Count(part) > 0; }
    // Counts lines that contain part, not occurrences. A line holding part twice counts once.
    size_t Count(const std::string& part) const {
        return size_t(std::count_if(Lines.begin(), Lines.end(),
                                    [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
    // Each line is followed by a newline; with no lines the result is empty.
    std::string All() const {
        std::string s;
        for (const auto& l : Lines) s += l + "\n";
        return s;
    }
};

enum class TBackend { Sqlite, Psql };

// Returns an empty string when KB_TEST_PGHOST is unset.
inline std::string PgHost() {
    const char* h = std::getenv("KB_TEST_PGHOST");
    return h ? h : "";
}
// Defaults to 5432 when unset. A non-numeric value turns into 0 through atoi.
inline int PgPort() {
    const char* p = std::getenv("KB_TEST_PGPORT");
    return p ? std::atoi(p) : 5432;
}
// The host is treated as a socket directory. For example, host /tmp with port 5432 requires the
// file /tmp/.s.PGSQL.5432 to exist.
inline bool PgAvailable() {
    const std::string h = PgHost();
    return !h.empty() && QFile::exists(QString::fromStdString(h + "/.s.PGSQL." + std::to_string(PgPort())));
}
constexpr const char* kPgPassword = "kb-Secret-42";
// The port parameter lets a test build a connection string for another port while keeping the same
// host and credentials.
inline std::string PgConnection(int port = PgPort()) {
    return "Provider=PostgreSQL;Host=" + PgHost() + ";Port=" + std::to_string(port) +
           ";User ID=postgres;Password=" + kPgPassword + ";Data Source=postgres";
}

// Runs SQL on a connection of the test's own, beside the source's.
class TSideConnection {
public:
    // The shared counter gives each instance its own connection name (side_1, side_2, …), so
    // several side connections can coexist in QSqlDatabase's registry.
    TSideConnection(TBackend b, const std::string& sqliteFile) : fName(QString::fromLatin1("side_%1").arg(++Counter())) {
        QSqlDatabase db = QSqlDatabase::addDatabase(b == TBackend::Psql ? "QPSQL" : "QSQLITE", fName);
        if (b == TBackend::Psql) {
            db.setHostName(QString::fromStdString(PgHost()));
            db.setPort(PgPort());
            db.setUserName("postgres");
            db.setDatabaseName("postgres");
        } else {
            db.setDatabaseName(QString::fromStdString(sqliteFile));
        }
        db.open();
        // On PostgreSQL this hides server notices below WARNING. On SQLite a trivial SELECT is run
        // in its place.
        Exec(b == TBackend::Psql ? "SET client_min_messages TO WARNING" : "SELECT 1");
    }
    ~TSideConnection() {
        { QSqlDatabase::database(fName, false).close(); }
        // The close above uses a temporary handle, so no QSqlDatabase copy is alive when the name
        // is removed.
        QSqlDatabase::removeDatabase(fName);
    }
    // Stores the driver's error text on failure and clears it on success. The return value is true
    // exactly when the stored error is empty.
    bool Exec(const std::string& sql) {
        QSqlQuery q(QSqlDatabase::database(fName, false));
        fLastError = q.exec(QString::fromStdString(sql)) ? std::string() : q.lastError().text().toStdString();
        return fLastError.empty();
    }
    // The first column of the first row, as text ("" when none).
    std::string Scalar(const std::string& sql) {
        // Scalar does not touch fLastError. A failed query and an empty result both yield "".
        QSqlQuery q(QSqlDatabase::database(fName, false));
        if (!q.exec(QString::fromStdString(sql)) || !q.next()) return "";
        return q.value(0).toString().toStdString();
    }
    const std::string& LastError() const { return fLastError; }
    // Passing false to database() hands back the handle without opening it again.
    QSqlDatabase Db() const { return QSqlDatabase::database(fName, false); }

private:
    // A function-local static shared by every instance, counting up from 1.
    static int& Counter() {
        static int c = 0;
        return c;
    }
    QString fName;
    std::string fLastError;
};

}  // namespace kbtest
