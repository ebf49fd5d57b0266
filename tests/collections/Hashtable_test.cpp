// Hash tables: bucket functions, growth, both walking orders, cursors, errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collections/Hashtable.h"

namespace ie {
namespace {

struct TItem : TObject {
    explicit TItem(int v = 0) : V(v) {}
    int V;
};

struct TCountedItem : TCounted {
    explicit TCountedItem(std::string n) : Name(std::move(n)) {}
    std::string Name;
};

// Runs f and returns the message of the EGHashtableError it throws, or "<no error>" when f returns
// normally; other exception types are not caught here.
template <class F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const EGHashtableError& e) {
        return e.what();
    }
    return "<no error>";
}

// Drains the iterator and appends each key followed by one space, so a single key "abc" gives "abc
// ".
std::string JoinKeys(IIterator<std::string>& it) {
    std::string out;
    while (it.HasMoreElements()) out += it.NextElement() + " ";
    return out;
}

TEST(HashFunctions, WorkedValuesAndCodes) {
    EXPECT_EQ(GStringHashCode("abc"), 136518u);
    EXPECT_EQ(GStringHashCode(""), 0u);
    // 16 bytes and more: step = len div 8, positions 1, 1+step, ...
    std::string longKey = "abcdefghijklmnop";  // step 2: a c e g i k m o
    // The expected code is built here without the library: starting from 0, each sampled byte is
    // added after the running code is multiplied by 39.
    uint32_t code = 0;
    for (char c : std::string("acegikmo")) code = code * 39u + uint8_t(c);
    EXPECT_EQ(GStringHashCode(longKey), code);

    // Each row gives the bucket expected from one hash type for key k and n buckets; for division
    // 136518 mod 101 = 67, since 101 x 1351 = 136451.
    struct {
        TGHashType type;
        uint32_t k, n, want;
    } cases[] = {
        {TGHashType::htDivision, 136518, 101, 67},
        {TGHashType::htTruncation, 136518, 101, 13},
        {TGHashType::htMidSquare, 136518, 101, 42},
        {TGHashType::htFolding, 136518, 101, 23},
        // top bit cleared before use
        {TGHashType::htDivision, 0x80000000u + 136518, 101, 67},
        {TGHashType::htTruncation, 0x80000000u + 136518, 101, 13},
        {TGHashType::htFolding, 0x80000000u + 136518, 101, 23},
        // key shorter than the bucket count's digits: all digits
        {TGHashType::htTruncation, 57, 1000, 57},
        // square with few digits: all digits (7*7 = 49, h = 1 < d)
        {TGHashType::htMidSquare, 7, 101, 49},
        // single digit folds to itself
        {TGHashType::htFolding, 5, 101, 5},
    };
    // The type and key are streamed so that a failing row names itself.
    for (const auto& c : cases)
        EXPECT_EQ(GHashIndex(c.type, c.k, c.n), c.want) << int(c.type) << " " << c.k;
}

// Only the bound 0 <= index < n is checked here, including n = 1, where every key must land in
// bucket 0, and keys with the top bit set.
TEST(HashFunctions, EveryTypeStaysInRange) {
    for (auto type : {TGHashType::htTruncation, TGHashType::htDivision, TGHashType::htMidSquare,
                      TGHashType::htFolding})
        for (uint32_t n : {1u, 7u, 101u, 203u, 100003u})
            for (uint32_t k : {1u, 9u, 99999u, 0x7FFFFFFFu, 0xFFFFFFFFu, 123456789u})
                EXPECT_LT(GHashIndex(type, k, n), n);
}

TEST(StringHashtable, GrowthAtLoadFactorAndRetrieval) {
    TGStringHashtable<TItem*> t;  // 101 buckets, 0.75
    std::vector<TItem> items(500);
    // round(101 x 0.75) = 76, so 75 entries stay in 101 buckets and the 76th put grows the table
    // to 2 x 101 + 1 = 203; then round(203 x 0.75) = 152 sends it to 407 before entry 153.
    for (int i = 0; i < 75; ++i) t.Put("key" + std::to_string(i), &items[i]);
    EXPECT_EQ(t.Capacity(), 101u);
    t.Put("key75", &items[75]);
    EXPECT_EQ(t.Capacity(), 203u);
    for (int i = 76; i < 153; ++i) t.Put("key" + std::to_string(i), &items[i]);
    EXPECT_EQ(t.Capacity(), 407u);
    EXPECT_EQ(t.Count(), 153u);
    // Every value is still found after two rehashes, so growth refiles all entries under the new
    // bucket count.
    for (int i = 0; i < 153; ++i) EXPECT_EQ(t.Get("key" + std::to_string(i)), &items[i]);
}

