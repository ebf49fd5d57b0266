// Calendar arithmetic through the proleptic Gregorian calendar of
// std::chrono; texts through strftime/strptime with the locale's formats.
#include "packages/DateTimeText.h"

#include <langinfo.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie::datetime {

namespace {

using namespace std::chrono;

constexpr int64_t kMsPerDay = 86400000;

// Day 0 is 1899-12-30, and the fraction of a value is the time of day; for example, 1900-01-01
// encodes as 2.
sys_days Epoch() { return sys_days(year(1899) / December / 30); }

// Whole days and milliseconds of the day of a value.
void Split(double value, int64_t& days, int64_t& ms) {
    // Values further than three million days from day 0 are rejected, as are NaN and infinity.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6) throw EConvertError(Format("Invalid date value %g", value));
    days = int64_t(std::trunc(value));
    // Days are truncated toward zero and the fraction's magnitude gives the time, so -1.25 reads
    // as day -1 at 06:00.
    ms = int64_t(std::llround(std::fabs(value - double(days)) * double(kMsPerDay)));
    // For example, 0.9999999999 rounds to 86400000 ms, which becomes day 1 at 0 ms.
    if (ms >= kMsPerDay) {  // rounded up to the next midnight
        ms -= kMsPerDay;
        days += value < 0 ? -1 : 1;
    }
}

// The C and POSIX locales write ISO dates (their own date format has a
// two-digit year, which would not read back).
bool CLocale() {
    // Passing nullptr only queries the current LC_TIME locale.
    const char* name = std::setlocale(LC_TIME, nullptr);
    return !name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

std::string DateFormat() {
    if (CLocale()) return "%Y-%m-%d";
    std::string f = nl_langinfo(D_FMT);
    // Every two-digit year directive becomes a four-digit one.
    for (size_t i = 0; (i = f.find("%y", i)) != std::string::npos;) f.replace(i, 2, "%Y");
    return f;
}

std::string TimeFormat() { return CLocale() ? "%H:%M:%S" : nl_langinfo(T_FMT); }

std::tm ToTm(double value) {
    const TDateParts d = DecodeDate(value);
    const TTimeParts t = DecodeTime(value);
    std::tm tm{};
    tm.tm_year = d.Year - 1900;
    tm.tm_mon = d.Month - 1;
    tm.tm_mday = d.Day;
    tm.tm_hour = t.Hour;
    tm.tm_min = t.Minute;
    tm.tm_sec = t.Second;
    int64_t days, ms;
    Split(value, days, ms);
    // Decoding gives no weekday; c_encoding counts from Sunday = 0, as tm_wday does.
    const weekday wd{Epoch() + std::chrono::days(days)};
    tm.tm_wday = int(wd.c_encoding());
    return tm;
}

std::string Strftime(const std::string& format, const std::tm& tm) {
    char buf[256];
    const size_t n = std::strftime(buf, sizeof buf, format.c_str(), &tm);
    // strftime returns 0 when the output does not fit in 256 bytes, giving an empty string.
    return std::string(buf, n);
}

bool TryRead(const std::string& text, const std::string& format, std::tm& tm) {
    // Fields the format does not read stay at 1899-12-30, the epoch date.
    tm = std::tm{};
    tm.tm_mday = 1;
    tm.tm_year = 1899 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 30;
    const char* end = strptime(text.c_str(), format.c_str(), &tm);
    if (!end) return false;
    while (*end == ' ' || *end == '\t') ++end;
    return *end == '\0';
}

}  // namespace

double EncodeDate(int y, int m, int d) {
    const year_month_day ymd{year(y), month(unsigned(m)), day(unsigned(d))};
    // ok() rejects days past the month's end, such as February 30.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || !ymd.ok())
        throw EConvertError("Invalid argument to date encode");
    return double((sys_days(ymd) - Epoch()).count());
}

double EncodeTime(int h, int n, int s, int ms) {
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
        throw EConvertError("Invalid argument to time encode");
    // For example, 12:00:00.000 gives 43200000 / 86400000 = 0.5.
    return double(((int64_t(h) * 60 + n) * 60 + s) * 1000 + ms) / double(kMsPerDay);
}

TDateParts DecodeDate(double value) {
    int64_t days, ms;
    Split(value, days, ms);
    const year_month_day ymd{Epoch() + std::chrono::days(days)};
    return {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))};
}

TTimeParts DecodeTime(double value) {
    int64_t days, ms;
    Split(value, days, ms);
    return {int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000)};
}

double Now() {
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    const int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
           EncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec < 60 ? tm.tm_sec : 59, ms);
}

std::string ToText(double value, TDateTimeText kind) {
    const std::tm tm = ToTm(value);
    switch (kind) {
    case TDateTimeText::dttDate: return Strftime(DateFormat(), tm);
    case TDateTimeText::dttTime: return Strftime(TimeFormat(), tm);
    case TDateTimeText::dttDateTime: break;
    }
    return Strftime(DateFormat() + " " + TimeFormat(), tm);
}

