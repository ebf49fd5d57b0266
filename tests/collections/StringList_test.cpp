// String lists: comparisons, sorted insertion and search, ownership, events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collections/Hashtable.h"
#include "collections/StringList.h"

namespace ie {
namespace {

// Increments the shared counter when destroyed, so tests can count how many objects were freed.
struct TTracked : TObject {
    explicit TTracked(int* deaths) : Deaths(deaths) {}
    ~TTracked() override { ++*Deaths; }
    int* Deaths;
};

struct TCountedItem : TCounted {};

// Returns the EListError message thrown by f, or "<no error>".
template <class F>
std::string ListErrorOf(F&& f) {
    try {
        f();
    } catch (const EListError& e) {
        return e.what();
    }
    return "<no error>";
}

// Joins the item strings with single spaces, in iteration order.
template <class List>
std::string Render(const List& list) {
    std::string out;
    for (const auto& item : list) out += (out.empty() ? "" : " ") + item.String;
    return out;
}

TEST(StringCompare, Kinds) {
    struct {
        uint8_t kind;
        const char *a, *b;
        int want;
    } cases[] = {
        {0, "abc", "ABC", 1},   {0, "ABC", "ABC", 0}, {0, "ab", "abc", -1},
        {1, "abc", "ABC", 0},   {1, "_", "a", 1},      // ASCII folded to upper: '_' above 'A'
        {2, "abc", "ABC", -1},  {2, "abc", "abd", -1}, {2, "B", "a", 1},
        {3, "abc", "ABC", 0},   {3, "_x", "0", -1},    {3, "9", "a", -1},   {3, "Z", "a", 1},
        {3, "~", "0", -1},      {3, "ab", "abc", -1},
        {3, "Ärger", "ärger", 0}, {3, "Дом", "дом", 0}, {3, "z", "ä", -1},  // non-ASCII letters after ASCII
        {2, "дом", "Дом", -1},
    };
    for (const auto& c : cases) {
        // CompareFunctionOf maps a kind to a comparer, and only the sign of its result is checked.
        // Kind 0 orders by byte, 1 folds ASCII to upper case, 2 orders by letter first with lower
        // case before upper, and 3 ignores case, non-ASCII letters included, and sorts
        // punctuation, then digits, then letters.
        const int r = CompareFunctionOf(c.kind)(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.want) << int(c.kind) << " " << c.a << " " << c.b;
    }
}

TEST(StringList, SortedFindFollowsCompareKind) {
    TGStringList<> list;
    list.SetSorted(true);
    for (const char* s : {"delta", "Alpha", "charlie", "abc", "Bravo"}) list.Add(s);
    // The default comparison ignores case, which puts abc before Alpha.
    EXPECT_EQ(Render(list), "abc Alpha Bravo charlie delta");
    int index = -1;
    // Find searches a sorted list and returns true with the index when it finds a match.
    EXPECT_TRUE(list.Find("ABC", index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list.IndexOf("CHARLIE"), 3);
    EXPECT_FALSE(list.Find("beta", index));
    EXPECT_EQ(index, 2);  // insertion point

    list.SetCompareKind(0);  // re-sorts by bytes
    // Byte order puts upper case before lower case.
    EXPECT_EQ(Render(list), "Alpha Bravo abc charlie delta");
    EXPECT_FALSE(list.Find("ABC", index));
    EXPECT_EQ(list.IndexOf("ABC"), -1);
}

TEST(StringList, UnsortedIndexOfUsesCompareKind) {
    TGStringList<> list;
    list.Add("Initial-Fact");
    list.Add("initial-fact");
    // An unsorted list searches from the front and also uses the compare kind.
    EXPECT_EQ(list.IndexOf("INITIAL-FACT"), 0);
    list.SetCompareKind(0);
    EXPECT_EQ(list.IndexOf("initial-fact"), 1);
    EXPECT_EQ(list.IndexOf("INITIAL-FACT"), -1);
}

TEST(StringList, Duplicates) {
    TGStringList<> list;
    list.SetSorted(true);
    list.Add("b");
    list.Add("a");
    // Under the default duplicates rule an equal string is ignored ("B" equals "b" under the
    // default comparison) and Add returns the existing index.
    EXPECT_EQ(list.Add("B"), 1);  // ignore: existing index, nothing added
    EXPECT_EQ(list.Count(), 2);

    list.SetDuplicates(TDuplicates::dupError);
    // dupError throws and leaves Count at 2.
    EXPECT_EQ(ListErrorOf([&] { list.Add("A"); }), "String list does not allow duplicates");
    EXPECT_EQ(list.Count(), 2);

    list.SetDuplicates(TDuplicates::dupAccept);
    list.Add("B");
    list.Add("b");
    EXPECT_EQ(list.Count(), 4);
    int index = -1;
    EXPECT_TRUE(list.Find("b", index));
    EXPECT_EQ(index, 1);  // the first of the equal items
    EXPECT_EQ(list.Strings(0), "a");
}

TEST(StringList, Errors) {
    TGStringList<> list;
    list.Add("x");
    EXPECT_EQ(ListErrorOf([&] { list.Strings(1); }), "List index out of bounds (1)");
    EXPECT_EQ(ListErrorOf([&] { list.Delete(-1); }), "List index out of bounds (-1)");
    // Insert allows indexes 0..Count, so 2 is out of range with one item.
    EXPECT_EQ(ListErrorOf([&] { list.Insert(2, "y"); }), "List index out of bounds (2)");
    EXPECT_EQ(ListErrorOf([&] { list.Exchange(0, 3); }), "List index out of bounds (3)");
    list.SetSorted(true);
    // Positional writes are refused while the list is sorted.
    EXPECT_EQ(ListErrorOf([&] { list.Insert(0, "y"); }), "Operation not allowed on sorted list");
    EXPECT_EQ(ListErrorOf([&] { list.SetStrings(0, "y"); }), "Operation not allowed on sorted list");
    EXPECT_EQ(Render(list), "x");
}

TEST(StringList, OwnershipFreesObjectsAndData) {
    int deaths = 0;
    {
        TGStringList<TTracked, TTracked> list;
        list.SetOwnsObjects(true);
        list.SetOwnsData(true);
        list.AddObjectData("a", new TTracked(&deaths), new TTracked(&deaths));
        list.AddObjectData("b", new TTracked(&deaths), nullptr);
        list.AddObject("c", new TTracked(&deaths));
        // Deleting "a" frees both its object and its data, which makes 2 deaths.
        list.Delete(0);
        EXPECT_EQ(deaths, 2);
        list.SetObjects(0, new TTracked(&deaths));  // replacing frees the old object
        EXPECT_EQ(deaths, 3);
        TTracked* kept = new TTracked(&deaths);
        list.AddObject("d", kept);
        // Extract removes item 2 and returns its object without freeing it.
        EXPECT_EQ(list.Extract(2), kept);  // extraction frees nothing
        delete kept;
        EXPECT_EQ(deaths, 4);
        list.Clear();
        // Clear frees the two remaining objects, b's replacement and c's.
        EXPECT_EQ(deaths, 6);
        list.AddObject("e", new TTracked(&deaths));
    }
    EXPECT_EQ(deaths, 7);  // destruction frees owned objects
}

TEST(StringList, CountedDataIsHeld) {
    auto ref = MakeRef<TCountedItem>();
    TIStringList<TCountedItem> list;
    list.AddObjectData("a", nullptr, ref);
    // TIStringList holds data as TRef, so storing ref raises its RefCount to 2 and clearing the
    // data lowers it again.
    EXPECT_EQ(ref->RefCount(), 2);
    list.SetData(0, nullptr);
    EXPECT_EQ(ref->RefCount(), 1);
}

TEST(StringList, EventsAndUpdates) {
    TGStringList<> list;
    std::string log;
    list.OnChanging = [&](TObject*) { log += "<"; };
    list.OnChange = [&](TObject*) { log += ">"; };
    list.Add("a");
    list.Exchange(0, 0);
    // Each change fires OnChanging before it and OnChange after it, even an Exchange of an item
    // with itself.
    EXPECT_EQ(log, "<><>");
    log.clear();
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add("b");
    list.Delete(0);
    list.EndUpdate();
    list.EndUpdate();
    // Inside nested updates the events are held, and the outermost EndUpdate fires one pair.
    EXPECT_EQ(log, "<>");
}

TEST(StringList, ForEachVisitsBackwardsThroughTheFilter) {
    TGStringList<> list;
    for (const char* s : {"a", "bb", "c", "dd"}) list.Add(s);
    std::vector<std::string> seen;
    int arg = 7;
    list.ForEach(
        [&](TGStringList<>& l, int i, const std::string& s, void* a, TObject*) {
            EXPECT_EQ(&l, &list);
            EXPECT_EQ(a, &arg);
            seen.push_back(std::to_string(i) + s);
        },
        [](TGStringList<>&, int, const std::string& s, void*, TObject*) { return s.size() == 2; }, &arg);
    // ForEach walks from the last index down and runs the action only where the filter returns
    // true, passing the list, the index, the string, the extra argument and the object.
    EXPECT_EQ(seen, (std::vector<std::string>{"3dd", "1bb"}));
}

TEST(StringList, CapacityGrowth) {
    TGStringList<> list;
    std::vector<int> capacities;
    for (int i = 0; i < 120; ++i) {
        list.Add(std::to_string(i));
        if (capacities.empty() || capacities.back() != list.Capacity()) capacities.push_back(list.Capacity());
    }
    // The capacity grows by 4 while it is at most 8, by 16 up to 64, and then by a quarter of
    // itself: 76 + 19 = 95, 95 + 23 = 118, 118 + 29 = 147.
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118, 147}));
}

