// The fuzzy-logic text parser: reads deffuzzy constructs into a fuzzy-logic
// component, evaluates linguistic expressions against a variable, computes
// the shape functions "pi", "tri", "s", "z" and "beta", and writes variables
// and terms back as text that reads back to the same shapes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fuzzy/FuzzyLogic.h"
#include "fuzzy/FuzzyTokenStream.h"
#include "fuzzy/IFuzzy.h"

namespace ie {

class TCustomFuzzyLogicParser;

using TCalcFuzzyFunctionEvent = std::function<void(TCustomFuzzyLogicParser* sender, const std::string& funcName,
                                                   TFuzzyStreamTokenList& list, TRef<TFuzzySet>& result,
                                                   bool& handled)>;
using TFuzzyExpressionEvent = std::function<void(TCustomFuzzyLogicParser* sender, TFuzzyVariable* variable,
                                                 const std::string& expression, TRef<TFuzzySet>& result)>;
using TIFuzzyExpressionEvent =
    std::function<void(TIFuzzyVariable* sender, const std::string& expression, TRef<TIFuzzySet>& result)>;

class TCustomFuzzyLogicParser : public IFuzzyParser {
public:
    TCustomFuzzyLogicParser() = default;
    ~TCustomFuzzyLogicParser() override;
    TCustomFuzzyLogicParser(const TCustomFuzzyLogicParser&) = delete;
    TCustomFuzzyLogicParser& operator=(const TCustomFuzzyLogicParser&) = delete;

    // The component whose variables are read and written; cleared when that
    // component is destroyed.
    TCustomFuzzyLogic* FuzzyLogic() const noexcept { return fFuzzyLogic; }
    void SetFuzzyLogic(TCustomFuzzyLogic* logic);

    // Asked first for every function of a term definition or expression.
    TCalcFuzzyFunctionEvent OnCalcFuzzyFunction;

    // 1. The built-in shape functions, computed into the set (or the set the
    // event handler gives).
    virtual TRef<TFuzzySet> CalcFuzzyFunction(TRef<TFuzzySet> set, const std::string& name,
                                              TFuzzyStreamTokenList& args);
    // 2. Reads every construct of the current lexer.
    virtual void ParseFuzzyLogicBody() = 0;
    // 3. Raises EFzyParseException "Parsing Error, %s in %s at line %s:
    // \"%s\"" (an echo of 256 characters or more shortened to its first and
    // last 128).
    [[noreturn]] virtual void RaiseParseError(const std::string& context, const std::string& message, int line,
                                              const std::string& echoText);
    // The same with the current lexer's line and echo.
    [[noreturn]] void RaiseParseError(const std::string& context, const std::string& message);

    // 4./6. Component-family forms (the reference-counted forms are those of
    // IFuzzyParser).
    virtual TFzyFloat EvalFuzzyValue(TFuzzyVariable& variable, const std::string& expression,
                                     TRef<TFuzzySet>* result = nullptr) = 0;
    virtual TRef<TFuzzySet> EvalFuzzyExpression(TFuzzyVariable& variable, const std::string& expression) = 0;
    // 5. Fails with "Fuzzy Logic component must be specified to parse" when
    // no component is set.
    virtual void ParseFuzzyLogic(const std::string& text);
    virtual TRef<TFuzzySet> ParseFuzzySet(TFuzzyVariable& variable, const std::string& text) = 0;
    // The component form of ParseFuzzyVariable (C++ cannot overload the
    // interface form by its result).
    virtual TFuzzyVariable* ParseFuzzyVariableObject(const std::string& text) = 0;
    // Both families: a reference-counted set is a TFuzzySet as well.
    virtual std::string FuzzySetText(const TFuzzySet& set, bool full) = 0;
    virtual std::string FuzzyVariableText(const TCustomFuzzyVariable& variable) = 0;

