// The engine: owns one expert system (function registry, globals, root
// context, parser, packages, and - as they are added - the fact base,
// templates, rules, network and agenda) and routes its input and output.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "collections/Hashtable.h"
#include "core/Context.h"
#include "core/Fact.h"
#include "core/FactBase.h"
#include "core/FactOwner.h"
#include "core/FactSet.h"
#include "core/FactTemplate.h"
#include "core/Agenda.h"
#include "core/Rule.h"
#include "types/DefinedType.h"
#include "fuzzy/FuzzyTypes.h"
#include "functions/UserFunction.h"
#include "functions/UserPackage.h"
#include "parser/StreamToken.h"
#include "values/EnumSet.h"
#include "values/Value.h"

namespace ie {

class TIEClipsParser;
class TStream;
class TIOStreams;
class TEngineFuzzyParser;
class IHostDialogs;
class IHostObjects;

enum class TDuplicateConstructs : uint8_t { dcOverwrite, dcIgnore, dcError };
enum class TErrorHandling : uint8_t { ehRaiseImmediate, ehRaiseAllAtEnd };
enum class TTypeCheck : uint8_t { tcStatic, tcDynamic };
enum class TConstructWatch : uint8_t { cwActivation, cwFact, cwRule, cwCompilation, cwStatistics };

using TTypeChecks = TEnumSet<TTypeCheck>;
using TConstructWatches = TEnumSet<TConstructWatch>;
using TFunctionPackages = TEnumSet<TFunctionPackage>;

using TPrintOutEvent = std::function<void(TInferenceEngine& sender, const std::string& outId, const std::string& text)>;
using TReadLineEvent = std::function<void(TInferenceEngine& sender, const std::string& inId, std::string& text)>;
using TReadTokenEvent = std::function<void(TInferenceEngine& sender, const std::string& inId, IStreamToken& token)>;
using TUserFunctionEvent = std::function<void(TInferenceEngine& sender, const IUserFunction& fn)>;
using TEngineNotifyEvent = std::function<void(TInferenceEngine& sender)>;
using TFactEvent = std::function<void(TInferenceEngine& sender, const TRef<TFact>& fact)>;
using TFactTemplateEvent = std::function<void(TInferenceEngine& sender, const IFactTemplate& tpl)>;
using TIEDefinedTypeEvent = std::function<void(TInferenceEngine& sender, const IIEDefinedType& type)>;
// Done (in and out): a handler that did the work itself sets it.
using TFuzzyCorrelationEvent =
    std::function<void(TInferenceEngine& sender, const TRef<TFact>& fact, float strength, bool& done)>;
using TFactCombineEvent =
    std::function<void(TInferenceEngine& sender, const TRef<TFact>& fact1, const TRef<TFact>& fact2, bool& done)>;

inline constexpr const char* kStandardOutput = "t";

class TReteNetwork;

class TInferenceEngine : public IReasoner, public IFactOwner, public IRuleEngine {
public:
    TInferenceEngine();
    TInferenceEngine(const TInferenceEngine&) = delete;
    TInferenceEngine& operator=(const TInferenceEngine&) = delete;
    ~TInferenceEngine() override;

    // ---- parsing and commands
    TIEClipsParser& Parser() noexcept { return *fParser; }
    // Parses construct and command text, filing constructs and executing
    // top-level calls (the console's Submit).
    void ParseString(const std::string& text);
    void ParseStream(TStream& stream);
    void LoadFromFile(const std::string& fileName);
    // Parses one call or value from text and evaluates it in the root context.
    IIEValue Eval(const std::string& text);

    TErrorHandling ParserErrorHandling() const;
    void SetParserErrorHandling(TErrorHandling h);
    int ParserMaxErrors() const;
    void SetParserMaxErrors(int n);

    // ---- settings
    TTypeChecks TypeChecks() const noexcept { return fTypeChecks; }
    void SetTypeChecks(TTypeChecks t) noexcept { fTypeChecks = t; }
    TConstructWatches Watch() const noexcept { return fWatch; }
    void SetWatch(TConstructWatches w) noexcept { fWatch = w; }
    TDuplicateConstructs DuplicateConstructs() const noexcept { return fDuplicateConstructs; }
    void SetDuplicateConstructs(TDuplicateConstructs d) noexcept { fDuplicateConstructs = d; }
    bool ResetGlobals() const noexcept { return fResetGlobals; }
    void SetResetGlobals(bool b) noexcept { fResetGlobals = b; }
    double FuzzyEqualsThreshold() const noexcept { return fFuzzyEqualsThreshold; }
    // Clamped into 0..1; also the threshold of every fuzzy type's variable.
    void SetFuzzyEqualsThreshold(double t);
    TFunctionPackages Packages() const noexcept { return fPackages; }
    void SetPackages(TFunctionPackages p);

