// Elements: children, attributes, the element scanner, the writers and the
// typed values.
#include "xml/XmlNode.h"

#include <charconv>
#include <cstring>
#include <ctime>

#include "xml/XmlDocument.h"
#include "xml/XmlScanner.h"

namespace ie {

namespace {

// Deeper nesting than any configuration needs; it bounds the scanner's
// stack of open elements and the recursion of the writers and destructors.
constexpr size_t kMaxDepth = 1000;

// Lengths must match first, then bytes compare through std::tolower, so "Id" equals "ID" but not
// "Id ".
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
}

// Only spaces are trimmed; a tab or line break stays and makes a number fail to parse.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// A whole-text decimal number; blanks around it and a leading "+" allowed.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    text = TrimBlanks(text);
    // std::from_chars accepts a leading '-' but not '+', so the plus is dropped here: " +42 "
    // gives 42.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return false;
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Trailing characters or a value outside T fail, e.g. "12abc", or "3000000000" for int32_t;
    // `out` is written only on success.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = v;
    return true;
}

// "dd.mm.yyyy" or "yyyy-mm-dd", optionally followed by a blank (or "T") and
// "hh:nn", ":ss" and ".zzz"; read as local time.
bool ParseDateTime(std::string_view text, std::chrono::system_clock::time_point& out) {
    text = TrimBlanks(text);
    int d = 0, m = 0, y = 0, h = 0, n = 0, s = 0, ms = 0;
    // num consumes up to `digits` digits; `exact` demands that many, so the year needs four while
    // day and month take one or two: "7.5.2024" passes, "07.05.24" fails.
    auto num = [&](int& v, size_t digits, bool exact) {
        size_t i = 0;
        while (i < text.size() && i < digits && text[i] >= '0' && text[i] <= '9') ++i;
        if (i == 0 || (exact && i != digits)) return false;
        std::from_chars(text.data(), text.data() + i, v);
        text.remove_prefix(i);
        return true;
    };
    auto sep = [&](char c) {
        if (!text.starts_with(c)) return false;
        text.remove_prefix(1);
        return true;
    };
    // A '-' at index 4 selects the "yyyy-mm-dd" form, as in "2024-05-07"; anything else must be
    // "dd.mm.yyyy".
    if (text.size() >= 5 && text[4] == '-') {
        if (!(num(y, 4, true) && sep('-') && num(m, 2, false) && sep('-') && num(d, 2, false))) return false;
    } else if (!(num(d, 2, false) && sep('.') && num(m, 2, false) && sep('.') && num(y, 4, true))) {
        return false;
    }
    if (!text.empty()) {
        if (!(sep(' ') || sep('T'))) return false;
        if (!(num(h, 2, false) && sep(':') && num(n, 2, false))) return false;
        if (sep(':') && !num(s, 2, false)) return false;
        // The digits after '.' are added as a millisecond count as written.
        if (sep('.') && !num(ms, 3, false)) return false;
        if (!text.empty()) return false;
    }
    if (m < 1 || m > 12 || d < 1 || d > 31 || h > 23 || n > 59 || s > 59) return false;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = n;
    tm.tm_sec = s;
    // -1 lets mktime decide whether daylight saving applies to that local time.
    tm.tm_isdst = -1;
    const std::tm asked = tm;
    const std::time_t t = std::mktime(&tm);
    // mktime normalises an impossible day, e.g. 31.02.2024 becomes 2 March, so a changed day or
    // month means the date does not exist and is refused.
    if (t == std::time_t(-1) || tm.tm_mday != asked.tm_mday || tm.tm_mon != asked.tm_mon) return false;
    out = std::chrono::system_clock::from_time_t(t) + std::chrono::milliseconds(ms);
    return true;
}

void AppendAttributes(std::string& out, const std::vector<std::pair<std::string, std::string>>& attrs) {
    for (const auto& [name, value] : attrs) {
        out += ' ';
        out += name;
        out += "=\"";
        out += value;
        out += '"';
    }
}

}  // namespace

// --- collection

IVelXmlNode1 TVelXmlCollection::Item(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return fItems[size_t(index)];
}

