// Elements of the configuration XML model: a name, a text, an ordered list
// of attributes and an ordered list of child elements. Values are kept as
// the texts of child elements and read and written through the typed
// readers and writers below.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "values/Counted.h"

namespace ie {

class TVelXmlDocument1;
class TVelXmlNode1;
class TVelXmlCollection;

using IVelXmlNode1 = TRef<TVelXmlNode1>;
using IVelXmlCollection = TRef<TVelXmlCollection>;

// The ordered children of one element. Names need not be unique.
class TVelXmlCollection : public TCounted {
public:
    explicit TVelXmlCollection(TVelXmlNode1* owner) : fOwner(owner) {}

    int Count() const { return int(fItems.size()); }
    // None outside 0 .. Count() - 1.
    IVelXmlNode1 Item(int index) const;
    void Add(const IVelXmlNode1& node) { fItems.push_back(node); }
    // Removes the node (by identity); later children move up. False when
    // the node is not in the list.
    bool Remove(const TVelXmlNode1* node);
    void Clear() { fItems.clear(); }
    TVelXmlNode1* Owner() const { return fOwner; }

private:
    TVelXmlNode1* fOwner;  // the element whose children these are
    std::vector<IVelXmlNode1> fItems;
};

class TVelXmlNode1 : public TCounted {
public:
    explicit TVelXmlNode1(TVelXmlDocument1* document = nullptr, std::string name = {});
    ~TVelXmlNode1() override;

    const std::string& Name() const { return fName; }
    void SetName(std::string name) { fName = std::move(name); }
    const std::string& Text() const { return fText; }
    void SetText(std::string text) { fText = std::move(text); }

    // The document whose log callback the scanner reports to; none for a
    // free-standing node or after the document is gone.
    TVelXmlDocument1* Document() const { return fDocument; }
    void SetDocument(TVelXmlDocument1* document);  // also for every child

    // --- children
    const IVelXmlCollection& Children() const { return fChildren; }
    int ChildCount() const { return fChildren->Count(); }
    // None outside 0 .. ChildCount() - 1.
    IVelXmlNode1 ChildAt(int index) const { return fChildren->Item(index); }
    // First child whose name equals `name` exactly; none for an empty name.
    IVelXmlNode1 ChildByName(std::string_view name) const;
    // As ChildByName, but a missing child is created and appended; none
    // (and nothing added) for an empty name.
    IVelXmlNode1 GetOrAddChild(std::string_view name);
    // Appends a new child; duplicate names are allowed.
    IVelXmlNode1 AddChild(std::string_view name);
    bool RemoveChild(const TVelXmlNode1* node) { return fChildren->Remove(node); }

    // --- attributes (ordered name/value pairs)
    int AttributeCount() const { return int(fAttributes.size()); }
    // Empty outside 0 .. AttributeCount() - 1.
    std::string AttributeName(int index) const;
    std::string AttributeValueAt(int index) const;
    // The value of the first attribute with that name, compared exactly or,
    // when `exact` is false, ignoring case; empty when absent.
    std::string AttributeValue(std::string_view name, bool exact = true) const;
    // Replaces the value of the attribute with exactly that name or appends
    // the pair; an empty name is ignored.
    void SetAttribute(std::string_view name, std::string_view value);

    // Removes all attributes and children.
    void Clear();

    // Reads one element, with its children, from `text` into this node
    // (the scanner rules are in docs/xml.md). Errors go to the document's
    // log callback and answer false; whatever was read before stays.
    bool ParseElement(std::string_view text);

    // The element written without indentation or line breaks.
    std::string CompactText() const;
    // The element written with `indent` blanks before each of its lines,
    // two more per level; every line ends with CR LF.
    std::string IndentedText(int indent = 0) const;

    // --- typed values: the value N is the text of the child element N.
    // Readers answer whether the child exists and its text converts; the
    // value is left alone otherwise.
    bool ReadBool(std::string_view name, bool& value) const;  // true exactly for "True"
    // "dd.mm.yyyy", "dd.mm.yyyy hh:nn[:ss[.zzz]]" or "hh:nn[:ss]", local time.
    bool ReadDateTime(std::string_view name, std::chrono::system_clock::time_point& value) const;
    bool ReadFloat(std::string_view name, double& value) const;  // "." as decimal separator
    bool ReadInteger(std::string_view name, int32_t& value) const;
    bool ReadInt64(std::string_view name, int64_t& value) const;
    bool ReadString(std::string_view name, std::string& value) const;
    bool ReadByte(std::string_view name, uint8_t& value) const;  // low 8 bits of a 32-bit value
    // Writers take the child with GetOrAddChild and replace its text; an
    // empty name writes nothing.
    void WriteBool(std::string_view name, bool value);  // "True" / "False"
    void WriteFloat(std::string_view name, double value);  // 15 digits, "." separator
    void WriteInteger(std::string_view name, int32_t value);
    void WriteInt64(std::string_view name, int64_t value);
    void WriteString(std::string_view name, std::string_view value);
    void WriteByte(std::string_view name, uint8_t value);

private:
    friend class TVelXmlDocument1;
    // Reads the inside of a tag: the name, then the attributes.
    void ReadTag(std::string_view content);
    void Log(bool error, const std::string& text) const;

    std::vector<std::pair<std::string, std::string>> fAttributes;
    IVelXmlCollection fChildren;
    TVelXmlDocument1* fDocument;  // not owned: the document owns its root
    std::string fName;
    std::string fText;
};

}  // namespace ie
