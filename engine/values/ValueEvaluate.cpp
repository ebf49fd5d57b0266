// Evaluation of values in a context.
#include "core/Context.h"
#include "fuzzy/IFuzzy.h"
#include "functions/FunctionCall.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/Value.h"
#include "values/ValueVector.h"

namespace ie {

namespace {

// The kinds that evaluate seldom, kept out of Evaluate so that the frequent
// ones (variables, calls, constants) stay a small function.
[[gnu::noinline]] IIEValue EvaluateObject(TIEValue& value, TIEContext* context) {
    TIEObject* obj = value.AsObject();
    // Only binding-info objects are resolved, through the object's EvaluateIn. Any other object, a
    // null object, or a binding whose EvaluateIn answers nullptr evaluates to the value itself.
    if (obj && dynamic_cast<TBindingInfo*>(obj)) {
        if (!context) throw EIEException(Format("No context found when trying to resolve a %s value", "dtObject"));
        IIEValue r = obj->EvaluateIn(context);
        if (r) return r;
    }
    return IIEValue(&value);
}

// A point list evaluates to a new fuzzy set whose name is its own point list.
[[gnu::noinline]] IIEValue EvaluateSingletons(TIEValue& value, TIEContext* context) {
    ISingletonsVector points = value.AsSingletons();
    TRef<TIFuzzySet> set(new TIFuzzySet());
    if (points) {
        // Updates are batched. The catch makes sure EndUpdate also runs when a coordinate's
        // evaluation or AsNumeric throws, and then rethrows.
        set->Values().BeginUpdate();
        try {
            for (int i = 0; i < points->Count(); ++i) {
                // An absent coordinate is read as the Nil value.
                IIEValue x = points->X(i) ? points->X(i)->Evaluate(context) : NilValue();
                IIEValue y = points->Y(i) ? points->Y(i)->Evaluate(context) : NilValue();
                set->Values().Add(x->AsNumeric(), y->AsNumeric());
            }
        } catch (...) {
            set->Values().EndUpdate();
            throw;
        }
        set->Values().EndUpdate();
    }
    // The set is named only after its points are in, so the name is the set's own point text.
    // Without a point list the set stays empty.
    set->SetName(set->ValuesText());
    return IIEValue(new TIEValue(TRef<IFuzzySet>(set.Get())));
}

}  // namespace

IIEValue TIEValue::Evaluate(TIEContext* context) {
    switch (fType) {
    case TIEType::dtVariable:
    case TIEType::dtMultiVariable: {
        if (!context)
            throw EIEException(Format("No context found when trying to resolve a %s value", KindName(fType)));
        // The variable is looked up by its text. An unbound name, or a binding without a value,
        // raises an error.
        TBinding* b = context->FindBinding(fText);
        if (!b || !b->Value) throw EIEException(Format("Corrupted Binding, variable not found: %s", fText));
        return b->Value;
    }
    case TIEType::dtFunCall: {
        // A dtFunCall value holds its call as its counted content; a value without one evaluates
        // to itself.
        auto* call = static_cast<TFunctionCall*>(Counted());
        if (!call) return IIEValue(this);
        // Holds a reference to the call for the whole evaluation, so the call cannot be freed
        // while it runs.
        IFunCall keep(call);
        IIEValue r = call->Evaluate(context);
        // A call that answers nothing gives the Nil value, so callers of a call value never
        // receive null.
        if (!r) return NilValue();
        return r;
    }
    case TIEType::dtObject: return EvaluateObject(*this, context);
    case TIEType::dtSingletons: return EvaluateSingletons(*this, context);
    default: return IIEValue(this);
    }
}

}  // namespace ie
