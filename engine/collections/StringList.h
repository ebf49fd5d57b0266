// Ordered string lists: each item holds a string, an object reference and a
// data slot. `TGStringList` keeps a second object reference as data (freed
// when `OwnsData`), `TIStringList` a counted reference. Sorting and searching
// follow `CompareKind` (see StringCompare.h; default 3, locale-aware and
// case-insensitive).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "collections/Iterators.h"
#include "collections/Object.h"
#include "collections/StringCompare.h"
#include "values/Counted.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

enum class TDuplicates : uint8_t { dupIgnore, dupAccept, dupError };

[[noreturn]] void RaiseListError(const std::string& message);
[[noreturn]] void RaiseListIndexError(int index);

// Line break written by Text(): the system writes CR LF.
inline constexpr std::string_view kLineBreak = "\r\n";
// Splits text at CR LF, LF or CR (a final break adds no empty line).
std::vector<std::string> SplitLines(std::string_view text);

template <class O, class DSlot>
class TStringsIterator;

// The machinery shared by both string lists. O is the object class; DSlot
// is the data slot: a raw pointer (TGStringList) or a TRef (TIStringList).
template <class O, class DSlot>
class TGCustomStringList : public TObject {
public:
    struct Item {
        std::string String;
        O* Object = nullptr;
        DSlot Data{};
    };
    using ObjectType = O;
    using DataType = DSlot;

    TGCustomStringList() = default;
    TGCustomStringList(const TGCustomStringList&) = delete;
    TGCustomStringList& operator=(const TGCustomStringList&) = delete;
    ~TGCustomStringList() override {
        OnChange = nullptr;
        OnChanging = nullptr;
        for (Item& item : fItems) FreeOwned(item);
    }

    // Fired before and after every change, unless an update is in progress.
    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

    int Count() const noexcept { return int(fItems.size()); }
    int Capacity() const noexcept { return fCapacity; }
    void SetCapacity(int capacity) {
        if (capacity < Count()) RaiseListIndexError(capacity);
        fCapacity = capacity;
        fItems.reserve(size_t(capacity));
    }

    bool Sorted() const noexcept { return fSorted; }
    // Setting true sorts the list.
    void SetSorted(bool sorted) {
        if (sorted == fSorted) return;
        if (sorted) Sort();
        fSorted = sorted;
    }
    TDuplicates Duplicates() const noexcept { return fDuplicates; }
    void SetDuplicates(TDuplicates d) noexcept { fDuplicates = d; }
    uint8_t CompareKind() const noexcept { return fCompareKind; }
    // A sorted list of more than one item is sorted again.
    void SetCompareKind(uint8_t kind) {
        fCompareKind = kind;
        fCompare = CompareFunctionOf(kind);
        if (fSorted && Count() > 1) Sort();
    }
    TStringCompare CompareFunction() const noexcept { return fCompare; }
    bool OwnsObjects() const noexcept { return fOwnsObjects; }
    void SetOwnsObjects(bool owns) noexcept { fOwnsObjects = owns; }

    // --- items; indexes outside 0 .. Count-1 fail with "List index out of bounds (%d)" ---
    const std::string& Strings(int index) const { return At(index).String; }
    // Fails on a sorted list ("Operation not allowed on sorted list").
    void SetStrings(int index, std::string s) {
        if (fSorted) RaiseListError("Operation not allowed on sorted list");
        Item& item = At(index);
        Changing();
        item.String = std::move(s);
        Changed();
    }
    O* Objects(int index) const { return At(index).Object; }
    // Replacing frees the old object when OwnsObjects.
    void SetObjects(int index, O* object) {
        Item& item = At(index);
        Changing();
        if (fOwnsObjects && item.Object != object) delete item.Object;
        item.Object = object;
        Changed();
    }
    const DSlot& Data(int index) const { return At(index).Data; }
    // Replacing frees the old data when it is owned (TGStringList::OwnsData).
    void SetData(int index, DSlot data) {
        Item& item = At(index);
        Changing();
        if constexpr (std::is_pointer_v<DSlot>) {
            if (fOwnsData && item.Data != data) delete item.Data;
        }
        item.Data = std::move(data);
        Changed();
    }

