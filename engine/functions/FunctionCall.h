// A parsed call: the function name as written and its raw, unevaluated
// arguments. The function is resolved on first evaluation and kept.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Context.h"
#include "functions/UserFunction.h"
#include "values/Value.h"

namespace ie {

class TFunctionCall final : public TCounted {
public:
    TFunctionCall(IReasoner* reasoner, const std::string& name) : fReasoner(reasoner), fName(SharedName(name)) {}
    explicit TFunctionCall(IUserFunction fn);

    void AddArgument(IIEValue v) {
        fArgs.push_back(std::move(v));
        fSlotLayout = 0;
    }
    // kind dtInteger truncates, dtFloat keeps; others raise "Not a %s type..." with "Float".
    void AddFloat(double v, TIEType kind);
    void AddInteger(int32_t v, TIEType kind);
    void AddText(const std::string& v, TIEType kind);
    void AddFact(TRef<IFact> fact);
    void AddCall(IFunCall call);
    void AddList(IValueVector list);
    void ClearArguments() {
        fArgs.clear();
        fSlotLayout = 0;
    }
    void DeleteArgument(int index);
    void SetArgument(int index, IIEValue v) {
        fArgs[size_t(index)] = std::move(v);
        fSlotLayout = 0;
    }

    int ArgumentCount() const noexcept { return int(fArgs.size()); }
    const IIEValue& Argument(int index) const { return fArgs[size_t(index)]; }
    const std::vector<IIEValue>& Arguments() const noexcept { return fArgs; }

    // Evaluates argument `index` in the context (shorthand for functions).
    // Every function reads its arguments through here: literals (which stand
    // for themselves) are answered inline, and a variable resolved to a
    // position of the context's layout is read there.
    IIEValue Eval(int index, TIEContext* context) const {
        const IIEValue& a = fArgs[size_t(index)];
        if (!a) return NilValue();
        switch (a->DType()) {
        case TIEType::dtVariable:
        case TIEType::dtMultiVariable:
            if (fSlotLayout != 0 && context && context->SlotLayout() == fSlotLayout) {
                const int32_t slot = fSlots[size_t(index)];
                if (slot >= 0 && size_t(slot) < context->Bindings().size())
                    if (const IIEValue& v = context->Bindings()[size_t(slot)]->Value) return v;
            }
            return a->Evaluate(context);
        case TIEType::dtFunCall:
        case TIEType::dtSingletons: return a->Evaluate(context);
        case TIEType::dtObject: return EvalObject(a, context);
        default: return a;
        }
    }

    // Resolves the variables among the arguments, here and in the calls
    // nested in them (also inside multifield arguments, as modify's slot
    // pairs), to their positions in contexts marked with `layout`: `slotOf`
    // answers a name's position, -1 for none.
    void ResolveSlots(uint64_t layout, const std::function<int32_t(const std::string&)>& slotOf);

    const IUserFunction& Function() const noexcept { return fFunction; }
    void SetFunction(IUserFunction fn) { fFunction = std::move(fn); }
    IReasoner* Reasoner() const noexcept { return fReasoner; }
    void SetReasoner(IReasoner* r) noexcept { fReasoner = r; }
    const std::string& FunctionName() const noexcept { return fName ? fName->Text() : NoText(); }
    void SetFunctionName(const std::string& n) { fName = SharedName(n); }
    const std::string& Comment() const noexcept { return fComment ? *fComment : NoText(); }
    void SetComment(const std::string& c) {
        if (c.empty()) fComment.reset();
        else fComment = std::make_unique<std::string>(c);
    }
    int32_t Tag() const noexcept { return fTag; }
    void SetTag(int32_t t) noexcept { fTag = t; }

    // Resolves the function through the reasoner (once) and calls it.
    IIEValue Evaluate(TIEContext* context) {
        if (!fFunction) Resolve();
        // Keep the function alive while it runs (a deffunction may redefine itself).
        IUserFunction fn = fFunction;
        return fn->Call(*this, context);
    }
    // Runs the resolved function; any error becomes "%s error: %s".
    IIEValue EvaluateWrapped(TIEContext* context);

    bool Equals(const TFunctionCall& other) const;
    uint32_t HashCode() const;
    std::string PrintForm() const;
    IFunCall Clone() const;

private:
    static IIEValue EvalObject(const IIEValue& a, TIEContext* context);
    // Finds the function by name; raises when the reasoner has none.
    void Resolve();

    // First, so that it fills the end of the base's block.
    int32_t fTag = 0;
    IReasoner* fReasoner = nullptr;
    std::vector<IIEValue> fArgs;
    IUserFunction fFunction;
    // The name as a shared symbol value: a rule base holds calls by the ten
    // thousand, naming a few dozen functions.
    IIEValue fName;
    // Rare: kept apart (a rule base holds its actions' calls by the ten thousand).
    std::unique_ptr<std::string> fComment;
    static const std::string& NoText() noexcept;
    // Positions of the variable arguments (-1: looked up by name), valid in
    // contexts marked with fSlotLayout (0: none).
    std::vector<int32_t> fSlots;
    uint64_t fSlotLayout = 0;
};

// The printer of calls used when no reasoner is at hand (the parser's printer
// does the same).
std::string PrintCallText(const TFunctionCall& call);

}  // namespace ie