TEST(StringHashtable, GrowingPutNotifiesPerLevel) {
    TGStringHashtable<TItem*> t(1);
    TItem a, b;
    int changes = 0;
    // OnChange receives the table itself as sender; counting the calls shows how many
    // notifications each put raises.
    t.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &t);
        ++changes;
    };
    // round(1 x 0.75) = 1 takes no entry: grow to 3, file (one notification),
    // then the growing put notifies again.
    t.Put("a", &a);
    EXPECT_EQ(t.Capacity(), 3u);
    EXPECT_EQ(changes, 2);
    t.Put("b", &b);  // round(3 x 0.75) = 2 is reached: 7 buckets
    EXPECT_EQ(t.Capacity(), 7u);
    EXPECT_EQ(changes, 4);
    // "a" is still found after both growths, 1 to 3 to 7 buckets.
    EXPECT_EQ(t.Get("a"), &a);
}

TEST(StringHashtable, KeysAreExactAndReplaceKeepsCount) {
    TGStringHashtable<TItem*> t;
    TItem a(1), b(2), c(3);
    // Put returns the value it displaced, or nullptr for a new key; keys that differ only in case
    // are separate entries.
    EXPECT_EQ(t.Put("Initial-Fact", &a), nullptr);
    EXPECT_EQ(t.Put("initial-fact", &b), nullptr);
    EXPECT_EQ(t.Count(), 2u);
    // Replacing returns the old value &a and leaves Count at 2.
    EXPECT_EQ(t.Put("Initial-Fact", &c), &a);
    EXPECT_EQ(t.Count(), 2u);
    EXPECT_EQ(t.Get("Initial-Fact"), &c);
    EXPECT_EQ(t.Get("initial-fact"), &b);
    // ContainsValue searches the stored values, so &a is no longer found once it has been
    // replaced.
    EXPECT_TRUE(t.ContainsValue(&b));
    EXPECT_FALSE(t.ContainsValue(&a));
}

TEST(StringHashtable, ErrorsAndEmptyKeys) {
    TGStringHashtable<TItem*> t;
    TItem a;
    TItem* out = nullptr;
    // On an empty table, Get and Remove report the empty table before they look at the key.
    EXPECT_EQ(ErrorOf([&] { t.Get("x"); }), "Table is empty");
    EXPECT_EQ(ErrorOf([&] { t.Remove("x"); }), "Table is empty");
    // An empty string key is refused on Put with "Argument is null".
    EXPECT_EQ(ErrorOf([&] { t.Put("", &a); }), "Argument is null");
    t.Put("x", &a);
    // TryGet, ContainsKey and Lookup answer no for the empty key instead of throwing, while Get
    // and Remove below throw.
    EXPECT_FALSE(t.TryGet("", out));
    EXPECT_FALSE(t.ContainsKey(""));
    EXPECT_EQ(t.Lookup(""), nullptr);
    EXPECT_EQ(ErrorOf([&] { t.Get(""); }), "Argument is null");
    EXPECT_EQ(ErrorOf([&] { t.Remove(""); }), "Argument is null");
    EXPECT_EQ(ErrorOf([&] { t.Get("y"); }), "No such element");
    EXPECT_EQ(ErrorOf([&] { t.Remove("y"); }), "No such element");
    // Indexed access needs 0 <= i < Count; with one entry both 1 and -1 are out, and the message
    // echoes the bad index.
    EXPECT_EQ(ErrorOf([&] { t.KeyAt(1); }), "List index out of bounds (1)");
    EXPECT_EQ(ErrorOf([&] { t.ValueAt(-1); }), "List index out of bounds (-1)");
    // The hash type can only be changed while the table is empty.
    EXPECT_EQ(ErrorOf([&] { t.SetHashType(TGHashType::htFolding); }),
              "Cannot perform this operation with non-empty table");
    EXPECT_EQ(ErrorOf([&] { t.SetLoadFactor(0.0f); }), "Load factor must be between 0.0 and 0.1");
    EXPECT_EQ(ErrorOf([&] { t.SetLoadFactor(-1.0f); }), "Load factor must be between 0.0 and 0.1");
    EXPECT_TRUE(t.TryGet("x", out));
    EXPECT_EQ(out, &a);
    EXPECT_EQ(t.Count(), 1u);  // failures left the table unchanged
    EXPECT_EQ(t.LoadFactor(), 0.75f);
}

