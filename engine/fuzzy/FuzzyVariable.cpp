/*
 * Implements a variable's term list, the base shared by both variable families, and the component
 * family's variable and its collection. TFuzzySets holds terms by TRef and keeps each set's
 * fIsTerm flag and variable link in step with membership; inserting a term of another variable
 * moves it. Changes flow upward: the list calls the owning variable's hooks, and TFuzzyVariable
 * forwards them to the component reached through its collection. Each forward does nothing when
 * there is no component. TFuzzyVariables owns its variables by unique_ptr, and Extract hands one
 * out with its collection link kept.
 */
#include "fuzzy/FuzzyVariable.h"

#include <algorithm>

#include "fuzzy/FuzzyLogic.h"
#include "fuzzy/FuzzyParser.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

// ---- TFuzzySets

TFuzzySets::~TFuzzySets() {
    // Sets still referenced elsewhere stop claiming membership; their variable links are not
    // touched here.
    for (auto& s : fItems) s->fIsTerm = false;
}

TFuzzySet* TFuzzySets::Item(int index) const {
    // Valid indexes are 0..Count()-1, so index 3 of a three-term list raises.
    if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
    return fItems[size_t(index)].Get();
}

TFuzzySet* TFuzzySets::Find(std::string_view name) const {
    const int i = IndexOfName(name);
    return i < 0 ? nullptr : fItems[size_t(i)].Get();
}

int TFuzzySets::IndexOfName(std::string_view name) const {
    // Scans in list order, so with duplicate names the lowest index wins.
    for (size_t i = 0; i < fItems.size(); ++i) {
        const TFuzzyTextRef& n = fItems[i]->NameText();
        // Terms carry plain names; composed names are built only when needed.
        if (n && n->Kind() == TFuzzyText::TKind::Leaf ? n->LeafText() == name : fItems[i]->Name() == name)
            return int(i);
    }
    return -1;
}

int TFuzzySets::IndexOf(const TFuzzySet* set) const {
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].Get() == set) return int(i);
    return -1;
}

TFuzzySet* TFuzzySets::Add(TRef<TFuzzySet> set) {
    Insert(Count(), std::move(set));
    return fItems.back().Get();
}

void TFuzzySets::Insert(int index, TRef<TFuzzySet> set) {
    if (!set) return;
    if (index < 0 || index > Count()) throw EListError(Format("List index out of bounds (%d)", index));
    // Remove on the old variable notifies it and clears fIsTerm, which is set again below.
    if (set->fIsTerm) {
        // Already a term of some variable: it moves here.
        if (set->fVariable) set->fVariable->Items().Remove(set.Get());
    }
    // Linking and flagging happen before the owner is notified, so its handler sees a finished
    // term.
    set->SetVariable(fOwner);
    set->fIsTerm = true;
    TFuzzySet* raw = set.Get();
    fItems.insert(fItems.begin() + index, std::move(set));
    if (fOwner) fOwner->FuzzySetAdded(raw);
}

void TFuzzySets::Delete(int index) {
    // The local reference keeps the set alive through the handler and the erase, so fIsTerm can
    // still be cleared afterwards.
    TRef<TFuzzySet> s(Item(index));
    if (fOwner) fOwner->FuzzySetDeleted(s.Get());
    const int i = IndexOf(s.Get());  // the handler may have changed the list
    if (i >= 0) fItems.erase(fItems.begin() + i);
    s->fIsTerm = false;
}

bool TFuzzySets::Remove(TFuzzySet* set) {
    const int i = IndexOf(set);
    if (i < 0) return false;
    Delete(i);
    return true;
}

// Each term is deleted through Delete, so every one is announced.
void TFuzzySets::Clear() {
    while (!fItems.empty()) Delete(0);
}

// ---- TCustomFuzzyVariable

TCustomFuzzyVariable::TCustomFuzzyVariable() : fItems(std::make_unique<TFuzzySets>(this)) {}

// The loop ends only because each SetVariable(nullptr) takes the head off the linked chain.
TCustomFuzzyVariable::~TCustomFuzzyVariable() { UnlinkAll(); }

void TCustomFuzzyVariable::UnlinkAll() {
    while (fFirstLinked) fFirstLinked->SetVariable(nullptr);
}

