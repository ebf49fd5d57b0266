// Date and time functions over the "system datetime" floats.
#include <cmath>

#include "functions/FunctionCall.h"
#include "packages/DateTimeText.h"
#include "packages/MiscPackage.h"
#include "packages/StandardPackage.h"

namespace ie {

using standard::Arg;
using standard::TextOf;
namespace dt = datetime;

TSystemDateTimeFunction::TSystemDateTimeFunction(TSystemDateTimeFunctionType type) : TTypedFunction(type) {
    static const char* const kNames[] = {"system-datetime", "system-date", "system-time"};
    static const char* const kComments[] = {
        "Returns the current date and time as days since 30 December 1899 with the time as a fraction",
        "Returns the current date as whole days since 30 December 1899",
        "Returns the current time of day as a fraction of a day"};
    // Both tables are indexed by int(type) in the order sdtDateTime, sdtDate, sdtTime.
    fName = kNames[int(type)];
    fComment = kComments[int(type)];
    fMin = 0;
    fMax = 0;
}

// A single reading of Now() serves every variant, so the date and time parts come from the same
// instant.
IIEValue TSystemDateTimeFunction::Execute(TFunctionCall&, TIEContext*) {
    const double now = dt::Now();
    switch (fType) {
    // The date is the value truncated toward zero. For example, 45000.75 gives 45000.
    case TSystemDateTimeFunctionType::sdtDate: return MakeFloat(std::trunc(now));
    // The time is the fractional part. For example, 45000.75 gives 0.75. For a negative value such
    // as -1.25, trunc gives -1, so the time is -0.25.
    case TSystemDateTimeFunctionType::sdtTime: return MakeFloat(now - std::trunc(now));
    // The full value is returned after the switch for this variant.
    case TSystemDateTimeFunctionType::sdtDateTime: break;
    }
    return MakeFloat(now);
}

TTimeFunction::TTimeFunction() {
    fName = "time";
    fComment = "Returns the seconds since midnight";
    fMin = 0;
    fMax = 0;
}

IIEValue TTimeFunction::Execute(TFunctionCall&, TIEContext*) {
    const double now = dt::Now();
    // The fraction of a day is scaled by 86400 seconds per day. For example, a fraction of 0.5
    // gives 43200.0 and 0.75 gives 64800.0.
    return MakeFloat((now - std::trunc(now)) * 86400.0);
}

TDateTimeStringFunction::TDateTimeStringFunction(TDateTimeStringFunctionType type) : TTypedFunction(type) {
    using T = TDateTimeStringFunctionType;
    // Names and comments are indexed by int(type), so their order must follow the enumeration.
    static const char* const kNames[] = {"str-datetime", "str-date", "str-time", "datetime-str",
                                         "date-str",     "time-str", "datetime-str-format"};
    static const char* const kComments[] = {
        "Converts a text to a date and time", "Converts a text to a date", "Converts a text to a time",
        "Writes a date and time as text",     "Writes the date as text",   "Writes the time as text",
        "Writes a date and time by a format pattern (default: as datetime-str)"};
    fName = kNames[int(type)];
    fComment = kComments[int(type)];
    fMin = 1;
    // Only datetime-str-format takes the optional second argument with a pattern.
    fMax = type == T::dtsDateTimeStrFormat ? 2 : 1;
    // The `<=` test depends on the three text-to-date variants being first in the enumeration.
    // Every later variant takes a datetime value.
    fArgumentString = type <= T::dtsStrTime              ? " <string-expression>"
                      : type == T::dtsDateTimeStrFormat ? " <datetime-expression> [<format-string>]"
                                                         : " <datetime-expression>";
}

IIEValue TDateTimeStringFunction::Execute(TFunctionCall& call, TIEContext* context) {
    using T = TDateTimeStringFunctionType;
    using K = dt::TDateTimeText;
    // The first argument is evaluated once, before the switch, for every variant.
    const IIEValue a = Arg(call, 0, context);
    switch (fType) {
    // The three str-* variants parse the text with the kind that selects date and time, date only
    // or time only, and return a float.
    case T::dtsStrDateTime: return MakeFloat(dt::FromText(TextOf(a), K::dttDateTime));
    case T::dtsStrDate: return MakeFloat(dt::FromText(TextOf(a), K::dttDate));
    case T::dtsStrTime: return MakeFloat(dt::FromText(TextOf(a), K::dttTime));
    // The three writers read the argument as a number and format it with the matching kind.
    case T::dtsDateTimeStr: return MakeString(dt::ToText(a->AsNumeric(), K::dttDateTime));
    case T::dtsDateStr: return MakeString(dt::ToText(a->AsNumeric(), K::dttDate));
    case T::dtsTimeStr: return MakeString(dt::ToText(a->AsNumeric(), K::dttTime));
    case T::dtsDateTimeStrFormat: {
        // The second argument is evaluated only when present. Otherwise the pattern "c" is used.
        const std::string pattern = call.ArgumentCount() > 1 ? TextOf(Arg(call, 1, context)) : std::string("c");
        return MakeString(dt::FormatPattern(pattern, a->AsNumeric()));
    }
    }
    // This line is reached only for a type outside the enumeration, because every listed case
    // returns.
    return NilValue();
}

TDecodeDateTimeFunction::TDecodeDateTimeFunction(TDecodeDateTimeFunctionType type) : TTypedFunction(type) {
    static const char* const kNames[] = {"decode-year",   "decode-month",  "decode-day",        "decode-hour",
                                         "decode-minute", "decode-second", "decode-millisecond"};
    static const char* const kParts[] = {"year", "month", "day", "hour", "minute", "second", "millisecond"};
    // kNames and kParts are parallel tables indexed by int(type), so the help text names the same
    // part as the function name.
    fName = kNames[int(type)];
    fComment = std::string("Returns the ") + kParts[int(type)] + " of a date and time";
    fArgumentString = " <datetime-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TDecodeDateTimeFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const double v = Arg(call, 0, context)->AsNumeric();
    using T = TDecodeDateTimeFunctionType;
    // The date parts come first in the enumeration, so year, month and day take this branch
    // through DecodeDate. Hour and finer parts use DecodeTime.
    if (fType <= T::ddtDay) {
        const dt::TDateParts d = dt::DecodeDate(v);
        return MakeInteger(fType == T::ddtYear ? d.Year : fType == T::ddtMonth ? d.Month : d.Day);
    }
    const dt::TTimeParts t = dt::DecodeTime(v);
    switch (fType) {
    case T::ddtHour: return MakeInteger(t.Hour);
    case T::ddtMinute: return MakeInteger(t.Minute);
    case T::ddtSecond: return MakeInteger(t.Second);
    // Only ddtMillisecond reaches the default, because the date kinds returned earlier.
    default: return MakeInteger(t.Millisecond);
    }
}

TEncodeDateTimeFunction::TEncodeDateTimeFunction(TEncodeDateTimeFunctionType type) : TTypedFunction(type) {
    const bool date = type == TEncodeDateTimeFunctionType::edtDate;
    fName = date ? "encode-date" : "encode-time";
    fComment = date ? "Returns the date of a year, month (default 1) and day (default 1)"
                    : "Returns the time of an hour, minute, second and millisecond (defaults 0)";
    fArgumentString = date ? " <year> [<month> [<day>]]" : " <hour> [<minute> [<second> [<millisecond>]]]";
    fMin = 1;
    // encode-date takes up to 3 arguments and encode-time up to 4.
    fMax = date ? 3 : 4;
}

IIEValue TEncodeDateTimeFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // Missing arguments are filled with defaults: month and day are 1 for a date, and every time
    // part is 0. For example, (encode-date Y) calls EncodeDate(Y, 1, 1), and (encode-time 13)
    // calls EncodeTime(13, 0, 0, 0). The fourth slot is filled for a date but not used.
    int parts[4];
    const bool date = fType == TEncodeDateTimeFunctionType::edtDate;
    for (int i = 0; i < 4; ++i)
        parts[i] = i < call.ArgumentCount() ? Arg(call, i, context)->AsInteger() : (date && i < 3 ? 1 : 0);
    return MakeFloat(date ? dt::EncodeDate(parts[0], parts[1], parts[2])
                          : dt::EncodeTime(parts[0], parts[1], parts[2], parts[3]));
}

}  // namespace ie
