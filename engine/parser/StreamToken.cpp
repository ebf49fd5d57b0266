// Token printed forms and comparisons.
#include "parser/StreamToken.h"

#include "values/Format.h"

namespace ie {
namespace {

// Truncates toward zero without undefined behaviour for values no integer holds.
int64_t Truncate(double v) {
    if (!(v == v)) return 0;
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(v);
}

}  // namespace

std::string TIEStreamToken::PrintForm() const {
    switch (fDataType) {
        case tkString: return "\\\"" + fText + "\"\\";
        case tkInteger: return std::to_string(Truncate(fNumber));
        case tkVariable: return "?" + fText;
        case tkMultiVariable: return "$?" + fText;
        case tkFloat: return Format("%.4f", fNumber);
        default:
            if (!fText.empty()) return fText;
            return std::string(1, static_cast<char>(fDataType));
    }
}

bool TIEStreamToken::Equals(const TIEStreamToken& other) const noexcept {
    return fDataType == other.fDataType && fLineNumber == other.fLineNumber && fNumber == other.fNumber;
}

}  // namespace ie
