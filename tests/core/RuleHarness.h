// A small engine around the network and the agenda for the rule tests: a
// fact base, templates by name, a run loop, the rule parser, a handful of
// functions, and a log of activation and firing lines.
#pragma once

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Agenda.h"
#include "core/FactOwner.h"
#include "core/InferenceEngine.h"
#include "core/Rule.h"
#include "core/rete/ReteNetwork.h"
#include "functions/FunctionCall.h"
#include "functions/UserFunction.h"
#include "parser/ClipsLexer.h"
#include "parser/ClipsParser.h"
#include "parser/Streams.h"
#include "values/Exceptions.h"
#include "values/ValueVector.h"

namespace ie::test {

// Implements both the rule-engine and the fact-owner interfaces that the network calls back into.
// Facts, rules and the agenda sit in plain containers so tests can read them directly, and every
// activation added, removed or fired leaves a line in Log.
class TRuleHarness : public IRuleEngine, public IFactOwner {
public:
    // The order matters. Functions are registered before any text is parsed, and the Initial-Fact
    // template and pattern exist before the network is built. Reset runs last because it asserts
    // through Net, which makes Initial-Fact f-0.
    TRuleHarness() {
        AddFunctions();
        auto initial = TFactTemplate::CreateImplied(this, kInitialFactName);
        AddTemplate(initial);
        InitialPattern = std::make_unique<TIEPattern>(nullptr, initial, 0);
        // The placeholder's template is created but never added to Templates, so neither
        // FindTemplate nor ParseFact can reach it.
        auto phTemplate = TFactTemplate::CreateImplied(this, kPlaceholderName);
        Placeholder = phTemplate->CreateFact();
        Net = std::make_unique<TReteNetwork>(*this);
        Engine.Parser().RuleEngine = this;
        // Each rule the parser finishes is handed to File, which takes ownership of it and wires
        // it into the network.
        Engine.Parser().FileRule = [this](std::unique_ptr<TRule> r) { return File(std::move(r)); };
        Reset();
    }
    // The agenda is cleared before the network and the rules go, since its activations point at
    // rules. Templates are then detached from this owner, because facts or other references may
    // keep them alive after the harness is gone.
    ~TRuleHarness() override {
        Agenda.Clear();
        Net.reset();
        Rules.clear();
        for (auto& [n, t] : Templates) t->SetOwner(nullptr);
    }

    TInferenceEngine Engine;
    std::unique_ptr<TReteNetwork> Net;
    TIEAgenda Agenda;
    // Asserted facts in assertion order; Retract removes a fact by pointer.
    std::vector<IFactRef> Facts;
    std::map<std::string, IFactTemplate> Templates;
    std::vector<std::unique_ptr<TRule>> Rules;
    std::vector<std::string> Log;  // "==> r f-1,f-2", "<== r ...", "FIRE r ..."
    // Lines written by the log function, one per call; the harness never clears them.
    std::vector<std::string> Printed;
    // Facts the network asks to assert while an assertion or retraction is under way. DrainQueue
    // asserts them afterwards, first in, first out.
    std::vector<IFactRef> Queued;
    // Read only when a new activation is inserted, so changing it leaves activations already on
    // the agenda where they are.
    TSearchStrategy SearchStrategy = TSearchStrategy::ssDepthFirst;
    std::unique_ptr<TIEPattern> InitialPattern;
    IFactRef Placeholder;
    // Index the next asserted fact gets; Reset puts it back to zero so Initial-Fact is f-0.
    int32_t NextIndex = 0;
    int32_t RuleCounter = 0;
    // The activation Run is firing, if any. ActivationRemoved checks it, so an activation removed
    // during its own firing is only taken off the agenda and Finish deletes it.
    TActivation* Firing = nullptr;

