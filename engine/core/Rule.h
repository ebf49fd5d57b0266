// Rules (`defrule`): a left-hand side of patterns, compiled into the Rete
// network, and a right-hand side of calls run when an activation fires.
// Adding a pattern records where every variable it binds will be found in a
// matching token; firing reads those places and runs the actions.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Context.h"
#include "core/Fact.h"
#include "core/Pattern.h"
#include "functions/FunctionCall.h"
#include "values/RareEvent.h"

namespace ie {

class IFactOwner;
class IReasoner;
class TActivation;
class TIEToken;
class TRule;

// The firing contexts the rules of one engine keep. A rule keeps its context
// from one firing to the next, so that a rule firing over and over allocates
// nothing; only the rules that took a place here most recently keep theirs,
// so a rule base of thousands holds a few dozen contexts, not one per rule
// that ever fired.
class TFireContexts {
public:
    static constexpr size_t kPlaces = 64;
    TFireContexts() = default;
    TFireContexts(const TFireContexts&) = delete;
    TFireContexts& operator=(const TFireContexts&) = delete;
    ~TFireContexts();

    // Gives the rule a place: the rule in it longest gives its context up
    // (a rule in the middle of a firing is passed over). False when every
    // place is held by a firing rule.
    bool Enter(TRule& rule);
    // The rule leaves its place (it is destroyed).
    void Leave(TRule& rule) noexcept;

private:
    std::array<TRule*, kPlaces> fRules{};
    size_t fNext = 0;
};

enum class TSearchStrategy : uint8_t { ssDepthFirst, ssBreadthFirst };

// Special names of rules and patterns.
inline const char* const kInitialFactName = "Initial-Fact";
inline const char* const kPlaceholderName = "__NOT-OR-TEST-CE*";
inline const char* const kNeedPrefix = "need-";
inline const char* const kFactIdxPrefix = "__factidx";
inline const char* const kBlankPrefix = "_blank_";
inline const char* const kTestPatternName = "test";

// What rules, the network and the agenda need of the engine that owns
// them. The inference engine implements it; tests use a small stand-in.
class IRuleEngine {
public:
    virtual ~IRuleEngine() = default;
    // Templates (found or created by name) and the root context.
    virtual IFactOwner& FactOwner() = 0;
    // The function registry that calls built by the compiler resolve in.
    virtual IReasoner& Reasoner() = 0;
    // prefix + the symbol counter, then the counter increases.
    virtual std::string GenSym(const std::string& prefix) = 0;
    virtual int32_t SymbolIndex() const = 0;
    // Gives a new rule its number (the counter increases).
    virtual int32_t NextRuleNumber() = 0;
    // The pattern on "Initial-Fact" a rule gets first when it needs one.
    virtual const TIEPattern& InitialFactPattern() = 0;
    // The fact negated joins and test patterns put in a token's position.
    virtual TFact& PlaceholderFact() = 0;
    // The facts of the fact base in ascending index order (priming).
    virtual void ForEachFact(const std::function<void(TFact&)>& visit) = 0;
    // Asserts the fact after the current assertion or retraction completes.
    virtual void QueueAssertion(const IFactRef& fact) = 0;
    virtual TSearchStrategy Strategy() const = 0;
    // Where the rules' kept firing contexts are counted; nullptr: every
    // rule keeps its own.
    virtual TFireContexts* FireContexts() { return nullptr; }

    // ---- reports of the network's terminal nodes
    // A new activation: file it in the agenda (it is owned there).
    virtual void ActivationCreated(TActivation& activation) = 0;
    // An activation is gone from its node: take it off the agenda and free
    // it, unless it is the one being fired.
    virtual void ActivationRemoved(TActivation& activation) = 0;
    // A filed rule changed (patterns, actions): recompile it.
    virtual void RuleChanged(TRule& rule) = 0;

