// Fuzzy facts on the engine: the fuzzy settings, conversion of the values of
// fuzzy slots, correlation of an asserted fact with the strength of the
// firing rule, and combination of a new fuzzy fact with an equal one.
#include "core/EngineFuzzy.h"
#include "core/FactTemplate.h"
#include "core/InferenceEngine.h"
#include "fuzzy/FuzzyTypeVariable.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/ValueVector.h"

namespace ie {

namespace {

TFuzzySet* SetOf(const IIEValue& v) {
    return v && v->Is(TIEType::dtFuzzy) ? dynamic_cast<TFuzzySet*>(v->AsFuzzy().Get()) : nullptr;
}

IIEValue FuzzyOf(const TRef<TFuzzySet>& set) { return IIEValue(new TIEValue(TRef<IFuzzySet>(set.Get()))); }

[[noreturn]] void NotFuzzy() { throw EIEException("Fact is not a fuzzy fact"); }

TIFuzzyVariable* VariableOf(const IIEDefinedType& type) {
    return type && type->IsFuzzy() ? TFuzzyTypeVariable::Of(type->FuzzyVariable().Get()) : nullptr;
}

// A fuzzy value, or a multifield whose fuzzy items are each, mapped by f;
// other values stay. A value is replaced, never changed in place: it may be
// shared with other facts.
template <class F>
IIEValue MapFuzzy(const IIEValue& v, F&& f) {
    if (TFuzzySet* s = SetOf(v)) return FuzzyOf(f(*s));
    if (!v || !v->Is(TIEType::dtList) || !v->RawList()) return v;
    const TValueVector& items = *v->RawList();
    std::vector<IIEValue> out;
    out.reserve(size_t(items.Count()));
    for (const IIEValue& item : items) {
        TFuzzySet* s = SetOf(item);
        out.push_back(s ? FuzzyOf(f(*s)) : item);
    }
    return MakeList(IValueVector(new TValueVector(out)));
}

}  // namespace

void TInferenceEngine::SetFuzzyEqualsThreshold(double t) {
    fFuzzyEqualsThreshold = !(t > 0) ? 0.0 : (t > 1 ? 1.0 : t);  // NaN reads as 0
    auto apply = [this](const IIEDefinedType& type) {
        if (TIFuzzyVariable* v = VariableOf(type)) v->SetThreshold(fFuzzyEqualsThreshold);
    };
    for (const auto& entry : fDefinedTypes) apply(IIEDefinedType(entry.Value));
    // Slots with constraints of their own carry copies of the named types.
    for (const auto& entry : fTemplates)
        for (int i = 0; i < entry.Value->SlotCount(); ++i) apply(entry.Value->Slot(i)->ExtendedTypeInfo());
}

IIEValue TInferenceEngine::FuzzyValueForSlot(const TFactSlot& slot, const IIEValue& value, TIEContext* context) {
    TIFuzzyVariable* variable = VariableOf(slot.ExtendedTypeInfo());
    if (!variable) throw EIEException("fuzzy variable is not defined");
    return EngineFuzzyParser().FuzzyValue(*variable, value, context);
}

// Values of fuzzy slots that are not yet fuzzy (a number, a term name, an
// expression bound late) become fuzzy values of the slot's variable.
void TInferenceEngine::ConvertFuzzySlots(TFact& fact) {
    const TFactTemplate& tpl = *fact.Template();
    for (int i = 0; i < fact.SlotCount(); ++i) {
        const TFactSlot& slot = *tpl.Slot(i);
        if (!slot.IsFuzzy()) continue;
        const IIEValue& v = fact.ValueAt(i);
        if (!v || (v->Is(TIEType::dtAtom) && v->Text().empty())) continue;
        TIFuzzyVariable* variable = VariableOf(slot.ExtendedTypeInfo());
        if (!variable) continue;
        if (const TFuzzySet* s = SetOf(v); s && s->Variable() == variable) continue;
        if (v->Is(TIEType::dtList) && v->RawList()) {
            // A multifield of fuzzy values is already what a fuzzy slot holds.
            bool allFuzzy = true;
            for (const IIEValue& item : *v->RawList()) allFuzzy = allFuzzy && item && item->Is(TIEType::dtFuzzy);
            if (allFuzzy) continue;
        }
        fact.SetValueAt(i, EngineFuzzyParser().FuzzyValue(*variable, v, &fRootContext));
    }
}

void TInferenceEngine::CorrelateFact(TFact& fact, float strength) {
    if (strength == 1.0f) return;
    bool done = false;
    if (OnFuzzyCorrelation) OnFuzzyCorrelation(*this, TRef<TFact>(&fact), strength, done);
    if (done) return;
    if (!fact.Template() || !fact.Template()->HasFuzzySlots()) NotFuzzy();
    const TFuzzyCorrelationMethod method = fFuzzyCorrelationMethod;
    for (int i = 0; i < fact.SlotCount(); ++i) {
        if (!fact.Template()->Slot(i)->IsFuzzy()) continue;
        fact.SetValueAt(i, MapFuzzy(fact.ValueAt(i), [&](const TFuzzySet& s) {
                            TRef<TFuzzySet> c = s.Clone();
                            c->Correlate(strength, method);
                            return c;
                        }));
    }
}

void TInferenceEngine::CombineFacts(TFact& fresh, const TFact& existing, bool intersect) {
    if (fresh.Template() != existing.Template())
        throw EIEException(Format("Cannot union two facts with different fact templates: %s and %s",
                                  fresh.Template() ? fresh.Template()->Name() : std::string(),
                                  existing.Template() ? existing.Template()->Name() : std::string()));
    if (!fresh.Template() || !fresh.Template()->HasFuzzySlots()) NotFuzzy();
    const TFuzzyOperation op = InferenceOperation(fFuzzyInferenceMethod);
    auto combine = [&](const TFuzzySet& a, const TFuzzySet& b) {
        return intersect ? a.Intersection(b, op) : a.Union(b, op);
    };
    // Every result is computed before any slot changes, so a failing
    // operation leaves the fact as it was.
    std::vector<std::pair<int, IIEValue>> results;
    for (int i = 0; i < fresh.SlotCount(); ++i) {
        if (!fresh.Template()->Slot(i)->IsFuzzy()) continue;
        const IIEValue& f = fresh.ValueAt(i);
        const IIEValue& e = existing.ValueAt(i);
        if (!f || !e || f->DType() != e->DType()) continue;
        if (TFuzzySet* a = SetOf(f)) {
            if (TFuzzySet* b = SetOf(e)) results.emplace_back(i, FuzzyOf(combine(*a, *b)));
        } else if (f->Is(TIEType::dtList) && f->RawList() && e->RawList() &&
                   f->RawList()->Count() == e->RawList()->Count()) {
            const TValueVector& fl = *f->RawList();
            const TValueVector& el = *e->RawList();
            std::vector<IIEValue> items;
            for (int k = 0; k < fl.Count(); ++k) {
                TFuzzySet* a = SetOf(fl[k]);
                TFuzzySet* b = SetOf(el[k]);
                items.push_back(a && b ? FuzzyOf(combine(*a, *b)) : fl[k]);
            }
            results.emplace_back(i, MakeList(IValueVector(new TValueVector(items))));
        }
    }
    for (auto& [i, v] : results) fresh.SetValueAt(i, std::move(v));
}

void TInferenceEngine::FuzzyInference(const TRef<TFact>& fact1, const TRef<TFact>& fact2) {
    bool done = false;
    if (OnFuzzyInference) OnFuzzyInference(*this, fact1, fact2, done);
    if (!done) CombineFacts(*fact1, *fact2, false);
}

void TInferenceEngine::PrepareFuzzyAssertion(TFact& fact, bool intersect) {
    ConvertFuzzySlots(fact);
    if (fFiring) CorrelateFact(fact, fFiring->Strength());
    TFact* existing = fFacts.FindEqual(fact);
    if (!existing) return;
    CombineFacts(fact, *existing, intersect);
    const int pos = fFacts.PositionOfIndex(existing->FactIndex());
    if (pos >= 0) Retract(pos);
}

int32_t TInferenceEngine::AssertWithInference(const TRef<TFact>& fact, TFuzzyInferenceMethod method,
                                              bool intersect) {
    struct TRestore {
        TInferenceEngine& engine;
        TFuzzyInferenceMethod old;
        ~TRestore() { engine.fFuzzyInferenceMethod = old; }
    } restore{*this, fFuzzyInferenceMethod};
    fFuzzyInferenceMethod = method;
    return Assert(fact, intersect);
}

}  // namespace ie