// Only the first entry holding that exact pointer is removed; other nodes with the same name stay.
bool TVelXmlCollection::Remove(const TVelXmlNode1* node) {
    for (auto it = fItems.begin(); it != fItems.end(); ++it)
        if (it->Get() == node) {
            fItems.erase(it);
            return true;
        }
    return false;
}

// --- node

TVelXmlNode1::TVelXmlNode1(TVelXmlDocument1* document, std::string name)
    : fChildren(MakeRef<TVelXmlCollection>(this)), fDocument(document), fName(std::move(name)) {}

TVelXmlNode1::~TVelXmlNode1() = default;

void TVelXmlNode1::SetDocument(TVelXmlDocument1* document) {
    fDocument = document;
    // Recurses once per level of nesting.
    for (int i = 0; i < ChildCount(); ++i) ChildAt(i)->SetDocument(document);
}

IVelXmlNode1 TVelXmlNode1::ChildByName(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (int i = 0; i < ChildCount(); ++i) {
        IVelXmlNode1 child = ChildAt(i);
        // Exact, case-sensitive comparison; among several children with that name the first wins.
        if (child->fName == name) return child;
    }
    return nullptr;
}

IVelXmlNode1 TVelXmlNode1::GetOrAddChild(std::string_view name) {
    if (name.empty()) return nullptr;
    // Reusing an existing child keeps repeated writes to one name on a single element.
    if (IVelXmlNode1 child = ChildByName(name)) return child;
    return AddChild(name);
}

IVelXmlNode1 TVelXmlNode1::AddChild(std::string_view name) {
    // The child shares this node's document pointer, so its scan errors reach the same log; an
    // empty name is accepted here because ParseElement sets it later through ReadTag.
    IVelXmlNode1 child = MakeRef<TVelXmlNode1>(fDocument, std::string(name));
    fChildren->Add(child);
    return child;
}

std::string TVelXmlNode1::AttributeName(int index) const {
    if (index < 0 || index >= AttributeCount()) return {};
    return fAttributes[size_t(index)].first;
}

std::string TVelXmlNode1::AttributeValueAt(int index) const {
    if (index < 0 || index >= AttributeCount()) return {};
    return fAttributes[size_t(index)].second;
}

std::string TVelXmlNode1::AttributeValue(std::string_view name, bool exact) const {
    for (const auto& [n, v] : fAttributes)
        if (exact ? n == name : EqualsIgnoringCase(n, name)) return v;
    return {};
}

void TVelXmlNode1::SetAttribute(std::string_view name, std::string_view value) {
    if (name.empty()) return;
    // The match is case-sensitive even though AttributeValue may ignore case, so "Id" and "id" can
    // be stored as two attributes.
    for (auto& [n, v] : fAttributes)
        if (n == name) {
            v = value;
            return;
        }
    fAttributes.emplace_back(std::string(name), std::string(value));
}

void TVelXmlNode1::Clear() {
    fAttributes.clear();
    fChildren->Clear();
}

void TVelXmlNode1::Log(bool error, const std::string& text) const {
    if (fDocument)
        fDocument->Log(TLogGroupMessage::lgGeneral,
                       error ? TLogTypeMessage::ltError : TLogTypeMessage::ltInformation, text);
}

// tag content: name { attribute-name "=" ( '"' value '"' | value-up-to-blank ) }
void TVelXmlNode1::ReadTag(std::string_view content) {
    // The name is everything before the first blank, so "item" alone is all name and `item id="7"`
    // names the element "item".
    const size_t blank = content.find(' ');
    fName = std::string(content.substr(0, blank));
    std::string rest = blank == std::string_view::npos ? std::string() : xml::Normalise(content.substr(blank + 1));
    while (!rest.empty()) {
        const size_t eq = rest.find('=');
        // Text without '=' ends attribute reading; anything after it is ignored.
        if (eq == std::string::npos) break;
        const std::string name = rest.substr(0, eq);
        std::string_view after = std::string_view(rest).substr(eq + 1);
        std::string_view value, remaining;
        if (after.starts_with('"')) {
            const size_t close = after.find('"', 1);
            // A quoted value runs to the next '"'; with no closing quote the rest of the tag
            // becomes the value.
            value = after.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
            if (close != std::string_view::npos) remaining = after.substr(close + 1);
        } else {
            const size_t end = after.find(' ');
            value = after.substr(0, end);
            if (end != std::string_view::npos) remaining = after.substr(end + 1);
        }
        // The value is stored as written; entities in attribute values are not decoded here.
        SetAttribute(name, value);
        rest = xml::Normalise(remaining);
    }
}