TEST(StringList, TextAndAssign) {
    TGStringList<> list;
    // SetText accepts \r\n, \n or a bare \r as line ends; Text writes \r\n after every line, the
    // last one included.
    list.SetText("one\r\ntwo\nthree\r");
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Text(), "one\r\ntwo\r\nthree\r\n");

    TObject marker;
    TGStringList<> sortedSource;
    sortedSource.SetCompareKind(0);
    sortedSource.SetSorted(true);
    sortedSource.AddObjectData("b", nullptr, &marker);
    sortedSource.Add("B");
    sortedSource.Add("a");

    TGStringList<> target;
    target.SetSorted(true);
    target.Assign(sortedSource);  // sorted into sorted: source order kept
    EXPECT_EQ(Render(target), "B a b");
    // Assign also copies the compare kind, here byte order.
    EXPECT_EQ(target.CompareKind(), 0);
    // Data travels with its string: the marker set on "b" is found at b's new index 2.
    EXPECT_EQ(target.IndexOfData(&marker), 2);
}

TEST(StringList, IteratorFaces) {
    TObject a, b;
    TGStringList<> list;
    list.AddObject("x", &a);
    list.AddObject("y", &b);
    // One enumerator serves both strings and objects from a single shared position, so after "x"
    // the object face returns y's object.
    auto strings = list.StringsIterator();
    EXPECT_EQ(strings->Count(), 2);
    EXPECT_EQ(strings->NextElement(), "x");
    auto objects = DynamicRefCast<IIterator<TObject*>>(strings);
    ASSERT_TRUE(objects);
    EXPECT_EQ(objects->NextElement(), &b);  // one shared position
    EXPECT_EQ(strings->Current(), "y");
    EXPECT_FALSE(strings->HasMoreElements());
    // Count stays the list size after the walk.
    EXPECT_EQ(strings->Count(), 2);
    EXPECT_EQ(ListErrorOf([&] { strings->NextElement(); }), "No such element");
}

TEST(StringHashtable, AssignsToAndFromStringLists) {
    TObject a, b;
    TGStringHashtable<TObject*> table;
    TGStringList<> list;
    list.AddObject("k1", &a);
    list.AddObject("k2", &b);
    // AssignFromStrings files each string as a key with its object as the value.
    table.AssignFromStrings(list);
    EXPECT_EQ(table.Get("k2"), &b);

    TGStringList<> out;
    out.Add("stale");
    // AssignToStrings replaces the list's contents, so "stale" is gone.
    table.AssignToStrings(out);
    ASSERT_EQ(out.Count(), 2);
    EXPECT_EQ(out.Objects(out.IndexOf("k1")), &a);
    EXPECT_EQ(out.IndexOf("stale"), -1);
}

}  // namespace
}  // namespace ie