    // ---- the host (core/HostDialogs.h, core/HostObjects.h): set by the
    // program that embeds the engine, not owned, nullptr when there is none
    IHostDialogs* HostDialogs() const noexcept { return fHostDialogs; }
    void SetHostDialogs(IHostDialogs* dialogs) noexcept { fHostDialogs = dialogs; }
    IHostObjects* HostObjects() const noexcept { return fHostObjects; }
    void SetHostObjects(IHostObjects* objects) noexcept { fHostObjects = objects; }

    // ---- generated symbols
    int32_t SymbolIndex() const noexcept override { return fSymbolIndex; }
    // A value above the current one is taken; any other only increments.
    void SetSymbolIndex(int32_t v) noexcept;
    // prefix + the counter, then the counter increases.
    std::string NewSymbol(const std::string& prefix);

    // ---- the function registry (IReasoner)
    std::string PrintCall(const TFunctionCall& call) override;
    std::string PrintUserFunction(const TIEUserFunction& fn) override;
    void AddUserFunction(const IUserFunction& fn) override;
    void RemoveUserFunction(const IUserFunction& fn) override;
    int FunctionCount() const override;
    bool FindFunction(const std::string& name, IUserFunction& out) const override;
    // Registered functions: the built-in ones first, package by package in
    // the order of loading, then the others in the order they were filed.
    std::vector<IUserFunction> UserFunctions() const;
    // Files a user-defined function, applying DuplicateConstructs.
    void AddDeffunction(const IUserFunction& fn);

    // ---- globals and the root context
    TIEContext& RootContext() noexcept { return fRootContext; }
    // Files a global's declared value and sets it in the root context (a
    // call value is evaluated first).
    void AddGlobalVariable(const std::string& name, IIEValue declared);
    const std::vector<std::pair<std::string, IIEValue>>& GlobalVariables() const noexcept { return fGlobals; }
    // Sets every global back to its declared value.
    void ResetGlobalVariables();
    // The text of the globals as defglobal constructs.
    std::string GlobalsText();

    // ---- logical streams, capture, batch, text to value (core/IOStreams.cpp)
    TIOStreams& IOStreams() noexcept { return *fIOStreams; }
    void PrintOut(const std::string& logicalName, const std::string& text);
    std::string ReadLine(const std::string& logicalName);
    IStreamToken ReadToken(const std::string& logicalName);
    bool DribbleOn(const std::string& fileName);
    bool DribbleOff();
    bool Batch(TStream& stream);
    bool BatchFile(const std::string& fileName);
    // A value of the kind read from text; raises "Unable to parse strings of
    // %s at this time" for kinds that have no text form.
    IIEValue ValueFromText(const std::string& text, TIEType kind);
    // The storage table of `store`, `fetch` and `clear-storage` (separate
    // from globals and bindings; an absent value is stored as nullptr).
    std::unordered_map<std::string, IIEValue>& Storage() noexcept { return fStorage; }

    // ---- facts (core/EngineFacts.cpp)
    // Asserts a fact: its new index, or -1 when refused as a duplicate.
    int32_t Assert(const TRef<TFact>& fact, bool intersect = false);
    // Parses one fact, resolves its variables in the root context, asserts it.
    int32_t AssertString(const std::string& text);
    // Retracts the fact at a position of the fact base.
    void Retract(int position);
    // Retracts the fact with a fact index; false when none is held.
    bool RetractIndex(int32_t factIndex);
    // Retracts the fact equal to the given one (nothing when none).
    void RetractFact(const TFact& fact);
    void RetractString(const std::string& text);
    // The fact with a fact index, or nullptr.
    TFact* FactByIndex(int32_t factIndex) const;
    const TFacts& Facts() const noexcept { return fFacts; }
    TFacts& Facts() noexcept { return fFacts; }
    void QueueAssertion(const TRef<TFact>& fact) override { fPendingAssertions.push_back(fact); }
    void QueueRetraction(const TRef<TFact>& fact) { fPendingRetractions.push_back(fact); }
    bool FactDuplication() const noexcept { return fFactDuplication; }
    void SetFactDuplication(bool allow);
    // Empties the fact base without retraction events (part of Reset).
    void ClearFacts();
    void Reset();
    void Clear();
    // prefix + SymbolIndex, then the index increases.
    std::string GenSym(const std::string& prefix) override { return NewSymbol(prefix); }

