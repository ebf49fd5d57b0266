// Evaluation contexts and variable bindings. A context holds the bindings of
// one evaluation (a rule firing, a deffunction call, a salience evaluation)
// and chains to its parent; the engine's root context holds the globals.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "values/Value.h"

namespace ie {

class TInferenceEngine;

// A chain of matched facts, as the network hands it to rule firings and
// to the nodes' tests (position i holds the fact of pattern i): the
// network's token (rete/Token.h). It has no virtual table: the matcher
// makes tokens by the million, and every byte of one counts.
class TIEToken;
using IReteToken = TIEToken;

// Markers of TBindingInfo::SlotIndex.
inline const char* const kPatternMarker = "__PATTERN";
inline const char* const kLocalMarker = "__LOCAL";
inline const char* const kRuleVariable = "__RULE";

// Where a variable's value is found in a matching token.
class TBindingInfo : public TIEObject {
public:
    TBindingInfo() = default;
    TBindingInfo(int32_t factIndex, std::string slotIndex, int32_t subIndex)
        : FactIndex(factIndex), SlotIndex(std::move(slotIndex)), SubIndex(subIndex) {}

    int32_t FactIndex = -2;
    std::string SlotIndex = kLocalMarker;
    int32_t SubIndex = -1;
    // Slot position resolved when the rule is compiled (-1: not resolved).
    int32_t SlotPosition = -1;

    bool InfoEquals(const TBindingInfo& o) const {
        return FactIndex == o.FactIndex && SlotIndex == o.SlotIndex && SubIndex == o.SubIndex;
    }
    // "FactIdx=0 SlotIdx=a" [+ " SubIdx=n"]
    std::string Description() const;

    std::string ClassName() const override { return "TBindingInfo"; }
    TIEObject* CloneObject() const override { return new TBindingInfo(*this); }
    std::string ValuePrintForm() const override { return "<" + ClassName() + ": " + Description() + ">"; }
    TRef<TIEValue> EvaluateIn(TIEContext* context) const override;

private:
    // The slot's position in facts of the layout last read (by serial): a
    // binding is read from facts of one template over and over.
    mutable uint64_t fLayoutSerial = 0;
    mutable int32_t fPosition = -1;
};

// A named binding with its value. Bindings are made and dropped with every
// deffunction call and rule firing, so they come from a block pool.
class TBinding : public TBindingInfo {
public:
    IE_POOLED_ALLOCATION(TBinding)
    TBinding() = default;
    TBinding(const std::string& name, IIEValue value) : Name(name), Value(std::move(value)) {}
    TBinding(std::string name, int32_t factIndex, int32_t subIndex, std::string slotIndex)
        : TBindingInfo(factIndex, std::move(slotIndex), subIndex), Name(std::move(name)) {}

    std::string Name;
    IIEValue Value;

    bool BindingEquals(const TBinding& o) const;
    std::string ClassName() const override { return "TBinding"; }
    TIEObject* CloneObject() const override { return new TBinding(*this); }
    // "name=x value=1 FactIdx=..."
    std::string Description() const;
};

// The bindings of a context: few per context, so the array itself comes from
// the small-block pools too.
using TBindingList = std::vector<std::unique_ptr<TBinding>, TPoolAllocator<std::unique_ptr<TBinding>>>;

class TIEContext {
public:
    explicit TIEContext(TInferenceEngine* engine, TIEContext* parent = nullptr)
        : fEngine(engine), fParent(parent) {}
    TIEContext(const TIEContext&) = delete;
    TIEContext& operator=(const TIEContext&) = delete;
    virtual ~TIEContext() = default;

    TInferenceEngine* Engine() const noexcept { return fEngine; }
    // Hands a kept context to a new evaluation under `parent`: the bindings
    // stay, the return state and the fact and token under test are cleared.
    void Reattach(TInferenceEngine* engine, TIEContext* parent) noexcept {
        fEngine = engine;
        fParent = parent;
        fReturn = false;
        fReturnValue = nullptr;
        fFact = nullptr;
        fToken = nullptr;
    }
    TIEContext* Parent() const noexcept { return fParent; }
    TIEContext* Root() noexcept;

    // A new context whose parent is this one (owned by the caller).
    std::unique_ptr<TIEContext> CreateChild();
    // Copies the return state to the parent and answers the parent (a root: itself).
    TIEContext* EndChild();

    bool ReturnFlag() const noexcept { return fReturn; }
    const IIEValue& ReturnValue() const noexcept { return fReturnValue; }
    void SetReturnValue(IIEValue v) { fReturnValue = std::move(v); fReturn = true; }
    void ResetReturn() { fReturn = false; fReturnValue = nullptr; }

    // This context first, then each parent; nullptr when none has the name.
    TBinding* FindBinding(const std::string& name);
    // As FindBinding; raises "Unknown variable name: %s" when absent.
    IIEValue GetVariable(const std::string& name);
    // Replaces the value where the chain has the name, else adds it here.
    void SetVariable(const std::string& name, IIEValue value);
    void SetLocalVariable(const std::string& name, IIEValue value);
    // Adds (or replaces) a binding of this context itself.
    void AddVariable(const std::string& name, IIEValue value);
    // Adds a binding the caller knows this context lacks.
    void AppendVariable(const std::string& name, IIEValue value) {
        fBindings.push_back(std::make_unique<TBinding>(name, std::move(value)));
    }
    // On the root of the chain.
    void SetGlobal(const std::string& name, IIEValue value);
    void AddBindingInfo(const std::string& name, int32_t factIndex, int32_t subIndex, const std::string& slotIndex);
    void ClearBindings();
    // Room for n bindings (a deffunction call knows its parameter count).
    void ReserveBindings(size_t n) { fBindings.reserve(n); }
    // Removes one binding of this context; false when it had none.
    bool RemoveBinding(const std::string& name);

    const TBindingList& Bindings() const noexcept { return fBindings; }

    // A rule firing files its variables first, in an order fixed when the
    // rule is added, and marks the context with that order's serial: calls
    // resolved against the same serial read a variable by its position
    // (TFunctionCall::Eval). Removing bindings clears the mark.
    uint64_t SlotLayout() const noexcept { return fSlotLayout; }
    void SetSlotLayout(uint64_t serial) noexcept { fSlotLayout = serial; }
    // A serial no other layout had (rules and deffunctions draw from one
    // sequence, so a call never reads another's layout by mistake).
    static uint64_t NewSlotLayout() noexcept;
    // Drops the bindings from position n on (variables an evaluation added
    // after the ones filed first); the positions before n stay as they are.
    void TruncateBindings(size_t n) {
        if (fBindings.size() > n) fBindings.resize(n);
    }

    // The fact and token under evaluation by network nodes.
    IFact* Fact() const noexcept { return fFact; }
    void SetFact(IFact* f) noexcept { fFact = f; }
    const IReteToken* Token() const noexcept { return fToken; }
    void SetToken(const IReteToken* t) noexcept { fToken = t; }

private:
    TBinding* FindLocal(const std::string& name);

    bool fReturn = false;
    IIEValue fReturnValue;
    TInferenceEngine* fEngine;
    TIEContext* fParent;
    // Few bindings per context: a linear search beats hashing here.
    TBindingList fBindings;
    uint64_t fSlotLayout = 0;
    IFact* fFact = nullptr;
    const IReteToken* fToken = nullptr;
};

}  // namespace ie
