// Separately chained hash tables keyed by pointers, integers or strings.
// The bucket functions, the growth rule and both walking orders are part of
// what users see (listings and saved files follow the enumeration order),
// so they are fixed: see GHashIndex, Put and the two orders below.
//
// Enumeration order (iterators, range-for, the key cursor): buckets from the
// last index down to 0, each chain from its head (the key filed last first).
// Indexed order (KeyAt, ValueAt): buckets from 0 up, each chain from its head.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "collections/Iterators.h"
#include "collections/Object.h"
#include "values/Counted.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

enum class TGHashType : uint8_t { htTruncation, htDivision, htMidSquare, htFolding };

// The family's string hash (32-bit wrap-around): keys under 16 bytes use
// every byte (code*37 + b), longer keys sample every (length div 8)-th byte
// from the first (code*39 + b).
uint32_t GStringHashCode(std::string_view key) noexcept;

// Bucket functions for a key value k and n > 0 buckets; each clears the
// top bit of k and answers 0 .. n-1.
uint32_t GHashDivision(uint32_t k, uint32_t n) noexcept;
uint32_t GHashTruncation(uint32_t k, uint32_t n) noexcept;
uint32_t GHashMidSquare(uint32_t k, uint32_t n) noexcept;
uint32_t GHashFolding(uint32_t k, uint32_t n) noexcept;
uint32_t GHashIndex(TGHashType type, uint32_t k, uint32_t n) noexcept;

[[noreturn]] void RaiseHashtableError(const std::string& message);

// Key policy of pointer and integer tables: compared by identity, hashed by
// the low 32 bits of the value; 0 / nullptr is not a key.
template <class K>
struct TGIdentityKey {
    static_assert(std::is_pointer_v<K> || std::is_integral_v<K>, "pointer or integer keys");
    using Stored = K;
    using Arg = K;
    static uint32_t Code(K k) noexcept {
        if constexpr (std::is_pointer_v<K>) return uint32_t(reinterpret_cast<uintptr_t>(k));
        else return uint32_t(k);
    }
    static bool IsNull(K k) noexcept { return k == K{}; }
    static bool Equal(K a, K b) noexcept { return a == b; }
};

// Key policy of string tables: exact, case-sensitive; the empty string is not a key.
struct TGStringKey {
    using Stored = std::string;
    using Arg = std::string_view;
    static uint32_t Code(std::string_view k) noexcept { return GStringHashCode(k); }
    static bool IsNull(std::string_view k) noexcept { return k.empty(); }
    static bool Equal(std::string_view a, std::string_view b) noexcept { return a == b; }
};

// One filed key. Owned by its table; destroyed when removed.
template <class K, class V>
struct TGHashEntry {
    uint32_t BucketIndex;  // the bucket the entry is filed under
    K Key;
    V Value;
    TGHashEntry* Next;  // next entry of the same bucket
};

template <class Table>
class TGHashtableEnumerator;

// The common machinery of every hash table. KeyPolicy is TGIdentityKey<K> or
// TGStringKey; V is the stored value: a raw pointer (never freed by the
// table) or a TRef (one counted reference held per entry).
template <class KeyPolicy, class V>
class TGCustomHashtable : public TObject {
public:
    using KeyType = typename KeyPolicy::Stored;
    using KeyArg = typename KeyPolicy::Arg;
    using ValueType = V;
    using Entry = TGHashEntry<KeyType, V>;
    using KeyIterator = IIterator<KeyType>;
    using ValueIterator = IIterator<V>;

    // Fails with "Load factor must be between 0.0 and 0.1" for a factor
    // outside (0, 1]. A capacity of 0 is allowed (the first Put grows it).
    explicit TGCustomHashtable(uint32_t capacity = 101, float loadFactor = 0.75f)
        : fCapacity(capacity), fBuckets(capacity, nullptr) {
        SetLoadFactor(loadFactor);
    }
    TGCustomHashtable(const TGCustomHashtable&) = delete;
    TGCustomHashtable& operator=(const TGCustomHashtable&) = delete;
    ~TGCustomHashtable() override {
        OnChange = nullptr;
        ClearEntries();
    }

