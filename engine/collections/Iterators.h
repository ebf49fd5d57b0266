// Counted iterators over the engine's containers. Every iterator has the
// same shape: NextElement advances and returns an element, Current repeats
// the element returned last, Count tells how many elements the iterator
// reports (see each container), Reset starts again.
#pragma once

#include <string>
#include <vector>

#include "values/Counted.h"
#include "values/Exceptions.h"

namespace ie {

// Iterator over elements of type T (object pointers, strings, counted
// references). Counted: it lives as long as its last TRef. TCounted is a
// virtual base so that one iterator object can offer several faces (keys as
// strings and values as objects) with a single reference count.
template <class T>
class IIterator : public virtual TCounted {
public:
    using ElementType = T;
    // The element returned by the last NextElement.
    virtual T Current() = 0;
    virtual int Count() = 0;
    virtual bool HasMoreElements() = 0;
    // Advances and returns the element; fails with "No such element" at the end.
    virtual T NextElement() = 0;
    virtual void Reset() = 0;
};

using IStringIterator = IIterator<std::string>;
// Iterates counted interface references.
template <class I>
using IInterfaceIterator = IIterator<TRef<I>>;
// The object face offered by list iterators next to IIterator; same shape.
template <class T>
using IObjectIterator = IIterator<T>;

// Tags that select the face of a multi-faced iterator.
struct TKeyFaceTag {};
struct TValueFaceTag {};

// One face of a multi-faced iterator: forwards to Derived's operations for
// the tag (CurrentOf(tag), NextOf(tag)) and the shared ones (CountAll,
// HasMore, ResetAll).
template <class Derived, class T, class Tag>
class TIteratorFace : public IIterator<T> {
public:
    T Current() override { return Self().CurrentOf(Tag{}); }
    int Count() override { return Self().CountAll(); }
    bool HasMoreElements() override { return Self().HasMore(); }
    T NextElement() override { return Self().NextOf(Tag{}); }
    void Reset() override { Self().ResetAll(); }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
};

[[noreturn]] inline void RaiseNoSuchElement() { throw EListError("No such element"); }

// Walks a plain list (a std::vector of references) from index 0. Count is
// the list's total count. The list must outlive the iterator and stay
// unchanged while it is walked.
template <class T>
class TListIterator final : public IIterator<T> {
public:
    explicit TListIterator(const std::vector<T>& list) : fList(&list) {}

    T Current() override { return fIndex > 0 && fIndex <= fList->size() ? (*fList)[fIndex - 1] : T{}; }
    int Count() override { return int(fList->size()); }
    bool HasMoreElements() override { return fIndex < fList->size(); }
    T NextElement() override {
        if (fIndex >= fList->size()) RaiseNoSuchElement();
        return (*fList)[fIndex++];
    }
    void Reset() override { fIndex = 0; }

private:
    const std::vector<T>* fList;
    size_t fIndex = 0;  // number of elements returned so far
};

}  // namespace ie
