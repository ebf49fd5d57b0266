// Fuzzy defined types on the engine: the engine's fuzzy variables, the
// engine as their fuzzy parser (linguistic expressions, term and variable
// texts), the terms the data parser files, and the configuration a fuzzy type
// gets when it is filed.
#include "core/EngineFuzzy.h"
#include "fuzzy/FuzzyGroups.h"

#include "core/Fact.h"
#include "core/InferenceEngine.h"
#include "parser/ClipsLexer.h"
#include "parser/ClipsParser.h"
#include "parser/DataParserHost.h"
#include "parser/Streams.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

namespace {

// Context name given to RaiseParseError by ParseFuzzySet.
const char* const kSetCtx = "ParseFuzzySet";

// Atoms and strings as their text, anything else as printed.
std::string ItemText(const IIEValue& v) {
    // A null value gives an empty text.
    if (!v) return std::string();
    if (v->Is(TIEType::dtAtom) || v->Is(TIEType::dtString)) return v->Text();
    return v->PrintForm();
}

[[noreturn]] void InvalidItem(const IIEValue& item) {
    throw EIEException(Format("Invalid item in fuzzy expression: %s", ItemText(item)));
}

// The construct parser reads from a text of its own; its stream is restored
// afterwards.
class TParserText {
public:
    // fStream is declared before fLexer, so it exists when the lexer is built over it. The
    // destructor gives the parser back the stream it had, even when parsing throws.
    TParserText(TIEClipsParser& parser, const std::string& text)
        : fParser(parser), fOld(parser.Stream()), fStream(text), fLexer(&fStream) {
        parser.SetStream(&fLexer);
    }
    ~TParserText() { fParser.SetStream(fOld); }
    TParserText(const TParserText&) = delete;
    TParserText& operator=(const TParserText&) = delete;
    TIEClipsStream& Lexer() noexcept { return fLexer; }

private:
    TIEClipsParser& fParser;
    TIEClipsStream* fOld;
    TStringStream fStream;
    TIEClipsStream fLexer;
};

// Hedges bind tighter than operators, intersection and union names, which
// share one level and associate to the left.
int Rank(TItemKind k) { return k == TItemKind::Hedge ? 2 : 1; }

// Words and numbers only: such an expression is kept as the term's text.
bool PlainExpression(const std::vector<IIEValue>& items) {
    // Only atoms, strings, integers and floats pass; an empty list is not plain. A variable or a
    // function call in the items makes the expression not plain.
    for (const IIEValue& v : items) {
        const TIEType k = v->DType();
        if (k != TIEType::dtAtom && k != TIEType::dtString && k != TIEType::dtInteger && k != TIEType::dtFloat)
            return false;
    }
    return !items.empty();
}

}  // namespace

// ---------------------------------------------------------------- the engine's side

TEngineFuzzyParser& TInferenceEngine::EngineFuzzyParser() {
    // Created on first use and kept for the engine's lifetime after that.
    if (!fFuzzyParser) fFuzzyParser = std::make_shared<TEngineFuzzyParser>(*this);
    return *fFuzzyParser;
}

IFuzzyParser* TInferenceEngine::FuzzyParser() { return &EngineFuzzyParser(); }

IFuzzyVariableRef TInferenceEngine::CreateFuzzyVariable(const std::string& name) {
    auto variable = MakeRef<TIFuzzyVariable>();
    variable->SetName(name);
    // A new variable starts with the engine's fuzzy equality threshold.
    variable->SetThreshold(fFuzzyEqualsThreshold);
    return IFuzzyVariableRef(new TFuzzyTypeVariable(variable));
}

void TInferenceEngine::ConfigureFuzzyType(TIEDefinedType& type) {
    // Types that are not fuzzy, or whose variable has no TIFuzzyVariable behind it, are left
    // unchanged. Automatic terms are added only when fFuzzyAutoTerms is set.
    if (!type.IsFuzzy()) return;
    TIFuzzyVariable* variable = TFuzzyTypeVariable::Of(type.FuzzyVariable().Get());
    if (!variable) return;
    variable->SetThreshold(fFuzzyEqualsThreshold);
    if (fFuzzyAutoTerms) variable->AddAutoTerms();
}

