// Blank and line-break rules of the configuration scanner.
#include "xml/XmlScanner.h"

namespace ie::xml {

namespace {

// Returns the length of one line break at the start: 2 for CR LF, 1 for a lone LF, 0 otherwise. A
// lone CR is not a break, so "\rx" gives 0.
size_t LineBreakAtStart(std::string_view s) {
    if (s.starts_with("\r\n")) return 2;
    if (s.starts_with('\n')) return 1;
    return 0;
}

// CR LF is tested first, so "a\r\n" gives 2. Testing LF alone would strip only the LF and leave a
// stray CR at the end.
size_t LineBreakAtEnd(std::string_view s) {
    if (s.ends_with("\r\n")) return 2;
    if (s.ends_with('\n')) return 1;
    return 0;
}

// Only code 32 is stripped. Tabs and line breaks at the ends stay for the caller's loop to handle.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

// Worked example: " \n a  b \r\n" trims to "\n a  b \r\n", loses the LF to " a  b \r\n" and the CR
// LF to " a  b ". The next pass trims it to "a  b", a third pass changes nothing, and the collapse
// gives "a b".
std::string Normalise(std::string_view text) {
    // Stripping the ends until neither blanks nor line breaks remain there,
    // then collapsing inner runs, gives what repeating the steps gives, in
    // one pass over the text.
    for (;;) {
        const size_t before = text.size();
        text = TrimBlanks(text);
        text.remove_prefix(LineBreakAtStart(text));
        text.remove_suffix(LineBreakAtEnd(text));
        // A pass that removes nothing ends the loop. Every other pass shortens the view, so the
        // loop always stops.
        if (text.size() == before) break;
    }
    std::string out;
    out.reserve(text.size());
    // Keeps the first blank of each run and drops the rest. Inner line breaks are copied as they
    // are.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == ' ' && i > 0 && text[i - 1] == ' ')) out += text[i];
    return out;
}

// Blanks and single leading breaks alternate until stable, so " \n \r\nx" becomes "x". The result
// is a view into the caller's text, which must outlive it.
std::string_view TrimContentLeading(std::string_view text) {
    for (;;) {
        const size_t before = text.size();
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        text.remove_prefix(LineBreakAtStart(text));
        if (text.size() == before) return text;
    }
}

// The start is trimmed first, then the end the same way; inner runs of blanks stay.
std::string_view TrimContent(std::string_view text) {
    text = TrimContentLeading(text);
    for (;;) {
        const size_t before = text.size();
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
        text.remove_suffix(LineBreakAtEnd(text));
        if (text.size() == before) return text;
    }
}

// Scans left to right and never rescans output, so "&&lt;" gives "&<". Any other "&" sequence is
// copied unchanged.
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

// Each '<' and '>' grows by three characters. '&' is copied as it is.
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
