// Blank and line-break rules of the configuration scanner.
#include "xml/XmlScanner.h"

namespace ie::xml {

namespace {

size_t LineBreakAtStart(std::string_view s) {
    if (s.starts_with("\r\n")) return 2;
    if (s.starts_with('\n')) return 1;
    return 0;
}

size_t LineBreakAtEnd(std::string_view s) {
    if (s.ends_with("\r\n")) return 2;
    if (s.ends_with('\n')) return 1;
    return 0;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

std::string Normalise(std::string_view text) {
    std::string cur(text);
    for (;;) {
        std::string_view s = TrimBlanks(cur);
        std::string next;
        next.reserve(s.size());
        for (size_t i = 0; i < s.size(); ++i)
            if (!(s[i] == ' ' && i > 0 && s[i - 1] == ' ')) next += s[i];
        std::string_view n = next;
        n.remove_prefix(LineBreakAtStart(n));
        n.remove_suffix(LineBreakAtEnd(n));
        if (n.size() == cur.size()) return cur;  // every step only removes
        cur = std::string(n);
    }
}

std::string_view TrimContentLeading(std::string_view text) {
    for (;;) {
        const size_t before = text.size();
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        text.remove_prefix(LineBreakAtStart(text));
        if (text.size() == before) return text;
    }
}

std::string_view TrimContent(std::string_view text) {
    text = TrimContentLeading(text);
    for (;;) {
        const size_t before = text.size();
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
        text.remove_suffix(LineBreakAtEnd(text));
        if (text.size() == before) return text;
    }
}

std::string DecodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("&gt;")) { out += '>'; i += 4; }
        else if (rest.starts_with("&lt;")) { out += '<'; i += 4; }
        else out += text[i++];
    }
    return out;
}

std::string EscapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

}  // namespace ie::xml