TRef<IFuzzySet> TEngineDataHost::AddFuzzyTerm(IFuzzyTypeVariable& variable, const std::string& name,
                                              const IIEValue& value) {
    TIFuzzyVariable* v = TFuzzyTypeVariable::Of(&variable);
    // Terms can be filed only on a variable that has a TIFuzzyVariable behind it.
    if (!v) throw EIEException("fuzzy variable is not defined");
    return TRef<IFuzzySet>(fEngine.EngineFuzzyParser().AddTerm(*v, name, value).Get());
}

// ---------------------------------------------------------------- terms

TRef<TFuzzySet> TEngineFuzzyParser::TermSet(TIFuzzyVariable& variable, const IIEValue& value) {
    if (!value) throw EIEException("Expected value missing");
    // fresh means the set is a new object made by this call, so it may be named and changed
    // without altering a filed term or a value's set.
    bool fresh = false;
    TRef<TFuzzySet> set;
    std::string expression;
    switch (value->DType()) {
        case TIEType::dtFunCall: set = CallSet(variable, value, fresh); break;
        case TIEType::dtSingletons:
            set = PointsSet(variable, value);
            fresh = true;
            break;
        default: {
            std::vector<IIEValue> items;
            // A list supplies its items as the expression; any other single value becomes a
            // one-item expression.
            if (const TValueVector* list = value->RawList(); list && value->Is(TIEType::dtList))
                items.assign(list->begin(), list->end());
            else
                items.push_back(value);
            set = EvalItems(variable, items, fresh);
            // Words and numbers are written back as they were given; a set
            // computed from anything else is written as its points.
            if (PlainExpression(items))
                for (const IIEValue& item : items) expression += (expression.empty() ? "" : " ") + ItemText(item);
            break;
        }
    }
    // A set that is not fresh, such as a term returned by name, is copied before it is renamed.
    // Example: defining "warm" as the existing term "hot" files a copy, and "hot" keeps its name.
    if (!fresh || set->Variable() != &variable) set = variable.CopySet(*set);
    // An empty text, the case for anything that is not plain, means the set is written as its
    // points.
    set->SetExpressionText(expression);
    return set;
}

TRef<TFuzzySet> TEngineFuzzyParser::AddTerm(TIFuzzyVariable& variable, const std::string& name,
                                            const IIEValue& value) {
    TRef<TFuzzySet> set = TermSet(variable, value);
    set->SetName(name);
    set->SetDefined(true);
    TIFuzzySets& terms = variable.Items();
    // A term of the same name is replaced at its own index, so term order is kept; a new name is
    // appended.
    const int old = terms.IndexOfName(name);
    if (old >= 0) {
        terms.Delete(old);
        terms.Insert(old, set);
    } else {
        terms.Add(set);
    }
    return set;
}

TRef<TFuzzySet> TEngineFuzzyParser::PointsSet(TIFuzzyVariable& variable, const IIEValue& points) {
    // Each x and y is resolved in the root context, so globals may be used, and then converted to
    // a number.
    ISingletonsVector p = points->AsSingletons();
    TRef<TFuzzySet> set = variable.CreateFuzzySet();
    TIEContext* root = &fEngine.RootContext();
    TFuzzyUpdateGuard guard(set->Values());
    for (int i = 0; i < p->Count(); ++i)
        set->Values().Add(ResolveValue(p->X(i), root)->AsNumeric(), ResolveValue(p->Y(i), root)->AsNumeric());
    return set;
}

