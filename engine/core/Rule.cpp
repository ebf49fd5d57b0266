// Rules: pattern processing, bindings, salience, disjunction compilation
// and firing.
#include "core/Rule.h"

#include <algorithm>

#include "core/FactOwner.h"
#include "core/rete/Token.h"
#include "functions/UserFunction.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/ValueVector.h"

namespace ie {

namespace {
// Thrown by every operation below that needs an engine when fEngine is null.
[[noreturn]] void NoEngine() { throw EIEException("Unknown/Undefined Inference Engine"); }

// Wrap a call or a variable name in a new value; the disjunction compiler builds its "or", "and",
// "eq" and "neq" calls from these.
IIEValue CallValue(IFunCall call) { return IIEValue(new TIEValue(std::move(call))); }
IIEValue VariableValue(const std::string& name) { return IIEValue(new TIEValue(name, TIEType::dtVariable)); }

// Whether the field of tests[k] has alternatives ("|").
bool FieldHasAlternatives(const TIEPattern::TSlotTests& tests, size_t k) {
    // A field is the set of tests sharing a sub index. The field has alternatives when any of its
    // tests is joined by "|" (Conjunction false).
    const int32_t sub = tests[k]->MultiSlotSubIndex();
    for (const auto& t : tests)
        if (t->MultiSlotSubIndex() == sub && !t->Conjunction()) return true;
    return false;
}

// Whether the field's leading test binds the field: a variable standing
// alone or joined to what follows by "&" (`?x&a|b`). A leading variable
// followed by "|" (`?x|?y`) is one of the alternatives instead.
bool LeadsAsBinder(const TIEPattern::TSlotTests& tests, size_t k) {
    // Only the first test of its field can lead. Example: for `?x&a|b` the test after ?x is
    // conjunctive, so ?x binds; for `?x|?y` it is not, so ?x is an alternative.
    if (!tests[k]->IsVariable()) return false;
    const int32_t sub = tests[k]->MultiSlotSubIndex();
    for (size_t i = 0; i < k; ++i)
        if (tests[i]->MultiSlotSubIndex() == sub) return false;
    for (size_t i = k + 1; i < tests.size(); ++i)
        if (tests[i]->MultiSlotSubIndex() == sub) return tests[i]->Conjunction();
    // A variable standing alone in its field binds it.
    return true;
}

// A variable among the alternatives of a field compares the field with its
// value (bound elsewhere); it binds nothing.
bool IsAlternativeVariable(const TIEPattern::TSlotTests& tests, size_t k) {
    return tests[k]->IsVariable() && FieldHasAlternatives(tests, k) && !LeadsAsBinder(tests, k);
}
}  // namespace

// Rule numbers from the engine give default names such as "Rule_3"; a rule without an engine is
// number 0.
TRule::TRule(IRuleEngine* engine) : fEngine(engine) {
    fNumber = engine ? engine->NextRuleNumber() : 0;
    fName = "Rule_" + std::to_string(fNumber);
    // The shared small integer: a rule base holds thousands of saliences of 0.
    fSalienceValue = MakeInteger(0);
    ShareStored(fSalienceValue);
}

TRule::~TRule() {
    // The rule takes itself out of the shared place table so the table keeps no pointer to it.
    if (fFireContexts) fFireContexts->Leave(*this);
}

TRule::TTexts& TRule::Texts() {
    if (!fTexts) fTexts = std::make_unique<TTexts>();
    return *fTexts;
}

const std::string& TRule::Comment() const noexcept {
    static const std::string none;
    return fTexts ? fTexts->Comment : none;
}

void TRule::SetComment(const std::string& c) {
    // Texts are allocated only once a non-empty value is set.
    if (!c.empty() || fTexts) Texts().Comment = c;
}

void TRule::SetText(const std::string& text) {
    if (!text.empty() || fTexts) Texts().Text = text;
}

// ---------------------------------------------------------------- TFireContexts

TFireContexts::~TFireContexts() {
    // When the table is destroyed first, each rule it still holds forgets it, so a later rule
    // destructor does not call Leave on it.
    for (TRule* r : fRules)
        if (r) r->fFireContexts = nullptr;
}

// Round robin over kPlaces places, advancing fNext on every try. A place whose rule is firing is
// skipped. An idle holder is evicted and drops its kept context. Returns false when every place
// holds a busy rule; the caller then uses a one-off context.
bool TFireContexts::Enter(TRule& rule) {
    for (size_t tries = 0; tries < kPlaces; ++tries) {
        const size_t place = fNext;
        fNext = (fNext + 1) % kPlaces;
        TRule* holder = fRules[place];
        if (holder && holder->fFireBusy) continue;
        if (holder) holder->DropFireContext();
        fRules[place] = &rule;
        rule.fFireContexts = this;
        rule.fFirePlace = place;
        return true;
    }
    return false;
}

void TFireContexts::Leave(TRule& rule) noexcept {
    // The place is cleared only when it still holds this rule.
    if (rule.fFirePlace < kPlaces && fRules[rule.fFirePlace] == &rule) fRules[rule.fFirePlace] = nullptr;
    rule.fFireContexts = nullptr;
}

// Called when another rule takes this rule's place. The kept context and its binding count go, so
// a later firing starts from a new context.
void TRule::DropFireContext() noexcept {
    fFireContexts = nullptr;
    fFireContext.reset();
    fFireVariables = 0;
    // The name's value goes with the context that bound it (made again
    // with the next one): a rule base keeps a few dozen, not one per rule.
    fRuleNameValue = nullptr;
}

void TRule::SetRuleName(const TIEName& name) {
    CheckConstructName(name);
    // An unchanged name returns early, without re-filing and without dropping the cached name
    // value.
    if (name == fName) return;
    // The rule base re-files first: a refused name leaves the rule as it was.
    if (Filed && fEngine) fEngine->RuleRenaming(*this, name);
    fName = name;
    // Drops the cached name value so the next firing builds it from the new name.
    fRuleNameValue = nullptr;
}

void TRule::SetSalience(int32_t s) {
    fSalience = s;
    // Replacing the value also drops any salience expression set through SetSalienceValue.
    fSalienceValue = MakeInteger(s);
    ShareStored(fSalienceValue);
    Changed();
}

void TRule::SetSalienceValue(const IIEValue& v) {
    // A null value becomes 0. A non-integer value, such as an expression, leaves fSalience
    // unchanged until EvaluateSalienceValue runs.
    fSalienceValue = v ? v : MakeInteger(0);
    if (fSalienceValue->Is(TIEType::dtInteger)) fSalience = fSalienceValue->RawInteger();
    Changed();
}

// Evaluates in a fresh child of the owner context. A null result gives 0, and the result is cached
// in fSalience. Without an engine the stored number is returned.
int32_t TRule::EvaluateSalienceValue() {
    if (!fEngine) return fSalience;
    TIEContext* root = fEngine->FactOwner().OwnerContext();
    auto child = root->CreateChild();
    IIEValue r = fSalienceValue->Evaluate(child.get());
    fSalience = r ? r->AsInteger() : 0;
    return fSalience;
}

// ---------------------------------------------------------------- updates

void TRule::EndUpdate() {
    // Unlike a pattern, a rule reports once on closing only if a change was recorded inside the
    // update.
    if (fUpdateCount > 0 && --fUpdateCount == 0 && fChangePending) {
        fChangePending = false;
        Changed();
    }
}

void TRule::Changed() {
    if (fUpdateCount > 0) {
        fChangePending = true;
        return;
    }
    // Only a filed rule notifies the engine, and that happens before the OnChange listeners run.
    if (Filed && fEngine) fEngine->RuleChanged(*this);
    if (OnChange) OnChange(*this);
}

// ---------------------------------------------------------------- bindings

TBinding& TRule::AddBinding(const std::string& name, int32_t patternIndex, int32_t subIndex, const std::string& slot) {
    // Bindings are kept free of duplicates through BindingEquals. An equal binding is returned as
    // it stands, without marking the firing plan stale.
    TBinding b(name, patternIndex, subIndex, slot);
    for (auto& old : fBindings)
        if (old->BindingEquals(b)) return *old;
    fBindings.push_back(std::make_unique<TBinding>(std::move(b)));
    // PrepareFiring rebuilds the firing bindings on the next Fire.
    fFireStale = true;
    return *fBindings.back();
}

TBinding* TRule::FindBinding(const std::string& name) const {
    for (auto& b : fBindings)
        if (b->Name == name) return b.get();
    return nullptr;
}

// Finds a binding of this name visible at patternIndex: one made at that pattern, or at an earlier
// non-negated pattern. Bindings from later patterns or from negated patterns are skipped. Example:
// ?x bound only in negated pattern 1 is not found from pattern 2.
TBinding* TRule::FindBinding(const std::string& name, int32_t patternIndex) const {
    for (auto& b : fBindings) {
        if (b->Name != name) continue;
        if (b->FactIndex == patternIndex) return b.get();
        if (b->FactIndex < 0 || b->FactIndex > patternIndex) continue;
        if (size_t(b->FactIndex) < fPatterns.size() && fPatterns[size_t(b->FactIndex)]->NegatedCount() > 0) continue;
        return b.get();
    }
    return nullptr;
}

// ---------------------------------------------------------------- actions

void TRule::AddAction(const IFunCall& call) {
    fActions.push_back(call);
    // Action variables are resolved in PrepareFiring, so a new action makes the plan stale.
    fFireStale = true;
    Changed();
}

// ---------------------------------------------------------------- patterns

void TRule::InsertPattern(int index, std::unique_ptr<TIEPattern> pattern) {
    // Only sets the owner; processing is left to the caller.
    pattern->SetRule(this);
    fPatterns.insert(fPatterns.begin() + index, std::move(pattern));
}

void TRule::AddPattern(std::unique_ptr<TIEPattern> pattern) {
    if (!fEngine) NoEngine();
    InsertPattern(PatternCount(), std::move(pattern));
    // Processing may insert an initial-fact pattern before the new one and append a negated copy
    // after it.
    ProcessPattern(PatternCount() - 1);
    Changed();
}

void TRule::ProcessPattern(int index) {
    if (!fEngine) NoEngine();
    TIEPattern* p = fPatterns[size_t(index)].get();
    p->SetRule(this);
    const bool isTest = p->Name() == kTestPatternName;
    const bool backward = p->FactTemplate() && p->FactTemplate()->BackwardChaining();
    // When the first pattern is negated, a test, or of a backward-chaining template, a copy of the
    // engine's initial-fact pattern goes to position 0, and the pattern is then processed at index
    // 1.
    if (PatternCount() == 1 && (p->NegatedCount() >= 1 || isTest || backward)) {
        InsertPattern(0, fEngine->InitialFactPattern().CloneFor(nullptr, this));
        index = 1;
    }
    // Need patterns always get a bound name, generated when none is given.
    if (IsNeedName(p->Name()) && p->BoundName().empty()) p->SetBoundName(fEngine->GenSym(kFactIdxPrefix));
    if (!p->BoundName().empty()) {
        // The fact-address binding uses sub -1 and the pattern marker as its slot.
        AddBinding(p->BoundName(), index, -1, kPatternMarker);
        // Setting the name again runs the negated check and Changed.
        p->SetBoundName(p->BoundName());
    }

    std::vector<std::pair<std::string, std::string>> renamed;
    std::vector<std::string> alternatives;
    // This counts any negation (count >= 1), unlike IsNegated's parity test: a pattern with count
    // 2 is negated here.
    const bool negated = p->NegatedCount() >= 1;
    // For each variable test: alternatives are collected for a later check, variables already
    // visible are skipped, and the rest become bindings at this pattern.
    for (int s = 0; s < p->SlotCount(); ++s)
        for (size_t k = 0; k < p->SlotTests(s).size(); ++k) {
            const auto& test = p->SlotTests(s)[k];
            if (!test->IsVariable()) continue;
            std::string name = test->SlotValue()->Text();
            if (IsAlternativeVariable(p->SlotTests(s), k)) {
                alternatives.push_back(name);
                continue;
            }
            if (FindBinding(name, index)) continue;
            // In a negated pattern, a blank-prefixed variable first used here is renamed with the
            // current pattern count. With 3 patterns, name N becomes "_3_" + N, so it cannot
            // collide with the same blank in another pattern.
            if (negated && name.compare(0, 7, kBlankPrefix) == 0) {
                const std::string fresh = "_" + std::to_string(PatternCount()) + "_" + name;
                renamed.emplace_back(name, fresh);
                test->SetSlotValue(IIEValue(new TIEValue(fresh, test->SlotValue()->DType())));
                name = fresh;
            } else if (test->SlotTestType() == TSlotTestType::sttNotEquals) {
                throw EIEException(Format("First Use of Variable is negated, variable name is %s", name));
            }
            // The binding records the pattern, the field's sub index and the slot name.
            AddBinding(name, index, test->MultiSlotSubIndex(), p->SlotName(s));
        }
    // Checked after the loop, so a variable bound later in this same pattern still counts.
    for (const std::string& name : alternatives)
        if (!FindBinding(name, index))
            throw EIEException(Format("Variable in a disjunction is not bound before it, variable name is %s", name));
    // Calls in the pattern that mention renamed blanks are given the fresh names.
    if (!renamed.empty())
        for (int s = 0; s < p->SlotCount(); ++s)
            for (const auto& test : p->SlotTests(s))
                if (test->IsFunCall()) RenameCallVariables(test->SlotValue(), renamed);

    // Runs after the bindings, since it reuses or adds field bindings of its own.
    CompileDisjunctions(*p, index);

    // The base template's name is the pattern name after its first five characters; the template
    // is found in the owner or created there as implied. A copy with negated count 1 receives the
    // tests and multislot lengths of the slots the base template has. It is then appended and
    // processed recursively.
    if (IsNeedName(p->Name())) {
        const std::string base = p->Name().substr(5);
        IFactOwner& owner = fEngine->FactOwner();
        IFactTemplate tpl = owner.FindTemplate(base);
        if (!tpl) {
            tpl = TFactTemplate::CreateImplied(&owner, base);
            owner.AddTemplate(tpl);
        }
        auto negatedCopy = std::make_unique<TIEPattern>(this, tpl, 1);
        for (int s = 0; s < p->SlotCount(); ++s) {
            if (tpl->SlotIndex(p->SlotName(s)) < 0) continue;
            for (const auto& test : p->SlotTests(s)) {
                std::unique_ptr<TIESlotTest> c = test->Clone();
                negatedCopy->AddTest(p->SlotName(s),
                                     std::unique_ptr<TIEPatternMatchTest>(static_cast<TIEPatternMatchTest*>(c.release())));
            }
            const int slotIndex = negatedCopy->IndexOfSlot(p->SlotName(s));
            if (slotIndex >= 0) negatedCopy->SetMultislotLength(slotIndex, p->MultislotLength(s));
        }
        InsertPattern(PatternCount(), std::move(negatedCopy));
        ProcessPattern(PatternCount() - 1);
    }
}

void TRule::RenameCallVariables(const IIEValue& value,
                                const std::vector<std::pair<std::string, std::string>>& names) {
    // Recurses through nested calls. Matching arguments are replaced in place by new variable
    // values of the same type.
    if (!value || !value->Is(TIEType::dtFunCall)) return;
    IFunCall call = value->AsFunCall();
    if (!call) return;
    for (int i = 0; i < call->ArgumentCount(); ++i) {
        const IIEValue& a = call->Argument(i);
        if (!a) continue;
        if (a->Is(TIEType::dtFunCall)) {
            RenameCallVariables(a, names);
        } else if (a->Is(TIEType::dtVariable) || a->Is(TIEType::dtMultiVariable)) {
            for (const auto& [from, to] : names)
                if (a->Text() == from) call->SetArgument(i, IIEValue(new TIEValue(to, a->DType())));
        }
    }
}

// A field written with "|" becomes a test binding the field to a variable
// and one "or" call over the alternatives (a run joined by "&" is one "and").
void TRule::CompileDisjunctions(TIEPattern& pattern, int index) {
    if (!pattern.Rule()) throw EIEException("Rule missing for pattern");
    IReasoner* reasoner = &fEngine->Reasoner();
    for (int s = 0; s < pattern.SlotCount(); ++s) {
        // Slots without any "|" keep their tests as they are.
        bool any = false;
        for (const auto& t : pattern.SlotTests(s))
            if (!t->Conjunction()) any = true;
        if (!any) continue;
        // The span points into the pattern's test vector. Tests moved out of it leave nulls there
        // until ClearSlotTests erases the stretch.
        TIEPattern::TMutableSlotTests tests = pattern.MutableSlotTests(s);
        // Groups by field, in order of first appearance.
        std::vector<int32_t> subs;
        for (const auto& t : tests)
            if (std::find(subs.begin(), subs.end(), t->MultiSlotSubIndex()) == subs.end())
                subs.push_back(t->MultiSlotSubIndex());
        std::vector<std::unique_ptr<TIEPatternMatchTest>> out;
        for (int32_t sub : subs) {
            std::vector<std::unique_ptr<TIEPatternMatchTest>> group;
            for (auto& t : tests)
                if (t && t->MultiSlotSubIndex() == sub) group.push_back(std::move(t));
            bool allConj = true;
            for (const auto& t : group)
                if (!t->Conjunction()) allConj = false;
            // A field with no "|" passes its tests through unchanged and in order.
            if (allConj) {
                for (auto& t : group) out.push_back(std::move(t));
                continue;
            }
            std::unique_ptr<TIEPatternMatchTest> varTest;
            std::string var;
            // A leading binder such as ?x in `?x&a|b` keeps binding the field. Otherwise a
            // generated blank variable is bound to the field and tested instead.
            if (group[0]->IsVariable() && (group.size() == 1 || group[1]->Conjunction())) {
                var = group[0]->SlotValue()->Text();
                varTest = std::make_unique<TIEPatternMatchTest>(group[0]->SlotValue(), sub, true, group[0]->SlotTestType());
            } else {
                var = fEngine->GenSym(kBlankPrefix);
                AddBinding(var, index, sub, pattern.SlotName(s));
                varTest = std::make_unique<TIEPatternMatchTest>(VariableValue(var), sub, true);
            }
            // A call test stands as it is, or is wrapped in "not" for <>. Any other value is
            // compared with the field variable by "eq" or "neq".
            auto asCall = [&](const TIEPatternMatchTest& t) -> IIEValue {
                const bool neg = t.SlotTestType() == TSlotTestType::sttNotEquals;
                if (t.IsFunCall()) {
                    if (!neg) return t.SlotValue();
                    IFunCall n(new TFunctionCall(reasoner, "not"));
                    n->AddArgument(t.SlotValue());
                    return CallValue(n);
                }
                IFunCall c(new TFunctionCall(reasoner, neg ? "neq" : "eq"));
                c->AddArgument(t.SlotValue());
                c->AddArgument(VariableValue(var));
                return CallValue(c);
            };
            IFunCall orCall(new TFunctionCall(reasoner, "or"));
            size_t i = 0;
            // Runs split where a test has Conjunction false. For `?x&a|b` the runs are [?x, a] and
            // [b], giving or(and(eq(?x,?x), eq(a,?x)), eq(b,?x)).
            while (i < group.size()) {
                size_t j = i + 1;
                while (j < group.size() && group[j]->Conjunction()) ++j;
                if (j - i == 1) {
                    orCall->AddArgument(asCall(*group[i]));
                } else {
                    IFunCall andCall(new TFunctionCall(reasoner, "and"));
                    for (size_t k = i; k < j; ++k) andCall->AddArgument(asCall(*group[k]));
                    orCall->AddArgument(CallValue(andCall));
                }
                i = j;
            }
            // The field's tests are replaced by two: the binding variable test and one test
            // holding the "or" call.
            out.push_back(std::move(varTest));
            out.push_back(std::make_unique<TIEPatternMatchTest>(CallValue(orCall), sub, true));
        }
        // ClearSlotTests erases the emptied stretch, nulls included, before the replacements are
        // filed in order.
        pattern.ClearSlotTests(s);
        for (auto& t : out) pattern.AddTest(pattern.SlotName(s), std::move(t));
    }
}

// ---------------------------------------------------------------- firing

// The bindings a firing sets: those of patterns that hold a fact (a
// negated or test pattern's position holds the placeholder). They are filed
// in the firing's context in this order, then the rule's name; when their
// names differ, every variable of the actions is resolved to its position
// there, and a firing reads it without a name lookup. Variables the actions
// bind afresh, globals and those of other contexts (a deffunction's) are
// still found by name.
void TRule::PrepareFiring() {
    // Sized once: a rule base keeps the list of every rule that fired.
    fFireBindings.clear();
    fFireBindings.reserve(fBindings.size());
    for (auto& b : fBindings) {
        // Skipped: local bindings and bindings with no valid pattern position.
        if (b->SlotIndex == kLocalMarker || b->FactIndex < 0 || b->FactIndex >= PatternCount()) continue;
        const TIEPattern& p = Pattern(b->FactIndex);
        // Negated and test patterns hold no fact at firing time.
        if (p.NegatedCount() > 0 || p.Name() == kTestPatternName) continue;
        // Pattern-marker bindings carry the fact address and read it through an empty slot
        // reference.
        const bool address = b->SlotIndex == kPatternMarker;
        fFireBindings.push_back(
            {b.get(), TSlotRef(address ? std::string() : b->SlotIndex), b->FactIndex, b->SubIndex, address});
    }
    fFireContext.reset();
    fFireStale = false;

    // The names in binding order, with the rule variable last; Fire binds in this same order.
    std::vector<const std::string*> names;
    for (const TFireBinding& fb : fFireBindings) names.push_back(&fb.Rule->Name);
    static const std::string ruleVariable(kRuleVariable);
    names.push_back(&ruleVariable);
    bool distinct = true;
    // Any duplicate name gives layout 0, and the actions then look their variables up by name.
    for (size_t i = 0; i < names.size() && distinct; ++i)
        for (size_t j = 0; j < i; ++j)
            if (*names[i] == *names[j]) distinct = false;
    fFireLayout = distinct ? TIEContext::NewSlotLayout() : 0;
    if (!fFireLayout) return;
    // Names not in the list, such as action-bound variables and globals, map to -1.
    auto slotOf = [&names](const std::string& name) -> int32_t {
        for (size_t i = 0; i < names.size(); ++i)
            if (*names[i] == name) return int32_t(i);
        return -1;
    };
    for (const IFunCall& action : fActions)
        if (action) action->ResolveSlots(fFireLayout, slotOf);
}

// Out of line: the refill of a kept context is the common path.
[[gnu::noinline]] static void AddFiringVariable(TIEContext& context, const std::string& name, IIEValue&& value,
                                                bool distinct) {
    // With distinct names the variable is appended without searching; otherwise AddVariable is
    // used.
    if (distinct) context.AppendVariable(name, std::move(value));
    else context.AddVariable(name, std::move(value));
}

void TRule::Fire(const TIEToken& token) {
    if (!fEngine) NoEngine();
    // A firing inside a firing of the same rule gets a context of its own,
    // and so does a rule that finds no place to keep one.
    bool reuse = !fFireBusy;
    // Only a rule that holds no place asks the engine's table. A missing table, or one full of
    // busy rules, leaves reuse false.
    if (reuse && !fFireContexts)
        if (TFireContexts* places = fEngine->FireContexts()) reuse = places->Enter(*this);
    if (fFireStale) PrepareFiring();
    TIEContext* root = fEngine->FactOwner().OwnerContext();
    std::unique_ptr<TIEContext> own;
    TIEContext* child;
    if (reuse) {
        // The kept context is rebuilt when it is absent or when the owner context has changed.
        if (!fFireContext || fFireContext->Parent() != root) {
            fFireContext = root->CreateChild();
            fFireVariables = 0;
        }
        child = fFireContext.get();
        // Kept bindings are reused by position only when their count matches what the last firing
        // left, and that equals the firing bindings plus the rule name (3 firing bindings need 4).
        // Otherwise they are cleared.
        if (child->Bindings().size() != fFireVariables || fFireVariables != fFireBindings.size() + 1) {
            child->ClearBindings();
            fFireVariables = 0;
        }
    } else {
        own = root->CreateChild();
        child = own.get();
    }
    child->ResetReturn();

    // The token's facts once, oldest first.
    TFact* stackFacts[32];
    // Tokens of up to 32 facts use the stack array.
    std::vector<TFact*> heapFacts;
    TFact** facts = stackFacts;
    const int n = token.Count();
    if (n > 32) {
        heapFacts.resize(size_t(n));
        facts = heapFacts.data();
    }
    {
        const TIEToken* t = &token;
        // Walks from the token itself, the newest fact, back through its parents, filling the
        // array from the end.
        for (int i = n - 1; i >= 0 && t; --i, t = t->Parent()) facts[i] = t->Fact();
    }
    // A fresh context is empty: when the names are distinct (the rule has a
    // layout serial), no binding needs a search for an earlier one.
    const bool fresh = !reuse || child->Bindings().empty();
    const bool distinct = fFireLayout != 0;
    if (fresh) child->ReserveBindings(fFireBindings.size() + 1);
    size_t k = 0;
    // A fresh context appends. A kept context overwrites its k-th binding in place, assigning only
    // when the value differs, which relies on the binding order being the same on every firing.
    auto bind = [&](const std::string& name, IIEValue&& v) {
        if (fresh) {
            AddFiringVariable(*child, name, std::move(v), distinct);
        } else {
            IIEValue& slot = child->Bindings()[k]->Value;
            if (slot != v) slot = std::move(v);
        }
        ++k;
    };
    for (TFireBinding& fb : fFireBindings) {
        // A fact index at or past the token's count gives a null value.
        TFact* fact = fb.FactIndex < n ? facts[fb.FactIndex] : nullptr;
        IIEValue v;
        if (fact) {
            if (fb.Address) {
                v = IIEValue(new TIEValue(fact->FactIndex(), TIEType::dtFactId));
            } else if (const TIEValue* sv = fb.Slot.Read(*fact)) {
                // Sub -1 binds the whole slot value. An element is bound only when the slot holds
                // a list long enough; otherwise the value stays null.
                if (fb.Sub < 0) {
                    v = IIEValue(const_cast<TIEValue*>(sv));
                } else {
                    const TValueVector* list = sv->RawList();
                    if (sv->Is(TIEType::dtList) && list && fb.Sub < list->Count()) v = (*list)[fb.Sub];
                }
            }
        }
        bind(fb.Rule->Name, std::move(v));
    }
    // The name value is cached across firings; renaming or losing the place clears it.
    if (!fRuleNameValue) fRuleNameValue = MakeString(fName);
    static const std::string ruleVariable(kRuleVariable);
    bind(ruleVariable, IIEValue(fRuleNameValue));
    // The count lets finish remove the action variables and lets the next firing check the kept
    // context.
    if (reuse) fFireVariables = child->Bindings().size();
    child->SetSlotLayout(fFireLayout);
    fFired = true;

    // TBusy restores the earlier flag on any exit. A nested firing of this rule sees the flag,
    // uses its own context, and leaves the outer flag intact.
    struct TBusy {
        bool& flag;
        bool was;
        ~TBusy() { flag = was; }
    } busy{fFireBusy, fFireBusy};
    fFireBusy = true;
    // Runs on both normal and exceptional exit: it clears a pending return, ends the child, and
    // removes the variables the actions added.
    auto finish = [&]() {
        if (child->ReturnFlag()) child->ResetReturn();
        child->EndChild();
        // Variables the actions added end with the firing.
        if (reuse)
            while (child->Bindings().size() > fFireVariables) child->RemoveBinding(child->Bindings().back()->Name);
    };
    try {
        if (OnFire) OnFire(*this, *child);
        // OnFire may set the return flag and skip every action; an action that sets it stops the
        // rest.
        if (!child->ReturnFlag())
            for (const IFunCall& action : fActions) {
                action->Evaluate(child);
                if (child->ReturnFlag()) break;
            }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// ---------------------------------------------------------------- copying

void TRule::Assign(const TRule& source) {
    if (&source == this) return;
    if (!fEngine) NoEngine();
    // Across engines, the source is printed (by its own engine when it has one) and parsed by this
    // engine. Assign then recurses on a rule of the same engine.
    if (source.fEngine != fEngine) {
        // Patterns and calls belong to their engine's templates and
        // functions: the source is read again by this engine.
        IRuleEngine* printer = source.fEngine ? source.fEngine : fEngine;
        std::unique_ptr<TRule> copy = fEngine->ParseRuleText(printer->PrintRule(source));
        Assign(*copy);
        return;
    }
    // The whole copy is reported as one change when EndUpdate runs.
    BeginUpdate();
    try {
        // Through the rule base: a filed rule keeps its key in step.
        SetRuleName(source.fName);
        fEnabled = source.fEnabled;
        SetComment(source.Comment());
        fOneShot = source.fOneShot;
        fPatterns.clear();
        fBindings.clear();
        fFireStale = true;
        fActions.clear();
        // The pattern after a need pattern is skipped, because processing the need pattern in
        // AddPattern recreates its negated copy.
        bool afterNeed = false;
        for (const auto& p : source.fPatterns) {
            if (afterNeed) {
                afterNeed = false;
                continue;
            }
            afterNeed = IsNeedName(p->Name());
            AddPattern(p->CloneFor(&fEngine->FactOwner(), this));
        }
        for (const IFunCall& a : source.fActions) AddAction(a);
        // The salience value handle is shared, not re-evaluated, and SetSalience is bypassed.
        fSalienceValue = source.fSalienceValue;
        fSalience = source.fSalience;
        Changed();
    } catch (...) {
        // EndUpdate also runs on failure, so the update count returns to zero and a pending change
        // is still reported.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// ---------------------------------------------------------------- text

std::string TRule::Text() const {
    // A rule with no engine, or one with no patterns and no actions, has empty text.
    if (!fEngine || (fPatterns.empty() && fActions.empty())) return std::string();
    return fEngine->PrintRule(*this);
}

void TRule::Loaded() {
    // The stored text is moved out and cleared before parsing, so a second Loaded does nothing
    // even when the parse throws.
    if (!fTexts || fTexts->Text.empty()) return;
    const std::string text = std::move(fTexts->Text);
    fTexts->Text.clear();
    if (!fEngine) NoEngine();
    std::unique_ptr<TRule> parsed = fEngine->ParseRuleText(text);
    Assign(*parsed);
}

}  // namespace ie
