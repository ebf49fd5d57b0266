// Rule patterns (conditional elements) and their slot tests: the data the
// parser builds from a rule's left-hand side and the network compiles.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/Fact.h"
#include "values/RareEvent.h"
#include "values/ValueVector.h"

namespace ie {

class TIEContext;
class TIEPattern;
class TRule;
class IFactOwner;

enum class TSlotTestType : uint8_t { sttEquals, sttNotEquals };
// 0 compares whole slot values, 1 multislot elements.
using TJoinTestType = TTemplateSlotType;

const char* SlotTestTypeName(TSlotTestType t);
const char* TemplateSlotTypeName(TTemplateSlotType t);

class TIESlotTest {
public:
    explicit TIESlotTest(TSlotTestType type = TSlotTestType::sttEquals) : fSlotTestType(type) {}
    virtual ~TIESlotTest() = default;

    TSlotTestType SlotTestType() const noexcept { return fSlotTestType; }
    void SetSlotTestType(TSlotTestType t) noexcept { fSlotTestType = t; }

    virtual std::unique_ptr<TIESlotTest> Clone() const = 0;
    // Same class and same test type.
    virtual bool Equals(const TIESlotTest& other) const;
    virtual bool Evaluate(TIEContext* context) = 0;
    // "=" or "<>".
    virtual std::string PrintForm() const;

private:
    TSlotTestType fSlotTestType;
};

// A test of one slot (or one field of a multislot) of a pattern against a
// constant, a variable or a call.
class TIEPatternMatchTest : public TIESlotTest {
public:
    // A rule base holds tests by the ten thousand: they come from a block pool.
    IE_POOLED_ALLOCATION(TIEPatternMatchTest)
    explicit TIEPatternMatchTest(const IIEValue& value = nullptr, int32_t subIndex = -1, bool conjunction = true,
                                 TSlotTestType type = TSlotTestType::sttEquals);

    const IIEValue& SlotValue() const noexcept { return fSlotValue; }
    // Keeps a private copy of the value.
    void SetSlotValue(const IIEValue& value) { fSlotValue = CopyStoredValue(value); }
    int32_t MultiSlotSubIndex() const noexcept { return fSubIndex; }
    void SetMultiSlotSubIndex(int32_t i) noexcept { fSubIndex = i; }
    bool Conjunction() const noexcept { return fConjunction; }
    void SetConjunction(bool v) noexcept { fConjunction = v; }
    TIEPattern* Pattern() const noexcept { return fPattern; }
    // The slot the test belongs to (set when the pattern files the test).
    const std::string& SlotName() const noexcept;

    bool IsVariable() const noexcept {
        return fSlotValue && (fSlotValue->Is(TIEType::dtVariable) || fSlotValue->Is(TIEType::dtMultiVariable));
    }
    bool IsFunCall() const noexcept { return fSlotValue && fSlotValue->Is(TIEType::dtFunCall); }

    std::unique_ptr<TIESlotTest> Clone() const override;
    bool Equals(const TIESlotTest& other) const override;
    // Evaluates the value in the context: passes for sttEquals when the
    // result is not FALSE, for sttNotEquals when it is.
    bool Evaluate(TIEContext* context) override;
    std::string PrintForm() const override;

private:
    friend class TIEPattern;
    // Declared in this order, the two small fields fill the end of the
    // base's block; the slot name is the shared name value (a rule base
    // holds tests by the ten thousand).
    int32_t fSubIndex;
    bool fConjunction;
    IIEValue fSlotValue;
    TIEPattern* fPattern = nullptr;
    IIEValue fSlotName;
};

// Compares a slot of the newest fact of a token with a slot of an earlier
// fact of the same token.
// The multifield element a join test reads (sub < 0: the value itself;
// nullptr: no such element).
inline const TIEValue* JoinTestElement(const TIEValue* v, int32_t sub) {
    if (!v || sub < 0) return v;
    const TValueVector* list = v->RawList();
    return list && sub < list->Count() ? (*list)[sub].Get() : nullptr;
}

class TIEJoinTest : public TIESlotTest {
public:
    TIEJoinTest() = default;
    TIEJoinTest(TSlotTestType type, int32_t tokenIndex, const std::string& leftSlot, int32_t leftSubIndex,
                const std::string& rightSlot, int32_t rightSubIndex);

    int32_t RightSubIndex() const noexcept { return fRightSubIndex; }
    void SetRightSubIndex(int32_t i) noexcept { fRightSubIndex = i; }
    const std::string& RightIndex() const noexcept { return fRight.Name(); }
    void SetRightIndex(const std::string& slot) { fRight.SetName(slot); }
    const std::string& LeftIndex() const noexcept { return fLeft.Name(); }
    void SetLeftIndex(const std::string& slot) { fLeft.SetName(slot); }
    int32_t TokenIndex() const noexcept { return fTokenIndex; }
    void SetTokenIndex(int32_t i) noexcept { fTokenIndex = i; }
    int32_t LeftSubIndex() const noexcept { return fLeftSubIndex; }
    void SetLeftSubIndex(int32_t i) noexcept { fLeftSubIndex = i; }
    TJoinTestType JoinTestType() const noexcept { return fJoinTestType; }
    void SetJoinTestType(TJoinTestType t) noexcept { fJoinTestType = t; }

    // The test on the two facts directly (the matcher's path); passes when
    // there is no earlier fact.
    bool Test(const TFact* newest, const TFact* earlier) const;

