// Time stamps of log lines and nodes. Every target reads the time through a
// clock it can be given, so tests pin it.
#pragma once

#include <functional>
#include <string>

namespace ie {

struct TLogTime {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
    friend bool operator==(const TLogTime&, const TLogTime&) = default;
};

using TLogClock = std::function<TLogTime()>;

// The current local time.
TLogTime LogNow();

// "yyyy.mm.dd hh:nn:ss:zzz" (file lines).
std::string FileTimeStamp(const TLogTime& t);
// "dd.mm.yyyy hh:nn:ss" (node texts).
std::string NodeTimeStamp(const TLogTime& t);
// "nn:ss:zzz" (window lines).
std::string WindowTimeStamp(const TLogTime& t);

}  // namespace ie
