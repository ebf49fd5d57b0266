// Interface lists, queues and stacks, linked lists, ordered lists, owned collections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collections/Collection.h"
#include "collections/Hashtable.h"
#include "collections/InterfaceList.h"
#include "collections/LinkedLists.h"

namespace ie {
namespace {

// Reference-counted element; its Text names it in the notification log.
struct TToken : TCounted {
    explicit TToken(std::string t = "") : Text(std::move(t)) {}
    std::string Text;
};

// Works like the hashtable helper but catches the exception type E given as a template argument.
template <class E, class F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "<no error>";
}

// Records every notification as "+text" or "-text".
class TWatchedList : public TIList<TToken> {
public:
    // Grows with each Notify call; tests clear it to watch a single operation.
    std::string Log;

protected:
    // Called after the list changes, so Count() already includes an added item and excludes a
    // removed one: adding a first item logs "+a(1)". A null item logs as "nil".
    void Notify(const TRef<TToken>& item, TListNotification action) override {
        Log += (action == TListNotification::lnAdded ? "+" : "-") + (item ? item->Text : "nil") + "(" + std::to_string(Count()) + ")";
    }
    // Clone builds its copy through NewInstance, so overriding it makes clones TWatchedList too.
    TRef<TIFixedList<TToken>> NewInstance() const override { return TRef<TIFixedList<TToken>>(new TWatchedList()); }
};

TEST(InterfaceList, ReferencesAndNotifications) {
    auto a = MakeRef<TToken>("a"), b = MakeRef<TToken>("b"), c = MakeRef<TToken>("c");
    TRef<TWatchedList> list = MakeRef<TWatchedList>();
    // Add returns the index of the new item.
    EXPECT_EQ(list->Add(a), 0);
    list->Add(b);
    list->Insert(0, c);
    // The list holds a TRef, so a's count is 2.
    EXPECT_EQ(a->RefCount(), 2);
    EXPECT_EQ(list->Log, "+a(1)+b(2)+c(3)");
    // After Insert(0, c) the order is c, a, b.
    EXPECT_EQ(list->IndexOf(b.Get()), 2);
    EXPECT_EQ(list->First(), c);
    EXPECT_EQ(list->Last(), b);

    list->SetItems(2, a);  // no hook; releases b
    EXPECT_EQ(b->RefCount(), 1);
    EXPECT_EQ(list->Remove(c.Get()), 0);  // no hook
    EXPECT_EQ(list->Remove(c.Get()), -1);
    EXPECT_EQ(list->Log, "+a(1)+b(2)+c(3)");

    list->Add(c);
    list->Log.clear();
    // Before Clear the list is a, a, c: a replaced b, c was removed from the front, then c was
    // added again. Deleting item 0 each time logs the remaining count.
    list->Clear();  // deletes item 0 until empty
    EXPECT_EQ(list->Log, "-a(2)-a(1)-c(0)");
    EXPECT_EQ(a->RefCount(), 1);

    // The index checks report the failing index; Insert allows 0..Count, so index 1 fails on an
    // empty list.
    EXPECT_EQ(ErrorOf<EListError>([&] { list->Items(0); }), "List index out of bounds (0)");
    EXPECT_EQ(ErrorOf<EListError>([&] { list->Insert(1, a); }), "List index out of bounds (1)");
    EXPECT_EQ(ErrorOf<EListError>([&] { list->Delete(-1); }), "List index out of bounds (-1)");
}

TEST(InterfaceList, CloneIsSameClassWithSameItems) {
    auto a = MakeRef<TToken>("a");
    TRef<TWatchedList> list = MakeRef<TWatchedList>();
    list->Add(a);
    list->Add(nullptr);  // items may be absent
    TRef<TIFixedList<TToken>> copy = list->Clone();
    auto watched = DynamicRefCast<TWatchedList>(copy);
    ASSERT_TRUE(watched);
    EXPECT_EQ(watched->Count(), 2);
    EXPECT_EQ(watched->Items(0), a);
    EXPECT_FALSE(watched->Items(1));
    // The copy was filled through Add, so its own Log shows both items.
    EXPECT_EQ(watched->Log, "+a(1)+nil(2)");  // assigned through Add
    // a is held by the test, the list and the copy.
    EXPECT_EQ(a->RefCount(), 3);
    copy = nullptr;
    watched = nullptr;
    EXPECT_EQ(a->RefCount(), 2);
}

TEST(InterfaceList, QueueAndStackDisciplines) {
    TIStack<TToken> stack;
    TIQueue<TToken> queue;
    // These lists report "list is empty" in lower case; the linked and ordered lists below spell
    // it "List is empty".
    EXPECT_EQ(ErrorOf<EListError>([&] { stack.Pop(); }), "list is empty");
    EXPECT_EQ(ErrorOf<EListError>([&] { queue.Peek(); }), "list is empty");
    std::string popped;
    for (int i = 0; i < 100; ++i) {
        stack.Push(MakeRef<TToken>(std::to_string(i)));
        queue.Push(MakeRef<TToken>(std::to_string(i)));
    }
    EXPECT_EQ(stack.Peek()->Text, "99");
    EXPECT_EQ(queue.Peek()->Text, "0");
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(stack.Pop()->Text, std::to_string(99 - i));
        EXPECT_EQ(queue.Pop()->Text, std::to_string(i));
    }
    queue.Push(MakeRef<TToken>("x"));
    // 100 pushes minus 60 pops plus "x" leaves 41 items, with "60" at the front.
    EXPECT_EQ(queue.Count(), 41);
    EXPECT_EQ(queue.Items(0)->Text, "60");
    EXPECT_EQ(queue.Last()->Text, "x");
    EXPECT_FALSE(stack.IsEmpty());
}