    // ---- the rule base and the rule printer
    // The rule is about to take a new name: when it is filed, raises
    // "Duplicate Rules defined with same name" if another filed rule has the
    // name (nothing changes then), else files it under the new name.
    virtual void RuleRenaming(TRule& rule, const TIEName& newName) = 0;
    // The rule's printed form ("(defrule ...)").
    virtual std::string PrintRule(const TRule& rule) = 0;
    // A rule read from its text; it is not filed.
    virtual std::unique_ptr<TRule> ParseRuleText(const std::string& text) = 0;
};

using TRuleFireEvent = std::function<void(TRule& sender, TIEContext& context)>;
using TRuleNotifyEvent = std::function<void(TRule& sender)>;

class TRule {
public:
    // A new rule of the engine, named "Rule_" + the engine's rule counter.
    explicit TRule(IRuleEngine* engine);
    TRule(const TRule&) = delete;
    TRule& operator=(const TRule&) = delete;
    ~TRule();

    // ---- properties
    const TIEName& RuleName() const noexcept { return fName; }
    // Raises the name check's "%s contains unexpected character: \"%c\"".
    // A filed rule is re-filed under the new name; a name another filed
    // rule holds raises "Duplicate Rules defined with same name: \"%s\""
    // and leaves the rule as it was.
    void SetRuleName(const TIEName& name);
    const std::string& Comment() const noexcept;
    void SetComment(const std::string& c);
    // The latest evaluated salience.
    int32_t Salience() const noexcept { return fSalience; }
    // Stores the integer and makes it the salience value.
    void SetSalience(int32_t s);
    // An integer, a variable or a call (evaluated whenever needed).
    const IIEValue& SalienceValue() const noexcept { return fSalienceValue; }
    void SetSalienceValue(const IIEValue& v);
    // Evaluates the salience value in a new child of the root context and
    // stores the result as Salience (an integer value is read directly).
    int32_t EvaluateSalience() {
        // An integer (the usual case) is read in place: activations by the
        // million ask for it.
        if (!fSalienceValue) return fSalience;
        if (fSalienceValue->Is(TIEType::dtInteger)) return fSalience = fSalienceValue->RawInteger();
        return EvaluateSalienceValue();
    }
    bool OneShot() const noexcept { return fOneShot; }
    void SetOneShot(bool v) noexcept { fOneShot = v; }
    bool Enabled() const noexcept { return fEnabled; }
    void SetEnabled(bool v) noexcept { fEnabled = v; }
    IRuleEngine* Engine() const noexcept { return fEngine; }
    int32_t Number() const noexcept { return fNumber; }
    bool Fired() const noexcept { return fFired; }
    // True while the rule's actions run.
    bool Firing() const noexcept { return fFireBusy; }
    // Engine reset: a one-shot rule may fire again.
    void ClearFired() noexcept { fFired = false; }
    // Set by the rule base while the rule is filed there (then changes recompile it).
    bool Filed = false;

    TRareEvent<void(TRule& sender, TIEContext& context)> OnFire;
    TRareEvent<void(TRule& sender)> OnChange;

    // ---- left-hand side
    // Takes the pattern and runs the pattern processing (Initial-Fact
    // insertion, "need-" naming, bindings, disjunctions).
    void AddPattern(std::unique_ptr<TIEPattern> pattern);
    int PatternCount() const noexcept { return int(fPatterns.size()); }
    TIEPattern& Pattern(int i) const { return *fPatterns.at(size_t(i)); }
    const std::vector<std::unique_ptr<TIEPattern>>& Patterns() const noexcept { return fPatterns; }

    // ---- right-hand side
    void AddAction(const IFunCall& call);
    int ActionCount() const noexcept { return int(fActions.size()); }
    const IFunCall& Action(int i) const { return fActions.at(size_t(i)); }
    const std::vector<IFunCall>& Actions() const noexcept { return fActions; }