    // ---- running (core/EngineRun.cpp)
    // Fires activations until the agenda is empty, the limit is reached or
    // Halt is called; answers the number of rules fired.
    int Run(int maxRules = 2147483647);
    // Sets the halt flag: the run loop ends before the next firing. Safe to
    // call from another thread.
    void Halt() noexcept { fHalt.store(true, std::memory_order_relaxed); }
    // A halt from outside (Ctrl-C, a Halt button), safe to call from any
    // thread or a signal handler: the run loop ends before the next firing
    // and the evaluation under way (a rule's actions, a command) ends at its
    // next function call or loop turn. An interrupted run ends as a halted
    // one (its statistics and OnEndInference); the rest of the text being
    // parsed is dropped silently. The request holds until ClearHaltRequest,
    // which the host calls before its next command.
    void RequestHalt() noexcept { fHaltRequest.store(true, std::memory_order_relaxed); }
    void ClearHaltRequest() noexcept { fHaltRequest.store(false, std::memory_order_relaxed); }
    bool HaltRequested() const noexcept { return fHaltRequest.load(std::memory_order_relaxed); }
    int Step() { return Run(1); }
    TSearchStrategy Strategy() const noexcept override { return fStrategy; }
    // Files every activation again by the new strategy, in the old order.
    void SetStrategy(TSearchStrategy s);
    const TIEAgenda& Agenda() const noexcept { return fAgenda; }
    double MinActivationStrength() const noexcept;
    void SetMinActivationStrength(double v);

    // ---- rules (core/EngineRules.cpp)
    // Files a rule (duplicate handling, compilation, build trace, OnAddRule).
    // Answers false when dropped by dcIgnore.
    bool AddRule(std::unique_ptr<TRule> rule);
    void RemoveRule(const std::string& name);
    TRule* FindRule(const std::string& name) const;
    // Rules in table order.
    std::vector<TRule*> Rules() const;
    int RuleCount() const noexcept { return int(fRules.Count()); }
    TReteNetwork& Network() noexcept { return *fNetwork; }
    // "fact list" of a token: "f-1,f-4" ("*" for a negated pattern's place).
    std::string FactListText(const TIEToken* token) const;

    // ---- IRuleEngine
    IFactOwner& FactOwner() override { return *this; }
    IReasoner& Reasoner() override { return *this; }
    int32_t NextRuleNumber() override { return fRuleCounter++; }
    const TIEPattern& InitialFactPattern() override { return *fInitialFactPattern; }
    TFact& PlaceholderFact() override { return *fPlaceholderFact; }
    void ForEachFact(const std::function<void(TFact&)>& visit) override;
    void ActivationCreated(TActivation& activation) override;
    void ActivationRemoved(TActivation& activation) override;
    void RuleChanged(TRule& rule) override;
    void RuleRenaming(TRule& rule, const TIEName& newName) override;
    std::string PrintRule(const TRule& rule) override;
    // Parses "(defrule ...)" with this engine without filing the rule.
    std::unique_ptr<TRule> ParseRuleText(const std::string& text) override;
    TFireContexts* FireContexts() override { return &fFireContexts; }

    // ---- modify in place (core/EngineModify.cpp)
    // A fact of the fact base changes its slot values but keeps its index.
    // BeginModify takes it out as a retraction does (OnRetraction, removal
    // token, " <== " watch line) and out of the duplicate index; EndModify
    // puts it back as an assertion does (" ==> " watch line, add token,
    // pending facts, OnAssertion). A fact that left the fact base between
    // the two is not put back; brackets nested on one fact act as one; a
    // fact outside the fact base is changed without any of this. Every
    // BeginModify must be followed by its EndModify, also when the change
    // fails.
    void BeginModify(TFact& fact);
    void EndModify(TFact& fact);
    // Both around setting the slots (dynamic checks apply); EndModify runs
    // also when a value is refused. Answers the fact's index.
    int32_t ModifyFact(TFact& fact, const std::vector<std::pair<std::string, IIEValue>>& values);

    const IFactTemplate& InitialFactTemplate() const noexcept { return fInitialFactTemplate; }
    const IFactTemplate& PlaceholderTemplate() const noexcept { return fPlaceholderTemplate; }
    const TRef<TFact>& PlaceholderFactRef() const noexcept { return fPlaceholderFact; }