    std::string ClassName() const override { return "TGCustomHashtable"; }

    // --- state ---
    uint32_t Capacity() const noexcept { return fCapacity; }
    // Rehashes into the new bucket count (no change notification).
    void SetCapacity(uint32_t capacity);
    uint32_t Count() const noexcept { return fCount; }
    bool IsEmpty() const noexcept { return fCount == 0; }
    // Entries filed into a bucket that already held one (a statistic).
    uint32_t Collisions() const noexcept { return fCollisions; }
    TGHashType HashType() const noexcept { return fHashType; }
    // Allowed on an empty table only ("Cannot perform this operation with non-empty table").
    void SetHashType(TGHashType type);
    float LoadFactor() const noexcept { return fLoadFactor; }
    void SetLoadFactor(float factor);

    // Fired after a change while no update is in progress.
    TNotifyEvent OnChange;

    // --- lookup ---
    // Fails with "Table is empty", "Argument is null" or the missing-key message.
    V Get(KeyArg key) const {
        if (fCount == 0) RaiseHashtableError("Table is empty");
        const Entry* e = FindEntry(key);
        if (!e) RaiseMissingKey(key);
        return e->Value;
    }
    // Pointer to the stored value, or nullptr (empty table, missing or null key). Never fails.
    V* Lookup(KeyArg key) const noexcept {
        if (fCount == 0 || KeyPolicy::IsNull(key)) return nullptr;
        Entry* e = FindEntryUnchecked(key);
        return e ? &e->Value : nullptr;
    }
    bool TryGet(KeyArg key, V& value) const {
        if (fCount == 0) return false;
        if constexpr (std::is_same_v<KeyPolicy, TGStringKey>) {
            if (key.empty()) return false;
        }
        const Entry* e = FindEntry(key);
        if (!e) return false;
        value = e->Value;
        return true;
    }
    bool ContainsKey(KeyArg key) const {
        if (fCount == 0) return false;
        if constexpr (std::is_same_v<KeyPolicy, TGStringKey>) {
            if (key.empty()) return false;
        }
        return FindEntry(key) != nullptr;
    }
    // Linear scan, values compared by identity.
    bool ContainsValue(const V& value) const {
        for (const Entry* head : fBuckets)
            for (const Entry* e = head; e; e = e->Next)
                if (e->Value == value) return true;
        return false;
    }

    // --- change ---
    // Files the value; answers the value replaced, or V{} when the key was new.
    virtual V Put(KeyArg key, V value);
    // Unlinks the entry and answers its value; fails on an empty table, a
    // null key or a missing key.
    virtual V Remove(KeyArg key);
    // Destroys every entry; the bucket array stays.
    virtual void Clear();
    void BeginUpdate() noexcept { ++fUpdateCount; }
    void EndUpdate() {
        if (fUpdateCount > 0 && --fUpdateCount == 0) Changed();
    }
    // Copies load factor, capacity and hash type, then files every key of
    // the source (in its enumeration order) inside one update.
    void Assign(const TGCustomHashtable& source);

    // --- indexed access (indexed order); "List index out of bounds (%d)" ---
    const KeyType& KeyAt(int index) const { return EntryAt(index)->Key; }
    const V& ValueAt(int index) const { return EntryAt(index)->Value; }

    // --- the table's own key cursor (enumeration order) ---
    void ResetKeys() noexcept { fKeyCursor = FirstInEnumeration(); }
    // Fails with "No such element" after the last key.
    KeyType NextKey() {
        if (!fKeyCursor) RaiseHashtableError("No such element");
        const Entry* e = fKeyCursor;
        fKeyCursor = NextInEnumeration(e);
        return e->Key;
    }
    bool AtEnd() const noexcept { return fKeyCursor == nullptr; }

    // New counted iterators (enumeration order). They must not outlive the
    // table, and the table must not change while they walk it.
    TRef<KeyIterator> Keys() const;
    TRef<ValueIterator> Values() const;