    // ---- IRuleEngine
    IFactOwner& FactOwner() override { return *this; }
    IReasoner& Reasoner() override { return Engine; }
    std::string GenSym(const std::string& prefix) override { return Engine.NewSymbol(prefix); }
    int32_t SymbolIndex() const override { return Engine.SymbolIndex(); }
    int32_t NextRuleNumber() override { return RuleCounter++; }
    const TIEPattern& InitialFactPattern() override { return *InitialPattern; }
    TFact& PlaceholderFact() override { return *Placeholder; }
    // Visits a copy of Facts so the visitor may assert or retract without disturbing the
    // iteration.
    void ForEachFact(const std::function<void(TFact&)>& visit) override {
        for (auto& f : std::vector<IFactRef>(Facts)) visit(*f);
    }
    void QueueAssertion(const IFactRef& fact) override { Queued.push_back(fact); }
    TSearchStrategy Strategy() const override { return SearchStrategy; }
    // Salience is evaluated before insertion because the agenda position depends on it and on the
    // current SearchStrategy.
    void ActivationCreated(TActivation& a) override {
        a.Rule()->EvaluateSalience();
        Agenda.AddActivation(&a, SearchStrategy);
        Log.push_back("==> " + a.Rule()->RuleName() + " " + Facts_(a));
    }
    // Ownership of the activation is settled here. The firing one is only extracted, and Finish
    // frees it. One found on the agenda is removed by Delete, and one not found there is deleted
    // directly.
    void ActivationRemoved(TActivation& a) override {
        Log.push_back("<== " + a.Rule()->RuleName() + " " + Facts_(a));
        const int i = Agenda.IndexOf(&a);
        if (&a == Firing) {
            if (i >= 0) Agenda.ExtractActivation(i);
        } else if (i >= 0) {
            Agenda.Delete(i);
        } else {
            delete &a;
        }
    }
    // The changed rule is added to the network again.
    void RuleChanged(TRule& rule) override { Net->AddRule(rule); }
    // Rules are kept by position here, not by name.
    void RuleRenaming(TRule&, const TIEName&) override {}
    std::string PrintRule(const TRule& rule) override { return Engine.Parser().PrintRule(rule); }
    // The parser's stream is swapped for one over the given text and restored on both success and
    // failure. A parse already in progress then continues on its own stream.
    std::unique_ptr<TRule> ParseRuleText(const std::string& text) override {
        TStringStream stream(text);
        TIEClipsStream lexer(&stream);
        TIEClipsParser& parser = Engine.Parser();
        TIEClipsStream* old = parser.Stream();
        parser.SetStream(&lexer);
        try {
            std::unique_ptr<TRule> rule = parser.ParseRule();
            parser.SetStream(old);
            return rule;
        } catch (...) {
            parser.SetStream(old);
            throw;
        }
    }

    // ---- IFactOwner
    const TIEContext* RootContextConst() const { return &const_cast<TInferenceEngine&>(Engine).RootContext(); }
    bool DynamicTypeChecks() const override { return false; }
    int32_t NextFactIndex() const override { return NextIndex; }
    TIEContext* OwnerContext() override { return &Engine.RootContext(); }
    // Templates stay under the name they had when added, since AddTemplate keys them by Name() at
    // that moment.
    void TemplateRenaming(TFactTemplate&, const std::string&) override {}
    IFactTemplate FindTemplate(const std::string& name) override {
        auto it = Templates.find(name);
        return it == Templates.end() ? nullptr : it->second;
    }
    // A template with the same name replaces the earlier one.
    void AddTemplate(const IFactTemplate& t) override { Templates[t->Name()] = t; }
    IIEDefinedType FindDefinedType(const std::string&) override { return nullptr; }
    // Only the first value of the text is read, by the same reader as fact text; the slot itself
    // is not consulted.
    IIEValue ParseSlotValue(TFactSlot&, const std::string& text) override {
        size_t i = 0;
        return ReadValue(text, i);
    }
    // Goes through Assert so the fact gets the next index and queued assertions are drained.
    int32_t AssertFact(const IFactRef& f) override { return Assert(f); }
    void FactSetAdded(TFactSet&) override {}
    void FactSetRemoved(TFactSet&) override {}
    IFuzzyParser* FuzzyParser() override { return nullptr; }
    IFuzzyVariableRef CreateFuzzyVariable(const std::string&) override { return nullptr; }