    // ---- templates, defined types and fact sets (core/EngineConstructs.cpp)
    // Files a template, applying DuplicateConstructs; a template without slots
    // becomes implied. Answers false when dropped (dcIgnore).
    bool AddFactTemplate(const IFactTemplate& tpl);
    void RemoveFactTemplate(const std::string& name);
    IFactTemplate FindTemplate(const std::string& name) override;
    // The template of a name, creating an implied one when it does not exist.
    IFactTemplate ImpliedTemplate(const std::string& name);
    const TIStringHashTable<TFactTemplate>& FactTemplates() const noexcept { return fTemplates; }
    // Templates without parent in table order, then derived ones after their parents.
    std::vector<IFactTemplate> TemplatesInPrintOrder() const;

    bool AddDefinedType(const IIEDefinedType& type);
    void RemoveDefinedType(const std::string& name);
    IIEDefinedType FindDefinedType(const std::string& name) override;
    const TIStringHashTable<TIEDefinedType>& DefinedTypes() const noexcept { return fDefinedTypes; }

    void AddFactSet(const TRef<TFactSet>& set);
    void RemoveFactSet(TFactSet& set);
    const std::vector<TRef<TFactSet>>& FactSets() const noexcept { return fFactSets; }

    // ---- persistence (core/EnginePersistence.cpp)
    // The whole expert system as construct text (header, counts, the fact
    // duplication command, then the sections), every line ending in CR LF.
    std::string SaveToString();
    void SaveToFile(const std::string& fileName);
    void SaveToStream(TStream& stream);
    // Each fact's printed form without prefix and CR LF, in fact order;
    // with a template name only the facts of that template.
    void SaveFactsToFile(const std::string& fileName);
    void SaveFactsToFile(const std::string& fileName, const std::string& templateName);
    void SaveFactsToStream(TStream& stream);
    void SaveFactsToStream(TStream& stream, const std::string& templateName);
    void SaveDefinedTypesToStream(TStream& stream);
    // Clears the defined types (with templates, facts, rules and the
    // network), then parses and executes the stream.
    void LoadFromStream(TStream& stream);
    // Reads facts up to the end of the stream and asserts each.
    void LoadFactsFromFile(const std::string& fileName);
    void LoadFactsFromStream(TStream& stream);
    // Empties the templates (first the pending lists, the network, the fact
    // base and the rules; then OnClearFactTemplates) and the defined types
    // (then OnClearDefinedTypes).
    void ClearFactTemplates();
    void ClearDefinedTypes();

    // ---- IFactOwner
    bool DynamicTypeChecks() const override { return fTypeChecks.Contains(TTypeCheck::tcDynamic); }
    int32_t NextFactIndex() const override { return fNextFactIndex; }
    TIEContext* OwnerContext() override { return &fRootContext; }
    void TemplateRenaming(TFactTemplate& tpl, const std::string& newName) override;
    void AddTemplate(const TRef<TFactTemplate>& tpl) override { AddFactTemplate(tpl); }
    TRef<TFact> ParseFact(const std::string& text) override;
    IIEValue ParseSlotValue(TFactSlot& slot, const std::string& text) override;
    int32_t AssertFact(const TRef<TFact>& fact) override { return Assert(fact); }
    void FactSetAdded(TFactSet& set) override;
    void FactSetRemoved(TFactSet& set) override;

    // ---- ending the program (`exit`): the host checks this after a parse
    bool ExitRequested() const noexcept { return fExitRequested; }
    void SetExitRequested(bool b) noexcept { fExitRequested = b; }