TRef<TFuzzySet> TEngineFuzzyParser::CallSet(TIFuzzyVariable& variable, const IIEValue& value, bool& fresh) {
    IFunCall call = value->AsFunCall();
    const std::string& name = call->FunctionName();
    IUserFunction fn;
    // The shape functions are computed here while the engine has no function
    // of that name, so a fuzzy deftype reads without the fuzzy package.
    if (IsFuzzyShapeName(name) && !fEngine.FindFunction(name, fn)) {
        std::vector<double> args;
        for (const IIEValue& a : call->Arguments()) args.push_back(ResolveValue(a, &fEngine.RootContext())->AsNumeric());
        TRef<TFuzzySet> set = variable.CreateFuzzySet();
        BuildFuzzyShape(*set, name, args);
        fresh = true;
        return set;
    }
    IIEValue result = value->Evaluate(&fEngine.RootContext());
    // A missing result, or one that is still a call, is refused; this ends call-returns-call
    // chains.
    if (!result || result->Is(TIEType::dtFunCall)) InvalidItem(value);
    return OperandSet(variable, result, fresh);
}

// ---------------------------------------------------------------- expressions

TRef<TFuzzySet> TEngineFuzzyParser::OperandSet(TIFuzzyVariable& variable, const IIEValue& item, bool& fresh) {
    // Numbers become a singleton set named by their printed form: 5 gives a singleton at 5 named
    // "5". Such a set is fresh.
    fresh = false;
    switch (item->DType()) {
        case TIEType::dtInteger:
        case TIEType::dtFloat: {
            TRef<TFuzzySet> set = variable.CreateFuzzySet();
            set->Singleton(item->AsNumeric());
            set->SetName(item->PrintForm());
            fresh = true;
            return set;
        }
        case TIEType::dtAtom:
        case TIEType::dtString: {
            const std::string& w = item->Text();
            // An empty word or the empty-set name gives the variable's own empty set, which is not
            // fresh.
            if (w.empty() || w == FuzzyEmptySetName) return variable.EmptySet();
            // The term itself is returned, not a copy, so callers copy it through own or CopySet
            // before changing it.
            if (TFuzzySet* term = variable.Items().Find(w)) return term;
            // A string may hold a whole expression.
            if (item->Is(TIEType::dtString) && w.find_first_of(" [") != std::string::npos)
                return EvalItems(variable, ReadItems(w), fresh);
            InvalidItem(item);
        }
        case TIEType::dtVariable:
        case TIEType::dtMultiVariable: {
            // Variables are evaluated in the root context, so only globals are visible here. A
            // result that is still a variable is refused.
            IIEValue v = item->Evaluate(&fEngine.RootContext());
            if (!v || v->Is(TIEType::dtVariable) || v->Is(TIEType::dtMultiVariable)) InvalidItem(item);
            return OperandSet(variable, v, fresh);
        }
        case TIEType::dtFunCall: return CallSet(variable, item, fresh);
        case TIEType::dtSingletons:
            fresh = true;
            return PointsSet(variable, item);
        case TIEType::dtList: {
            std::vector<IIEValue> items;
            if (const TValueVector* list = item->RawList()) items.assign(list->begin(), list->end());
            return EvalItems(variable, items, fresh);
        }
        case TIEType::dtFuzzy: {
            // A set that is not a TFuzzySet is invalid; a set of another variable is copied into
            // this one.
            TRef<TFuzzySet> set(dynamic_cast<TFuzzySet*>(item->AsFuzzy().Get()));
            if (!set) InvalidItem(item);
            if (set->Variable() != &variable) {
                set = variable.CopySet(*set);
                fresh = true;
            }
            return set;
        }
        default: InvalidItem(item);
    }
}

