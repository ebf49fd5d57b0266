// Stand-ins for the engine and the fuzzy subsystem: just enough of each for
// the fact, template and defined-type tests.
#pragma once

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Context.h"
#include "core/Fact.h"
#include "core/FactOwner.h"
#include "core/FactSet.h"
#include "types/DefinedType.h"
#include "values/Exceptions.h"
#include "values/ValueVector.h"

namespace ie::test {

class FakeFuzzyVariable;

// Equality is by identity: a value equals this set only when its fuzzy payload is this very
// object, so two sets with the same name are still unequal, and ValueEquals follows the same rule.
class FakeFuzzySet : public IFuzzySet {
public:
    FakeFuzzySet(std::string name, const FakeFuzzyVariable* owner) : Name(std::move(name)), Owner(owner) {}
    std::string PrintForm() const override { return Name; }
    // The hash is just the name length, so equal values (the same object) always hash alike while
    // unrelated sets of equal length collide.
    uint32_t HashCode() const override { return uint32_t(Name.size()); }
    bool Equals(const TIEValue& other) const override {
        return other.Is(TIEType::dtFuzzy) && other.AsFuzzy().Get() == this;
    }
    bool ValueEquals(const TIEValue& other) const override { return Equals(other); }
    double Defuzzify() override { return 0.0; }
    // The copy keeps the same Owner pointer, so OwnsSet still counts a cloned set as belonging to
    // the original variable.
    TRef<IFuzzySet> CloneSet() const override { return TRef<IFuzzySet>(new FakeFuzzySet(Name, Owner)); }

    std::string Name;
    // Set by AddTerm to the creating variable; OwnsSet compares it by address only.
    const FakeFuzzyVariable* Owner;
};

class FakeFuzzyVariable : public IFuzzyTypeVariable {
public:
    explicit FakeFuzzyVariable(std::string name) : fName(std::move(name)) {}
    std::string Name() const override { return fName; }
    void SetName(const std::string& n) override { fName = n; }
    double Minimum() const override { return fMin; }
    void SetMinimum(double v) override { fMin = v; }
    double Maximum() const override { return fMax; }
    void SetMaximum(double v) override { fMax = v; }
    std::string Units() const override { return fUnits; }
    void SetUnits(const std::string& u) override { fUnits = u; }
    void SetFuzzyParser(IFuzzyParser* p) override { Parser = p; }
    // Only name, minimum and maximum take part; units, terms and parser are ignored, which is why
    // two fresh variables both named "f" compare equal.
    bool VariableEquals(const IFuzzyTypeVariable& o) const override {
        return o.Name() == fName && o.Minimum() == fMin && o.Maximum() == fMax;
    }
    // Terms are re-created by name, so the copy's sets are new objects owned by the copy, not by
    // this variable; the parser pointer is not carried over.
    IFuzzyVariableRef CloneVariable() const override {
        auto* c = new FakeFuzzyVariable(fName);
        c->fMin = fMin;
        c->fMax = fMax;
        c->fUnits = fUnits;
        for (auto& t : Terms) c->AddTerm(t->Name);
        return IFuzzyVariableRef(c);
    }
    // True only for a FakeFuzzySet created by this exact variable: a "hot" term from another
    // variable fails even with the same name.
    bool OwnsSet(const IFuzzySet& set) const override {
        auto* f = dynamic_cast<const FakeFuzzySet*>(&set);
        return f && f->Owner == this;
    }
    // The "__Empty" term is added on the first call only; later calls find and return it, so
    // repeated default values leave Terms at one entry.
    TRef<IFuzzySet> EmptyTerm() override {
        for (auto& t : Terms)
            if (t->Name == "__Empty") return TRef<IFuzzySet>(t.Get());
        return TRef<IFuzzySet>(AddTerm("__Empty").Get());
    }
    // Only an exact term name resolves; any other text, including a compound expression, throws
    // EIEException with the text appended.
    TRef<IFuzzySet> EvalExpression(const std::string& text) override {
        for (auto& t : Terms)
            if (t->Name == text) return TRef<IFuzzySet>(t.Get());
        throw EIEException("Invalid Fuzzy Expression: " + text);
    }
    std::vector<std::string> TermPrintForms() const override {
        std::vector<std::string> out;
        for (auto& t : Terms) out.push_back(t->Name);
        return out;
    }
    // "__Empty" is skipped, and every other term gets the same fixed triangle text regardless of
    // the variable's range.
    std::vector<std::string> DefinedTermTexts() const override {
        std::vector<std::string> out;
        for (auto& t : Terms)
            if (t->Name != "__Empty") out.push_back("(term " + t->Name + " (tri 0.0000 1.0000 2.0000))");
        return out;
    }
    TRef<FakeFuzzySet> AddTerm(const std::string& name) {
        Terms.push_back(TRef<FakeFuzzySet>(new FakeFuzzySet(name, this)));
        return Terms.back();
    }

    std::vector<TRef<FakeFuzzySet>> Terms;
    IFuzzyParser* Parser = nullptr;

private:
    std::string fName;
    // The default range of 0 to 100 is what a type picks up when a fresh variable is attached.
    double fMin = 0, fMax = 100;
    std::string fUnits;
};

// An engine with a fact list, templates by name and a tiny fact reader:
// "(name field...)" for implied templates, "(name (slot value)...)" for
// defined ones; fields are words, integers, floats, "strings" and ?variables.
class FakeEngine : public IFactOwner {
public:
    // Each fact set still registered is told through EngineFreed, and each template's owner is set
    // to null, before the engine goes.
    ~FakeEngine() override {
        for (TFactSet* s : FactSets) s->EngineFreed();
        for (auto& [n, t] : Templates) t->SetOwner(nullptr);
    }

