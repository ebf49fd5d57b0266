// Feeds arbitrary bytes to the configuration scanner: as document text, as
// one element, and decoded from the two usual encodings. No input may
// crash, hang or leak; whatever was read must write out and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "xml/XmlDocument.h"
#include "xml/XmlEncoding.h"
#include "xml/XmlScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int messages = 0;
    ie::TAddToLog log = [&messages](ie::TLogGroupMessage, ie::TLogTypeMessage, const std::string& t,
                                    const ie::TLogArgs& args) {
        messages += int(ie::FormatLogText(t, args).size() > 0);
        return true;
    };
    {
        ie::IVelXmlDocument1 doc = ie::MakeRef<ie::TVelXmlDocument1>(std::string(), log);
        doc->Parse(text);
        const std::string written = doc->XmlText();
        ie::IVelXmlDocument1 again = ie::MakeRef<ie::TVelXmlDocument1>(std::string(), log);
        again->Parse(written);
        (void)again->Root()->CompactText();
        (void)ie::xml::Normalise(text);
    }
    {
        ie::TVelXmlNode1 node;
        node.ParseElement(text);
        (void)node.IndentedText(2);
    }
    std::string utf8, back;
    if (ie::xml::DecodeText(text, "Windows-1251", utf8)) ie::xml::EncodeText(utf8, "Windows-1251", back);
    if (ie::xml::DecodeText(text, "UTF-8", utf8)) ie::xml::EncodeText(utf8, "UTF-8", back);
    (void)ie::xml::DeclaredEncoding(text);
    return 0;
}