double FromText(const std::string& text, TDateTimeText kind) {
    std::vector<std::string> formats;
    const char* word = "date and time";
    switch (kind) {
    case TDateTimeText::dttDateTime:
        formats = {DateFormat() + " " + TimeFormat(), "%Y-%m-%d %H:%M:%S", "%Y-%m-%dT%H:%M:%S", "%Y-%m-%d %H:%M",
                   DateFormat(), "%Y-%m-%d"};
        break;
    case TDateTimeText::dttDate:
        word = "date";
        formats = {DateFormat(), "%Y-%m-%d"};
        break;
    case TDateTimeText::dttTime:
        word = "time";
        formats = {TimeFormat(), "%H:%M:%S", "%H:%M"};
        break;
    }
    std::tm tm{};
    // Formats are tried in order, and the first one that reads the whole text wins. The locale's
    // format comes before the ISO fallbacks.
    for (const std::string& f : formats) {
        if (!TryRead(text, f, tm)) continue;
        const bool hasDate = kind != TDateTimeText::dttTime;
        // A time-only reading has a date part of 0. An impossible date in a format that did read
        // raises the error here, without trying later formats.
        const double date = hasDate ? EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) : 0.0;
        // strptime accepts seconds above 59; such a reading ends the search with the error below.
        if (tm.tm_sec > 59) break;
        return date + EncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec, 0);
    }
    throw EConvertError(Format("'%s' is not a valid %s", text, word));
}

std::string FormatPattern(const std::string& pattern, double value) {
    const TDateParts d = DecodeDate(value);
    const TTimeParts t = DecodeTime(value);
    const std::tm tm = ToTm(value);
    // A 12-hour clock when the pattern has an am/pm part anywhere.
    const bool twelve = pattern.find("am/pm") != std::string::npos || pattern.find("a/p") != std::string::npos ||
                        pattern.find("AM/PM") != std::string::npos || pattern.find("A/P") != std::string::npos;
    std::string out;
    auto two = [](int v) { return Format("%.2d", v); };
    size_t i = 0;
    auto run = [&](char c) {
        size_t n = 0;
        while (i + n < pattern.size() && std::tolower(static_cast<unsigned char>(pattern[i + n])) == c) ++n;
        return n;
    };
    auto starts = [&](const char* s) { return pattern.compare(i, std::strlen(s), s) == 0; };
    while (i < pattern.size()) {
        const char c = pattern[i];
        const char lc = char(std::tolower(static_cast<unsigned char>(c)));
        // Quoted text is copied literally; an unclosed quote takes the rest of the pattern.
        if (c == '"' || c == '\'') {
            const size_t end = pattern.find(c, i + 1);
            out += pattern.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? pattern.size() : end + 1;
            continue;
        }
        if (starts("am/pm") || starts("AM/PM")) {
            // The case of the output follows the pattern's first letter.
            const bool upper = c == 'A';
            out += t.Hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
            i += 5;
            continue;
        }
        if (starts("a/p") || starts("A/P")) {
            out += t.Hour < 12 ? (c == 'A' ? "A" : "a") : (c == 'A' ? "P" : "p");
            i += 3;
            continue;
        }
        // n is the length of the run of this letter, ignoring case. For d and m only four letters
        // are taken, so "ddddd" gives the weekday name and then the day.
        const size_t n = run(lc);
        switch (lc) {
        case 'c':
            out += ToText(value, TDateTimeText::dttDateTime);
            i += 1;
            continue;
        case 'd':
            if (n >= 4) out += Strftime("%A", tm), i += 4;
            else if (n == 3) out += Strftime("%a", tm), i += 3;
            else if (n == 2) out += two(d.Day), i += 2;
            else out += std::to_string(d.Day), i += 1;
            continue;
        case 'm':
            if (n >= 4) out += Strftime("%B", tm), i += 4;
            else if (n == 3) out += Strftime("%b", tm), i += 3;
            else if (n == 2) out += two(d.Month), i += 2;
            else out += std::to_string(d.Month), i += 1;
            continue;
        case 'y':
            // y takes its whole run: four or more letters give four digits, and fewer give two.
            if (n >= 4) out += Format("%.4d", d.Year), i += n;
            else out += two(d.Year % 100), i += n;
            continue;
        case 'h': {
            int h = t.Hour;
            if (twelve) h = h % 12 == 0 ? 12 : h % 12;
            out += n >= 2 ? two(h) : std::to_string(h);
            // At most two letters are taken, so "hhh" prints the hour twice.
            i += n >= 2 ? 2 : 1;
            continue;
        }
        case 'n':
            out += n >= 2 ? two(t.Minute) : std::to_string(t.Minute);
            i += n >= 2 ? 2 : 1;
            continue;
        case 's':
            out += n >= 2 ? two(t.Second) : std::to_string(t.Second);
            i += n >= 2 ? 2 : 1;
            continue;
        case 'z':
            out += n >= 3 ? Format("%.3d", t.Millisecond) : std::to_string(t.Millisecond);
            i += n >= 3 ? 3 : 1;
            continue;
        default:
            // Any other character, such as a separator, is copied as is.
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace ie::datetime
