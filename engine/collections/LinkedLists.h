// Singly linked lists of object references (the list owns its nodes, never
// the items), with queue and stack disciplines; and the ordered lists
// (`TQQueue`, `TQStack`) kept in a plain array.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "collections/Iterators.h"
#include "collections/Object.h"
#include "values/Counted.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

[[noreturn]] void RaiseListError(const std::string& message);

template <class T>
class TSQNode : public TObject {
public:
    explicit TSQNode(T item = T{}) : Item(std::move(item)) {}
    std::string ClassName() const override { return "TSQNode"; }
    T Item;
    TSQNode* Next = nullptr;
};

// Head, tail and count, with a position cache that makes sequential
// indexing O(1) per step. Failures raise EListError.
template <class T>
class TGCustomLinkedList : public TObject {
public:
    using Node = TSQNode<T>;

    TGCustomLinkedList() = default;
    TGCustomLinkedList(const TGCustomLinkedList&) = delete;
    TGCustomLinkedList& operator=(const TGCustomLinkedList&) = delete;
    ~TGCustomLinkedList() override {
        OnChange = nullptr;
        FreeNodes();
    }
    std::string ClassName() const override { return "TGCustomLinkedList"; }

    TNotifyEvent OnChange;  // after a change, unless an update is in progress

    int Count() const noexcept { return fCount; }
    bool IsEmpty() const noexcept { return fCount == 0; }
    Node* Head() const noexcept { return fHead; }
    Node* Tail() const noexcept { return fTail; }

    // Node at index ("Invalid Index" outside 0 .. Count-1); walks on from the
    // cached position when it is not past the index.
    Node* Nodes(int index) const {
        if (index < 0 || index >= fCount) RaiseListError("Invalid Index");
        Node* node = fHead;
        int i = 0;
        if (fCacheIndex >= 0 && index >= fCacheIndex) {
            node = fCacheNode;
            i = fCacheIndex;
        }
        for (; i < index; ++i) node = node->Next;
        fCacheIndex = index;
        fCacheNode = node;
        return node;
    }
    const T& Items(int index) const { return Nodes(index)->Item; }
    // Puts `node` in the place of the node at index, which is destroyed.
    void SetNodes(int index, Node* node) {
        Node* old = Nodes(index);
        Node* prev = index > 0 ? Nodes(index - 1) : nullptr;
        node->Next = old->Next;
        if (prev) prev->Next = node;
        else fHead = node;
        if (fTail == old) fTail = node;
        delete old;
        Invalidate();
        Changed();
    }

    // Appends a node for every item of the source, in its order.
    virtual void AddCopies(const TGCustomLinkedList& source) {
        BeginUpdate();
        for (Node* n = source.fHead; n; n = n->Next) InsertNode(CreateNode(n->Item), nullptr);
        EndUpdate();
    }
    void BeginUpdate() noexcept { ++fUpdateCount; }
    void EndUpdate() {
        if (fUpdateCount > 0 && --fUpdateCount == 0) Changed();
    }
    virtual void Clear() {
        FreeNodes();
        Changed();
    }
    // Creates a node for the item and attaches it (at the tail here).
    Node* Add(T item) {
        Node* node = CreateNode(std::move(item));
        Attach(node);
        return node;
    }
    // Unlinks and destroys the node ("Invalid Index" for none; "Cannot find
    // node within list" for a node of another list).
    void DeleteNode(Node* node) {
        if (!node) RaiseListError("Invalid Index");
        Node* prev = FindPredecessor(node);
        Unlink(prev, node);
        delete node;
        Changed();
    }
    // The node before `node` (nullptr for the head).
    Node* FindPredecessor(const Node* node) const {
        if (fCount == 0) RaiseListError("List is empty");
        if (!node) RaiseListError("Invalid Index");
        Node* prev = nullptr;
        for (Node* n = fHead; n; prev = n, n = n->Next)
            if (n == node) return prev;
        RaiseListError("Cannot find node within list");
    }
    // Links `node` before `before`, or at the tail when `before` is nullptr.
    void InsertNode(Node* node, Node* before) {
        if (!before) {
            node->Next = nullptr;
            if (fTail) fTail->Next = node;
            else fHead = node;
            fTail = node;
        } else {
            Node* prev = FindPredecessor(before);
            node->Next = before;
            if (prev) prev->Next = node;
            else fHead = node;
        }
        ++fCount;
        Invalidate();
        Changed();
    }
    virtual Node* CreateNode(T item) { return new Node(std::move(item)); }
    // The head's item ("List is empty").
    const T& Peek() const {
        if (fCount == 0) RaiseListError("List is empty");
        return fHead->Item;
    }

    // Range-for over the items, head first.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;
        const_iterator() = default;
        explicit const_iterator(const Node* n) : fNode(n) {}
        const T& operator*() const { return fNode->Item; }
        const_iterator& operator++() { fNode = fNode->Next; return *this; }
        bool operator==(const const_iterator& o) const { return fNode == o.fNode; }
    private:
        const Node* fNode = nullptr;
    };
    const_iterator begin() const { return const_iterator(fHead); }
    const_iterator end() const { return const_iterator(nullptr); }