    // ---- events
    std::function<void(TInferenceEngine& sender)> OnStartInference;
    std::function<void(TInferenceEngine& sender, int rulesFired)> OnEndInference;
    std::function<void(TInferenceEngine& sender, TRule& rule)> OnRuleFired;
    std::function<void(TInferenceEngine& sender, int index, TActivation& activation)> OnAddActivation;
    std::function<void(TInferenceEngine& sender, int index, TActivation& activation)> OnRemoveActivation;
    std::function<void(TInferenceEngine& sender, TRule& rule)> OnAddRule;
    std::function<void(TInferenceEngine& sender, TRule& rule)> OnRemoveRule;
    TEngineNotifyEvent OnClearRules;
    TFactEvent OnAssertion;
    TFactEvent OnRetraction;
    TEngineNotifyEvent OnReset;
    TEngineNotifyEvent OnClear;
    TEngineNotifyEvent OnClearFacts;
    TEngineNotifyEvent OnClearFactTemplates;
    TEngineNotifyEvent OnClearDefinedTypes;
    TFactTemplateEvent OnNewFactTemplate;
    TFactTemplateEvent OnRemoveFactTemplate;
    TIEDefinedTypeEvent OnAddDefinedType;
    TIEDefinedTypeEvent OnRemoveDefinedType;
    TPrintOutEvent OnPrintOut;
    TReadLineEvent OnReadLine;
    TReadTokenEvent OnReadToken;
    TUserFunctionEvent OnAddUserFunction;
    TUserFunctionEvent OnRemoveUserFunction;
    TEngineNotifyEvent OnAddDefaultPackages;

    // ==== fuzzy defined types (core/EngineFuzzy.cpp)
    // The engine is the fuzzy parser of the variables of its types.
    IFuzzyParser* FuzzyParser() override;
    IFuzzyVariableRef CreateFuzzyVariable(const std::string& name) override;
    TEngineFuzzyParser& EngineFuzzyParser();
    // New fuzzy types receive the terms "low", "medium" and "high".
    bool FuzzyAutoTerms() const noexcept { return fFuzzyAutoTerms; }
    void SetFuzzyAutoTerms(bool v) noexcept { fFuzzyAutoTerms = v; }

    // ==== fuzzy facts and inference (core/EngineFuzzyFacts.cpp)
    TFuzzyInferenceMethod FuzzyInferenceMethod() const noexcept { return fFuzzyInferenceMethod; }
    void SetFuzzyInferenceMethod(TFuzzyInferenceMethod m) noexcept { fFuzzyInferenceMethod = m; }
    TFuzzyCorrelationMethod FuzzyCorrelationMethod() const noexcept { return fFuzzyCorrelationMethod; }
    void SetFuzzyCorrelationMethod(TFuzzyCorrelationMethod m) noexcept { fFuzzyCorrelationMethod = m; }
    // Limits the fuzzy values of a fact by a strength (nothing at 1); raises
    // OnFuzzyCorrelation first. "Fact is not a fuzzy fact" for a crisp one.
    void CorrelateFact(TFact& fact, float strength);
    // Combines the fuzzy slots of an existing fact into a new one (union, or
    // intersection) under the operation of FuzzyInferenceMethod.
    void CombineFacts(TFact& fresh, const TFact& existing, bool intersect);
    // OnFuzzyInference, then, unless its handler is done, the union of the
    // two facts into the first.
    void FuzzyInference(const TRef<TFact>& fact1, const TRef<TFact>& fact2);
    // Assert with a temporary inference method (restored also on error).
    int32_t AssertWithInference(const TRef<TFact>& fact, TFuzzyInferenceMethod method, bool intersect);
    // A value as a fuzzy value of a slot's variable (numbers, term names,
    // linguistic expressions, point lists); see TEngineFuzzyParser::FuzzyValue.
    IIEValue FuzzyValueForSlot(const TFactSlot& slot, const IIEValue& value, TIEContext* context = nullptr);
    TFuzzyCorrelationEvent OnFuzzyCorrelation;
    TFactCombineEvent OnFuzzyInference;

private:
    // Assertion of a fact with fuzzy slots: conversion of its values,
    // correlation with the firing rule's strength, combination with an equal
    // fact (which is then retracted). The fact base is unchanged when this
    // fails.
    void PrepareFuzzyAssertion(TFact& fact, bool intersect);
    void ConvertFuzzySlots(TFact& fact);
    std::shared_ptr<TEngineFuzzyParser> fFuzzyParser;  // created on first use
    bool fFuzzyAutoTerms = true;
    TFuzzyInferenceMethod fFuzzyInferenceMethod = TFuzzyInferenceMethod::fimMinMax;
    TFuzzyCorrelationMethod fFuzzyCorrelationMethod = TFuzzyCorrelationMethod::fcmMinimum;
    // ==== end of fuzzy defined types

private:
    void LoadPackages();
    // Creates the built-in packages not created yet that have a function of
    // this name (with nullptr: all of them), in the order of loading.
    void CreatePendingPackages(const std::string* name);
    // The functions registered so far, in the order of UserFunctions.
    std::vector<IUserFunction> FiledFunctions() const;
    void CreateSpecialConstructs();
    void ProcessPendingFacts();
    void WatchFact(const char* arrow, const TFact& fact);
    // The network seam (core/EngineNetwork.cpp).
    void NetworkAssert(TFact& fact);
    void NetworkRetract(TFact& fact);
    // Retracts a fact of the fact base (events, network, watch line, removal).
    void RetractHeld(TFact& fact);
    // Retracts the held facts that pass, newest first.
    void RetractNewestFirst(const std::function<bool(const TFact&)>& which);
    void NetworkClearFacts();
    void NetworkClear();
    // Re-creates the facts and rules that depend on a replaced template.
    void ReparseDependents(const std::vector<std::string>& factTexts, const std::vector<std::string>& ruleTexts);
    void ParseStringIgnoringErrors(const std::string& text);
    void ClearFactSetEntries(const std::string& templateName);
    // Sets a fuzzy type's equality threshold and automatic terms.
    void ConfigureFuzzyType(TIEDefinedType& type);
    // Rules (core/EngineRules.cpp): removes the rules whose patterns use a
    // template and answers their printed texts.
    std::vector<std::string> RemoveRulesUsingTemplate(const TFactTemplate& tpl);
    void ResetRuleFiredFlags();
    // Frees the removed rules whose firing has ended.
    void FreeRetiredRules();
    void ClearRules();

