// Evaluation of values in a context.
#include "core/Context.h"
#include "functions/FunctionCall.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/Value.h"
#include "values/ValueVector.h"

namespace ie {

IIEValue TIEValue::Evaluate(TIEContext* context) {
    switch (fType) {
    case TIEType::dtVariable:
    case TIEType::dtMultiVariable: {
        if (!context)
            throw EIEException(Format("No context found when trying to resolve a %s value", KindName(fType)));
        TBinding* b = context->FindBinding(fText);
        if (!b || !b->Value) throw EIEException(Format("Corrupted Binding, variable not found: %s", fText));
        return b->Value;
    }
    case TIEType::dtFunCall: {
        auto* call = static_cast<TFunctionCall*>(Counted());
        if (!call) return IIEValue(this);
        IFunCall keep(call);
        IIEValue r = call->Evaluate(context);
        return r ? r : NilValue();
    }
    case TIEType::dtObject: {
        auto* obj = static_cast<TIEObject*>(fData.p);
        if (obj && dynamic_cast<TBindingInfo*>(obj)) {
            if (!context)
                throw EIEException(Format("No context found when trying to resolve a %s value", "dtObject"));
            IIEValue r = obj->EvaluateIn(context);
            if (r) return r;
        }
        return IIEValue(this);
    }
    default:
        return IIEValue(this);
    }
}

}  // namespace ie
