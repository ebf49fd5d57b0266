// The fact functions: assert, retract, modify, duplicate, slot access, the
// fact duplication flag and backward chaining. Each is a thin layer over an
// engine operation (core/EngineFacts, core/EngineModify): it reads its
// arguments in the stated order and hands them on.
#include <vector>

#include "core/Context.h"
#include "core/Fact.h"
#include "core/FactTemplate.h"
#include "core/InferenceEngine.h"
#include "packages/StandardPackage.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/ValueVector.h"

namespace ie {

using standard::Arg;
using standard::EngineOf;
using standard::TextOf;

namespace {

constexpr const char* kGoalPrefix = "need-";
constexpr const char* kGoalComment = "Goal seeker for ";

IIEValue FactIdValue(int32_t index) { return IIEValue(new TIEValue(index, TIEType::dtFactId)); }

// A fact index read from a value: a fact identifier or an integer (a float
// is truncated); a fact value gives its own index.
int32_t FactIndexOf(const IIEValue& value) {
    if (value->Is(TIEType::dtFact) && value->RawFact()) return value->RawFact()->FactIndex();
    return value->AsFactId();
}

// The fact of the fact base that the first argument names; raises
// "No Such Fact with ID=%s exists" with the index in decimal.
TFact& FactArgument(TInferenceEngine& engine, const TFunctionCall& call, TIEContext* context) {
    const int32_t index = FactIndexOf(Arg(call, 0, context));
    TFact* fact = engine.FactByIndex(index);
    if (!fact) throw EIEException(Format("No Such Fact with ID=%s exists", std::to_string(index)));
    return *fact;
}

// Applies one "(slot value...)" argument to a fact (modify step 3). The
// argument is evaluated here; its item 0 names the slot, the rest is the
// value. Fuzzy slots convert item 1 first when `fuzzy` is set.
// A value to store in a slot: a value nobody else holds (the fresh result
// of a call) is stored as it is, anything shared is copied.
IIEValue StoredValue(IIEValue v) {
    if (v->RefCount() == 1 && !v->Is(TIEType::dtList) && !v->Is(TIEType::dtFunCall)) return v;
    return CopyStoredValue(v);
}

void ApplySlotArgument(TFact& fact, const TFunctionCall& call, int i, TIEContext* context, bool fuzzy) {
    const IIEValue pair = Arg(call, i, context);
    const IValueVector items = pair->AsList();
    const IIEValue& head = items->Item(0);
    const std::string name = head && head->Is(TIEType::dtAtom) ? head->Text() : TextOf(head);
    const int pos = fact.Template() ? fact.Template()->SlotIndex(name) : -1;
    if (pos < 0) throw EIEException(Format("No such slot name: \"%s\"", name));
    const TFactSlot* slot = fact.Template()->Slot(pos).Get();
    IIEValue first = items->Count() > 1 ? items->Item(1)->Evaluate(context) : NilValue();
    if (!first) first = NilValue();
    // A fuzzy slot reads its value through the slot's fuzzy variable (a
    // list as a linguistic expression or point list).
    if (fuzzy && slot->IsFuzzy()) first = EngineOf(context, "modify").FuzzyValueForSlot(*slot, first, context);
    IIEValue value;
    if (!slot->IsMultislot() || first->Is(TIEType::dtList)) {
        value = StoredValue(std::move(first));
    } else {
        IValueVector list(new TValueVector());
        list->Add(StoredValue(std::move(first)));
        for (int k = 2; k < items->Count(); ++k) {
            IIEValue v = items->Item(k)->Evaluate(context);
            list->Add(StoredValue(v ? std::move(v) : NilValue()));
        }
        value = MakeList(list);
    }
    fact.SetSlotValueAt(pos, value);
}

// TRUE/FALSE of the language's duplication flag: the negation of the property.
const IIEValue& DuplicationFlag(const TInferenceEngine& engine) { return BoolValue(!engine.FactDuplication()); }

}  // namespace

// ---------------------------------------------------------------- assert

TAssertFunction::TAssertFunction() {
    fName = "assert";
    fComment = "Adds the facts to the fact base; returns the identifier of the last one, or FALSE";
    fArgumentString = " <fact>*";
    fMin = 0;
    fMax = kUnbounded;
}

IIEValue TAssertFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    int32_t last = -1;
    for (int i = 0; i < call.ArgumentCount(); ++i) {
        const IIEValue v = Arg(call, i, context);
        TRef<IFact> given = v->AsFact();
        auto* fact = dynamic_cast<TFact*>(given.Get());
        if (!fact) throw EIEException("Fact Template is missing");
        last = engine.Assert(fact->Instantiate(context));
    }
    return last < 0 ? FalseValue() : FactIdValue(last);
}

