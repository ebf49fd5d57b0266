#include "packages/ControlStringFormat.h"

#include <cstring>

#include "values/Format.h"
#include "values/ValueVector.h"

namespace ie {
namespace {

const char kLineBreak[] = "\r\n";

// Characters allowed between "%" and the conversion character.
bool IsDirectiveChar(char c) { return c != '\0' && std::strchr("%-0123456789.", c) != nullptr; }

// How an argument is written when the text has no directive left for it.
std::string AppendedForm(const TIEValue& v) {
    switch (v.DType()) {
    case TIEType::dtString: return v.Text();
    case TIEType::dtFactId: return std::to_string(v.RawInteger());
    case TIEType::dtExternalAddress: return std::to_string(v.AsExternalAddress());
    case TIEType::dtList: return "(" + v.PrintForm() + ")";
    default: return v.PrintForm();
    }
}

void ReplaceLineBreaks(std::string& w) {
    for (size_t p = w.find("%n"); p != std::string::npos; p = w.find("%n")) w.replace(p, 2, kLineBreak);
}

}  // namespace

std::string FormatControlString(const std::string& control, std::span<const IIEValue> args) {
    std::string w = control;
    for (const IIEValue& arg : args) {
        const TIEValue& v = arg ? *arg : *NilValue();
        // Find the first directive; "%n" at the front is turned into a line
        // break on the way and does not take the argument.
        size_t p, q = 0;
        for (;;) {
            p = w.find('%');
            if (p == std::string::npos) break;
            q = p + 1;
            while (q + 1 < w.size() && IsDirectiveChar(w[q])) ++q;
            if (q == p + 1 && q < w.size() && w[q] == 'n') {
                w.replace(p, 2, kLineBreak);
                continue;
            }
            break;
        }
        if (p == std::string::npos) {
            w += ' ';
            w += AppendedForm(v);
            continue;
        }
        const char conversion = q < w.size() ? w[q] : '\0';
        const std::string prefix = w.substr(0, q + 1);
        std::string done;
        switch (conversion) {
        case 'd':
        case 'u':
        case 'x': done = Format(prefix, v.AsInteger()); break;
        case 'e':
        case 'f':
        case 'g':
        case 'm': done = Format(prefix, v.AsFloat()); break;
        case 'p': done = Format(prefix, reinterpret_cast<const void*>(v.AsExternalAddress())); break;
        case 's': done = Format(prefix, v.PrintForm()); break;
        default: continue;  // the argument is consumed, the text stays
        }
        w = done + w.substr(q + 1);
    }
    ReplaceLineBreaks(w);
    return w;
}

}  // namespace ie