    // ---- driving
    // A template with single slots (names) and multislots (names with a leading "$").
    IFactTemplate Deftemplate(const std::string& name, const std::vector<std::string>& slots) {
        // Slot names starting with "$" become multislots defaulting to an empty list, and the rest
        // become single slots defaulting to nil. For example, {"name", "$tags"} gives slot name
        // and multislot tags.
        IFactTemplate t(new TFactTemplate(this, name));
        for (const std::string& s : slots) {
            if (s[0] == '$') t->AddMultiSlot(s.substr(1), EmptyListValue());
            else t->AddSlot(s, NilValue());
        }
        AddTemplate(t);
        return t;
    }
    // Succeeds only if parsing filed at least one rule, and otherwise throws "no rule filed". When
    // the text holds several rules, the last filed one is returned.
    TRule& Defrule(const std::string& text) {
        size_t before = Rules.size();
        Engine.ParseString(text);
        if (Rules.size() == before) throw EIEException("no rule filed");
        return *Rules.back();
    }
    // A rule with the name of a filed one replaces it. The old rule leaves the network and the
    // list first, and the new one is appended, so it moves to the end. Filed is set before the
    // network sees the rule.
    TRule* File(std::unique_ptr<TRule> r) {
        for (size_t i = 0; i < Rules.size(); ++i)
            if (Rules[i]->RuleName() == r->RuleName()) {
                Net->RemoveRule(*Rules[i]);
                Rules.erase(Rules.begin() + long(i));
                break;
            }
        TRule& rule = *r;
        Rules.push_back(std::move(r));
        rule.Filed = true;
        Net->AddRule(rule);
        return &rule;
    }
    // An unknown name is ignored.
    void RemoveRule(const std::string& name) {
        for (size_t i = 0; i < Rules.size(); ++i)
            if (Rules[i]->RuleName() == name) {
                Net->RemoveRule(*Rules[i]);
                Rules.erase(Rules.begin() + long(i));
                return;
            }
    }
    // No duplicate check happens here; only queued facts are checked. The index is set before the
    // network sees the fact so activation lines can show it, and then any facts queued during the
    // match are asserted.
    int32_t Assert(const IFactRef& f) {
        f->SetFactIndex(NextIndex++);
        Facts.push_back(f);
        Net->AssertFact(*f);
        DrainQueue();
        return f->FactIndex();
    }
    IFactRef Assert(const std::string& text) {
        IFactRef f = ParseFact(text);
        Assert(f);
        return f;
    }
    // The network sees the retraction while the fact is still in Facts; the fact keeps its index.
    void Retract(const IFactRef& f) {
        Net->RetractFact(*f);
        std::erase(Facts, f);
        DrainQueue();
    }
    // Linear search; it answers nullptr when no fact has that index, as after a retraction.
    IFactRef FactWithIndex(int32_t index) {
        for (auto& f : Facts)
            if (f->FactIndex() == index) return f;
        return nullptr;
    }
    // Facts are cleared in the network and in the list, and indexes restart at zero. Every rule's
    // fired marks are cleared, and Initial-Fact is asserted again as f-0.
    void Reset() {
        Net->ClearFacts();
        Facts.clear();
        NextIndex = 0;
        for (auto& r : Rules) r->ClearFired();
        Assert("(Initial-Fact)");
    }
    // Fires the head of the agenda until the agenda is empty or limit firings are done; the
    // default limit is high enough to mean no limit. Firing is set before Fire so a removal of
    // this activation during its own firing leaves freeing to Finish. Finish also runs before an
    // exception is rethrown. The answer is the number fired.
    int Run(int limit = 1 << 30) {
        int fired = 0;
        while (!Agenda.Empty() && fired < limit) {
            TActivation* a = Agenda.ActivationAt(0);
            Firing = a;
            Log.push_back("FIRE " + a->Rule()->RuleName() + " " + Facts_(*a));
            try {
                a->Fire();
            } catch (...) {
                Finish(a);
                throw;
            }
            Finish(a);
            ++fired;
        }
        return fired;
    }
    // The agenda as "salience rule f-1,f-2 | ..." (the placeholder shows as *).
    std::string AgendaText() const {
        std::string s;
        for (int i = 0; i < Agenda.Count(); ++i) {
            const TActivation* a = Agenda.ActivationAt(i);
            if (i) s += " | ";
            s += std::to_string(a->Rule()->Salience()) + " " + a->Rule()->RuleName() + " " + Facts_(*a);
        }
        return s;
    }
    // Entries are joined with " | " and the log is emptied, so each call shows only what happened
    // since the previous one.
    std::string LogText() {
        std::string s;
        for (auto& l : Log) s += (s.empty() ? "" : " | ") + l;
        Log.clear();
        return s;
    }
    // The token chain runs from the last matched fact back to the first, so each part is inserted
    // at the front. A token for f-2 whose parent holds f-1 prints "f-1,f-2".
    std::string Facts_(const TActivation& a) const {
        std::vector<std::string> parts;
        for (const TIEToken* t = a.Token().Get(); t; t = t->Parent())
            parts.insert(parts.begin(), t->Fact() == Placeholder.Get() ? "*" : "f-" + std::to_string(t->Fact()->FactIndex()));
        std::string s;
        for (auto& p : parts) s += (s.empty() ? "" : ",") + p;
        return s;
    }