    // --- range-for over entries, enumeration order ---
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;
        const_iterator() = default;
        const_iterator(const TGCustomHashtable* t, const Entry* e) : fTable(t), fEntry(e) {}
        const Entry& operator*() const { return *fEntry; }
        const Entry* operator->() const { return fEntry; }
        const_iterator& operator++() { fEntry = fTable->NextInEnumeration(fEntry); return *this; }
        bool operator==(const const_iterator& o) const { return fEntry == o.fEntry; }
    private:
        const TGCustomHashtable* fTable = nullptr;
        const Entry* fEntry = nullptr;
    };
    const_iterator begin() const { return {this, FirstInEnumeration()}; }
    const_iterator end() const { return {this, nullptr}; }

    // First entry / successor in enumeration order (nullptr at the end).
    const Entry* FirstInEnumeration() const noexcept { return FirstFrom(int64_t(fCapacity) - 1); }
    const Entry* NextInEnumeration(const Entry* e) const noexcept {
        return e->Next ? e->Next : FirstFrom(int64_t(e->BucketIndex) - 1);
    }

protected:
    // Bucket of a key for the current capacity and hash type; fails with
    // "Argument is null" for a null key.
    uint32_t HashIndex(KeyArg key, uint32_t n) const {
        if (KeyPolicy::IsNull(key)) RaiseHashtableError("Argument is null");
        return GHashIndex(fHashType, KeyPolicy::Code(key), n);
    }
    // Fires OnChange unless an update is in progress.
    virtual void Changed() {
        if (fUpdateCount == 0 && OnChange) OnChange(this);
    }
    // Message of Get and Remove for a key that is not filed.
    virtual std::string MissingKeyMessage(KeyArg) const { return "No such element"; }
    [[noreturn]] void RaiseMissingKey(KeyArg key) const { RaiseHashtableError(MissingKeyMessage(key)); }
    void Grow() { SetCapacity(2 * fCapacity + 1); }

    // Finds the entry; fails with "Argument is null" for a null key.
    Entry* FindEntry(KeyArg key) const {
        uint32_t index = HashIndex(key, fCapacity ? fCapacity : 1);
        return fCapacity ? FindIn(index, key) : nullptr;
    }

private:
    Entry* FindEntryUnchecked(KeyArg key) const noexcept {
        if (fCapacity == 0) return nullptr;
        return FindIn(GHashIndex(fHashType, KeyPolicy::Code(key), fCapacity), key);
    }
    Entry* FindIn(uint32_t index, KeyArg key) const noexcept {
        for (Entry* e = fBuckets[index]; e; e = e->Next)
            if (e->BucketIndex == index && KeyPolicy::Equal(e->Key, key)) return e;
        return nullptr;
    }
    const Entry* FirstFrom(int64_t bucket) const noexcept {
        for (; bucket >= 0; --bucket)
            if (fBuckets[size_t(bucket)]) return fBuckets[size_t(bucket)];
        return nullptr;
    }
    uint32_t Threshold() const noexcept {
        return uint32_t(std::nearbyint(double(fCapacity) * double(fLoadFactor)));
    }
    void ClearEntries() noexcept {
        for (Entry*& head : fBuckets) {
            for (Entry* e = head; e;) {
                Entry* next = e->Next;
                delete e;
                e = next;
            }
            head = nullptr;
        }
        fCount = 0;
        fCollisions = 0;
        fKeyCursor = nullptr;
        InvalidateCursor();
    }

    // Indexed-access cursor.
    void InvalidateCursor() const noexcept { fCursorPos = -1; fCursorEntry = nullptr; fCursorBucket = 0; }
    void CursorToFirst() const noexcept {
        uint32_t b = 0;
        while (!fBuckets[b]) ++b;  // Count > 0, so a non-empty bucket exists
        fCursorPos = 0; fCursorEntry = fBuckets[b]; fCursorBucket = b;
    }
    void CursorForward() const noexcept {
        if (fCursorEntry->Next) {
            fCursorEntry = fCursorEntry->Next;
        } else {
            uint32_t b = fCursorBucket + 1;
            while (!fBuckets[b]) ++b;
            fCursorEntry = fBuckets[b];
            fCursorBucket = b;
        }
        ++fCursorPos;
    }
    void CursorBack() const noexcept {
        Entry* head = fBuckets[fCursorBucket];
        if (head == fCursorEntry) {
            uint32_t b = fCursorBucket;
            do --b; while (!fBuckets[b]);
            Entry* e = fBuckets[b];
            while (e->Next) e = e->Next;
            fCursorEntry = e;
            fCursorBucket = b;
        } else {
            Entry* e = head;
            while (e->Next != fCursorEntry) e = e->Next;
            fCursorEntry = e;
        }
        --fCursorPos;
    }
    const Entry* EntryAt(int index) const {
        if (index < 0 || uint32_t(index) >= fCount)
            RaiseHashtableError(Format("List index out of bounds (%d)", index));
        if (fCursorPos < 0) CursorToFirst();
        if (index == fCursorPos - 1) {
            CursorBack();
        } else {
            if (index < fCursorPos) CursorToFirst();
            while (fCursorPos < index) CursorForward();
        }
        return fCursorEntry;
    }

    uint32_t fCapacity;
    uint32_t fCollisions = 0;
    uint32_t fCount = 0;
    TGHashType fHashType = TGHashType::htDivision;
    std::vector<Entry*> fBuckets;
    const Entry* fKeyCursor = nullptr;
    int fUpdateCount = 0;
    float fLoadFactor = 0.75f;
    mutable int fCursorPos = -1;
    mutable Entry* fCursorEntry = nullptr;
    mutable uint32_t fCursorBucket = 0;
};

