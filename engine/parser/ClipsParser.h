// The parser and command interpreter of the construct language: it reads
// the lexer's tokens, files every construct in the engine and executes every
// top-level call, printing its result. It also holds the printers that write
// constructs back as text this parser reads.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/FactSet.h"
#include "core/FactTemplate.h"
#include "core/InferenceEngine.h"
#include "functions/FunctionCall.h"
#include "parser/DataParserHost.h"
#include "parser/StreamToken.h"
#include "types/DefinedType.h"
#include "values/Value.h"
#include "values/ValueVector.h"

namespace ie {

class TIEClipsStream;
class TInterpretedFunction;
class TRule;
class TIEPattern;
class IRuleEngine;
class TFact;
class TFactSlot;

enum class TParsedType : uint8_t {
    ptNone,
    ptValue,
    ptFunCall,
    ptRule,
    ptFactSet,
    ptFactTemplate,
    ptFunction,
    ptGlobals,
    ptDefType,
    ptEOF,
};

class TIEClipsParser;
using TParseEvent =
    std::function<void(TIEClipsParser& sender, TParsedType parsedType, void* object, const IIEValue& value)>;
using TParseFunCallEvent = std::function<void(TIEClipsParser& sender, const IFunCall& call)>;
using TParseFunctionEvent = std::function<void(TIEClipsParser& sender, const IUserFunction& fn)>;
using TParseVariableEvent =
    std::function<void(TIEClipsParser& sender, const std::string& varName, const IIEValue& value)>;

// The 1-based argument positions of a slot function at which a parenthesised
// argument is a slot-value pair; First 0 means every one is a fact.
struct TSlotFunctionRange {
    uint16_t First = 0;
    uint16_t Last = 65535;
};

class TIEClipsParser {
public:
    // Deepest nesting of parenthesised calls the parser accepts.
    static constexpr int kMaxNesting = 256;

    explicit TIEClipsParser(TInferenceEngine& engine);
    virtual ~TIEClipsParser() = default;

    TInferenceEngine& Engine() noexcept { return fEngine; }
    TIEClipsStream* Stream() const noexcept { return fStream; }
    void SetStream(TIEClipsStream* stream) noexcept { fStream = stream; }
    int LineNumber() const;

    // ---- settings
    TErrorHandling ErrorHandling = TErrorHandling::ehRaiseImmediate;
    int MaxErrors = 10;
    bool StaticChecks = true;
    bool StrictTemplates = false;
    std::map<std::string, TSlotFunctionRange> SlotFunctions;
    void SetSlotFunction(const std::string& name, int first, int last);

    // ---- events
    TParseEvent OnParse;
    TParseFunCallEvent OnParseFunCall;
    TParseFunctionEvent OnParseFunction;
    TParseVariableEvent OnParseVariable;

    // ---- the command loop
    // Parses and runs every item; errors at once or collected (ErrorHandling).
    void Parse(bool execute);
    // One top-level item; false once the end of input is reached.
    bool ParseNext(bool execute);
    // The kind of the item the token starts.
    TParsedType GetConstructType(const IStreamToken& token);

    // ---- expressions
    IFunCall ParseFunCall();
    IIEValue ExecuteFunCall();
    IIEValue ParseValue();
    IIEValue ParseValuePair();
    ISingletonsVector ParseFuzzyPoints();
    TRef<TInterpretedFunction> ParseFunction();
    void ParseGlobalVariables();
    void ParseVariable();

    // Raises EIEParseException "Parsing Error, %s in %s at line %s: %s".
    [[noreturn]] void RaiseParseError(const std::string& context, const std::string& message);
    // The echo text, shortened to its first and last 128 characters when long.
    std::string ShortEcho() const;

    // ---- data read from text for the engine (the data-construct parser)
    // One fact from its text ("(name value...)" or a template fact).
    virtual TRef<TFact> ParseFactText(const std::string& text);
    // A slot value from its printed text (defaults re-created on copies).
    virtual IIEValue ParseSlotValueText(TFactSlot& slot, const std::string& text);

    // ---- printers
    std::string PrintFunCall(const TFunctionCall& call) const;
    std::string PrintUserFunction(const TIEUserFunction& fn) const;
    std::string PrintGlobalVariable(const std::string& name, const IIEValue& value) const;
    std::string PrintGlobals(const std::vector<std::pair<std::string, IIEValue>>& globals) const;