TEST(StringHashtable, HashTypeChangesOnlyWhenEmpty) {
    TGStringHashtable<TItem*> t;
    TItem a;
    t.SetHashType(TGHashType::htMidSquare);
    t.Put("abc", &a);
    // With one entry, KeyAt(0) finds it whatever hash type placed it.
    EXPECT_EQ(t.KeyAt(0), "abc");
    EXPECT_THROW(t.SetHashType(TGHashType::htDivision), EGHashtableError);
    // Clear empties the table, which makes SetHashType allowed again.
    t.Clear();
    t.SetHashType(TGHashType::htDivision);
    EXPECT_EQ(t.HashType(), TGHashType::htDivision);
}

// Keys chosen by their division bucket in a 101-bucket table: "abc" -> 67.
// Integer keys make the buckets obvious: key k files into bucket k mod 101.
TEST(IntHashtable, EnumerationAndIndexedOrders) {
    TGHashIntTable<TItem*> t;
    TItem a;
    for (int k : {5, 106, 50, 207, 3}) t.Put(k, &a);  // buckets 5,5,50,5,3
    // Collisions counts the entries beyond the first in each bucket: bucket 5 holds three entries,
    // giving 2.
    EXPECT_EQ(t.Collisions(), 2u);

    std::vector<int> enumerated;
    // Range-for walks the buckets from the highest index down and each chain from its head. New
    // entries go on the head, so bucket 5 reads 207 106 5 and the whole order is 50, 207, 106, 5,
    // 3.
    for (const auto& e : t) enumerated.push_back(e.Key);
    EXPECT_EQ(enumerated, (std::vector<int>{50, 207, 106, 5, 3}));

    // Keys returns an iterator that follows the same order as range-for.
    auto keys = t.Keys();
    EXPECT_EQ(keys->Count(), 5);
    std::vector<int> viaIterator;
    while (keys->HasMoreElements()) viaIterator.push_back(keys->NextElement());
    EXPECT_EQ(viaIterator, enumerated);
    // This iterator's Count is the number still to be returned, so it reaches 0 after the walk,
    // while Current keeps the last key, 3.
    EXPECT_EQ(keys->Count(), 0);
    EXPECT_EQ(keys->Current(), 3);
    EXPECT_EQ(ErrorOf([&] { keys->NextElement(); }), "No such element");
    // Reset starts the walk again at the first enumerated key.
    keys->Reset();
    EXPECT_EQ(keys->NextElement(), 50);

    std::vector<int> indexed;
    // KeyAt numbers the entries the other way: buckets ascending, each chain from its head, giving
    // 3, then 207 106 5, then 50.
    for (int i = 0; i < int(t.Count()); ++i) indexed.push_back(t.KeyAt(i));
    EXPECT_EQ(indexed, (std::vector<int>{3, 207, 106, 5, 50}));
    // backwards, forwards again and random access give the same numbering
    for (int i = int(t.Count()) - 1; i >= 0; --i) EXPECT_EQ(t.KeyAt(i), indexed[size_t(i)]);
    EXPECT_EQ(t.KeyAt(4), 50);
    EXPECT_EQ(t.KeyAt(1), 207);

    std::vector<int> cursor;
    // ResetKeys and NextKey form the table's own cursor, which follows the enumeration order, not
    // the KeyAt order; NextKey past the end throws.
    t.ResetKeys();
    while (!t.AtEnd()) cursor.push_back(t.NextKey());
    EXPECT_EQ(cursor, enumerated);
    EXPECT_EQ(ErrorOf([&] { t.NextKey(); }), "No such element");

    // In int tables, key 0 is treated as a null key and is refused by Put and ContainsKey.
    EXPECT_EQ(ErrorOf([&] { t.Put(0, &a); }), "Argument is null");
    EXPECT_EQ(ErrorOf([&] { t.ContainsKey(0); }), "Argument is null");
}

