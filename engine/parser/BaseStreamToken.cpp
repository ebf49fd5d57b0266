/*
 * Implements tokens and an ordered, bounds-checked list of shared token references. A token's
 * Clone makes a fresh base token and copies all six fields into it with Assign; a list's Clone
 * asks NewInstance for an empty list and fills it with Assign, which clones each token in turn.
 * Every index check raises EListError naming the offending index.
 */
#include "parser/BaseStreamToken.h"

#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

std::string TBaseStreamToken::PrintForm() const {
    switch (fDataType) {
        case dtString: return "\\\"" + fText + "\\\"";
        // The number is cast to a 64-bit integer, which truncates toward zero: 3.9 prints as 3 and
        // -2.7 as -2.
        case dtInteger: return std::to_string(int64_t(fNumber));
        case dtFloat: return Format("%.4f", fNumber);
        case dtVariable: return "?" + fText;
        default:
            if (!fText.empty()) return fText;
            // A kind code with no text prints as that character, so code 40 with empty text prints
            // "(".
            return std::string(1, char(fDataType));
    }
}

TRef<TBaseStreamToken> TBaseStreamToken::Clone() const {
    auto r = MakeRef<TBaseStreamToken>();
    r->Assign(*this);
    return r;
}

void TBaseStreamToken::Assign(const TBaseStreamToken& source) {
    fDataType = source.fDataType;
    fLineNumber = source.fLineNumber;
    fText = source.fText;
    fNumber = source.fNumber;
    fTag = source.fTag;
    fWhiteSpace = source.fWhiteSpace;
}

bool TBaseStreamToken::Equals(const TBaseStreamToken& other) const {
    return fDataType == other.fDataType && fLineNumber == other.fLineNumber &&
           fNumber == other.fNumber;
}

const TBaseStreamTokenList::TItem& TBaseStreamTokenList::Item(int index) const {
    if (index < 0 || index >= Count())
        throw EListError(Format("List index out of bounds (%d)", index));
    return fItems[size_t(index)];
}

void TBaseStreamTokenList::SetItem(int index, TItem token) {
    if (index < 0 || index >= Count())
        throw EListError(Format("List index out of bounds (%d)", index));
    fItems[size_t(index)] = std::move(token);
}

int TBaseStreamTokenList::Add(TItem token) {
    fItems.push_back(std::move(token));
    return Count() - 1;
}

// Unlike the other index checks, Count itself is allowed here, and inserting there appends.
void TBaseStreamTokenList::Insert(int index, TItem token) {
    if (index < 0 || index > Count())
        throw EListError(Format("List index out of bounds (%d)", index));
    fItems.insert(fItems.begin() + index, std::move(token));
}

void TBaseStreamTokenList::Delete(int index) {
    if (index < 0 || index >= Count())
        throw EListError(Format("List index out of bounds (%d)", index));
    fItems.erase(fItems.begin() + index);
}

// Matches by pointer identity, not by Equals; answers -1 when the token is absent.
int TBaseStreamTokenList::IndexOf(const TBaseStreamToken* token) const {
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].Get() == token) return int(i);
    return -1;
}

std::string TBaseStreamTokenList::PrintForm() const {
    std::string s;
    for (const auto& t : fItems) {
        // A null entry prints nothing but still gets its blank.
        if (t) s += t->PrintForm();
        s += ' ';
    }
    return s;
}

TRef<TBaseStreamTokenList> TBaseStreamTokenList::NewInstance() const {
    return MakeRef<TBaseStreamTokenList>();
}

TRef<TBaseStreamTokenList> TBaseStreamTokenList::Clone() const {
    auto r = NewInstance();
    r->Assign(*this);
    return r;
}

void TBaseStreamTokenList::Assign(const TCounted& source) {
    auto* src = dynamic_cast<const TBaseStreamTokenList*>(&source);
    if (!src) throw EListError("Error assigning list");
    // Self-assignment returns early. The clones go into a local vector that replaces fItems only
    // at the end, so a Clone that throws leaves this list as it was.
    if (src == this) return;
    std::vector<TItem> items;
    items.reserve(src->fItems.size());
    // Null entries stay null in the copy.
    for (const auto& t : src->fItems) items.push_back(t ? t->Clone() : TItem());
    fItems = std::move(items);
    fTag = src->fTag;
}

}  // namespace ie
