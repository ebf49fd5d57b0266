// Local time and the three time-stamp forms of the log targets.
#include "log/LogClock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace ie {

TLogTime LogNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    // The milliseconds within the current second: an epoch count ending in 123456 ms gives 456.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    // localtime_r is the reentrant POSIX form; it fills the caller's tm instead of shared static
    // storage.
    localtime_r(&secs, &tm);
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms)};
}

std::string FileTimeStamp(const TLogTime& t) {
    char buf[64];
    // Every field is zero-padded, so a millisecond value of 7 prints as "007".
    std::snprintf(buf, sizeof buf, "%04d.%02d.%02d %02d:%02d:%02d:%03d", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                  t.Second, t.Millisecond);
    return buf;
}

std::string NodeTimeStamp(const TLogTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", t.Day, t.Month, t.Year, t.Hour, t.Minute, t.Second);
    return buf;
}

std::string WindowTimeStamp(const TLogTime& t) {
    char buf[32];
    // The window stamp carries no hour or date, only minute, second and millisecond.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%03d", t.Minute, t.Second, t.Millisecond);
    return buf;
}

}  // namespace ie