    // A name with no template creates and registers an implied template, and all the values go to
    // __Data. For a known template, each "(slot values...)" group sets that slot: a multislot gets
    // the whole list, a single slot its first value or nil. The outer closing parenthesis is not
    // read.
    IFactRef ParseFact(const std::string& text) override {
        size_t i = 0;
        Skip(text, i);
        Expect(text, i, '(');
        std::string name = Word(text, i);
        IFactTemplate t = FindTemplate(name);
        if (!t) {
            t = TFactTemplate::CreateImplied(this, name);
            AddTemplate(t);
        }
        IFactRef f = t->CreateFact();
        if (t->IsImplied()) {
            IValueVector list(new TValueVector());
            while (Skip(text, i), i < text.size() && text[i] != ')') list->Add(ReadValue(text, i));
            f->SetSlotValue("__Data", MakeList(list));
        } else {
            while (Skip(text, i), i < text.size() && text[i] == '(') {
                ++i;
                std::string slot = Word(text, i);
                IValueVector list(new TValueVector());
                while (Skip(text, i), i < text.size() && text[i] != ')') list->Add(ReadValue(text, i));
                // Steps over the group's closing parenthesis.
                ++i;
                bool multi = t->SlotByName(slot)->IsMultislot();
                f->SetSlotValue(slot, multi ? MakeList(list) : list->Count() ? list->Item(0) : NilValue());
            }
        }
        return f;
    }

private:
    // Firing is cleared first. The node is then told of the firing if the activation is still
    // linked, the activation leaves the agenda if it is still there, and it is freed.
    void Finish(TActivation* a) {
        Firing = nullptr;
        if (a->Linked() && a->Node()) a->Node()->Fired(*a);
        const int i = Agenda.IndexOf(a);
        if (i >= 0) Agenda.ExtractActivation(i);
        delete a;
    }
    // Each queued fact is asserted only if no fact in Facts equals it. Because Assert drains
    // again, facts queued by a drained assertion are handled before this loop resumes.
    void DrainQueue() {
        while (!Queued.empty()) {
            IFactRef f = Queued.front();
            Queued.erase(Queued.begin());
            bool dup = false;
            for (auto& g : Facts)
                if (g->Equals(f.Get())) dup = true;
            if (!dup) Assert(f);
        }
    }
    // min and max bound the argument count; by default any number of arguments is allowed.
    void Fn(const std::string& name, TCallEvent body, int min = 0, int max = TIEUserFunction::kUnbounded) {
        IUserFunction fn(new TUserFunction(name, std::move(body), min, max));
        fn->AddReasoner(&Engine);
    }
    void AddFunctions() {
        auto boolFn = [](bool b) { return b ? TrueValue() : FalseValue(); };
        // True only when every argument equals the first; with a single argument the result is
        // true.
        Fn("eq", [=](TIEUserFunction&, TFunctionCall& c, TIEContext* x, IIEValue& r) {
            IIEValue a = c.Eval(0, x);
            bool ok = true;
            for (int i = 1; i < c.ArgumentCount(); ++i) ok = ok && a->Equals(c.Eval(i, x).Get());
            r = boolFn(ok);
        });
        // True only when the first argument equals none of the others.
        Fn("neq", [=](TIEUserFunction&, TFunctionCall& c, TIEContext* x, IIEValue& r) {
            IIEValue a = c.Eval(0, x);
            bool ok = true;
            for (int i = 1; i < c.ArgumentCount(); ++i) ok = ok && !a->Equals(c.Eval(i, x).Get());
            r = boolFn(ok);
        });
        Fn("eq*", [=](TIEUserFunction&, TFunctionCall& c, TIEContext* x, IIEValue& r) {
            r = boolFn(c.Eval(0, x)->ValueEquals(c.Eval(1, x).Get()));
        });
        // Anything other than FALSE counts as true. Evaluation stops at the first true argument,
        // so later arguments are not evaluated.
        Fn("or", [=](TIEUserFunction&, TFunctionCall& c, TIEContext* x, IIEValue& r) {
            bool ok = false;
            for (int i = 0; i < c.ArgumentCount() && !ok; ++i) ok = !c.Eval(i, x)->Equals(FalseValue().Get());
            r = boolFn(ok);
        });
        // Evaluation stops at the first FALSE argument.
        Fn("and", [=](TIEUserFunction&, TFunctionCall& c, TIEContext* x, IIEValue& r) {
            bool ok = true;
            for (int i = 0; i < c.ArgumentCount() && ok; ++i) ok = !c.Eval(i, x)->Equals(FalseValue().Get());
            r = boolFn(ok);
        });
        Fn("not", [=](TIEUserFunction&, TFunctionCall& c, TIEContext* x, IIEValue& r) {
            r = boolFn(c.Eval(0, x)->Equals(FalseValue().Get()));
        });
        Fn(">", [=](TIEUserFunction&, TFunctionCall& c, TIEContext* x, IIEValue& r) {
            r = boolFn(c.Eval(0, x)->AsNumeric() > c.Eval(1, x)->AsNumeric());
        });
        Fn("<", [=](TIEUserFunction&, TFunctionCall& c, TIEContext* x, IIEValue& r) {
            r = boolFn(c.Eval(0, x)->AsNumeric() < c.Eval(1, x)->AsNumeric());
        });
        // (log args...): records the printed arguments.
        Fn("log", [this](TIEUserFunction&, TFunctionCall& c, TIEContext* x, IIEValue& r) {
            std::string s;
            for (int i = 0; i < c.ArgumentCount(); ++i) {
                IIEValue v = c.Eval(i, x);
                std::string t = v->PrintForm();
                // A list's print form has its trailing blanks cut and is wrapped in parentheses,
                // so a print form of "1 2 " is logged as "(1 2)".
                if (v->Is(TIEType::dtList)) {
                    while (!t.empty() && t.back() == ' ') t.pop_back();
                    t = "(" + t + ")";
                }
                s += (i ? " " : "") + t;
            }
            Printed.push_back(s);
            r = NilValue();
        });
        // The value, or nil when there is no argument, is set on each context from the current one
        // outward. It stops after the first context that binds the rule variable and is also the
        // call's result.
        Fn("return", [](TIEUserFunction&, TFunctionCall& c, TIEContext* x, IIEValue& r) {
            IIEValue v = c.ArgumentCount() ? c.Eval(0, x) : NilValue();
            for (TIEContext* k = x; k; k = k->Parent()) {
                k->SetReturnValue(v);
                if (k->FindBinding(kRuleVariable)) break;
            }
            r = v;
        });
        // (retract ?f): by fact id.
        Fn("retract", [this](TIEUserFunction&, TFunctionCall& c, TIEContext* x, IIEValue& r) {
            for (int i = 0; i < c.ArgumentCount(); ++i)
                if (IFactRef f = FactWithIndex(c.Eval(i, x)->RawInteger())) Retract(f);
            r = NilValue();
        });
        // (assert-text "(a 1)")
        Fn("assert-text", [this](TIEUserFunction&, TFunctionCall& c, TIEContext* x, IIEValue& r) {
            // The text is parsed by ParseFact and asserted with no duplicate check.
            Assert(c.Eval(0, x)->Text());
            r = NilValue();
        });
    }