void TCustomFuzzyVariable::SetName(std::string v) {
    fName = std::move(v);
    VariableChanged();
}

void TCustomFuzzyVariable::SetUnits(std::string v) {
    fUnits = std::move(v);
    VariableChanged();
}

void TCustomFuzzyVariable::SetComment(std::string v) {
    fComment = std::move(v);
    VariableChanged();
}

// With bounds 0..100, SetMinimum(150) leaves both at 150; the notification comes after both bounds
// are set.
void TCustomFuzzyVariable::SetMinimum(TFzyFloat v) {
    fMinimum = v;
    if (fMaximum < v) fMaximum = v;
    VariableChanged();
}

void TCustomFuzzyVariable::SetMaximum(TFzyFloat v) {
    fMaximum = v;
    if (fMinimum > v) fMinimum = v;
    VariableChanged();
}

void TCustomFuzzyVariable::SetThreshold(TFzyFloat v) {
    // For example, -0.5 becomes 0 and 1.7 becomes 1.
    fThreshold = std::clamp(v, 0.0, 1.0);
    VariableChanged();
}

void TCustomFuzzyVariable::SetItemIndex(int v) {
    // -1 means no selection; unlike the lists, this raises EFzyException.
    if (v < -1 || v >= fItems->Count()) throw EFzyException(Format("List index out of bounds (%d)", v));
    fItemIndex = v;
}

// The set is linked but not added to Items, so it is not a term until a list takes it.
TRef<TFuzzySet> TCustomFuzzyVariable::CreateSet(const std::string& name) {
    TRef<TFuzzySet> s = NewFuzzySet();
    s->SetVariable(this);
    if (!name.empty()) s->SetName(name);
    return s;
}

TFuzzySet* TCustomFuzzyVariable::AddSet(const std::string& name) { return fItems->Add(CreateSet(name)); }

// In the base class a result is only linked; TFuzzyVariable overrides this to file it as a term.
TRef<TFuzzySet> TCustomFuzzyVariable::CreateResultSet() { return CreateSet(); }

TRef<TFuzzySet> TCustomFuzzyVariable::CopySet(const TFuzzySet& source) {
    TRef<TFuzzySet> r = CreateResultSet();
    r->Assign(source);
    return r;
}

// Found by name, so the term is created once and later calls return that same term.
TFuzzySet* TCustomFuzzyVariable::EmptySet() {
    if (TFuzzySet* s = fItems->Find(FuzzyEmptySetName)) return s;
    return AddSet(FuzzyEmptySetName);
}

// For 0..100, low is (0,1)(100,0), medium is the triangle 0,50,100 and high is (0,0)(100,1);
// existing terms with these names are kept untouched.
void TCustomFuzzyVariable::AddAutoTerms() {
    const TFzyFloat lo = fMinimum, hi = fMaximum;
    for (int k = 0; k < 3; ++k) {
        if (fItems->Find(FuzzyAutoTermNames[k])) continue;
        TRef<TFuzzySet> s = CreateSet(FuzzyAutoTermNames[k]);
        switch (k) {
            case 0:
                s->Values().BeginUpdate();
                s->Values().Add(lo, 1);
                s->Values().Add(hi, 0);
                s->Values().EndUpdate();
                break;
            case 1: s->Triangle(lo, lo + (hi - lo) / 2, hi); break;
            default:
                s->Values().BeginUpdate();
                s->Values().Add(lo, 0);
                s->Values().Add(hi, 1);
                s->Values().EndUpdate();
                break;
        }
        // Terms, so that expressions copy them before changing them.
        s->SetDefined(true);
        fItems->Add(std::move(s));
    }
}

// IndexOfName finds only the first match, so a second term with the same name survives.
void TCustomFuzzyVariable::DeleteAutoTerms() {
    for (const char* name : FuzzyAutoTermNames) {
        const int i = fItems->IndexOfName(name);
        if (i >= 0) fItems->Delete(i);
    }
}

// ---- TFuzzyVariable

TFuzzyVariable::~TFuzzyVariable() { UnlinkAll(); }

// Without a collection, every family setting falls back to its default: 7 points and centre of
// gravity.
TCustomFuzzyLogic* TFuzzyVariable::FuzzyLogic() const noexcept {
    return fCollection ? fCollection->Owner() : nullptr;
}