TAssertStringFunction::TAssertStringFunction() {
    fName = "assert-string";
    fComment = "Parses each string as a fact and adds it; returns the identifier of the last one, or FALSE";
    fArgumentString = " <string-expression>*";
    fMin = 1;
    fMax = kUnbounded;
}

IIEValue TAssertStringFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    int32_t last = -1;
    for (int i = 0; i < call.ArgumentCount(); ++i) last = engine.AssertString(TextOf(Arg(call, i, context)));
    return last < 0 ? FalseValue() : FactIdValue(last);
}

// ---------------------------------------------------------------- retract

TRetractFunction::TRetractFunction() {
    fName = "retract";
    fComment = "Removes the facts with the given indices, or every fact with *";
    fArgumentString = " *|<fact-index>*";
    fMin = 1;
    fMax = kUnbounded;
}

IIEValue TRetractFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    const IIEValue first = Arg(call, 0, context);
    if (first->Is(TIEType::dtAtom) && first->Text() == "*") {
        // The fact base's own clearing: one clearing token through the
        // network and OnClearFacts, no retraction event per fact.
        engine.ClearFacts();
        return TrueValue();
    }
    for (int i = 0; i < call.ArgumentCount(); ++i) {
        const IIEValue v = i == 0 ? first : Arg(call, i, context);
        engine.RetractIndex(FactIndexOf(v));
    }
    return TrueValue();
}

TRetractStringFunction::TRetractStringFunction() {
    fName = "retract-string";
    fComment = "Parses each string as a fact and removes the first fact equal to it";
    fArgumentString = " <fact-string>";
    fMin = 0;
    fMax = kUnbounded;
}

IIEValue TRetractStringFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    for (int i = 0; i < call.ArgumentCount(); ++i) engine.RetractString(TextOf(Arg(call, i, context)));
    return TrueValue();
}

// ---------------------------------------------------------------- modify, duplicate

TModifyFunction::TModifyFunction() {
    fName = "modify";
    fComment = "Changes slots of a fact in place, keeping its index; returns its identifier";
    fArgumentString = " <fact-index> (<slot-name> <expression>)+";
    fMin = 1;
    fMax = kUnbounded;
}

IIEValue TModifyFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    TRef<TFact> fact(&FactArgument(engine, call, context));
    engine.BeginModify(*fact);
    // The fact goes back into the network whatever happens to the values.
    try {
        for (int i = 1; i < call.ArgumentCount(); ++i) ApplySlotArgument(*fact, call, i, context, true);
        fact->ResolveValues(context);
    } catch (...) {
        engine.EndModify(*fact);
        throw;
    }
    engine.EndModify(*fact);
    return FactIdValue(fact->FactIndex());
}

TDuplicateFunction::TDuplicateFunction() {
    fName = "duplicate";
    fComment = "Asserts a copy of a fact with some slots changed; returns the new identifier, or FALSE";
    fArgumentString = " <fact-index> (<slot-name> <expression>)*";
    fMin = 2;
    fMax = kUnbounded;
}