TRef<TFuzzySet> TEngineFuzzyParser::EvalItems(TIFuzzyVariable& variable, const std::vector<IIEValue>& items,
                                              bool& fresh) {
    // Postfix order (shunting-yard); an operand right after an operand or a
    // closing bracket would start a second group, which a single set cannot
    // hold.
    std::vector<const IIEValue*> postfix;
    std::vector<std::pair<const IIEValue*, TItemKind>> stack;
    // prev tracks the kind of the last item, so two operands in a row, or an operand after a
    // closing bracket, are rejected.
    bool havePrev = false;
    TItemKind prev = TItemKind::Open;
    for (const IIEValue& item : items) {
        if (!item) continue;
        const TItemKind k = KindOf(item);
        switch (k) {
            case TItemKind::Operand:
                if (havePrev && (prev == TItemKind::Operand || prev == TItemKind::Close)) InvalidItem(item);
                postfix.push_back(&item);
                break;
            case TItemKind::Open: stack.push_back({&item, k}); break;
            case TItemKind::Close:
                while (!stack.empty() && stack.back().second != TItemKind::Open) {
                    postfix.push_back(stack.back().first);
                    stack.pop_back();
                }
                // A closing bracket with no opening bracket on the stack is invalid.
                if (stack.empty()) InvalidItem(item);
                stack.pop_back();
                break;
            default:
                while (!stack.empty() && stack.back().second != TItemKind::Open &&
                       Rank(stack.back().second) >= Rank(k)) {
                    // A hedge applies to the operand that follows it.
                    if (k == TItemKind::Hedge) break;
                    postfix.push_back(stack.back().first);
                    stack.pop_back();
                }
                stack.push_back({&item, k});
                break;
        }
        prev = k;
        havePrev = true;
    }
    while (!stack.empty()) {
        // An opening bracket left on the stack means one was never closed.
        if (stack.back().second == TItemKind::Open) throw EIEException("Missing Fuzzy Close Bracket in expression");
        postfix.push_back(stack.back().first);
        stack.pop_back();
    }

    fresh = false;
    // No items give the variable's empty set, marked not fresh.
    if (postfix.empty()) return variable.EmptySet();
    std::vector<std::pair<TRef<TFuzzySet>, bool>> sets;
    auto pop = [&](const IIEValue& op) {
        // An operator or hedge that finds too few sets on the stack raises this error.
        if (sets.empty())
            throw EIEException(Format("Missing fuzzy operand to be modified by hedge: %s", ItemText(op)));
        auto top = std::move(sets.back());
        sets.pop_back();
        return top;
    };
    // A term or a value's set is copied before it is changed.
    auto own = [&](std::pair<TRef<TFuzzySet>, bool>& s) {
        // The second member tracks freshness; once copied, the set is owned and is not copied
        // again.
        if (!s.second) s = {variable.CopySet(*s.first), true};
    };
    for (const IIEValue* p : postfix) {
        const IIEValue& item = *p;
        switch (KindOf(item)) {
            case TItemKind::Operand: {
                bool f = false;
                TRef<TFuzzySet> s = OperandSet(variable, item, f);
                sets.push_back({std::move(s), f});
                break;
            }
            case TItemKind::Hedge: {
                auto s = pop(item);
                own(s);
                s.first->ApplyHedge(item->Text());
                sets.push_back(std::move(s));
                break;
            }
            default: {
                const std::string& w = item->Text();
                auto right = pop(item);
                auto left = pop(item);
                int op;
                // Intersection and union names build new sets, which are fresh. Any other operator
                // name changes the left set in place, after own has copied it, using the right
                // set's mean of maxima.
                if ((op = FuzzyIntersectionIndex(w)) >= 0) {
                    sets.push_back({left.first->Intersection(*right.first, TFuzzyOperation(op)), true});
                } else if ((op = FuzzyUnionIndex(w)) >= 0) {
                    sets.push_back({left.first->Union(*right.first, TFuzzyOperation(op)), true});
                } else {
                    own(left);
                    left.first->ApplyOperator(w, right.first->MeanOfMaxima());
                    sets.push_back(std::move(left));
                }
                break;
            }
        }
    }
    // The freshness of the last set tells the caller whether it must copy the result.
    fresh = sets.back().second;
    return sets.back().first;
}

namespace {

// Kinds an operand of a linguistic expression may have.
bool IsFuzzyOperandKind(TIEType k) {
    // Any kind outside this list makes FuzzyValue return the list unchanged instead of a fuzzy
    // value.
    switch (k) {
        case TIEType::dtAtom:
        case TIEType::dtString:
        case TIEType::dtInteger:
        case TIEType::dtFloat:
        case TIEType::dtVariable:
        case TIEType::dtMultiVariable:
        case TIEType::dtFunCall:
        case TIEType::dtList:
        case TIEType::dtSingletons:
        case TIEType::dtFuzzy: return true;
        default: return false;
    }
}

IIEValue FuzzyOf(const TRef<TFuzzySet>& set) { return IIEValue(new TIEValue(TRef<IFuzzySet>(set.Get()))); }

}  // namespace

