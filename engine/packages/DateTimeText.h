// Dates and times in the "system datetime" form: whole days since
// 30 December 1899 plus the time of day as a fraction of a day. Texts of
// dates and times follow the process's LC_TIME locale (docs/misc-packages.md
// gives the formats of the C locale).
#pragma once

#include <cstdint>
#include <string>

namespace ie::datetime {

struct TDateParts {
    int Year = 1899, Month = 12, Day = 30;
};
struct TTimeParts {
    int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// Raise EConvertError "Invalid argument to date encode" / "... time encode"
// for a date or time that does not exist.
double EncodeDate(int year, int month, int day);
double EncodeTime(int hour, int minute, int second, int millisecond);
// The date of the whole days; the time of the fraction (of a negative value
// its absolute fraction), rounded to the millisecond.
TDateParts DecodeDate(double value);
TTimeParts DecodeTime(double value);

// The local date and time now.
double Now();

enum class TDateTimeText : uint8_t { dttDateTime, dttDate, dttTime };
// The value written in the locale's form.
std::string ToText(double value, TDateTimeText kind);
// Reads a text in the locale's form (or the ISO forms, always accepted);
// raises EConvertError "'%s' is not a valid date and time" ("date", "time").
double FromText(const std::string& text, TDateTimeText kind);
// The value written by a pattern (d, dd, ddd, dddd, m, mm, mmm, mmmm, yy,
// yyyy, h, hh, n, nn, s, ss, z, zzz, am/pm, a/p, c, quoted literals).
std::string FormatPattern(const std::string& pattern, double value);

}  // namespace ie::datetime