    // --- adding: unsorted lists append; sorted lists insert at the Find position ---
    int Add(std::string s) { return AddObjectData(std::move(s), nullptr, DSlot{}); }
    int AddObject(std::string s, O* object) { return AddObjectData(std::move(s), object, DSlot{}); }
    // Answers the index of the item; on a sorted list an existing string is
    // ignored (answers its index), refused ("String list does not allow
    // duplicates") or accepted, as `Duplicates` says.
    int AddObjectData(std::string s, O* object, DSlot data) {
        int index = Count();
        if (fSorted && Find(s, index)) {
            if (fDuplicates == TDuplicates::dupIgnore) return index;
            if (fDuplicates == TDuplicates::dupError) RaiseListError("String list does not allow duplicates");
        }
        InsertItem(index, std::move(s), object, std::move(data));
        return index;
    }
    // Appends every string of another list with its object.
    template <class List>
    void AddStrings(const List& other) {
        BeginUpdate();
        TUpdateGuard guard{this};
        for (int i = 0; i < other.Count(); ++i) AddObject(other.Strings(i), other.Objects(i));
    }
    // Inserting fails on a sorted list; 0 <= index <= Count.
    void Insert(int index, std::string s) { InsertObjectData(index, std::move(s), nullptr, DSlot{}); }
    void InsertObject(int index, std::string s, O* object) { InsertObjectData(index, std::move(s), object, DSlot{}); }
    void InsertObjectData(int index, std::string s, O* object, DSlot data) {
        if (fSorted) RaiseListError("Operation not allowed on sorted list");
        if (index < 0 || index > Count()) RaiseListIndexError(index);
        InsertItem(index, std::move(s), object, std::move(data));
    }

    // --- removing ---
    // Frees the owned object and data of the item, then closes the gap.
    void Delete(int index) {
        Item& item = At(index);
        Changing();
        FreeOwned(item);
        fItems.erase(fItems.begin() + index);
        Changed();
    }
    // Removes the item without freeing anything; answers its object.
    O* Extract(int index) {
        Item& item = At(index);
        O* object = item.Object;
        Changing();
        fItems.erase(fItems.begin() + index);
        Changed();
        return object;
    }
    // Frees owned objects and data of every item, then releases the array.
    void Clear() {
        if (fItems.empty()) return;
        Changing();
        for (Item& item : fItems) FreeOwned(item);
        fItems.clear();
        fItems.shrink_to_fit();
        fCapacity = 0;
        Changed();
    }
    // Swaps string, object and data.
    void Exchange(int i, int j) {
        Item& a = At(i);
        Item& b = At(j);
        Changing();
        std::swap(a, b);
        Changed();
    }