bool TVelXmlNode1::ParseElement(std::string_view text) {
    static const std::string kNoGt = "Не найден закрывающий символ \">\"";
    static const std::string kNoGtInContent = "Не найдена закрывающая символ \">\"";
    static const std::string kTooDeep = "Слишком глубокая вложенность элементов";

    const size_t lt = text.find('<');
    // Text before the first '<' becomes this node's text; with no '<' at all the whole input is
    // text and the scan answers true.
    fText = xml::DecodeEntities(text.substr(0, lt));
    if (lt == std::string_view::npos) return true;
    const size_t gt = text.find('>', lt + 1);
    if (gt == std::string_view::npos) {
        Log(true, kNoGt);
        return false;
    }
    std::string_view tag = text.substr(lt + 1, gt - lt - 1);
    // A tag ending in '/', such as `<a x="1"/>`, has no content, so reading stops after its
    // attributes.
    const bool selfClosing = tag.ends_with('/');
    if (selfClosing) tag.remove_suffix(1);
    ReadTag(tag);
    if (selfClosing) return true;

    // The content, read with a stack of open elements (innermost last).
    std::string_view rest = xml::TrimContent(text.substr(gt + 1));
    // An explicit stack instead of recursion bounds nesting by kMaxDepth rather than by the call
    // stack.
    std::vector<TVelXmlNode1*> open{this};
    for (;;) {
        TVelXmlNode1* cur = open.back();
        const size_t l = rest.find('<');
        // Input ending with elements still open is accepted: the trailing text goes to the
        // innermost open element and the scan answers true.
        if (l == std::string_view::npos) {
            cur->fText += xml::DecodeEntities(rest);
            return true;
        }
        // Text before each tag replaces, rather than extends, the current element's text, so an
        // element keeps only the last run of text seen before one of its tags.
        cur->fText = xml::DecodeEntities(rest.substr(0, l));
        const size_t g = rest.find('>', l + 1);
        if (g == std::string_view::npos) {
            Log(true, kNoGtInContent);
            return false;
        }
        std::string_view inner = rest.substr(l + 1, g - l - 1);
        // The tag is consumed before its kind is decided, so every branch below continues after
        // it.
        rest.remove_prefix(g + 1);
        if (inner.starts_with('/') && !inner.ends_with('/')) {
            // A closing tag ends the innermost element when it names it; one
            // that names another element is skipped.
            if (TrimBlanks(inner.substr(1)) == cur->fName) {
                open.pop_back();
                // Closing this node's own tag ends the scan; anything after it is not read.
                if (open.empty()) return true;
            }
            // E.g. in `<a><b></a>`, "</a>" does not name the open b and is skipped; the input then
            // ends with b still open under a, and the scan answers true.
            continue;
        }
        const bool leaf = inner.ends_with('/');
        if (leaf) inner.remove_suffix(1);
        // The child is appended before its tag is read, so it stays in the tree even if a later
        // error stops the scan.
        IVelXmlNode1 child = cur->AddChild({});
        child->ReadTag(inner);
        if (leaf) continue;
        // Leaf tags are never pushed and are added at any depth; only an element that would make
        // more than kMaxDepth open at once fails.
        if (open.size() >= kMaxDepth) {
            Log(true, kTooDeep);
            return false;
        }
        open.push_back(child.Get());
        rest = xml::TrimContentLeading(rest);
    }
}

std::string TVelXmlNode1::CompactText() const {
    // A nameless node without children writes nothing, e.g. an empty root.
    if (fName.empty() && ChildCount() == 0) return {};
    std::string out = "<" + fName;
    AppendAttributes(out, fAttributes);
    // With children the node's own text is not written; without children it is escaped between the
    // tags; with neither, the element is written as "<name attrs />".
    if (ChildCount() > 0) {
        out += '>';
        for (int i = 0; i < ChildCount(); ++i) out += ChildAt(i)->CompactText();
        out += "</" + fName + ">";
    } else if (!fText.empty()) {
        out += '>' + xml::EscapeText(fText) + "</" + fName + ">";
    } else {
        out += " />";
    }
    return out;
}