    TFacts fFacts;
    int32_t fNextFactIndex = 0;
    bool fFactDuplication = false;
    std::vector<TRef<TFact>> fPendingAssertions;
    std::vector<TRef<TFact>> fPendingRetractions;
    bool fDrainingPending = false;
    TIStringHashTable<TFactTemplate> fTemplates;
    TIStringHashTable<TIEDefinedType> fDefinedTypes;
    std::vector<TRef<TFactSet>> fFactSets;
    IFactTemplate fInitialFactTemplate;
    IFactTemplate fPlaceholderTemplate;
    TRef<TFact> fPlaceholderFact;
    bool fDestroying = false;
    std::atomic<bool> fHalt{false};
    std::atomic<bool> fHaltRequest{false};
    // Rules and matching.
    TFireContexts fFireContexts;
    std::unique_ptr<TReteNetwork> fNetwork;
    TIEAgenda fAgenda;
    TGStringHashtable<TRule*> fRules;  // owns the rules
    std::vector<std::unique_ptr<TRule>> fRetiredRules;  // removed while firing
    int32_t fRuleCounter = 0;
    TSearchStrategy fStrategy = TSearchStrategy::ssDepthFirst;
    std::unique_ptr<TIEPattern> fInitialFactPattern;
    TActivation* fFiring = nullptr;
    // Frees a fired activation; `outer` is the one firing around it (nullptr: none).
    void FreeActivation(TActivation* a, TActivation* outer);
    // The agenda item nearest the head that is not being fired (nullptr: none).
    TActivation* NextToFire() const;

    std::unique_ptr<TIEClipsParser> fParser;
    std::unique_ptr<TIOStreams> fIOStreams;
    TIEContext fRootContext;
    // Each function with the number of its registration: listings keep the
    // order of registration, and removing one costs no scan of the others.
    struct TFunctionEntry {
        IUserFunction fn;
        uint64_t order;
    };
    std::unordered_map<std::string, TFunctionEntry> fFunctions;
    uint64_t fFunctionsAdded = 0;
    std::vector<std::pair<std::string, IIEValue>> fGlobals;
    std::vector<std::unique_ptr<TUserPackage>> fLoadedPackages;
    // Built-in packages are created when one of their names is first looked
    // up (building all nine is most of an engine's start): each waiting one
    // with its place in the order of loading, which ranks its functions.
    struct TPendingPackage {
        TFunctionPackage kind;
        int place;
    };
    std::vector<TPendingPackage> fPendingPackages;
    int fCreatingPlace = -1;  // the place of the package being created; -1: none
    std::unordered_map<std::string, IIEValue> fStorage;

    TTypeChecks fTypeChecks{TTypeCheck::tcStatic};
    TConstructWatches fWatch;
    TDuplicateConstructs fDuplicateConstructs = TDuplicateConstructs::dcOverwrite;
    TFunctionPackages fPackages;
    bool fResetGlobals = true;
    double fFuzzyEqualsThreshold = 0.01;
    int32_t fSymbolIndex = 1;
    bool fExitRequested = false;
    IHostDialogs* fHostDialogs = nullptr;
    IHostObjects* fHostObjects = nullptr;
};

}  // namespace ie
