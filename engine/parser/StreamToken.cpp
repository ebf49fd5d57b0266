// Token printed forms and comparisons.
#include "parser/StreamToken.h"

#include <cmath>
#include <cstring>

#include "core/Context.h"
#include "values/Format.h"

namespace ie {
namespace {

// Truncates toward zero without undefined behaviour for values no integer holds.
int64_t Truncate(double v) {
    // The expression v == v is false only for NaN, which gives 0.
    if (!(v == v)) return 0;
    // The bounds lie just below 2^63, so the cast that follows is defined. For example, 1e19 gives
    // INT64_MAX and -3.7 gives -3.
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(v);
}

// Truncates into the 32-bit range (payloads of integer-like values).
int32_t Truncate32(double v) {
    // Clamps after the 64-bit truncation. For example, 3e9 gives INT32_MAX.
    int64_t t = Truncate(v);
    if (t > INT32_MAX) return INT32_MAX;
    if (t < INT32_MIN) return INT32_MIN;
    return int32_t(t);
}

bool IsNilText(const std::string& s) {
    // OR-ing with 0x20 folds ASCII upper case, so "NIL" and "Nil" both match.
    return s.size() == 3 && (s[0] | 0x20) == 'n' && (s[1] | 0x20) == 'i' && (s[2] | 0x20) == 'l';
}

}  // namespace

std::string TIEStreamToken::PrintForm() const {
    switch (fDataType) {
        case tkString: return "\\\"" + fText + "\"\\";
        case tkInteger: return std::to_string(Truncate(fNumber));
        case tkVariable: return "?" + fText;
        case tkMultiVariable: return "$?" + fText;
        // Four decimals always, so 2.5 prints "2.5000".
        case tkFloat: return Format("%.4f", fNumber);
        default:
            if (!fText.empty()) return fText;
            // Punctuation without text prints its character code as a character, so 40 gives "(".
            return std::string(1, static_cast<char>(fDataType));
    }
}

bool TIEStreamToken::Equals(const TIEStreamToken& other) const noexcept {
    // Text, tag and white space are not compared.
    return fDataType == other.fDataType && fLineNumber == other.fLineNumber && fNumber == other.fNumber;
}

IIEValue TIEStreamToken::AsValue() const {
    switch (fDataType) {
        case tkEOF: return EOFValue();
        case tkWord:
            if (fText == "TRUE") return TrueValue();
            if (fText == "FALSE") return FalseValue();
            if (IsNilText(fText)) return NilValue();
            return MakeAtom(fText);
        case tkString: return MakeString(fText);
        // Integer payloads are clamped to 32 bits, so a number of 5e9 gives INT32_MAX.
        case tkInteger: return MakeInteger(Truncate32(fNumber));
        case tkFloat: return MakeFloat(fNumber);
        case tkVariable: return IIEValue(new TIEValue(fText, TIEType::dtVariable));
        case tkMultiVariable: return IIEValue(new TIEValue(fText, TIEType::dtMultiVariable));
        // These labels are value kinds that a token can get only through AssignFromValue; its
        // number is turned back into the payload.
        case int(TIEType::dtFactId): return IIEValue(new TIEValue(Truncate32(fNumber), TIEType::dtFactId));
        case int(TIEType::dtDescriptor): return IIEValue(new TIEValue(Truncate32(fNumber), TIEType::dtDescriptor));
        case int(TIEType::dtExternalAddress): {
            IIEValue v(new TIEValue());
            v->SetAsExternalAddress(uintptr_t(Truncate(fNumber)));
            return v;
        }
        // An object cannot be rebuilt from a token (it would mean turning a
        // number into a pointer); the token keeps the object's printed form.
        case int(TIEType::dtObject): return MakeString(fText);
        case int(TIEType::dtSlot): return IIEValue(new TIEValue(fText, TIEType::dtSlot));
        case int(TIEType::dtMultiSlot): return IIEValue(new TIEValue(fText, TIEType::dtMultiSlot));
        // Other codes give their decimal text, so a "(" token yields the string "40".
        default: return MakeString(std::to_string(fDataType));
    }
}

IIEValue TIEStreamToken::AsValueIn(TIEContext* context) const {
    // Only a variable token with a non-null context is looked up.
    if (context && (fDataType == tkVariable || fDataType == tkMultiVariable)) return context->GetVariable(fText);
    return AsValue();
}

void TIEStreamToken::AssignFromValue(const IIEValue& value) {
    // A null value leaves the token unchanged.
    if (!value) return;
    const TIEType kind = value->DType();
    fDataType = int(kind);
    // Text and number are reset first, so nothing of the previous kind stays behind.
    fText.clear();
    fNumber = 0.0;
    switch (kind) {
        case TIEType::dtInteger:
        case TIEType::dtFactId:
        case TIEType::dtDescriptor: fNumber = value->RawInteger(); break;
        case TIEType::dtFloat: fNumber = value->RawFloat(); break;
        // Integer-like payloads and addresses are kept in the double, which AsValue truncates
        // back.
        case TIEType::dtExternalAddress: fNumber = double(value->AsExternalAddress()); break;
        default:
            if (TextKinds.Contains(kind)) fText = value->Text();
            else fText = value->PrintForm();
            break;
    }
}

}  // namespace ie
