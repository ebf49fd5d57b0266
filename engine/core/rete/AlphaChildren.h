// The children of an alpha node filed for the two searches that would
// otherwise visit every one of them: the compiler's search for an equal test
// to share (calls compared by their compiled form), and, for each fact, the
// equality tests on constants, found by the value the fact holds. With 100
// or 100 000 sibling tests on one slot, both cost the same.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Fact.h"

namespace ie {

class TIEValue;
class TIEToken;
class TReteNode;
class TPatternMatchNode;
struct TReteEdge;
enum class TCallType : uint8_t;
enum class TPatternMatchTest : uint8_t;
enum class TTokenAction : uint8_t;

// Same compiled alpha test: test kind, arguments and value (a call: same
// function name and arguments, binding references by their place).
bool SameAlphaTest(TPatternMatchTest test, const TIEValue* value, const std::vector<std::string>& args,
                   TPatternMatchTest otherTest, const TIEValue* otherValue, const std::vector<std::string>& otherArgs);
// The value part of SameAlphaTest.
bool SameAlphaValue(const TIEValue* value, const TIEValue* otherValue);
// A hash that agrees with SameAlphaTest.
uint64_t AlphaTestHash(TPatternMatchTest test, const TIEValue* value, const std::vector<std::string>& args);

class TAlphaChildren {
public:
    // Below this many indexed children the node passes tokens along its
    // edges as they are: a short list is cheaper to walk than to look up.
    static constexpr size_t kIndexFrom = 8;

    // The node's edges (with the new one) are passed: the index by value is
    // built from them once the node has enough children to use it.
    void Added(const std::vector<TReteEdge>& edges, TReteNode* to, TCallType type);
    void Removed(TReteNode* to);
    // The child alpha node with an equal test (the earliest connected); nullptr when none.
    TPatternMatchNode* FindShared(TPatternMatchTest test, const TIEValue* value,
                                  const std::vector<std::string>& args) const;
    // Whether Forward should be used instead of walking every edge.
    bool Indexed() const noexcept { return fIndexedCount >= kIndexFrom; }
    // Hands the token to the children that can pass it, in edge order:
    // every child that is not indexed, and the indexed ones whose value the
    // fact holds. False when the fact holds a value that cannot be looked
    // up (a fuzzy value): the caller then walks every edge.
    bool Forward(TIEToken* token, TTokenAction action);

private:
    struct TEntry {
        uint64_t Seq;  // connection order: the order of the node's edges
        TReteNode* To;
        TCallType Type;
    };
    // The equality tests on one slot (and multifield element).
    struct TGroup {
        TPatternMatchTest Test;
        std::string Slot;
        int32_t Sub;
        TSlotRef Ref;
        std::unordered_map<uint32_t, std::vector<TEntry>> ByValue;
    };
    static bool Indexable(const TPatternMatchNode& child);
    // Files an edge among the plain ones or in its group (the index is built).
    void File(const TEntry& entry, TPatternMatchNode* child);
    void Build(const std::vector<TReteEdge>& edges);

    // Most alpha nodes have a few children: the index by value (fIndex)
    // is built only when Indexed() first holds, and the children
    // to share are kept in a short list until there are many.
    static constexpr size_t kHashFrom = 16;
    struct TFew {
        uint64_t Hash;  // AlphaTestHash
        TPatternMatchNode* Node;
    };
    // The index by value, made once the node has enough children for it.
    struct TIndex {
        uint64_t NextSeq = 0;
        std::vector<TEntry> Plain;  // edges not indexed, in order
        std::vector<TGroup> Groups;
    };
    std::unique_ptr<TIndex> fIndex;
    uint32_t fIndexedCount = 0;
    // Alpha children for sharing: in connection order while few, then by
    // AlphaTestHash with their connection number.
    std::vector<TFew> fFew;
    std::unique_ptr<std::unordered_multimap<uint64_t, std::pair<uint64_t, TPatternMatchNode*>>> fShared;
    uint64_t fSharedSeq = 0;
};

}  // namespace ie