    std::unique_ptr<TIESlotTest> Clone() const override;
    // Also every field: equal join tests let join nodes be shared.
    bool Equals(const TIESlotTest& other) const override;
    // The newest fact is the context's fact, the earlier one the token's
    // fact at TokenIndex.
    bool Evaluate(TIEContext* context) override;
    std::string PrintForm() const override;

private:
    int32_t fRightSubIndex = -1;
    TSlotRef fRight;
    TSlotRef fLeft;
    int32_t fTokenIndex = 0;
    int32_t fLeftSubIndex = -1;
    TJoinTestType fJoinTestType = TJoinTestType::tstSlot;
};

// One condition element of a rule. Its slots are those of its template's
// layout when it was made, in template order; it keeps an entry only for
// the slots it tests or whose multislot length it requires (-1 for none):
// most patterns test two or three slots of a template of many. The tests of
// all slots are one list, in slot order; an entry names its stretch of it.
class TIEPattern {
public:
    // The tests of one slot, valid until a test is added or removed.
    using TSlotTests = std::span<const std::unique_ptr<TIEPatternMatchTest>>;
    using TMutableSlotTests = std::span<std::unique_ptr<TIEPatternMatchTest>>;

    TIEPattern(TRule* rule, IFactTemplate tpl, int32_t negatedCount = 0);
    TIEPattern(const TIEPattern&) = delete;
    TIEPattern& operator=(const TIEPattern&) = delete;

    bool Unique() const noexcept { return fUnique; }
    void SetUnique(bool v) noexcept { fUnique = v; }
    bool Explicit() const noexcept { return fExplicit; }
    void SetExplicit(bool v);
    const IFactTemplate& FactTemplate() const noexcept { return fTemplate; }
    int32_t NegatedCount() const noexcept { return fNegatedCount; }
    void SetNegatedCount(int32_t n);
    bool IsNegated() const noexcept { return (fNegatedCount & 1) != 0; }
    const TIEName& BoundName() const noexcept;
    // Raises "Cannot bind a negated pattern to a variable" on a negated pattern.
    void SetBoundName(const TIEName& name);
    const TIEName& Name() const noexcept;
    void SetName(const TIEName& name) { fName = SharedName(name); }
    const std::string& Comment() const noexcept;
    void SetComment(const std::string& c);
    TRule* Rule() const noexcept { return fRule; }
    void SetRule(TRule* rule) noexcept { fRule = rule; }

    TRareEvent<void(TIEPattern* sender)> OnChange;
    void BeginUpdate() noexcept { ++fUpdateCount; }
    void EndUpdate();

    // ---- slot tests
    // Files the test under the slot (raises "No such slot name: \"%s\"" for a
    // slot the template lacks); answers the filed test.
    TIEPatternMatchTest& AddTest(const TIEName& slotName, std::unique_ptr<TIEPatternMatchTest> test);
    // Slot positions out of range raise std::out_of_range.
    void SetMultislotLength(int slotIndex, int32_t length);
    int32_t MultislotLength(int slotIndex) const {
        CheckSlot(slotIndex);
        const TSlotEntry* e = FindEntry(slotIndex);
        return e ? e->Length : -1;
    }
    int SlotCount() const noexcept { return fLayout ? fLayout->Count() : 0; }
    const std::string& SlotName(int slotIndex) const;
    TSlotTests SlotTests(int slotIndex) const {
        CheckSlot(slotIndex);
        const TSlotEntry* e = FindEntry(slotIndex);
        return e ? TSlotTests(fTests.data() + e->First, e->Count) : TSlotTests();
    }
    // The slot's tests themselves (the rule compiles disjunctions in place:
    // it takes them out, clears the slot and adds their replacements).
    TMutableSlotTests MutableSlotTests(int slotIndex);
    // Removes every test of the slot.
    void ClearSlotTests(int slotIndex);
    // -1 when the pattern has no entry for the slot.
    int IndexOfSlot(const TIEName& name) const;
    int TestCount() const;

    // A copy for a rule of another engine: the template is found there by
    // name, or created there as a copy of this one.
    std::unique_ptr<TIEPattern> CloneFor(IFactOwner* engine, TRule* rule) const;

private:
    struct TSlotEntry {
        int32_t Index;
        int32_t Length = -1;
        uint32_t First = 0;  // the slot's tests: fTests[First, First + Count)
        uint32_t Count = 0;
    };
    void CheckSlot(int slotIndex) const {
        if (slotIndex < 0 || slotIndex >= SlotCount()) SlotOutOfRange();
    }
    [[noreturn]] static void SlotOutOfRange();
    const TSlotEntry* FindEntry(int slotIndex) const noexcept {
        for (const TSlotEntry& e : fSlots)
            if (e.Index >= slotIndex) return e.Index == slotIndex ? &e : nullptr;
        return nullptr;
    }
    // Texts most patterns lack, kept apart.
    struct TTexts {
        TIEName BoundName;
        std::string Comment;
    };
    void Changed();
    TSlotEntry& Entry(int slotIndex);
    TTexts& Texts();

    IFactTemplate fTemplate;
    // The template's slots when the pattern was made.
    TRef<TSlotLayout> fLayout;
    TRule* fRule = nullptr;
    IIEValue fName;  // a shared symbol value: patterns are named by their template
    std::vector<TSlotEntry> fSlots;  // by ascending slot position
    std::vector<std::unique_ptr<TIEPatternMatchTest>> fTests;  // by slot, then as added
    std::unique_ptr<TTexts> fTexts;
    int32_t fNegatedCount = 0;
    int fUpdateCount = 0;
    bool fUnique = false;
    bool fExplicit = false;
};

}  // namespace ie