TEST(IntHashtable, EmptyTableCursorIsAtEnd) {
    TGHashIntTable<TItem*> t;
    t.ResetKeys();
    EXPECT_TRUE(t.AtEnd());
    // Values on an empty table gives an iterator with nothing to return.
    EXPECT_FALSE(t.Values()->HasMoreElements());
    EXPECT_FALSE(t.ContainsKey(0));  // empty table answers before the key check
}

TEST(IntHashtable, RemoveAtCursorStepsBackAndKeepsNumbering) {
    TGHashIntTable<TItem*> t;
    TItem a;
    for (int k : {5, 106, 50, 207, 3}) t.Put(k, &a);
    // indexed: 3, 207, 106, 5, 50
    EXPECT_EQ(t.KeyAt(3), 5);
    t.Remove(5);  // the cursor's entry: it moves back to position 2
    EXPECT_EQ(t.KeyAt(2), 106);
    EXPECT_EQ(t.KeyAt(3), 50);
    // Bucket 5 now holds 207 and 106, which is one collision.
    EXPECT_EQ(t.Collisions(), 1u);
    t.Remove(207);  // head of bucket 5 -> 106 becomes head, still a chain of one
    EXPECT_EQ(t.Collisions(), 0u);
    std::vector<int> indexed;
    for (int i = 0; i < int(t.Count()); ++i) indexed.push_back(t.KeyAt(i));
    EXPECT_EQ(indexed, (std::vector<int>{3, 106, 50}));
    // a put before the cursor's bucket renumbers the entries
    t.Put(1, &a);
    // Key 1 files into bucket 1, ahead of bucket 3, so it takes index 0 and moves 106 from index 1
    // to index 2.
    EXPECT_EQ(t.KeyAt(2), 106);
    EXPECT_EQ(t.KeyAt(0), 1);
}

TEST(IntHashtable, CapacityChangeRehashesFromTheLastBucket) {
    TGHashIntTable<TItem*> t(10);
    TItem a;
    for (int k : {1, 11, 21, 2}) t.Put(k, &a);  // bucket 1: 21 11 1; bucket 2: 2
    EXPECT_EQ(t.Collisions(), 2u);
    t.SetCapacity(5);  // moved: 2 (-> 2), 21 (-> 1), 11 (-> 1), 1 (-> 1), each onto the head
    std::vector<int> order;
    for (const auto& e : t) order.push_back(e.Key);
    // Head insertion refilled bucket 1 in the order 21, 11, 1, so it now reads 1 11 21; the walk
    // starts at bucket 2.
    EXPECT_EQ(order, (std::vector<int>{2, 1, 11, 21}));
    EXPECT_EQ(t.Collisions(), 2u);
    // SetCapacity does not grow the table to fit Count; all four keys stay reachable in two
    // buckets.
    t.SetCapacity(2);  // smaller than Count is allowed
    EXPECT_EQ(t.Count(), 4u);
    for (int k : {1, 11, 21, 2}) EXPECT_TRUE(t.ContainsKey(k));
}

TEST(PointerHashtable, IdentityKeysAndBothFaces) {
    TItem k1, k2, v1, v2;
    TGHashtable<TItem*, TItem*> same;  // keys and values of one type: one face
    // Pointer keys are compared by address.
    same.Put(&k1, &v1);
    auto keys = same.Keys();
    EXPECT_EQ(keys->NextElement(), &k1);
    auto values = same.Values();
    EXPECT_EQ(values->NextElement(), &v1);

    TGHashtable<const void*, TItem*> mixed;
    mixed.Put(&k2, &v2);
    EXPECT_EQ(mixed.Get(&k2), &v2);
    EXPECT_EQ(ErrorOf([&] { mixed.Get(nullptr); }), "Argument is null");
    // the key face of an enumerator that walks values refuses
    auto valueWalker = mixed.Values();
    // The values iterator also exposes the key-typed iterator face, but NextElement through that
    // face throws because this walk is over values.
    auto asKeys = DynamicRefCast<IIterator<const void*>>(valueWalker);
    ASSERT_TRUE(asKeys);
    EXPECT_EQ(ErrorOf([&] { asKeys->NextElement(); }), "Illegal NextElement Call, must be iterating over the keys");
}

