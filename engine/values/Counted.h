// Intrusive reference counting for the engine's shared objects.
// Every shared object (values, vectors, facts, templates, calls, functions,
// fuzzy sets) derives from TCounted and is held through TRef<T>; the object
// is destroyed with its last reference. Counts change atomically, so a
// constant value may be shared by engines on different threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace ie {

class TCounted {
public:
    TCounted() = default;
    TCounted(const TCounted&) : fRefCount(0) {}
    TCounted& operator=(const TCounted&) { return *this; }
    virtual ~TCounted() = default;

    void AddRef() const noexcept { fRefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() const noexcept {
        if (fRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int32_t RefCount() const noexcept { return fRefCount.load(std::memory_order_relaxed); }

private:
    mutable std::atomic<int32_t> fRefCount{0};
};

// A counted reference: the engine's form of an interface reference.
template <class T>
class TRef {
public:
    TRef() noexcept = default;
    TRef(std::nullptr_t) noexcept {}
    TRef(T* p) noexcept : fPtr(p) { if (fPtr) fPtr->AddRef(); }
    TRef(const TRef& o) noexcept : fPtr(o.fPtr) { if (fPtr) fPtr->AddRef(); }
    TRef(TRef&& o) noexcept : fPtr(o.fPtr) { o.fPtr = nullptr; }
    template <class U>
    TRef(const TRef<U>& o) noexcept : fPtr(o.Get()) { if (fPtr) fPtr->AddRef(); }
    template <class U>
    TRef(TRef<U>&& o) noexcept : fPtr(o.Detach()) {}
    ~TRef() { if (fPtr) fPtr->Release(); }

    TRef& operator=(const TRef& o) noexcept { TRef(o).Swap(*this); return *this; }
    TRef& operator=(TRef&& o) noexcept { TRef(std::move(o)).Swap(*this); return *this; }
    TRef& operator=(T* p) noexcept { TRef(p).Swap(*this); return *this; }
    TRef& operator=(std::nullptr_t) noexcept { TRef().Swap(*this); return *this; }

    T* Get() const noexcept { return fPtr; }
    T* operator->() const noexcept { return fPtr; }
    T& operator*() const noexcept { return *fPtr; }
    explicit operator bool() const noexcept { return fPtr != nullptr; }
    // Gives up ownership without releasing (the caller takes the reference).
    T* Detach() noexcept { T* p = fPtr; fPtr = nullptr; return p; }
    void Swap(TRef& o) noexcept { std::swap(fPtr, o.fPtr); }

    friend bool operator==(const TRef& a, const TRef& b) noexcept { return a.fPtr == b.fPtr; }
    friend bool operator==(const TRef& a, std::nullptr_t) noexcept { return a.fPtr == nullptr; }
    friend bool operator==(const TRef& a, const T* b) noexcept { return a.fPtr == b; }

private:
    T* fPtr = nullptr;
};

// Creates a counted object and returns its first reference.
template <class T, class... Args>
TRef<T> MakeRef(Args&&... args) {
    return TRef<T>(new T(std::forward<Args>(args)...));
}

// Casts a reference to a derived class; empty when the object is not one.
template <class To, class From>
TRef<To> DynamicRefCast(const TRef<From>& r) {
    return TRef<To>(dynamic_cast<To*>(r.Get()));
}

}  // namespace ie