    static void Skip(const std::string& s, size_t& i) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    }
    static void Expect(const std::string& s, size_t& i, char c) {
        if (i >= s.size() || s[i] != c) throw EIEParseException(std::string("Expected ") + c);
        ++i;
    }
    // A word ends at a blank or a parenthesis and may be empty.
    static std::string Word(const std::string& s, size_t& i) {
        Skip(s, i);
        size_t b = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '(' && s[i] != ')') ++i;
        return s.substr(b, i - b);
    }
    // A quoted value is read up to the next quote, with no escapes. Otherwise the word becomes an
    // integer if it parses as one, a float only if it holds a '.', and else an atom: 3, 2.5 and x
    // give an integer, a float and an atom.
    static IIEValue ReadValue(const std::string& s, size_t& i) {
        Skip(s, i);
        if (i < s.size() && s[i] == '"') {
            size_t e = s.find('"', i + 1);
            std::string t = s.substr(i + 1, e - i - 1);
            i = e + 1;
            return MakeString(t);
        }
        std::string w = Word(s, i);
        int32_t n;
        if (TryParseInteger(w, n)) return MakeInteger(n);
        double d;
        if (w.find('.') != std::string::npos && TryParseFloat(w, d)) return MakeFloat(d);
        return MakeAtom(w);
    }
};

}  // namespace ie::test