    // ==== rules and patterns (parser/RuleParser.cpp) ====
    // The rule variables of one rule: name to the kind of its first use.
    using TRuleVariables = std::map<std::string, TIEType>;
    // Where rules come from and go: the engine sets both. Without an engine
    // `defrule` is refused.
    IRuleEngine* RuleEngine = nullptr;
    // Files a parsed rule; answers it, or nullptr when it was not filed (it
    // is then gone).
    std::function<TRule*(std::unique_ptr<TRule> rule)> FileRule;
    std::function<void(TIEClipsParser& sender, TIEPattern& pattern)> OnParsePattern;
    std::function<void(TIEClipsParser& sender, TRule& rule)> OnParseRule;
    // "(defrule ...)": a complete new rule (nothing is left of a rule that fails).
    std::unique_ptr<TRule> ParseRule();
    void ParseRulePatterns(TRule& rule, TRuleVariables& variables);
    std::unique_ptr<TIEPattern> ParsePattern(int negatedCount, TRuleVariables& variables);
    void ParseRuleActions(TRule& rule);
    std::string PrintRule(const TRule& rule) const;
    std::string PrintRuleLHS(const TRule& rule) const;
    std::string PrintRuleRHS(const TRule& rule) const;
    std::string PrintPattern(const TIEPattern& pattern) const;
    // ==== end of rules and patterns ====

protected:
    // Constructs filed by the data and rule parsers; each answers the object
    // it filed for OnParse (or nullptr).
    virtual void* ParseRuleConstruct();
    virtual void* ParseFactSetConstruct();
    virtual void ParseFactTemplateConstruct();
    virtual void ParseDefTypeConstruct();
    // A parenthesised argument of a fact-taking slot function.
    virtual IIEValue ParseFactArgument();

    IStreamToken Next();
    void PushBack(const IStreamToken& token);
    IIEValue TokenValue(const IStreamToken& token) const;

    // ==== data constructs: templates, facts, fact sets, defined types (DataParser.cpp)
public:
    using TParseFactEvent = std::function<void(TIEClipsParser& sender, const TRef<TFact>& fact)>;
    using TParseFactSetEvent = std::function<void(TIEClipsParser& sender, const TRef<TFactSet>& factSet)>;
    using TParseFactTemplateEvent = std::function<void(TIEClipsParser& sender, const IFactTemplate& tpl)>;
    using TParseDefinedTypeEvent = std::function<void(TIEClipsParser& sender, const IIEDefinedType& type)>;
    using TParseFuzzyVariableEvent = std::function<void(TIEClipsParser& sender, const IFuzzyVariableRef& variable)>;
    using TParseFuzzySetEvent = std::function<void(TIEClipsParser& sender, const TRef<IFuzzySet>& set)>;
    TParseFactEvent OnParseFact;
    TParseFactSetEvent OnParseFactSet;
    TParseFactTemplateEvent OnParseFactTemplate;
    TParseDefinedTypeEvent OnParseDefinedType;
    TParseFuzzyVariableEvent OnParseFuzzyVariable;
    TParseFuzzySetEvent OnParseFuzzySet;

    // The engine side that files data constructs: the one set here, else the
    // engine itself.
    IDataParserHost& DataHost();
    void SetDataHost(IDataParserHost* host) noexcept { fDataHost = host; }

    // The kinds named by type words and the defined type named among them.
    struct TSlotTypes {
        TIETypes Kinds;
        IIEDefinedType Type;
    };
    IFactTemplate ParseFactTemplate();
    // The slot is built for `owner` (the template being read), which files a copy of it.
    IFactSlot ParseFactTemplateSlot(TFactTemplate* owner = nullptr);
    TSlotTypes ParseSlotTypes();
    // One slot value checked against kinds and a defined type ("ParseValue(SlotTypes)").
    IIEValue ParseTypedValue(TIETypes kinds, const IIEDefinedType& type);
    TRef<TFact> ParseFact();
    void ParseFactSlot(TFact& fact);
    IIEValue ParseList();
    TRef<TFactSet> ParseFactSet();
    // Reads facts up to the end of input, asserting each; answers how many were read.
    int ParseFacts();
    IIEDefinedType ParseDefinedType();
    // The groups of a fuzzy type's variable, read into `variable`.
    void ParseFuzzyVariable(const IFuzzyVariableRef& variable);
    TRef<IFuzzySet> ParseFuzzySet(IFuzzyTypeVariable& variable);

    std::string PrintFact(const TFact& fact, bool withPrefix) const;
    std::string PrintFactTemplate(const TFactTemplate& tpl) const;
    std::string PrintFactSlot(const TFactSlot& slot) const;
    std::string PrintFactSet(const TFactSet& set) const;
    std::string PrintDefinedType(const TIEDefinedType& type) const;

private:
    friend class TDataReader;
    IDataParserHost* fDataHost = nullptr;
    std::unique_ptr<TEngineDataHost> fEngineHost;
    // ==== end of data constructs

private:
    // ---- rules (parser/RuleParser.cpp)
    IFactTemplate RuleTemplate(const std::string& name);
    // `fuzzy`: the slot when it is fuzzy (its constants are read as fuzzy
    // values of its variable), else nullptr.
    void ParseSlotGroup(TIEPattern& pattern, const std::string& slot, bool multislot, TRuleVariables& variables,
                        const TFactSlot* fuzzy = nullptr);
    // A constant of a fuzzy slot: a value up to the term's end, evaluated and
    // turned into a fuzzy value of the slot's variable.
    IIEValue ParseFuzzyTerm(const TFactSlot& slot);
    std::string PrintSlotTests(const TIEPattern& pattern, int slotIndex) const;
    std::vector<IFactTemplate> fPendingTemplates;

    IIEValue ParseCallArgumentParen(const std::string& fnName, int position);
    IIEValue ParseFuzzyCoordinate();

    TInferenceEngine& fEngine;
    TIEClipsStream* fStream = nullptr;
    int fNesting = 0;
};

}  // namespace ie
