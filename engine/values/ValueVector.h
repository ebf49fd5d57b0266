// Multifield values (TValueVector) and the (x y) point lists of fuzzy sets
// under construction (TSingletonsVector).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "values/BlockPool.h"
#include "values/Value.h"

namespace ie {

// An ordered, 0-based list of values; items may be absent (nullptr).
class TValueVector final : public TCounted {
public:
    IE_POOLED_ALLOCATION(TValueVector)
    // Short lists (most multifields) keep their items in pool blocks.
    using TItems = std::vector<IIEValue, TPoolAllocator<IIEValue>>;
    TValueVector() = default;
    explicit TValueVector(const std::vector<IIEValue>& items) : fItems(items.begin(), items.end()) {}
    explicit TValueVector(TItems items) : fItems(std::move(items)) {}

    int Count() const noexcept { return int(fItems.size()); }
    // Raise EListError "List index out of bounds (%d)" outside 0..Count-1.
    const IIEValue& Item(int index) const;
    void SetItem(int index, IIEValue value);
    const IIEValue& operator[](int index) const { return fItems[size_t(index)]; }

    int Add(IIEValue value);
    void Insert(int index, IIEValue value);
    void Delete(int index);
    // Removes the first item equal by identity; answers its index or -1.
    int Remove(const TIEValue* value);
    int IndexOf(const TIEValue* value) const;
    void Clear() { fItems.clear(); }
    const IIEValue& First() const;
    const IIEValue& Last() const;
    // Appends the other vector's items themselves (not copies).
    void AddAll(const TValueVector& other);
    void Reserve(int n) { fItems.reserve(size_t(n)); }

    // Same count and, position by position, both absent or strictly equal.
    bool Equals(const TValueVector& other) const;
    // Each item's printed form followed by one blank.
    std::string PrintForm() const;
    // Sum of the items' hash codes (wrapping).
    uint32_t HashCode() const;
    // A new vector holding clones of every item.
    IValueVector Clone() const;
    void AssignValue(const TValueVector& source);

    int32_t Tag() const noexcept { return fTag; }
    void SetTag(int32_t tag) noexcept { fTag = tag; }

    const TItems& Items() const noexcept { return fItems; }
    TItems& Items() noexcept { return fItems; }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

private:
    TItems fItems;
    int32_t fTag = 0;
};

class TSingletonsVector;

// Prints a singletons vector (implemented by the engine).
class ISingletonsParser {
public:
    virtual ~ISingletonsParser() = default;
    virtual std::string PrintSingletons(const TSingletonsVector& points) = 0;
};

// Point i is (X(i), Y(i)); coordinates are values (numbers, variables, calls).
class TSingletonsVector final : public TCounted {
public:
    TSingletonsVector() = default;

    int Count() const noexcept { return fX.Count(); }
    const IIEValue& X(int index) const { return fX.Item(index); }
    const IIEValue& Y(int index) const { return fY.Item(index); }
    void SetX(int index, IIEValue v) { fX.SetItem(index, std::move(v)); }
    void SetY(int index, IIEValue v) { fY.SetItem(index, std::move(v)); }
    int Add(IIEValue x, IIEValue y);
    void Insert(int index, IIEValue x, IIEValue y);
    void Delete(int index);
    void Clear();
    int IndexOfX(const TIEValue* x) const { return fX.IndexOf(x); }
    int IndexOfY(const TIEValue* y) const { return fY.IndexOf(y); }
    void AddAll(const TSingletonsVector& other);

    ISingletonsParser* Parser() const noexcept { return fParser; }
    void SetParser(ISingletonsParser* p) noexcept { fParser = p; }

    bool Equals(const TSingletonsVector& other) const;
    // As the parser writes it, else "(x y) " for each point.
    std::string PrintForm() const;
    std::string DefaultPrintForm() const;
    uint32_t HashCode() const { return fX.HashCode() + fY.HashCode(); }
    ISingletonsVector Clone() const;
    void Assign(const TSingletonsVector& source);

    int32_t Tag() const noexcept { return fTag; }
    void SetTag(int32_t tag) noexcept { fTag = tag; }

private:
    TValueVector fX, fY;
    ISingletonsParser* fParser = nullptr;
    int32_t fTag = 0;
};

}  // namespace ie