namespace detail {
// Shared walking state of the hash-table enumerators.
template <class Table>
class THashWalker {
public:
    using Entry = typename Table::Entry;
    THashWalker(const Table& table, bool keys) : fTable(&table), fKeys(keys) { ResetAll(); }

    int CountAll() const { return int(fRemaining); }
    bool HasMore() const { return fNext != nullptr; }
    void ResetAll() {
        fNext = fTable->FirstInEnumeration();
        fCurrent = nullptr;
        fRemaining = fTable->Count();
    }

protected:
    const Entry* Advance() {
        if (!fNext) RaiseHashtableError("No such element");
        fCurrent = fNext;
        fNext = fTable->NextInEnumeration(fNext);
        if (fRemaining) --fRemaining;
        return fCurrent;
    }
    const Table* fTable;
    bool fKeys;
    const Entry* fNext = nullptr;
    const Entry* fCurrent = nullptr;
    uint32_t fRemaining = 0;
};

template <class V>
struct TIsRef : std::false_type {};
template <class I>
struct TIsRef<TRef<I>> : std::true_type {};

struct TNoFace {};
}  // namespace detail

template <class Table>
class TGHashtableEnumerator;

template <class Table>
inline constexpr bool kSameKeyValue = std::is_same_v<typename Table::KeyType, typename Table::ValueType>;

// Enumerator over a table's keys or values (the keys flag chooses). When key
// and value types differ it offers both faces: the key face refuses to walk
// values ("Illegal NextElement Call, must be iterating over the keys"), the
// value face answers each entry's value. When they are the same type its one
// face answers keys or values as the flag says. Count is the number of
// elements not yet returned.
template <class Table>
class TGHashtableEnumerator final
    : public std::conditional_t<kSameKeyValue<Table>, detail::TNoFace,
                                TIteratorFace<TGHashtableEnumerator<Table>, typename Table::KeyType, TKeyFaceTag>>,
      public TIteratorFace<TGHashtableEnumerator<Table>, typename Table::ValueType, TValueFaceTag>,
      public detail::THashWalker<Table> {
    using Walker = detail::THashWalker<Table>;
    using K = typename Table::KeyType;
    using V = typename Table::ValueType;

public:
    TGHashtableEnumerator(const Table& table, bool keys) : Walker(table, keys) {}

    K CurrentOf(TKeyFaceTag) const { return this->fCurrent ? this->fCurrent->Key : K{}; }
    K NextOf(TKeyFaceTag) {
        if (!this->fKeys) RaiseHashtableError("Illegal NextElement Call, must be iterating over the keys");
        return this->Advance()->Key;
    }
    V CurrentOf(TValueFaceTag) const {
        if (!this->fCurrent) {
            if constexpr (detail::TIsRef<V>::value) RaiseHashtableError("No such element");
            return V{};
        }
        return Pick(this->fCurrent);
    }
    V NextOf(TValueFaceTag) { return Pick(this->Advance()); }

private:
    V Pick(const typename Table::Entry* e) const {
        if constexpr (kSameKeyValue<Table>) {
            if (this->fKeys) return e->Key;
        }
        return e->Value;
    }
};