IIEValue TDuplicateFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    TRef<TFact> copy = FactArgument(engine, call, context).Clone();
    copy->SetFactIndex(-1);
    for (int i = 1; i < call.ArgumentCount(); ++i) ApplySlotArgument(*copy, call, i, context, false);
    copy->ResolveValues(context);
    const int32_t index = engine.Assert(copy);
    return index < 0 ? FalseValue() : FactIdValue(index);
}

// ---------------------------------------------------------------- slots

TGetSlotValueFunction::TGetSlotValueFunction() {
    fName = "get-slot-value";
    fComment = "Returns the value of a slot of a fact (the ordered values without a slot name)";
    fArgumentString = " <fact-id-expression>|<fact-expression> [<slot-name-expression> ]";
    fMin = 1;
    fMax = 2;
}

IIEValue TGetSlotValueFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    const IIEValue arg = Arg(call, 0, context);
    const TFact* fact = nullptr;
    switch (arg->DType()) {
    case TIEType::dtInteger:
    case TIEType::dtFactId:
        fact = engine.FactByIndex(arg->RawInteger());
        if (!fact) throw EIEException(Format("No Such Fact with ID=%s exists", arg->PrintForm()));
        break;
    case TIEType::dtFact:
        fact = dynamic_cast<const TFact*>(arg->RawFact());
        if (!fact) throw EIEException("Fact Template is missing");
        break;
    default:
        throw EIEException(
            Format("Invalid argument type for deffunction: \"%s\".  Expected %s", KindName(arg->DType()), "FactId, Fact"));
    }
    const std::string slot = call.ArgumentCount() > 1 ? TextOf(Arg(call, 1, context)) : std::string(kImpliedSlotName);
    return fact->GetSlotValue(slot)->Clone();
}

// ---------------------------------------------------------------- fact duplication

TGetFactDuplicationFunction::TGetFactDuplicationFunction() {
    fName = "get-fact-duplication";
    fComment = "TRUE when a fact equal to an existing one is refused, FALSE when it is added";
    fArgumentString = "";
    fMin = 0;
    fMax = 0;
}

IIEValue TGetFactDuplicationFunction::Execute(TFunctionCall&, TIEContext* context) {
    return DuplicationFlag(EngineOf(context, fName));
}

TSetFactDuplicationFunction::TSetFactDuplicationFunction() {
    fName = "set-fact-duplication";
    fComment = "FALSE lets facts equal to existing ones be added, anything else refuses them; returns the old flag";
    fArgumentString = " <boolean-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TSetFactDuplicationFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    const IIEValue previous = DuplicationFlag(engine);
    const IIEValue v = Arg(call, 0, context);
    engine.SetFactDuplication(v->Equals(FalseValue().Get()));
    return previous;
}

// ---------------------------------------------------------------- backward chaining

TDoBackwardChainingFunction::TDoBackwardChainingFunction() {
    fName = "do-backward-chaining";
    fComment = "Lets rules request facts of the templates through need- goal patterns";
    fArgumentString = " <fact-template-name>*";
    fMin = 0;
    fMax = kUnbounded;
}

IIEValue TDoBackwardChainingFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    for (int i = 0; i < call.ArgumentCount(); ++i) {
        const std::string name = TextOf(Arg(call, i, context));
        if (name == "test" || name == "not") throw EIEException(Format("Cannot backchain on special CEs: %s", name));
        IFactTemplate tpl = engine.ImpliedTemplate(name);
        tpl->SetBackwardChaining(true);
        // The goal template carries the slots of the template it asks for,
        // so a goal fact can describe the missing fact slot by slot.
        const std::string goalName = kGoalPrefix + name;
        IFactTemplate goal = tpl->IsImplied() ? TFactTemplate::CreateImplied(&engine, goalName)
                                              : IFactTemplate(new TFactTemplate(&engine, goalName));
        if (!tpl->IsImplied())
            for (const IFactSlot& slot : tpl->Layout()->Slots()) goal->AddSlotObject(slot);
        goal->SetComment(kGoalComment + name);
        goal->SetParent(tpl);
        engine.AddFactTemplate(goal);
    }
    return TrueValue();
}

}  // namespace ie