    using IFuzzyParser::EvalFuzzyExpression;
    using IFuzzyParser::EvalFuzzyValue;
    using IFuzzyParser::ParseFuzzySet;

protected:
    // Runs an operation over a text (the working class gives it a lexer).
    virtual void WithText(const std::string& text, const std::function<void()>& body) { body(); }
    virtual int CurrentLineNumber() { return 0; }
    virtual std::string CurrentEchoText() { return std::string(); }
    void RequireFuzzyLogic() const;

private:
    friend class TCustomFuzzyLogic;
    TCustomFuzzyLogic* fFuzzyLogic = nullptr;
    std::vector<TCustomFuzzyLogic*> fUsedBy;  // components whose Parser this is
};

class TOXFuzzyLogicParser : public TCustomFuzzyLogicParser {
public:
    TFuzzyExpressionEvent OnEvalExpression;
    TIFuzzyExpressionEvent OnEvalExpressionIntf;
    TFuzzySetEvent OnParseFuzzySet;
    TIFuzzySetEvent OnParseFuzzySetIntf;
    TFuzzyVariableEvent OnParseFuzzyVariable;
    std::function<void(TIFuzzyVariable* variable)> OnParseFuzzyVariableIntf;

    // IFuzzyParser (reference-counted family)
    double EvalFuzzyValue(TIFuzzyVariable& variable, const std::string& expression,
                          TRef<TIFuzzySet>* result = nullptr) override;
    TRef<TIFuzzySet> EvalFuzzyExpression(TIFuzzyVariable& variable, const std::string& expression) override;
    TRef<TIFuzzySet> ParseFuzzySet(TIFuzzyVariable& variable, const std::string& text) override;
    // Needs a fuzzy-logic component of the reference-counted family, which
    // this system does not have: fails with "FuzzyLogic property must be of
    // type TIFuzzyLogic or descendant".
    TRef<TIFuzzyVariable> ParseFuzzyVariable(const std::string& text) override;
    std::string FuzzySetText(const TIFuzzySet& set, bool full) override;
    std::string FuzzyVariableText(const TIFuzzyVariable& variable) override;

    // Component family
    TFzyFloat EvalFuzzyValue(TFuzzyVariable& variable, const std::string& expression,
                             TRef<TFuzzySet>* result = nullptr) override;
    TRef<TFuzzySet> EvalFuzzyExpression(TFuzzyVariable& variable, const std::string& expression) override;
    TRef<TFuzzySet> ParseFuzzySet(TFuzzyVariable& variable, const std::string& text) override;
    TFuzzyVariable* ParseFuzzyVariableObject(const std::string& text) override;
    std::string FuzzySetText(const TFuzzySet& set, bool full) override;
    std::string FuzzyVariableText(const TCustomFuzzyVariable& variable) override;

    void ParseFuzzyLogicBody() override;

    // The lexer of the operation under way (nullptr between operations).
    TFuzzyLogicTokenStream* Lexer() const noexcept { return fLexer; }

protected:
    virtual std::unique_ptr<TFuzzyLogicTokenStream> CreateTokenStream(const std::string& text);
    void WithText(const std::string& text, const std::function<void()>& body) override;
    int CurrentLineNumber() override;
    std::string CurrentEchoText() override;

    // Readers working on the current lexer.
    TRef<TFuzzySet> ReadFuzzySet(TCustomFuzzyVariable& variable);
    TFuzzyVariable* ReadFuzzyVariable();
    TRef<TFuzzySet> ParseFuzzyFunction(TCustomFuzzyVariable& variable);
    TRef<TFuzzySet> ParseFuzzyDefinition(TCustomFuzzyVariable& variable);
    TRef<TFuzzySet> ParseFuzzyValuePairs(TCustomFuzzyVariable& variable);
    void ParseConstructHeader(const std::string& context, const std::string& message, const char* keyword,
                              bool commentAllowed, std::string& name, std::string& comment);

    // Expressions.
    TRef<TFuzzyStreamTokenList> ReadItems();
    TRef<TFuzzySet> EvalItems(TCustomFuzzyVariable& variable, TFuzzyStreamTokenList& items);
    TRef<TFuzzySet> OperandToSet(TCustomFuzzyVariable& variable, TFuzzyStreamToken& token);
    void ConvertListToValues(TFuzzySet& set, TFuzzyStreamTokenList& list);
    TRef<TFuzzySet> EvalText(TCustomFuzzyVariable& variable, const std::string& expression);

private:
    TFuzzyTokenRef Next() { return fLexer->NextToken(); }
    TFuzzyLogicTokenStream* fLexer = nullptr;
};

// The writers (used by the parser, and by a component without one).
std::string WriteFuzzySetText(const TFuzzySet& set, bool full);
std::string WriteFuzzyVariableText(const TCustomFuzzyVariable& variable);

}  // namespace ie
