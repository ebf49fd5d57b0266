// Configuration documents: declarations, loading, writing and saving.
#include "xml/XmlDocument.h"

#include <cctype>

#include "xml/XmlEncoding.h"
#include "xml/XmlFile.h"
#include "xml/XmlScanner.h"

namespace ie {

namespace {

// Each char goes through unsigned char before toupper, which keeps negative bytes in range. It is
// used to match the declaration name in any case.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The text's lines, each normalised, joined without a separator. Lines end
// with CR LF, LF or CR.
std::string JoinNormalisedLines(std::string_view text) {
    // For example, "a\r\nb\nc" gives Normalise("a") + Normalise("b") + Normalise("c"), because CR
    // LF counts as one break. Text ending in a break adds a normalised empty last line, and empty
    // text gives one normalised empty line.
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        out += xml::Normalise(text.substr(start, end - start));
        if (end == text.size()) break;
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return out;
}

}  // namespace

// The root exists before any load. A non-empty file name loads at once, and the load's answer is
// not kept.
TVelXmlDocument1::TVelXmlDocument1(std::string fileName, TAddToLog log)
    : fRoot(MakeRef<TVelXmlNode1>(this, std::string(kRootName))),
      fEncoding(kDefaultEncoding),
      fFileName(std::move(fileName)),
      fLog(std::move(log)),
      fVersion(kDefaultVersion) {
    if (!fFileName.empty()) LoadFromFile();
}

// Nodes still held elsewhere must not reach a freed document, so the root is detached from it
// here.
TVelXmlDocument1::~TVelXmlDocument1() {
    // Nodes still held elsewhere must not reach a freed document.
    fRoot->SetDocument(nullptr);
}

void TVelXmlDocument1::Log(TLogGroupMessage group, TLogTypeMessage type, const std::string& text,
                           const TLogArgs& args) const {
    if (!fLog) return;
    try {
        fLog(group, type, text, args);
    } catch (...) {
        // A failing log target never stops a load or a save.
    }
}

bool TVelXmlDocument1::LoadFromFile(const std::string& name) {
    // An explicit name is used for this load and becomes the document's name only when it has none
    // yet.
    const std::string path = name.empty() ? fFileName : name;
    if (!name.empty() && fFileName.empty()) fFileName = name;
    Log(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltInformation, "Загрузка XML файла \"%s\"", {path});

    std::string bytes;
    if (path.empty() || !xml::ReadWholeFile(path, bytes)) return false;
    std::string encoding = xml::DeclaredEncoding(bytes);
    // A UTF-8 byte-order mark is removed. It sets UTF-8 only when the text declares no encoding,
    // so a declared encoding wins.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.erase(0, 3);
        if (encoding.empty()) encoding = "UTF-8";
    }
    // The order of choice is: declared encoding, byte-order mark, the document's current encoding,
    // then the default.
    if (encoding.empty()) encoding = fEncoding.empty() ? std::string(kDefaultEncoding) : fEncoding;

    // On any failure the tree is reset to a bare root, so no partly read content remains.
    auto emptyRoot = [this] {
        fRoot->Clear();
        fRoot->SetName(std::string(kRootName));
        fRoot->SetText({});
    };
    std::string text;
    if (!xml::DecodeText(bytes, encoding, text)) {
        Log(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltError,
            "Файл \"%s\" не прочитан в кодировке \"%s\"", {path, encoding});
        emptyRoot();
        return false;
    }
    // Lines are joined before parsing, so the parser never sees line breaks.
    const bool ok = Parse(JoinNormalisedLines(text));
    if (!ok) emptyRoot();
    return ok;
}

bool TVelXmlDocument1::Parse(std::string_view text) {
    int line = 1;
    // Declarations stand at the start of the text, before the root element.
    while (xml::TrimContentLeading(text).starts_with("<?")) {
        text = xml::TrimContentLeading(text);
        const size_t close = text.find("?>");
        if (close == std::string_view::npos) {
            Log(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltError, "Не найден закрывающий тег \"?>\" Line=%d",
                {line});
            return false;
        }
        const std::string_view content = text.substr(2, close - 2);
        text.remove_prefix(close + 2);
        // The position of the next tag, used both for line counting and to tell whether any
        // element follows.
        const size_t next = text.find('<');
        if (next == std::string_view::npos)
            Log(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltError, "Не задан элемент Line=%d", {line});

        TVelXmlNode1 declaration(this);
        declaration.ReadTag(content);
        // The XML declaration, matched in any case, replaces the document's encoding and version
        // with its attributes. Any other declaration goes to the OnDeclaration hook.
        if (Upper(declaration.Name()) == "XML") {
            fEncoding = declaration.AttributeValue("encoding", false);
            fVersion = declaration.AttributeValue("version", false);
        } else {
            OnDeclaration(declaration);
        }
        // The line number appears only in messages: one per declaration, plus one when a newline
        // lies before the next tag.
        ++line;
        if (text.substr(0, next).find('\n') != std::string_view::npos) ++line;
        // Even with no element left, the root is cleared and parses the rest.
        if (next == std::string_view::npos) {
            fRoot->Clear();
            return fRoot->ParseElement(text);
        }
    }
    // Clearing first keeps earlier content from mixing into the new tree.
    fRoot->Clear();
    return fRoot->ParseElement(text);
}

std::string TVelXmlDocument1::XmlText() const {
    std::string out;
    // A declaration is written only when a version is set. Version "1.0" with encoding "UTF-8"
    // gives <?xml version="1.0" encoding="UTF-8" ?>; without an encoding, that attribute is left
    // out.
    if (!fVersion.empty()) {
        out = "<?xml version=\"" + fVersion;
        if (!fEncoding.empty()) out += "\" encoding=\"" + fEncoding;
        out += "\" ?>";
        out += xml::kLineBreak;
    }
    out += fRoot->IndentedText(0);
    return out;
}

bool TVelXmlDocument1::SaveToFile(const std::string& name) const {
    const std::string path = name.empty() ? fFileName : name;
    if (path.empty()) return false;
    // The text is encoded with a closing line break. An encoding that cannot be applied is logged,
    // and the file is not touched.
    const std::string encoding = fEncoding.empty() ? std::string(kDefaultEncoding) : fEncoding;
    std::string bytes;
    if (!xml::EncodeText(XmlText() + std::string(xml::kLineBreak), encoding, bytes)) {
        Log(TLogGroupMessage::lgGeneral, TLogTypeMessage::ltError,
            "Файл \"%s\" не записан: неизвестная кодировка \"%s\"", {path, encoding});
        return false;
    }
    return xml::WriteFileReplacing(path, bytes);
}

}  // namespace ie
