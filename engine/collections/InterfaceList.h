// Counted lists of counted references: every stored item holds one
// reference (storing adds it, replacing, deleting or clearing releases it),
// and the list itself is counted and dies with its last TRef.
#pragma once

#include <cstdint>
#include <vector>

#include "values/Counted.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

[[noreturn]] void RaiseListError(const std::string& message);
[[noreturn]] void RaiseListIndexError(int index);

// Action passed to TIList::Notify.
enum class TListNotification : uint8_t { lnAdded = 0, lnExtracted = 1, lnDeleted = 2 };

// An ordered sequence of TRef<T> (items may be empty references). Indexes
// outside the list fail with "List index out of bounds (%d)" (EListError).
template <class T>
class TIFixedList : public TCounted {
public:
    using ItemType = TRef<T>;

    TIFixedList() = default;
    TIFixedList(const TIFixedList&) = delete;
    TIFixedList& operator=(const TIFixedList&) = delete;

    int Count() const noexcept { return int(fItems.size() - fHead); }
    bool IsEmpty() const noexcept { return Count() == 0; }
    const TRef<T>& Items(int index) const { return fItems[Slot(index)]; }
    const TRef<T>& operator[](int index) const { return Items(index); }
    // Replaces the item and releases the old reference (no notification).
    void SetItems(int index, TRef<T> item) { fItems[Slot(index)] = std::move(item); }
    const TRef<T>& First() const { return Items(0); }
    const TRef<T>& Last() const { return Items(Count() - 1); }

    // Appends; answers the new index.
    virtual int Add(TRef<T> item) {
        fItems.push_back(std::move(item));
        return Count() - 1;
    }
    // 0 <= index <= Count.
    virtual void Insert(int index, TRef<T> item) {
        if (index < 0 || index > Count()) RaiseListIndexError(index);
        fItems.insert(fItems.begin() + (fHead + size_t(index)), std::move(item));
    }
    virtual void Delete(int index) { EraseAt(index); }
    // Deletes the first item identical to `item` (no notification); answers
    // its former index or -1.
    int Remove(const T* item) {
        const int index = IndexOf(item);
        if (index >= 0) EraseAt(index);
        return index;
    }
    // By identity; -1 when absent.
    int IndexOf(const T* item) const {
        for (size_t i = fHead; i < fItems.size(); ++i)
            if (fItems[i].Get() == item) return int(i - fHead);
        return -1;
    }
    virtual void Clear() {
        fItems.clear();
        fHead = 0;
    }
    // Clears, then adds each item of the source.
    virtual void Assign(const TIFixedList& source) {
        if (&source == this) return;
        Clear();
        for (const TRef<T>& item : source) Add(item);
    }
    // A new list of the same class assigned from this one.
    virtual TRef<TIFixedList> Clone() const {
        TRef<TIFixedList> copy = NewInstance();
        copy->Assign(*this);
        return copy;
    }
    void Reserve(int capacity) { fItems.reserve(fHead + size_t(capacity)); }

    auto begin() const { return fItems.cbegin() + std::ptrdiff_t(fHead); }
    auto end() const { return fItems.cend(); }

protected:
    // An empty list of the same class (each derived class that can be cloned overrides it).
    virtual TRef<TIFixedList> NewInstance() const { return TRef<TIFixedList>(new TIFixedList()); }

    size_t Slot(int index) const {
        if (index < 0 || index >= Count()) RaiseListIndexError(index);
        return fHead + size_t(index);
    }
    // Removes item `index`; removing the first item only moves the head, so
    // queues and front-first clearing stay linear.
    TRef<T> EraseAt(int index) {
        const size_t slot = Slot(index);
        TRef<T> item = std::move(fItems[slot]);
        if (slot == fHead) {
            ++fHead;
            if (fHead == fItems.size()) {
                fItems.clear();
                fHead = 0;
            } else if (fHead >= 32 && fHead * 2 >= fItems.size()) {
                fItems.erase(fItems.begin(), fItems.begin() + std::ptrdiff_t(fHead));
                fHead = 0;
            }
        } else {
            fItems.erase(fItems.begin() + std::ptrdiff_t(slot));
        }
        return item;
    }

private:
    std::vector<TRef<T>> fItems;
    size_t fHead = 0;  // slots before it are already removed
};

// TIFixedList with a notification hook after Add, Insert and Delete; Clear
// deletes item 0 until the list is empty, so the hook sees every deletion.
template <class T>
class TIList : public TIFixedList<T> {
    using Base = TIFixedList<T>;

public:
    int Add(TRef<T> item) override {
        const int index = Base::Add(item);
        Notify(item, TListNotification::lnAdded);
        return index;
    }
    void Insert(int index, TRef<T> item) override {
        Base::Insert(index, item);
        Notify(item, TListNotification::lnAdded);
    }
    void Delete(int index) override {
        TRef<T> item = this->EraseAt(index);
        Notify(item, TListNotification::lnDeleted);
    }
    void Clear() override {
        while (this->Count() > 0) Delete(0);
        Base::Clear();
    }

protected:
    // Called after an item was added or deleted; does nothing here.
    virtual void Notify(const TRef<T>& item, TListNotification action) {}
    TRef<TIFixedList<T>> NewInstance() const override { return TRef<TIFixedList<T>>(new TIList()); }
};

// Queue of counted references: Push appends, Pop and Peek take the first.
// Pop and Peek on an empty queue fail with "list is empty".
template <class T>
class TIQueue : public TIFixedList<T> {
public:
    void Push(TRef<T> item) { this->Add(std::move(item)); }
    TRef<T> Pop() {
        if (this->IsEmpty()) RaiseListError("list is empty");
        return this->EraseAt(0);
    }
    const TRef<T>& Peek() const {
        if (this->IsEmpty()) RaiseListError("list is empty");
        return this->First();
    }

protected:
    TRef<TIFixedList<T>> NewInstance() const override { return TRef<TIFixedList<T>>(new TIQueue()); }
};

// Stack of counted references: Push appends, Pop and Peek take the last.
// Pop and Peek on an empty stack fail with "list is empty".
template <class T>
class TIStack : public TIFixedList<T> {
public:
    void Push(TRef<T> item) { this->Add(std::move(item)); }
    TRef<T> Pop() {
        if (this->IsEmpty()) RaiseListError("list is empty");
        return this->EraseAt(this->Count() - 1);
    }
    const TRef<T>& Peek() const {
        if (this->IsEmpty()) RaiseListError("list is empty");
        return this->Last();
    }

protected:
    TRef<TIFixedList<T>> NewInstance() const override { return TRef<TIFixedList<T>>(new TIStack()); }
};

}  // namespace ie
