// Intrusive reference counting for the engine's shared objects.
// Every shared object (values, vectors, facts, templates, calls, functions,
// fuzzy sets) derives from TCounted and is held through TRef<T>; the object
// is destroyed with its last reference. An engine and everything it makes
// belong to one thread at a time, so counts are plain integers (an atomic
// count costs more than the rest of a reference's work on the matching
// path). The few objects shared by every engine (the constant values nil,
// TRUE, ...) are immortal: their count is never written after they are
// made, so engines on different threads may hold them together.
#pragma once

#include <cstdint>
#include <utility>

namespace ie {

class TCounted {
public:
    TCounted() = default;
    TCounted(const TCounted&) : fRefCount(0) {}
    TCounted& operator=(const TCounted&) { return *this; }
    virtual ~TCounted() = default;

    void AddRef() const noexcept {
        if (fRefCount >= 0) ++fRefCount;
    }
    void Release() const noexcept {
        if (fRefCount > 0 && --fRefCount == 0) delete this;
    }
    int32_t RefCount() const noexcept { return fRefCount; }
    // From now on the object is never freed and its count never changes.
    void MakeImmortal() const noexcept { fRefCount = kImmortal; }
    bool Immortal() const noexcept { return fRefCount < 0; }

private:
    static constexpr int32_t kImmortal = -(1 << 30);
    mutable int32_t fRefCount = 0;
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