    // --- searching ---
    // Binary search by the compare function. Answers true when found; index
    // is the position (the first of equal items when duplicates are accepted)
    // or the insertion point.
    bool Find(std::string_view s, int& index) const {
        bool found = false;
        int lo = 0, hi = Count() - 1;
        while (lo <= hi) {
            const int mid = (lo + hi) >> 1;
            const int c = fCompare(fItems[size_t(mid)].String, s);
            if (c < 0) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
                if (c == 0) {
                    found = true;
                    if (fDuplicates != TDuplicates::dupAccept) lo = mid;
                }
            }
        }
        index = lo;
        return found;
    }
    // By the compare function (so by default without case); -1 when absent.
    int IndexOf(std::string_view s) const {
        if (fSorted) {
            int index;
            return Find(s, index) ? index : -1;
        }
        for (int i = 0; i < Count(); ++i)
            if (fCompare(fItems[size_t(i)].String, s) == 0) return i;
        return -1;
    }
    int IndexOfObject(const O* object) const {
        for (int i = 0; i < Count(); ++i)
            if (fItems[size_t(i)].Object == object) return i;
        return -1;
    }

    // In-place quicksort (middle pivot; not stable).
    void Sort() {
        if (Count() <= 1) return;
        Changing();
        QuickSort(0, Count() - 1);
        Changed();
    }

    // --- updates: OnChanging fires as the outermost update begins, OnChange as it ends ---
    void BeginUpdate() {
        if (fUpdateCount++ == 0) {
            Changing();
            fUpdating = true;
        }
    }
    void EndUpdate() {
        if (fUpdateCount > 0 && --fUpdateCount == 0) {
            fUpdating = false;
            Changed();
        }
    }

    // --- text ---
    // Every string followed by CR LF.
    std::string Text() const {
        std::string out;
        for (const Item& item : fItems) {
            out += item.String;
            out += kLineBreak;
        }
        return out;
    }
    // Clears, then adds each line (inside one update).
    void SetText(std::string_view text) {
        BeginUpdate();
        TUpdateGuard guard{this};
        Clear();
        for (std::string& line : SplitLines(text)) Add(std::move(line));
    }

    // Clears, then copies every item (string, object, data), the compare kind
    // and function. A sorted target copies a sorted source in its order.
    void Assign(const TGCustomStringList& source) {
        if (&source == this) return;
        BeginUpdate();
        TUpdateGuard guard{this};
        Clear();
        fCompareKind = source.fCompareKind;
        fCompare = source.fCompare;
        if (fSorted && source.fSorted) {
            fItems = source.fItems;
            fCapacity = std::max(fCapacity, Count());
        } else {
            for (const Item& item : source.fItems) AddObjectData(item.String, item.Object, item.Data);
        }
    }

    // New counted iterators; Count is the list's total count.
    TRef<IStringIterator> StringsIterator() const;
    TRef<IIterator<O*>> ObjectsIterator() const;

    // Range-for over the items.
    auto begin() const { return fItems.cbegin(); }
    auto end() const { return fItems.cend(); }

protected:
    // Every insertion goes through here (derived lists may check the object).
    virtual void InsertItem(int index, std::string s, O* object, DSlot data) {
        Changing();
        if (Count() == fCapacity) Grow();
        fItems.insert(fItems.begin() + index, Item{std::move(s), object, std::move(data)});
        Changed();
    }
    virtual void Changing() {
        if (!fUpdating && OnChanging) OnChanging(this);
    }
    virtual void Changed() {
        if (!fUpdating && OnChange) OnChange(this);
    }
    Item& At(int index) {
        if (index < 0 || index >= Count()) RaiseListIndexError(index);
        return fItems[size_t(index)];
    }
    const Item& At(int index) const {
        if (index < 0 || index >= Count()) RaiseListIndexError(index);
        return fItems[size_t(index)];
    }

    bool fOwnsData = false;  // meaningful for raw-pointer data only

private:
    struct TUpdateGuard {
        TGCustomStringList* list;
        ~TUpdateGuard() { list->EndUpdate(); }
    };
    void FreeOwned(Item& item) noexcept {
        if (fOwnsObjects) delete item.Object;
        item.Object = nullptr;
        if constexpr (std::is_pointer_v<DSlot>) {
            if (fOwnsData) delete item.Data;
            item.Data = nullptr;
        }
    }
    void Grow() {
        const int delta = fCapacity > 64 ? fCapacity / 4 : fCapacity > 8 ? 16 : 4;
        fCapacity += delta;
        fItems.reserve(size_t(fCapacity));
    }
    void QuickSort(int l, int r) {
        while (l < r) {
            int i = l, j = r;
            const std::string pivot = fItems[size_t((l + r) >> 1)].String;
            while (i <= j) {
                while (fCompare(fItems[size_t(i)].String, pivot) < 0) ++i;
                while (fCompare(fItems[size_t(j)].String, pivot) > 0) --j;
                if (i <= j) {
                    if (i != j) std::swap(fItems[size_t(i)], fItems[size_t(j)]);
                    ++i;
                    --j;
                }
            }
            if (l < j) QuickSort(l, j);
            l = i;
        }
    }

    bool fUpdating = false;
    int fUpdateCount = 0;
    std::vector<Item> fItems;
    int fCapacity = 0;
    bool fSorted = false;
    TDuplicates fDuplicates = TDuplicates::dupIgnore;
    uint8_t fCompareKind = 3;
    bool fOwnsObjects = false;
    TStringCompare fCompare = &CompareLocaleText;
};