TEST(LinkedList, QueueStackAndCursor) {
    TGQueue<int> queue;
    TGStack<int> stack;
    for (int i = 1; i <= 4; ++i) {
        queue.Push(i);
        stack.Push(i);
    }
    // Iteration from begin to end starts at the node Pop would return: insertion order for the
    // queue, reverse order for the stack.
    std::vector<int> q(queue.begin(), queue.end()), s(stack.begin(), stack.end());
    EXPECT_EQ(q, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(s, (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(queue.Peek(), 1);
    EXPECT_EQ(stack.Pop(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(queue.Items(i), i + 1);  // sequential through the cache
    EXPECT_EQ(queue.Items(1), 2);                                  // backwards restarts at the head

    TGStack<int> copy;
    copy.Push(9);
    copy.AddCopies(stack);  // keeps the source's order before the old head
    std::vector<int> c(copy.begin(), copy.end());
    EXPECT_EQ(c, (std::vector<int>{3, 2, 1, 9}));

    // Nodes(i) returns the i-th node itself, and DeleteNode unlinks that node by address.
    auto* second = queue.Nodes(1);
    queue.DeleteNode(second);
    std::vector<int> afterDelete(queue.begin(), queue.end());
    EXPECT_EQ(afterDelete, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(queue.Items(1), 3);
    // SetNodes replaces the node at index 2, which is the tail of 1, 3, 4.
    queue.SetNodes(2, new TSQNode<int>(7));
    EXPECT_EQ(queue.Tail()->Item, 7);
    // Placing 5 at Head makes it the next element Pop returns; after that pop, 1, 3, 7 remain.
    queue.InsertNode(new TSQNode<int>(5), queue.Head());
    EXPECT_EQ(queue.Pop(), 5);
    EXPECT_EQ(queue.Count(), 3);
}

TEST(LinkedList, Errors) {
    TGQueue<int> list;
    TSQNode<int> stranger(1);
    EXPECT_EQ(ErrorOf<EListError>([&] { list.Pop(); }), "List is empty");
    EXPECT_EQ(ErrorOf<EListError>([&] { list.Peek(); }), "List is empty");
    EXPECT_EQ(ErrorOf<EListError>([&] { list.FindPredecessor(&stranger); }), "List is empty");
    list.Push(1);
    // With one node, index 1 is out of range; DeleteNode(nullptr) gives the same "Invalid Index".
    EXPECT_EQ(ErrorOf<EListError>([&] { list.Nodes(1); }), "Invalid Index");
    EXPECT_EQ(ErrorOf<EListError>([&] { list.DeleteNode(nullptr); }), "Invalid Index");
    // A node that is not linked into this list is refused, and Count stays 1.
    EXPECT_EQ(ErrorOf<EListError>([&] { list.DeleteNode(&stranger); }), "Cannot find node within list");
    EXPECT_EQ(list.Count(), 1);
}

TEST(LinkedList, ChangeNotificationsAndHashKeys) {
    TGQueue<int> list;
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    TGHashIntTable<TObject*> table;
    TObject o;
    for (int k : {3, 104, 7}) table.Put(k, &o);
    // Keys 3 and 104 share bucket 3 (104 mod 101) and 7 is in bucket 7; the list receives the
    // enumeration order, highest bucket first and chain head first.
    table.AssignToLinkedList(list);
    std::vector<int> keys(list.begin(), list.end());
    EXPECT_EQ(keys, (std::vector<int>{7, 104, 3}));  // enumeration order
    EXPECT_EQ(changes, 4);                            // clear + three additions
    list.BeginUpdate();
    list.Pop();
    list.Pop();
    list.EndUpdate();
    // Two pops inside one update produce a single notification.
    EXPECT_EQ(changes, 5);
}

TEST(OrderedList, DisciplinesAndAssign) {
    TQQueue<int> queue;
    TQStack<int> stack;
    EXPECT_EQ(ErrorOf<EListError>([&] { queue.Pop(); }), "List is empty");
    EXPECT_EQ(ErrorOf<EListError>([&] { stack.Peek(); }), "List is empty");
    for (int i = 1; i <= 3; ++i) {
        queue.Push(i);
        stack.Push(i);
    }
    EXPECT_EQ(queue.Pop(), 1);
    EXPECT_EQ(stack.Pop(), 3);
    EXPECT_EQ(stack.Peek(), 2);

    TGQueue<int> linked;
    linked.Push(8);
    linked.Push(9);
    // Assign accepts a linked queue and copies its elements from front to back.
    stack.Assign(&linked);
    EXPECT_EQ(stack.List(), (std::vector<int>{8, 9}));
    queue.Assign(&stack);
    EXPECT_EQ(queue.Peek(), 8);
    auto it = queue.Iterator();
    EXPECT_EQ(it->Count(), 2);

    TObject other;
    // Assign refuses other classes with EConvertError naming the source and target, and uses "nil"
    // for a null source.
    EXPECT_EQ(ErrorOf<EConvertError>([&] { queue.Assign(&other); }), "Error assigning TObject to TQQueue");
    EXPECT_EQ(ErrorOf<EConvertError>([&] { stack.Assign(nullptr); }), "Error assigning nil to TQStack");
}

TEST(ListIterator, WalksAPlainList) {
    std::vector<int> items{4, 5};
    TRef<IIterator<int>> it(new TListIterator<int>(items));
    EXPECT_EQ(it->Count(), 2);
    EXPECT_EQ(it->NextElement(), 4);
    EXPECT_EQ(it->Current(), 4);
    EXPECT_EQ(it->NextElement(), 5);
    // Unlike the hashtable iterator, this Count stays the list size after elements are taken.
    EXPECT_EQ(it->Count(), 2);
    EXPECT_EQ(ErrorOf<EListError>([&] { it->NextElement(); }), "No such element");
    it->Reset();
    EXPECT_TRUE(it->HasMoreElements());
}

TEST(Collection, NamesLinksAndOwnership) {
    TGCollection coll;
    TGCollectionItem* a = coll.Add();
    TGCollectionItem* b = coll.Add();
    TGCollectionItem* c = coll.Add();
    a->SetDisplayName("low");
    b->SetDisplayName("Low");
    // IndexOfName compares case-sensitively, so "LOW" is not found.
    EXPECT_EQ(coll.IndexOfName("Low"), 1);
    EXPECT_EQ(coll.IndexOfName("LOW"), -1);
    // When no name has been set, DisplayName gives the class name.
    EXPECT_EQ(c->DisplayName(), "TGCollectionItem");

    // Link records the link on both items and ignores a repeated link.
    a->Link(b);
    a->Link(b);  // no duplicates
    a->Link(c);
    EXPECT_EQ(a->LinkCount(), 2);
    EXPECT_EQ(b->LinkCount(), 1);
    EXPECT_EQ(b->Links(0), a);
    // Unlinking from either side removes both records, and an item left with no links drops its
    // link list.
    b->Unlink(a);
    EXPECT_FALSE(b->HasLinkList());
    EXPECT_EQ(a->LinkCount(), 1);
    // Deleting c removes it from a's links; a and b keep indexes 0 and 1.
    coll.Delete(2);  // the destroyed item leaves its links
    EXPECT_FALSE(a->HasLinkList());
    EXPECT_EQ(coll.Count(), 2);
    EXPECT_EQ(b->Index(), 1);

    TGStringList<> names;
    coll.AssignToStrings(names);
    // Each name is followed by "\r\n", and each line's object is its collection item.
    EXPECT_EQ(names.Text(), "low\r\nLow\r\n");
    EXPECT_EQ(names.Objects(1), b);
}

}  // namespace
}  // namespace ie