// Without a context, variables and calls go through OperandSet and are evaluated in the root
// context. With a context, they are evaluated there first and the result is converted.
IIEValue TEngineFuzzyParser::FuzzyValue(TIFuzzyVariable& variable, const IIEValue& value, TIEContext* context) {
    if (!value) throw EIEException("Expected value missing");
    bool fresh = false;
    switch (value->DType()) {
        case TIEType::dtFuzzy: {
            // A set of another variable (or of none) is copied into this one.
            auto* set = dynamic_cast<TFuzzySet*>(value->RawFuzzy());
            // A set that already belongs to this variable is returned as the same value.
            if (set && set->Variable() != &variable) return FuzzyOf(OperandSet(variable, value, fresh));
            return value;
        }
        case TIEType::dtList: break;
        case TIEType::dtAtom:
        case TIEType::dtString:
            // A lone hedge, operator or bracket is an expression (that fails).
            if (KindOf(value) != TItemKind::Operand) return FuzzyValue(variable, MakeList(IValueVector(new TValueVector(std::vector<IIEValue>{value}))), context);
            return FuzzyOf(OperandSet(variable, value, fresh));
        case TIEType::dtVariable:
        case TIEType::dtMultiVariable:
        case TIEType::dtFunCall: {
            if (!context) return FuzzyOf(OperandSet(variable, value, fresh));
            IIEValue v = value->Evaluate(context);
            // A result of the same kind as the value is refused, so a variable that yields a
            // variable cannot recurse without end.
            if (!v || v->DType() == value->DType()) InvalidItem(value);
            return FuzzyValue(variable, v, context);
        }
        default: return FuzzyOf(OperandSet(variable, value, fresh));
    }
    const TValueVector* list = value->RawList();
    // An empty or missing list gives an empty list value, not an empty set.
    if (!list || list->Count() == 0) return EmptyListValue();
    std::vector<IIEValue> items;
    items.reserve(size_t(list->Count()));
    for (const IIEValue& item : *list) {
        if (!item) continue;
        // Items that are variables or calls are evaluated only when a context is given.
        IIEValue v = context && (item->Is(TIEType::dtVariable) || item->Is(TIEType::dtMultiVariable) ||
                                 item->Is(TIEType::dtFunCall))
                         ? item->Evaluate(context)
                         : item;
        // A list holding any other kind is not a fuzzy expression and is returned unchanged.
        if (!v || !IsFuzzyOperandKind(v->DType())) return value;
        items.push_back(std::move(v));
    }
    // Each group runs from its start to the next start, or to the end: starts {0, 3} over 5 items
    // give items 0–2 and 3–4. Each group becomes one set.
    const std::vector<size_t> starts = FuzzyGroupStarts(items);
    std::vector<IIEValue> groups;
    for (size_t g = 0; g < starts.size(); ++g) {
        const size_t last = g + 1 < starts.size() ? starts[g + 1] : items.size();
        std::vector<IIEValue> group(items.begin() + std::ptrdiff_t(starts[g]), items.begin() + std::ptrdiff_t(last));
        groups.push_back(FuzzyOf(EvalItems(variable, group, fresh)));
    }
    // A single group gives a lone fuzzy value; several give a list of fuzzy values.
    if (groups.size() == 1) return groups.front();
    return MakeList(IValueVector(new TValueVector(std::move(groups))));
}

std::vector<IIEValue> TEngineFuzzyParser::ReadItems(const std::string& text) {
    TIEClipsParser& parser = fEngine.Parser();
    TParserText source(parser, text);
    IIEValue value = parser.ParseValue();
    IStreamToken rest = source.Lexer().NextToken();
    // The text must hold exactly one value; any token after it raises an error.
    if (!rest->IsEOF()) throw EIEException(Format("Invalid item in fuzzy expression: %s", rest->PrintForm()));
    std::vector<IIEValue> items;
    // Text that yields no value gives no items.
    if (!value) return items;
    if (const TValueVector* list = value->RawList(); list && value->Is(TIEType::dtList))
        items.assign(list->begin(), list->end());
    else
        items.push_back(value);
    return items;
}