// --- out-of-line members of TGCustomHashtable ---

template <class P, class V>
void TGCustomHashtable<P, V>::SetCapacity(uint32_t capacity) {
    if (capacity == fCapacity) return;
    InvalidateCursor();
    fKeyCursor = nullptr;
    if (capacity == 0) {
        ClearEntries();
        fBuckets.clear();
        fBuckets.shrink_to_fit();
        fCapacity = 0;
        return;
    }
    std::vector<Entry*> buckets(capacity, nullptr);
    uint32_t collisions = 0;
    for (int64_t b = int64_t(fCapacity) - 1; b >= 0; --b) {
        for (Entry* e = fBuckets[size_t(b)]; e;) {
            Entry* next = e->Next;
            uint32_t i = GHashIndex(fHashType, P::Code(e->Key), capacity);
            if (buckets[i]) ++collisions;
            e->BucketIndex = i;
            e->Next = buckets[i];
            buckets[i] = e;
            e = next;
        }
    }
    fBuckets.swap(buckets);
    fCapacity = capacity;
    fCollisions = collisions;
}

template <class P, class V>
void TGCustomHashtable<P, V>::SetHashType(TGHashType type) {
    if (fCount > 0) RaiseHashtableError("Cannot perform this operation with non-empty table");
    fHashType = type;
}

template <class P, class V>
void TGCustomHashtable<P, V>::SetLoadFactor(float factor) {
    // (0, 1]; zero or below would grow the table without end on the first Put.
    if (!(factor > 0.0f && factor <= 1.0f)) RaiseHashtableError("Load factor must be between 0.0 and 0.1");
    fLoadFactor = factor;
}

template <class P, class V>
V TGCustomHashtable<P, V>::Put(KeyArg key, V value) {
    if (P::IsNull(key)) RaiseHashtableError("Argument is null");
    if (fCapacity > 0) {
        uint32_t index = GHashIndex(fHashType, P::Code(key), fCapacity);
        if (Entry* e = FindIn(index, key)) {
            V old = std::move(e->Value);
            e->Value = std::move(value);
            Changed();
            return old;
        }
        // The new entry must keep Count below round(Capacity x LoadFactor):
        // 101 buckets at 0.75 take 75 entries and the 76th grows the table.
        if (fCount + 1 < Threshold()) {
            Entry* head = fBuckets[index];
            fBuckets[index] = new Entry{index, KeyType(key), std::move(value), head};
            ++fCount;
            if (head) ++fCollisions;
            if (fCursorPos >= 0 && fCursorBucket >= index) InvalidateCursor();
            Changed();
            return V{};
        }
    }
    Grow();
    V old = TGCustomHashtable::Put(key, std::move(value));
    Changed();
    return old;
}

template <class P, class V>
V TGCustomHashtable<P, V>::Remove(KeyArg key) {
    if (fCount == 0) RaiseHashtableError("Table is empty");
    uint32_t index = HashIndex(key, fCapacity);
    Entry* prev = nullptr;
    for (Entry* e = fBuckets[index]; e; prev = e, e = e->Next) {
        if (e->BucketIndex != index || !P::Equal(e->Key, key)) continue;
        if (fCursorPos > 0 && fCursorEntry == e && fCount > 1) CursorBack();
        else InvalidateCursor();
        if (fKeyCursor == e) fKeyCursor = NextInEnumeration(e);
        if (prev) prev->Next = e->Next;
        else fBuckets[index] = e->Next;
        if ((prev || fBuckets[index]) && fCollisions > 0) --fCollisions;
        --fCount;
        V value = std::move(e->Value);
        delete e;
        Changed();
        return value;
    }
    RaiseMissingKey(key);
}

