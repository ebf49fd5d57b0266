/*
 * Reads "key=value;" connection texts into a TKbConnection and opens or closes named Qt SQL
 * connections from the result. SplitPairs is the common tokenizer: ParseConnectionString maps its
 * pairs onto driver fields, and MaskConnectionString uses the recorded value offsets to blank
 * passwords in place. OpenKbDatabase and CloseKbDatabase register and remove connections in Qt's
 * global connection list under a caller-chosen name, so a name must be closed before it can be
 * opened again.
 */
#include "KbConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <algorithm>
#include <cctype>

namespace ie::kb {

// Parsing this text gives the SQLite driver, because its provider name is one of the two mapped to
// SQLite; its "Jet OLEDB:System database" key is read as a pair and ignored.
const char* const kDefaultConnectionString =
    "Provider=Microsoft.Jet.OLEDB.4.0;Password=pumakrot;User ID=KTV;Data Source=%s;Mode=ReadWrite;"
    "Persist Security Info=True;Jet OLEDB:System database=%sobelo.mdw";

namespace {

std::string Trim(const std::string& s) {
    // Strips spaces, tabs and line breaks at both ends; an all-blank or empty text gives "", e.g.
    // "  a b \r" becomes "a b".
    size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

struct TPair {
    std::string Key, Value;
    // Offsets into the original text: inside the quotes for a quoted value, and the untrimmed
    // extent up to the next ";" for an unquoted one, so a replacement keeps the surrounding text
    // as it was.
    size_t ValueBegin, ValueEnd;  // where the value stands in the text
};

// Splits "k=v;k='v;w';..." into pairs; a quoted value may hold ";".
bool SplitPairs(const std::string& text, std::vector<TPair>& pairs, std::string& error) {
    size_t i = 0;
    while (i < text.size()) {
        // Each pass looks at the next "=" and the next ";" from the current position to decide
        // whether a key comes first or an empty segment does.
        size_t eq = text.find('=', i), semi = text.find(';', i);
        // A ";" before any "=" closes a segment with no key: a blank one such as in ";;" is
        // skipped, anything else is an error.
        if (semi != std::string::npos && (eq == std::string::npos || semi < eq)) {
            if (!Trim(text.substr(i, semi - i)).empty()) {
                error = "missing \"=\" in the connection text";
                return false;
            }
            i = semi + 1;
            continue;
        }
        // No "=" is left, so whatever remains must be blank, e.g. a trailing ";" or spaces.
        if (eq == std::string::npos) {
            if (!Trim(text.substr(i)).empty()) {
                error = "missing \"=\" in the connection text";
                return false;
            }
            break;
        }
        TPair p;
        // Keys are trimmed and lowercased, so " User ID " and "user id" both match the parser's
        // "user id".
        p.Key = Lower(Trim(text.substr(i, eq - i)));
        size_t v = eq + 1;
        while (v < text.size() && text[v] == ' ') ++v;
        // A value opening with ' or " runs to the next quote of the same kind, with no escapes, so
        // "Password='a;b';Host=x" gives the value "a;b" and then the key "host".
        if (v < text.size() && (text[v] == '"' || text[v] == '\'')) {
            size_t close = text.find(text[v], v + 1);
            if (close == std::string::npos) {
                error = "unterminated quoted value in the connection text";
                return false;
            }
            p.ValueBegin = v + 1;
            p.ValueEnd = close;
            p.Value = text.substr(v + 1, close - v - 1);
            // The next pair starts after the first ";" following the closing quote.
            semi = text.find(';', close);
        } else {
            // An unquoted value ends at the next ";" or at the end of the text, and may itself
            // contain "=", e.g. "k=a=b" gives "a=b".
            semi = text.find(';', v);
            size_t end = semi == std::string::npos ? text.size() : semi;
            p.ValueBegin = v;
            p.ValueEnd = end;
            p.Value = Trim(text.substr(v, end - v));
        }
        pairs.push_back(std::move(p));
        if (semi == std::string::npos) break;
        i = semi + 1;
    }
    return true;
}

bool ToInt(const std::string& s, int& out) {
    try {
        size_t n = 0;
        // Only a fully numeric text counts: "12x" stops short of the end and fails, and a text
        // that is not a number or does not fit in an int throws and is caught below.
        int v = std::stoi(s, &n);
        if (n != s.size()) return false;
        out = v;
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool ParseConnectionString(const std::string& text, TKbConnection& out, std::string& error) {
    std::vector<TPair> pairs;
    if (!SplitPairs(text, pairs, error)) return false;
    // The result is built in a local copy, so out stays unchanged on every failure; a key given
    // twice keeps its last value.
    TKbConnection c;
    bool provider = false;
    for (const TPair& p : pairs) {
        if (p.Key == "provider") {
            std::string v = Lower(p.Value);
            // Provider names compare case-insensitively, so "SQLite" and "sqlite" both select the
            // SQLite driver.
            if (v == "microsoft.jet.oledb.4.0" || v == "sqlite") c.Driver = TKbDriver::kdSqlite;
            else if (v == "postgresql" || v == "qpsql") c.Driver = TKbDriver::kdPostgres;
            else {
                error = "unknown provider \"" + p.Value + "\"";
                return false;
            }
            provider = true;
        } else if (p.Key == "data source") c.DataSource = p.Value;
        else if (p.Key == "user id") c.UserId = p.Value;
        else if (p.Key == "password") c.Password = p.Value;
        else if (p.Key == "host") c.Host = p.Value;
        else if (p.Key == "port" || p.Key == "busy timeout" || p.Key == "connect timeout") {
            int v = 0;
            // Negative numbers are rejected along with non-numbers, so a port or timeout of "-1"
            // fails the whole parse.
            if (!ToInt(p.Value, v) || v < 0) {
                error = "\"" + p.Key + "\" is not a number";
                return false;
            }
            (p.Key == "port" ? c.Port : p.Key == "busy timeout" ? c.BusyTimeoutMs : c.ConnectTimeoutSec) = v;
        }
    }
    if (!provider) {
        error = "no provider in the connection text";
        return false;
    }
    if (c.DataSource.empty()) {
        error = "no data source in the connection text";
        return false;
    }
    out = c;
    return true;
}

std::string MaskConnectionString(const std::string& text) {
    std::vector<TPair> pairs;
    std::string error;
    // A text that does not split gives no offsets, so it is replaced as a whole rather than
    // risking a visible password.
    if (!SplitPairs(text, pairs, error)) return "***";  // unreadable: show nothing of it
    std::string masked = text;
    // Replacing from the last pair backwards leaves the offsets of earlier pairs valid, e.g.
    // "Password=ab;X=1" becomes "Password=***;X=1".
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
        if (it->Key == "password" || it->Key == "pwd")
            masked.replace(it->ValueBegin, it->ValueEnd - it->ValueBegin, "***");
    return masked;
}

// Compares only the first nine characters, case-insensitively; a shorter text, or one with leading
// spaces, is treated as a file name.
bool IsConnectionText(const std::string& database) { return Lower(database.substr(0, 9)) == "provider="; }

bool OpenKbDatabase(const TKbConnection& c, const QString& name, std::string& error) {
    bool ok = false;
    {
        const bool sqlite = c.Driver == TKbDriver::kdSqlite;
        // addDatabase gives an invalid handle when the driver plugin is not available, and that
        // case is reported through lastError.
        QSqlDatabase db = QSqlDatabase::addDatabase(sqlite ? QString::fromLatin1("QSQLITE")
                                                           : QString::fromLatin1("QPSQL"), name);
        if (!db.isValid()) {
            error = db.lastError().text().toStdString();
        } else if (sqlite) {
            const QString file = QString::fromStdString(c.DataSource);
            // Creates the file's folder first, so a new SQLite database can be made in a folder
            // that does not exist yet.
            QDir().mkpath(QFileInfo(file).absolutePath());
            db.setDatabaseName(file);
            db.setConnectOptions(QString::fromLatin1("QSQLITE_BUSY_TIMEOUT=%1").arg(c.BusyTimeoutMs));
            if (!db.open()) {
                error = db.lastError().text().toStdString();
            } else {
                // SQLite opens any file lazily: a first read shows whether it is a database.
                QSqlQuery probe(db);
                if (!probe.exec(QString::fromLatin1("SELECT count(*) FROM sqlite_master"))) {
                    error = probe.lastError().text().toStdString();
                    probe.finish();
                    // The connection is closed before it is removed on this failure path.
                    db.close();
                } else {
                    probe.finish();
                    // A write-ahead log: readers do not wait for a writer,
                    // and a commit costs no flush of its own.
                    probe.exec(QString::fromLatin1("PRAGMA journal_mode = WAL"));
                    probe.finish();
                    probe.exec(QString::fromLatin1("PRAGMA synchronous = NORMAL"));
                    probe.finish();
                    ok = true;
                }
            }
        } else {
            // Host and port are set only when given, so an empty host or a port of 0 leaves the
            // driver's defaults in place.
            db.setDatabaseName(QString::fromStdString(c.DataSource));
            if (!c.Host.empty()) db.setHostName(QString::fromStdString(c.Host));
            if (c.Port > 0) db.setPort(c.Port);
            db.setUserName(QString::fromStdString(c.UserId));
            db.setPassword(QString::fromStdString(c.Password));
            db.setConnectOptions(QString::fromLatin1("connect_timeout=%1").arg(c.ConnectTimeoutSec));
            if (!db.open()) {
                error = db.lastError().text().toStdString();
            } else {
                QSqlQuery q(db);
                q.exec(QString::fromLatin1("SET client_min_messages TO WARNING"));
                ok = true;
            }
        }
    }
    // Removing the name on failure lets a later call add a connection of the same name again.
    if (!ok) QSqlDatabase::removeDatabase(name);
    return ok;
}

void CloseKbDatabase(const QString& name) {
    {
        // Fetching with open set to false looks up the connection without reopening it; the scope
        // releases the handle before removal.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid()) db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

}  // namespace ie::kb