// ---------------------------------------------------------------- IFuzzyParser

TRef<TIFuzzySet> TEngineFuzzyParser::EvalFuzzyExpression(TIFuzzyVariable& variable, const std::string& expression) {
    bool fresh = false;
    TRef<TFuzzySet> set = EvalItems(variable, ReadItems(expression), fresh);
    // Only a set of another variable is copied; a term read by name comes back as the term object
    // itself.
    if (set->Variable() != &variable) set = variable.CopySet(*set);
    return DynamicRefCast<TIFuzzySet>(set);
}

double TEngineFuzzyParser::EvalFuzzyValue(TIFuzzyVariable& variable, const std::string& expression,
                                          TRef<TIFuzzySet>* result) {
    TRef<TIFuzzySet> set = EvalFuzzyExpression(variable, expression);
    // The set is handed out only when the caller asks for it; the result is its defuzzified value.
    if (result) *result = set;
    return set->DefuzzifyByVariable();
}

TRef<TIFuzzySet> TEngineFuzzyParser::ParseFuzzySet(TIFuzzyVariable& variable, const std::string& text) {
    TIEClipsParser& parser = fEngine.Parser();
    TParserText source(parser, text);
    TIEClipsStream& lexer = source.Lexer();
    const char* expected = "Expected \"( term\"";
    // The text must read "(term name value)"; the name must be a word.
    if (!lexer.NextToken()->IsChar('(') || !lexer.NextToken()->IsWord("term")) parser.RaiseParseError(kSetCtx, expected);
    IStreamToken name = lexer.NextToken();
    if (name->DataType() != tkWord) parser.RaiseParseError(kSetCtx, expected);
    IIEValue value = parser.ParseValue();
    if (!value) parser.RaiseParseError(kSetCtx, "Expected value missing");
    TRef<TFuzzySet> set;
    try {
        set = TermSet(variable, value);
        set->SetName(name->Text());
    } catch (const EIEParseException&) {
        throw;
    } catch (const EOXException& e) {
        parser.RaiseParseError(kSetCtx, e.what());
    }
    // The closing bracket is checked only after the set has been built.
    if (!lexer.NextToken()->IsChar(')')) parser.RaiseParseError(kSetCtx, "Expected \")\"");
    return DynamicRefCast<TIFuzzySet>(set);
}

TRef<TIFuzzyVariable> TEngineFuzzyParser::ParseFuzzyVariable(const std::string& text) {
    TIEClipsParser& parser = fEngine.Parser();
    TRef<TFuzzyTypeVariable> variable(new TFuzzyTypeVariable());
    // The variable gets the engine's threshold and this parser before its text is read.
    variable->Variable().SetThreshold(fEngine.FuzzyEqualsThreshold());
    variable->SetFuzzyParser(this);
    {
        TParserText source(parser, text);
        parser.ParseFuzzyVariable(IFuzzyVariableRef(variable.Get()));
        IStreamToken rest = source.Lexer().NextToken();
        // Any token left after the definition is reported as a missing ")".
        if (!rest->IsEOF()) parser.RaiseParseError("ParseFuzzyVariable", "Expected \")\"");
    }
    // The variable leaves without its view; it keeps no parser it could outlive.
    return variable->VariableRef();
}

std::string TEngineFuzzyParser::FuzzySetText(const TIFuzzySet& set, bool full) {
    // The short form is the set's name, except that the empty set's name gives an empty string.
    if (full) return FuzzyTermText(set);
    const std::string name = set.Name();
    return name == FuzzyEmptySetName ? std::string() : name;
}

std::string TEngineFuzzyParser::FuzzyVariableText(const TIFuzzyVariable& variable) {
    return FuzzyTypeVariableText(variable);
}

}  // namespace ie