int TFuzzyVariable::NumFunctionValues() const {
    const TCustomFuzzyLogic* l = FuzzyLogic();
    return l ? l->NumFunctionValues() : DefaultNumFunctionValues;
}

TDefuzzificationMethod TFuzzyVariable::DefuzzificationMethod() const {
    const TCustomFuzzyLogic* l = FuzzyLogic();
    return l ? l->DefuzzificationMethod() : TDefuzzificationMethod::dmCenterOfGravity;
}

bool TFuzzyVariable::HasTextParser() const {
    const TCustomFuzzyLogic* l = FuzzyLogic();
    return l && l->Parser();
}

// Precondition: HasTextParser() is true; neither the component nor its parser is checked here.
std::string TFuzzyVariable::ParserSetName(const TFuzzySet& set) const {
    return FuzzyLogic()->Parser()->FuzzySetText(set, false);
}

TRef<TFuzzySet> TFuzzyVariable::NewFuzzySet() const { return MakeRef<TFuzzySet>(); }

// Add sets fIsTerm and notifies the component, unlike the base version.
TRef<TFuzzySet> TFuzzyVariable::CreateResultSet() {
    TRef<TFuzzySet> s = CreateSet();
    Items().Add(s);
    return s;
}

// These forwarders do nothing for a variable that is outside a component.
void TFuzzyVariable::FuzzySetAdded(TFuzzySet* set) {
    if (auto* l = FuzzyLogic()) l->FuzzySetAdded(set);
}
void TFuzzyVariable::FuzzySetDeleted(TFuzzySet* set) {
    if (auto* l = FuzzyLogic()) l->FuzzySetDeleted(set);
}
void TFuzzyVariable::FuzzySetChanged(TFuzzySet* set) {
    if (auto* l = FuzzyLogic()) l->FuzzySetChanged(set);
}
void TFuzzyVariable::VariableChanged() {
    if (auto* l = FuzzyLogic()) l->VariableChanged(this);
}

// ---- TFuzzyVariables

TFuzzyVariables::~TFuzzyVariables() = default;

TFuzzyVariable* TFuzzyVariables::Item(int index) const {
    if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
    return fItems[size_t(index)].get();
}

TFuzzyVariable* TFuzzyVariables::Find(std::string_view name) const {
    for (const auto& v : fItems)
        if (v->Name() == name) return v.get();
    return nullptr;
}

int TFuzzyVariables::IndexOf(const TFuzzyVariable* v) const {
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].get() == v) return int(i);
    return -1;
}

TFuzzyVariable* TFuzzyVariables::Add() { return Insert(std::make_unique<TFuzzyVariable>(this)); }

std::unique_ptr<TFuzzyVariable> TFuzzyVariables::Extract(TFuzzyVariable* v) {
    const int i = IndexOf(v);
    if (i < 0) return nullptr;
    std::unique_ptr<TFuzzyVariable> r = std::move(fItems[size_t(i)]);
    fItems.erase(fItems.begin() + i);
    // It keeps its component link: a variable taken out to be re-read still
    // uses the component's settings.
    return r;
}

// fCollection is set first because AddAutoTerms notifies through FuzzyLogic(); auto terms exist
// before VariableAdded runs.
TFuzzyVariable* TFuzzyVariables::Insert(std::unique_ptr<TFuzzyVariable> v) {
    TFuzzyVariable* raw = v.get();
    raw->fCollection = this;
    fItems.push_back(std::move(v));
    if (fOwner && fOwner->AutoTerms()) raw->AddAutoTerms();
    if (fOwner) fOwner->VariableAdded(raw);
    return raw;
}

// The component is told while the variable is still listed; erase then destroys it. The index is
// looked up again in case the handler changed the list.
void TFuzzyVariables::Delete(int index) {
    TFuzzyVariable* v = Item(index);
    if (fOwner) fOwner->VariableDeleted(v);
    const int i = IndexOf(v);
    if (i >= 0) fItems.erase(fItems.begin() + i);
}

void TFuzzyVariables::Clear() {
    while (!fItems.empty()) Delete(0);
}

}  // namespace ie