template <class P, class V>
void TGCustomHashtable<P, V>::Clear() {
    ClearEntries();
    Changed();
}

template <class P, class V>
void TGCustomHashtable<P, V>::Assign(const TGCustomHashtable& source) {
    if (&source == this) return;
    struct TUpdate {
        TGCustomHashtable* t;
        ~TUpdate() { t->EndUpdate(); }
    } update{this};
    BeginUpdate();
    // Cleared first: the hash type can only change on an empty table.
    Clear();
    fLoadFactor = source.fLoadFactor;
    SetCapacity(source.fCapacity);
    fHashType = source.fHashType;
    for (const Entry& e : source) Put(e.Key, e.Value);
}

template <class P, class V>
auto TGCustomHashtable<P, V>::Keys() const -> TRef<KeyIterator> {
    return TRef<KeyIterator>(new TGHashtableEnumerator<TGCustomHashtable>(*this, true));
}

template <class P, class V>
auto TGCustomHashtable<P, V>::Values() const -> TRef<ValueIterator> {
    return TRef<ValueIterator>(new TGHashtableEnumerator<TGCustomHashtable>(*this, false));
}

// --- the concrete tables ---

template <class K, class V>
using TGHashtableEntry = TGHashEntry<K, V>;
template <class V>
using TGStringHashtableEntry = TGHashEntry<std::string, V>;
template <class I>
using TIStringHashtableEntry = TGHashEntry<std::string, TRef<I>>;

// Pointer- or integer-keyed table (keys compared by identity).
template <class K, class V>
class TGHashtable : public TGCustomHashtable<TGIdentityKey<K>, V> {
public:
    using TGCustomHashtable<TGIdentityKey<K>, V>::TGCustomHashtable;
    std::string ClassName() const override { return "TGHashtable"; }

    // Clears the linked list and appends one node per key (enumeration order).
    template <class LinkedList>
    void AssignToLinkedList(LinkedList& list) const {
        list.Clear();
        for (const auto& e : *this) list.Add(e.Key);
    }
};

// The integer-keyed table.
template <class V>
class TGHashIntTable : public TGHashtable<int32_t, V> {
public:
    using TGHashtable<int32_t, V>::TGHashtable;
    std::string ClassName() const override { return "TGHashIntTable"; }
};

// String-keyed table (exact, case-sensitive keys).
template <class V>
class TGStringHashtable : public TGCustomHashtable<TGStringKey, V> {
public:
    using TGCustomHashtable<TGStringKey, V>::TGCustomHashtable;
    std::string ClassName() const override { return "TGStringHashtable"; }

    // Clears, then files each string of the list with its object, inside one update.
    template <class StringList>
    void AssignFromStrings(const StringList& list) {
        this->BeginUpdate();
        struct TUpdate {
            TGStringHashtable* t;
            ~TUpdate() { t->EndUpdate(); }
        } update{this};
        this->Clear();
        for (int i = 0; i < list.Count(); ++i) this->Put(list.Strings(i), list.Objects(i));
    }
    // Clears the list and adds each key with its value as object (enumeration
    // order), inside the list's update.
    template <class StringList>
    void AssignToStrings(StringList& list) const {
        list.BeginUpdate();
        struct TUpdate {
            StringList* l;
            ~TUpdate() { l->EndUpdate(); }
        } update{&list};
        list.Clear();
        for (const auto& e : *this) list.AddObject(e.Key, e.Value);
    }
};

// String-keyed table of counted references: each entry holds one reference.
template <class I>
class TIStringHashTable : public TGStringHashtable<TRef<I>> {
    using Base = TGStringHashtable<TRef<I>>;

public:
    using Base::Base;
    using Base::Put;
    std::string ClassName() const override { return "TIStringHashTable"; }

    // Files the value; the replaced reference (or none) goes to `replaced`.
    void Put(std::string_view key, TRef<I> value, TRef<I>& replaced) { replaced = this->Put(key, std::move(value)); }

protected:
    std::string MissingKeyMessage(std::string_view key) const override { return Format("No such element: %s", key); }
};

}  // namespace ie