// String list with a second object reference per item (`Data`).
template <class O = TObject, class D = TObject>
class TGStringList : public TGCustomStringList<O, D*> {
    using Base = TGCustomStringList<O, D*>;

public:
    using Base::Base;
    std::string ClassName() const override { return "TGStringList"; }

    // Deleting or replacing an item frees its data.
    bool OwnsData() const noexcept { return this->fOwnsData; }
    void SetOwnsData(bool owns) noexcept { this->fOwnsData = owns; }

    int IndexOfData(const D* data) const {
        for (int i = 0; i < this->Count(); ++i)
            if (this->Data(i) == data) return i;
        return -1;
    }

    // Action and filter of ForEach: (list, index, string, user argument, object).
    using TAction = std::function<void(TGStringList& list, int index, const std::string& s, void* arg, O* object)>;
    using TFilter = std::function<bool(TGStringList& list, int index, const std::string& s, void* arg, O* object)>;
    // Visits the items from the last to the first; with a filter, only those it accepts.
    void ForEach(const TAction& action, const TFilter& filter = nullptr, void* arg = nullptr) {
        for (int i = this->Count() - 1; i >= 0; --i) {
            if (i >= this->Count()) continue;  // the action may delete items
            const std::string s = this->Strings(i);
            O* object = this->Objects(i);
            if (!filter || filter(*this, i, s, arg, object)) action(*this, i, s, arg, object);
        }
    }
};

// String list with a counted reference per item in place of `Data`.
template <class I = TCounted, class O = TObject>
class TIStringList : public TGCustomStringList<O, TRef<I>> {
    using Base = TGCustomStringList<O, TRef<I>>;

public:
    using Base::Base;
    std::string ClassName() const override { return "TIStringList"; }
};

// Walks a string list: strings through IStringIterator, objects through
// IIterator<O*>, one shared position. Count is the list's total count. The
// list must outlive the iterator.
template <class O, class DSlot>
class TStringsIterator final : public TIteratorFace<TStringsIterator<O, DSlot>, std::string, TKeyFaceTag>,
                               public TIteratorFace<TStringsIterator<O, DSlot>, O*, TValueFaceTag> {
public:
    explicit TStringsIterator(const TGCustomStringList<O, DSlot>& list) : fList(&list) {}

    std::string CurrentOf(TKeyFaceTag) const { return fIndex > 0 ? fList->Strings(fIndex - 1) : std::string(); }
    O* CurrentOf(TValueFaceTag) const { return fIndex > 0 ? fList->Objects(fIndex - 1) : nullptr; }
    std::string NextOf(TKeyFaceTag) { return fList->Strings(Advance()); }
    O* NextOf(TValueFaceTag) { return fList->Objects(Advance()); }
    int CountAll() const { return fList->Count(); }
    bool HasMore() const { return fIndex < fList->Count(); }
    void ResetAll() { fIndex = 0; }

private:
    int Advance() {
        if (fIndex >= fList->Count()) RaiseListError("No such element");
        return fIndex++;
    }
    const TGCustomStringList<O, DSlot>* fList;
    int fIndex = 0;  // number of elements returned so far
};

template <class O, class DSlot>
TRef<IStringIterator> TGCustomStringList<O, DSlot>::StringsIterator() const {
    return TRef<IStringIterator>(new TStringsIterator<O, DSlot>(*this));
}

template <class O, class DSlot>
TRef<IIterator<O*>> TGCustomStringList<O, DSlot>::ObjectsIterator() const {
    return TRef<IIterator<O*>>(new TStringsIterator<O, DSlot>(*this));
}

}  // namespace ie