protected:
    // Where Add puts a new node: at the tail.
    virtual void Attach(Node* node) { InsertNode(node, nullptr); }
    void Changed() {
        if (fUpdateCount == 0 && OnChange) OnChange(this);
    }
    void Invalidate() const noexcept {
        fCacheIndex = -1;
        fCacheNode = nullptr;
    }
    // Removes the head and answers its item.
    T TakeHead() {
        if (fCount == 0) RaiseListError("List is empty");
        Node* node = fHead;
        Unlink(nullptr, node);
        T item = std::move(node->Item);
        delete node;
        Changed();
        return item;
    }

private:
    void Unlink(Node* prev, Node* node) {
        if (prev) prev->Next = node->Next;
        else fHead = node->Next;
        if (fTail == node) fTail = prev;
        --fCount;
        Invalidate();
    }
    void FreeNodes() noexcept {
        for (Node* n = fHead; n;) {
            Node* next = n->Next;
            delete n;
            n = next;
        }
        fHead = fTail = nullptr;
        fCount = 0;
        Invalidate();
    }

    Node* fHead = nullptr;
    Node* fTail = nullptr;
    int fCount = 0;
    mutable int fCacheIndex = -1;
    mutable Node* fCacheNode = nullptr;
    int fUpdateCount = 0;
};

// First in, first out: Push appends at the tail, Pop takes the head.
template <class T>
class TGQueue : public TGCustomLinkedList<T> {
public:
    std::string ClassName() const override { return "TGQueue"; }
    void Push(T item) { this->Add(std::move(item)); }
    // Removes the head and answers its item ("List is empty").
    T Pop() { return this->TakeHead(); }
};

// Last in, first out: new nodes go before the head.
template <class T>
class TGStack : public TGQueue<T> {
    using Node = TSQNode<T>;

public:
    std::string ClassName() const override { return "TGStack"; }
    // The copy keeps the source's order (head stays head).
    void AddCopies(const TGCustomLinkedList<T>& source) override {
        this->BeginUpdate();
        Node* before = this->Head();
        for (const T& item : source) this->InsertNode(this->CreateNode(item), before);
        this->EndUpdate();
    }

protected:
    void Attach(Node* node) override { this->InsertNode(node, this->Head()); }
};

// A plain list of references with an order discipline. Assignable from
// another ordered list or a linked list of the same item type.
template <class T>
class TQOrderedList : public TObject {
public:
    std::string ClassName() const override { return "TQOrderedList"; }
    int Count() const noexcept { return int(fItems.size()); }
    bool IsEmpty() const noexcept { return fItems.empty(); }
    const std::vector<T>& List() const noexcept { return fItems; }
    void Clear() noexcept { fItems.clear(); }

    // Both disciplines push at the end.
    void Push(T item) { fItems.push_back(std::move(item)); }
    // "List is empty" when empty.
    virtual T Pop() = 0;
    virtual const T& Peek() const = 0;

    // Copies the items of an ordered list or a linked list; anything else
    // fails with "Error assigning %s to %s" (EConvertError).
    void Assign(const TObject* source) {
        if (auto* list = dynamic_cast<const TQOrderedList*>(source)) {
            if (list != this) fItems = list->fItems;
            return;
        }
        if (auto* linked = dynamic_cast<const TGCustomLinkedList<T>*>(source)) {
            fItems.clear();
            for (const T& item : *linked) fItems.push_back(item);
            return;
        }
        throw EConvertError(Format("Error assigning %s to %s", source ? source->ClassName() : std::string("nil"),
                                   ClassName()));
    }
    // A counted iterator over the items (Count is the total count).
    TRef<IIterator<T>> Iterator() const { return TRef<IIterator<T>>(new TListIterator<T>(fItems)); }

protected:
    void RequireItems() const {
        if (fItems.empty()) RaiseListError("List is empty");
    }
    std::vector<T> fItems;
};

// First in, first out: Pop and Peek at index 0.
template <class T>
class TQQueue : public TQOrderedList<T> {
public:
    std::string ClassName() const override { return "TQQueue"; }
    T Pop() override {
        this->RequireItems();
        T item = std::move(this->fItems.front());
        this->fItems.erase(this->fItems.begin());
        return item;
    }
    const T& Peek() const override {
        this->RequireItems();
        return this->fItems.front();
    }
};

// Last in, first out: Pop and Peek at the last index.
template <class T>
class TQStack : public TQOrderedList<T> {
public:
    std::string ClassName() const override { return "TQStack"; }
    T Pop() override {
        this->RequireItems();
        T item = std::move(this->fItems.back());
        this->fItems.pop_back();
        return item;
    }
    const T& Peek() const override {
        this->RequireItems();
        return this->fItems.back();
    }
};

}  // namespace ie