std::string TVelXmlNode1::IndentedText(int indent) const {
    if (fName.empty() && ChildCount() == 0) return {};
    // A negative indent counts as zero.
    const std::string pad(size_t(indent > 0 ? indent : 0), ' ');
    std::string out = pad + "<" + fName;
    AppendAttributes(out, fAttributes);
    // Unlike CompactText, every element gets an opening and a closing tag: child b with text "1"
    // at indent 2 gives "  <b>1</b>" and a line break, an empty one "  <b></b>".
    out += '>';
    if (ChildCount() > 0) {
        out += xml::kLineBreak;
        for (int i = 0; i < ChildCount(); ++i) out += ChildAt(i)->IndentedText(indent + 2);
        // The closing tag of an element with children goes on its own line at the element's
        // indent.
        out += pad;
    } else {
        out += xml::EscapeText(fText);
    }
    out += "</" + fName + ">";
    out += xml::kLineBreak;
    return out;
}

// --- typed values

bool TVelXmlNode1::ReadString(std::string_view name, std::string& value) const {
    const IVelXmlNode1 child = ChildByName(name);
    if (!child) return false;
    value = child->fText;
    return true;
}

bool TVelXmlNode1::ReadBool(std::string_view name, bool& value) const {
    const IVelXmlNode1 child = ChildByName(name);
    if (!child) return false;
    // Only the exact text "True" is true; "true" or "1" give false, yet the call still answers
    // true because the child exists.
    value = child->fText == "True";
    return true;
}

bool TVelXmlNode1::ReadDateTime(std::string_view name, std::chrono::system_clock::time_point& value) const {
    const IVelXmlNode1 child = ChildByName(name);
    return child && ParseDateTime(child->fText, value);
}

bool TVelXmlNode1::ReadFloat(std::string_view name, double& value) const {
    std::string text;
    // ParseNumber for double takes what from_chars takes, e.g. "1.5" or "1e3"; "1,5" fails at the
    // comma.
    return ReadString(name, text) && ParseNumber(text, value);
}

bool TVelXmlNode1::ReadInteger(std::string_view name, int32_t& value) const {
    const IVelXmlNode1 child = ChildByName(name);
    return child && ParseNumber(child->fText, value);
}

bool TVelXmlNode1::ReadInt64(std::string_view name, int64_t& value) const {
    const IVelXmlNode1 child = ChildByName(name);
    return child && ParseNumber(child->fText, value);
}

bool TVelXmlNode1::ReadByte(std::string_view name, uint8_t& value) const {
    int32_t v = 0;
    if (!ReadInteger(name, v)) return false;
    // Only the low byte is kept: 300 gives 44 and -1 gives 255.
    value = uint8_t(uint32_t(v) & 0xFF);
    return true;
}

void TVelXmlNode1::WriteString(std::string_view name, std::string_view value) {
    if (IVelXmlNode1 child = GetOrAddChild(name)) child->fText = std::string(value);
}

void TVelXmlNode1::WriteBool(std::string_view name, bool value) { WriteString(name, value ? "True" : "False"); }

void TVelXmlNode1::WriteFloat(std::string_view name, double value) {
    char buf[64];
    // General format with 15 significant digits and trailing zeros dropped: 0.1 gives "0.1", 1e20
    // gives "1e+20"; 64 bytes hold any double written this way.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    WriteString(name, std::string_view(buf, size_t(r.ptr - buf)));
}

void TVelXmlNode1::WriteInteger(std::string_view name, int32_t value) { WriteString(name, std::to_string(value)); }

void TVelXmlNode1::WriteInt64(std::string_view name, int64_t value) { WriteString(name, std::to_string(value)); }

// std::to_string takes the byte as a number, so 255 is written as "255", not as a character.
void TVelXmlNode1::WriteByte(std::string_view name, uint8_t value) { WriteString(name, std::to_string(value)); }

}  // namespace ie