TEST(StringHashtable, EnumeratorFacesForStringKeys) {
    TGStringHashtable<TItem*> t;
    TItem a;
    t.Put("abc", &a);
    auto values = t.Values();
    // String keys behave the same way: the values walker is also an IStringIterator whose
    // NextElement throws, and the refused call still leaves &a for the value face to return.
    auto strings = DynamicRefCast<IStringIterator>(values);
    ASSERT_TRUE(strings);
    EXPECT_EQ(ErrorOf([&] { strings->NextElement(); }), "Illegal NextElement Call, must be iterating over the keys");
    EXPECT_EQ(values->NextElement(), &a);
    auto keys = t.Keys();
    EXPECT_EQ(JoinKeys(*keys), "abc ");
}

TEST(IStringHashTable, HoldsOneReferencePerEntry) {
    TRef<TCountedItem> a = MakeRef<TCountedItem>("a"), b = MakeRef<TCountedItem>("b");
    {
        // TIStringHashTable holds its values as TRef, so storing a raises its RefCount from 1 to
        // 2.
        TIStringHashTable<TCountedItem> t(11);
        t.Put("x", a);
        EXPECT_EQ(a->RefCount(), 2);
        TRef<TCountedItem> replaced;
        // The three-argument Put hands the replaced value back through replaced; once that local
        // is cleared, only the test holds a.
        t.Put("x", b, replaced);
        EXPECT_EQ(replaced, a);
        replaced = nullptr;
        EXPECT_EQ(a->RefCount(), 1);
        EXPECT_EQ(b->RefCount(), 2);
        // This table's missing-key message includes the key.
        EXPECT_EQ(ErrorOf([&] { t.Get("y"); }), "No such element: y");
        EXPECT_EQ(ErrorOf([&] { t.Remove("y"); }), "No such element: y");

        auto values = t.Values();
        // Current throws before the first NextElement; after the last element it keeps returning
        // that element.
        EXPECT_EQ(ErrorOf([&] { values->Current(); }), "No such element");
        EXPECT_EQ(values->NextElement(), b);
        EXPECT_EQ(values->Current(), b);
        EXPECT_EQ(ErrorOf([&] { values->NextElement(); }), "No such element");

        t.Put("z", a);
        // Remove returns the removed value and drops the table's reference to it.
        EXPECT_EQ(t.Remove("z"), a);
        EXPECT_EQ(a->RefCount(), 1);
    }
    EXPECT_EQ(b->RefCount(), 1);  // the table's destruction released its references
}

TEST(StringHashtable, UpdatesNotifyOnceAndAssignCopiesSettings) {
    TGStringHashtable<TItem*> src(7);
    TItem a, b, c;
    src.SetHashType(TGHashType::htFolding);
    src.Put("a", &a);
    src.Put("b", &b);
    src.Put("c", &c);

    TGStringHashtable<TItem*> dst;
    dst.Put("old", &a);
    int changes = 0;
    dst.OnChange = [&](TObject*) { ++changes; };
    // Assign replaces all contents, copies capacity and hash type from the source, and raises a
    // single notification.
    dst.Assign(src);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dst.Capacity(), 7u);
    EXPECT_EQ(dst.HashType(), TGHashType::htFolding);
    EXPECT_EQ(dst.Count(), 3u);
    EXPECT_FALSE(dst.ContainsKey("old"));
    EXPECT_EQ(dst.Get("b"), &b);

    changes = 0;
    // BeginUpdate nests: notifications are held until the matching outermost EndUpdate, which
    // sends one.
    dst.BeginUpdate();
    dst.BeginUpdate();
    dst.Remove("a");
    dst.EndUpdate();
    EXPECT_EQ(changes, 0);
    dst.EndUpdate();
    EXPECT_EQ(changes, 1);
}

TEST(StringHashtable, ZeroCapacityGrowsOnFirstPut) {
    TGStringHashtable<TItem*> t(0);
    TItem a;
    // A table with zero buckets answers queries as empty.
    EXPECT_FALSE(t.ContainsKey("a"));
    t.Put("a", &a);
    EXPECT_EQ(t.Capacity(), 3u);  // 0 -> 1 -> 3
    EXPECT_EQ(t.Get("a"), &a);
}

}  // namespace
}  // namespace ie
