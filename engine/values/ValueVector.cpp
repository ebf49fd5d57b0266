/*
 * Implements the checked list operations of multifield values and the paired-coordinate point
 * lists built on them. Index checks raise EListError through one helper. TSingletonsVector keeps
 * two TValueVectors, X and Y, and sends each add, insert, delete, clear and append to both, so
 * they stay of equal length and X's count is the point count. Copies come at two depths: AddAll
 * shares the item references, while Clone, AssignValue and Assign clone every item.
 */
#include "values/ValueVector.h"

#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

namespace {
[[noreturn]] void IndexError(int index) {
    throw EListError(Format("List index out of bounds (%d)", index));
}
}  // namespace

const IIEValue& TValueVector::Item(int index) const {
    // Valid indexes run from 0 to Count-1; operator[] in the header skips this check.
    if (index < 0 || index >= Count()) IndexError(index);
    return fItems[size_t(index)];
}

void TValueVector::SetItem(int index, IIEValue value) {
    if (index < 0 || index >= Count()) IndexError(index);
    fItems[size_t(index)] = std::move(value);
}

int TValueVector::Add(IIEValue value) {
    fItems.push_back(std::move(value));
    // Answers the new item's index, which is always the last.
    return Count() - 1;
}

void TValueVector::Insert(int index, IIEValue value) {
    // Count itself is allowed here and appends, e.g. inserting at 2 into a two-item list.
    if (index < 0 || index > Count()) IndexError(index);
    fItems.insert(fItems.begin() + index, std::move(value));
}

void TValueVector::Delete(int index) {
    if (index < 0 || index >= Count()) IndexError(index);
    fItems.erase(fItems.begin() + index);
}

int TValueVector::IndexOf(const TIEValue* value) const {
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].Get() == value) return int(i);
    return -1;
}

int TValueVector::Remove(const TIEValue* value) {
    int i = IndexOf(value);
    if (i >= 0) Delete(i);
    return i;
}

const IIEValue& TValueVector::First() const {
    // An empty list reports index 0 for First and -1 for Last.
    if (fItems.empty()) IndexError(0);
    return fItems.front();
}

const IIEValue& TValueVector::Last() const {
    if (fItems.empty()) IndexError(-1);
    return fItems.back();
}

void TValueVector::AddAll(const TValueVector& other) {
    // Appending a vector to itself goes through a copy, since inserting a vector's own range may
    // reallocate under the iterators; [a b] becomes [a b a b].
    if (&other == this) {
        TItems copy = fItems;
        fItems.insert(fItems.end(), copy.begin(), copy.end());
        return;
    }
    fItems.insert(fItems.end(), other.fItems.begin(), other.fItems.end());
}

bool TValueVector::Equals(const TValueVector& other) const {
    if (&other == this) return true;
    if (other.Count() != Count()) return false;
    for (size_t i = 0; i < fItems.size(); ++i) {
        const TIEValue* a = fItems[i].Get();
        const TIEValue* b = other.fItems[i].Get();
        // Two absent items match; an absent item never matches a present one.
        if (!a || !b) {
            if (a != b) return false;
            continue;
        }
        if (!a->Equals(b)) return false;
    }
    return true;
}

std::string TValueVector::PrintForm() const {
    std::string out;
    for (const IIEValue& v : fItems) {
        if (v) out += v->PrintForm();
        // A blank follows every item, absent ones and the last included, so [1, absent] prints as
        // "1  ".
        out += ' ';
    }
    return out;
}

uint32_t TValueVector::HashCode() const {
    // The sum ignores order, so [a b] and [b a] hash alike; unsigned overflow wraps.
    uint32_t h = 0;
    for (const IIEValue& v : fItems)
        if (v) h += v->HashCode();
    return h;
}

IValueVector TValueVector::Clone() const {
    IValueVector copy(new TValueVector());
    copy->AssignValue(*this);
    return copy;
}

void TValueVector::AssignValue(const TValueVector& source) {
    // Self-assignment clones first, because clearing fItems would otherwise destroy the source;
    // the items end up replaced by clones of themselves.
    if (&source == this) {
        AssignValue(*source.Clone());
        return;
    }
    fItems.clear();
    fItems.reserve(source.fItems.size());
    for (const IIEValue& v : source.fItems) fItems.push_back(v ? v->Clone() : IIEValue());
    fTag = source.fTag;
}

int TSingletonsVector::Add(IIEValue x, IIEValue y) {
    fX.Add(std::move(x));
    // The returned index is fY's, the same as fX's because both lists grow together.
    return fY.Add(std::move(y));
}

void TSingletonsVector::Insert(int index, IIEValue x, IIEValue y) {
    fX.Insert(index, std::move(x));
    fY.Insert(index, std::move(y));
}

void TSingletonsVector::Delete(int index) {
    fX.Delete(index);
    fY.Delete(index);
}

void TSingletonsVector::Clear() {
    fX.Clear();
    fY.Clear();
}

void TSingletonsVector::AddAll(const TSingletonsVector& other) {
    fX.AddAll(other.fX);
    fY.AddAll(other.fY);
}

bool TSingletonsVector::Equals(const TSingletonsVector& other) const {
    return fX.Equals(other.fX) && fY.Equals(other.fY);
}

std::string TSingletonsVector::PrintForm() const {
    // With a parser set, its text replaces the default "(x y) " form.
    if (fParser) return fParser->PrintSingletons(*this);
    return DefaultPrintForm();
}

std::string TSingletonsVector::DefaultPrintForm() const {
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        const IIEValue& x = fX[i];
        const IIEValue& y = fY[i];
        out += "(" + (x ? x->PrintForm() : std::string()) + " " + (y ? y->PrintForm() : std::string()) + ") ";
    }
    return out;
}

ISingletonsVector TSingletonsVector::Clone() const {
    ISingletonsVector copy(new TSingletonsVector());
    copy->SetParser(fParser);
    copy->Assign(*this);
    return copy;
}

void TSingletonsVector::Assign(const TSingletonsVector& source) {
    // Unlike AssignValue, assigning to itself leaves the points untouched.
    if (&source == this) return;
    Clear();
    for (int i = 0; i < source.Count(); ++i) {
        const IIEValue& x = source.fX[i];
        const IIEValue& y = source.fY[i];
        // Absent coordinates stay absent; present ones are cloned.
        Add(x ? x->Clone() : IIEValue(), y ? y->Clone() : IIEValue());
    }
    fParser = source.fParser;
    fTag = source.fTag;
}

}  // namespace ie