    // ---- bindings
    // An equal binding already present is answered instead of a new one.
    TBinding& AddBinding(const std::string& name, int32_t patternIndex, int32_t subIndex, const std::string& slot);
    // The first binding of the name; nullptr when none.
    TBinding* FindBinding(const std::string& name) const;
    // The binding pattern `patternIndex` sees: one of its own, or one of an
    // earlier pattern that holds a fact. A variable first named inside a
    // negated pattern (`not`, `exists`) is local to it: no fact stands behind
    // it, so later patterns bind the name afresh. nullptr when none.
    TBinding* FindBinding(const std::string& name, int32_t patternIndex) const;
    const std::vector<std::unique_ptr<TBinding>>& Bindings() const noexcept { return fBindings; }

    // Written by the network while it compiles the rule.
    std::string BuildTrace;

    // ---- firing
    // Binds the variables from the token in a child of the root context,
    // sets the fired flag, calls OnFire, runs the actions until one sets the
    // return flag. Errors of the actions propagate after clean-up.
    void Fire(const TIEToken& token);

    // ---- updates
    void BeginUpdate() noexcept { ++fUpdateCount; }
    void EndUpdate();
    // Recompiles a filed rule and calls OnChange (not while updating).
    void Changed();

    // Copies name, flags, comment, patterns, actions and salience value
    // from a rule of the same engine (inside one update). A rule of another
    // engine is printed and read back by this rule's engine first.
    void Assign(const TRule& source);

    // ---- text (what stored forms carry in place of the rule's objects)
    // The printed form when the rule has patterns or actions and an
    // engine, else an empty text.
    std::string Text() const;
    // Keeps the text until Loaded.
    void SetText(const std::string& text);
    // Reads the kept text with the engine into a rule of its own (not
    // filed) and assigns it to this one; the kept text is cleared, also
    // when reading fails. Nothing happens without a kept text.
    void Loaded();

private:
    int32_t EvaluateSalienceValue();

    void ProcessPattern(int index);
    void CompileDisjunctions(TIEPattern& pattern, int index);
    void RenameCallVariables(const IIEValue& value, const std::vector<std::pair<std::string, std::string>>& names);
    void InsertPattern(int index, std::unique_ptr<TIEPattern> pattern);

    IRuleEngine* fEngine;
    TIEName fName;
    int32_t fSalience = 0;
    bool fOneShot = false;
    bool fEnabled = true;
    int32_t fNumber = 0;
    IIEValue fSalienceValue;
    std::vector<IFunCall> fActions;
    std::vector<std::unique_ptr<TIEPattern>> fPatterns;
    std::vector<std::unique_ptr<TBinding>> fBindings;
    int fUpdateCount = 0;
    bool fChangePending = false;
    bool fFired = false;
    IIEValue fRuleNameValue;
    // Texts most rules lack, kept apart: the comment, and the text kept by
    // SetText until Loaded.
    struct TTexts {
        std::string Comment;
        std::string Text;
    };
    std::unique_ptr<TTexts> fTexts;
    TTexts& Texts();

    // Firing reuses one context while the rule's bindings stay the same:
    // the variables are filed once and only their values change.
    struct TFireBinding {
        TBinding* Rule;      // the rule's binding
        TSlotRef Slot;       // its slot, position cached per layout
        int32_t FactIndex;   // the token position it reads
        int32_t Sub;         // the multifield element (-1: the whole slot)
        bool Address;        // `?f <- `: the fact's id
    };
    void PrepareFiring();
    // Frees the kept context (the prepared bindings stay: preparing again
    // would cost more than they take).
    void DropFireContext() noexcept;
    friend class TFireContexts;
    TFireContexts* fFireContexts = nullptr;  // the place the rule holds there
    size_t fFirePlace = 0;
    std::unique_ptr<TIEContext> fFireContext;
    std::vector<TFireBinding> fFireBindings;
    // The serial of the order the variables are filed in (0: names repeat,
    // the actions look them up by name).
    uint64_t fFireLayout = 0;
    size_t fFireVariables = 0;  // bindings of the context that are the rule's
    bool fFireBusy = false;
    bool fFireStale = true;
};

// True when the name starts with "need-".
inline bool IsNeedName(const std::string& name) { return name.compare(0, 5, kNeedPrefix) == 0; }

}  // namespace ie