    bool DynamicChecks = false;
    // AssertFact hands this out and then increments it, so the first asserted fact gets index 0.
    int32_t NextIndex = 0;
    TIEContext Root{nullptr};
    // Keyed by template name; AddTemplate overwrites an existing entry of the same name.
    std::map<std::string, IFactTemplate> Templates;
    std::map<std::string, IIEDefinedType> Types;
    std::vector<IFactRef> Asserted;
    std::vector<TFactSet*> FactSets;
    // Gives each engine its own non-null parser pointer, which the fuzzy test compares with the
    // one a new variable receives.
    IFuzzyParser* Parser = reinterpret_cast<IFuzzyParser*>(this);
    // Counts TemplateRenaming calls; the engine does nothing else on a rename.
    int Renames = 0;

    bool DynamicTypeChecks() const override { return DynamicChecks; }
    int32_t NextFactIndex() const override { return NextIndex; }
    TIEContext* OwnerContext() override { return &Root; }
    void TemplateRenaming(TFactTemplate&, const std::string&) override { ++Renames; }
    IFactTemplate FindTemplate(const std::string& name) override {
        auto it = Templates.find(name);
        return it == Templates.end() ? nullptr : it->second;
    }
    void AddTemplate(const IFactTemplate& t) override { Templates[t->Name()] = t; }
    IIEDefinedType FindDefinedType(const std::string& name) override {
        auto it = Types.find(name);
        return it == Types.end() ? nullptr : it->second;
    }
    // Reads one value from the start of the text; the slot is ignored and any text after the first
    // value is left unread.
    IIEValue ParseSlotValue(TFactSlot&, const std::string& text) override {
        size_t i = 0;
        return ReadValue(text, i);
    }
    int32_t AssertFact(const IFactRef& f) override {
        f->SetFactIndex(NextIndex++);
        Asserted.push_back(f);
        return f->FactIndex();
    }
    void FactSetAdded(TFactSet& s) override { FactSets.push_back(&s); }
    // std::erase removes every occurrence of the pointer, so a set registered twice is fully
    // removed.
    void FactSetRemoved(TFactSet& s) override { std::erase(FactSets, &s); }
    IFuzzyParser* FuzzyParser() override { return Parser; }
    IFuzzyVariableRef CreateFuzzyVariable(const std::string& name) override {
        return IFuzzyVariableRef(new FakeFuzzyVariable(name));
    }

    // Returns the registered template or creates an implied one and registers it, so the first use
    // of an unknown name in ParseFact defines it.
    IFactTemplate Template(const std::string& name) {
        IFactTemplate t = FindTemplate(name);
        if (!t) {
            t = TFactTemplate::CreateImplied(this, name);
            AddTemplate(t);
        }
        return t;
    }

    // Implied templates get all fields as one list in "__Data"; defined ones read "(slot
    // value...)" groups, where a multislot gets the whole list and a single slot the first value,
    // or nil for an empty group. For example "(point (x 1 2))" with single slot x stores 1 and
    // drops 2.
    IFactRef ParseFact(const std::string& text) override {
        size_t i = 0;
        Skip(text, i);
        Expect(text, i, '(');
        std::string name = Word(text, i);
        IFactTemplate t = Template(name);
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
                // Steps past the group's closing parenthesis.
                ++i;
                bool multi = t->SlotByName(slot)->IsMultislot();
                f->SetSlotValue(slot, multi ? MakeList(list) : list->Count() ? list->Item(0) : NilValue());
            }
        }
        Skip(text, i);
        Expect(text, i, ')');
        return f;
    }

private:
    static void Skip(const std::string& s, size_t& i) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    }
    static void Expect(const std::string& s, size_t& i, char c) {
        if (i >= s.size() || s[i] != c) throw EIEParseException(std::string("Expected ") + c);
        ++i;
    }
    // A word ends at white space or either parenthesis; nothing read, as at "(" or the end of
    // text, throws "Missing name".
    static std::string Word(const std::string& s, size_t& i) {
        Skip(s, i);
        size_t b = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '(' && s[i] != ')') ++i;
        if (b == i) throw EIEParseException("Missing name");
        return s.substr(b, i - b);
    }
    // Tried in order: quoted string, ?variable (stored without the '?'), integer, float only when
    // the word holds a '.', and otherwise an atom. So "12" is an integer and "1.5" a float.
    static IIEValue ReadValue(const std::string& s, size_t& i) {
        Skip(s, i);
        if (i < s.size() && s[i] == '"') {
            size_t e = s.find('"', i + 1);
            // The string body is taken verbatim between the quotes, with no escape handling.
            std::string t = s.substr(i + 1, e - i - 1);
            i = e + 1;
            return MakeString(t);
        }
        std::string w = Word(s, i);
        if (w[0] == '?') return IIEValue(new TIEValue(w.substr(1), TIEType::dtVariable));
        int32_t n;
        if (TryParseInteger(w, n)) return MakeInteger(n);
        double d;
        if (w.find('.') != std::string::npos && TryParseFloat(w, d)) return MakeFloat(d);
        return MakeAtom(w);
    }
};

}  // namespace ie::test
