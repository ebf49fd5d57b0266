// Reading deffuzzy constructs and terms, and the shape functions.
#include "fuzzy/FuzzyParser.h"

#include <algorithm>

#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

namespace {
const char* const kFunctionCtx = "CalcFuzzyFunction";
const char* const kLogicCtx = "ParseFuzzyLogic";
const char* const kVariableCtx = "ParseFuzzyVariable";
const char* const kSetCtx = "ParseFuzzySet";
const char* const kPairsCtx = "ParseFuzzyValuePairs";
const char* const kFuncCtx = "ParseFuzzyFunction";
}  // namespace

// ---- TCustomFuzzyLogicParser

TCustomFuzzyLogicParser::~TCustomFuzzyLogicParser() {
    SetFuzzyLogic(nullptr);
    for (TCustomFuzzyLogic* l : fUsedBy) l->fParser = nullptr;
}

void TCustomFuzzyLogicParser::SetFuzzyLogic(TCustomFuzzyLogic* logic) {
    if (logic == fFuzzyLogic) return;
    if (fFuzzyLogic) {
        auto& w = fFuzzyLogic->fParserWatchers;
        w.erase(std::remove(w.begin(), w.end(), this), w.end());
    }
    fFuzzyLogic = logic;
    if (logic) logic->fParserWatchers.push_back(this);
}

void TCustomFuzzyLogicParser::RequireFuzzyLogic() const {
    if (!fFuzzyLogic) throw EFzyParseException("Fuzzy Logic component must be specified to parse");
}

void TCustomFuzzyLogicParser::RaiseParseError(const std::string& context, const std::string& message, int line,
                                              const std::string& echoText) {
    std::string echo = echoText;
    // Echoes of 256 characters or more keep only their first and last 128 characters, joined by
    // "... \r\n". For example, a 300-character echo becomes 128 + 6 + 128 characters, while one of
    // 255 characters is shown whole.
    if (echo.size() >= 256) echo = echo.substr(0, 128) + "... \r\n" + echo.substr(echo.size() - 128);
    throw EFzyParseException(
        Format("Parsing Error, %s in %s at line %s: \"%s\"", message, context, std::to_string(line), echo), line);
}

void TCustomFuzzyLogicParser::RaiseParseError(const std::string& context, const std::string& message) {
    const int line = CurrentLineNumber();
    RaiseParseError(context, message, line, CurrentEchoText());
    // An override that returns still fails.
    throw EFzyParseException(message, line);
}

void TCustomFuzzyLogicParser::ParseFuzzyLogic(const std::string& text) {
    // The component is checked before any lexer is created, so a missing component fails without
    // reading any text.
    RequireFuzzyLogic();
    WithText(text, [this] { ParseFuzzyLogicBody(); });
}

TRef<TFuzzySet> TCustomFuzzyLogicParser::CalcFuzzyFunction(TRef<TFuzzySet> set, const std::string& name,
                                                           TFuzzyStreamTokenList& args) {
    // The handler is offered every name, the built-in ones included. When it sets handled, its
    // result is returned as is and no argument is checked, so it can override "tri" or accept
    // names the built-ins would reject.
    if (OnCalcFuzzyFunction) {
        TRef<TFuzzySet> result = set;
        bool handled = false;
        OnCalcFuzzyFunction(this, name, args, result, handled);
        if (handled) return result;
    }
    const bool isPi = name == "pi", isTri = name == "tri", isS = name == "s", isZ = name == "z",
               isBeta = name == "beta";
    // RaiseParseError always throws, so nothing below runs for an unknown name.
    if (!(isPi || isTri || isS || isZ || isBeta))
        RaiseParseError(kFunctionCtx, Format("Unknown function name: \"%s\"", name));
    std::vector<TFzyFloat> a;
    for (int i = 0; i < args.Count(); ++i) {
        const TFuzzyStreamToken* t = args.Token(i);
        // Every argument must be a numeric token, and a missing token is rejected the same way.
        // This check comes before the count check, so "(tri 0 x)" reports a data type error, not a
        // count error.
        if (!t || !t->IsNumber())
            RaiseParseError(kFunctionCtx,
                            Format("Data Types of arguments for function, %s, incorrect.  Expected %s", name, "numeric"));
        a.push_back(t->Number());
    }
    // The number of points for the curve shapes is the component's NumFunctionValues, or
    // DefaultNumFunctionValues when no component is set. Triangle does not use it.
    const int n = fFuzzyLogic ? fFuzzyLogic->NumFunctionValues() : DefaultNumFunctionValues;
    auto wrongCount = [&](const char* expected) {
        RaiseParseError(kFunctionCtx,
                        Format("Number of arguments for function, %s, incorrect.  Expected \"%s\"", name, expected));
    };
    const size_t c = a.size();
    // Two numbers mean width and centre, and three mean left, right and centre. For example, "(pi
    // 4 10)" calls PICurveWidth(n, 4, 10).
    if (isPi) {
        if (c == 2) set->PICurveWidth(n, a[0], a[1]);
        else if (c == 3) set->PICurve(n, a[0], a[1], a[2]);
        else wrongCount("\"Left Right Center\" or \"Range Center\"");
    } else if (isTri) {
        // wrongCount throws, so a[0] to a[2] are read only when exactly three numbers were given.
        if (c != 3) wrongCount("\"Left Middle Right\"");
        set->Triangle(a[0], a[1], a[2]);
    } else if (isS || isZ) {
        // A third number, the inflection point, is accepted and stored.
        if (c != 2 && c != 3) wrongCount("\"Left Right Inflection_Point\"");
        // Without a third number, the inflection point is the midpoint of left and right. For
        // example, "(s 2 6)" gives 4.
        const TFzyFloat infl = c == 3 ? a[2] : (a[0] + a[1]) / 2;
        if (isS) set->SCurve(n, a[0], a[1], infl);
        else set->ZCurve(n, a[0], a[1], infl);
    } else {
        // With three numbers the weight defaults to 1.0, and a fourth number supplies it.
        if (c == 3) set->BetaCurve(n, a[0], a[1], a[2], 1.0);
        else if (c == 4) set->BetaCurve(n, a[0], a[1], a[2], a[3]);
        else
            wrongCount("\"Range Center Inflection_Point\" or \"Range Center Inflection_Point Weight\"");
    }
    // The shape is built into the set that was passed in, so the caller's set and the result are
    // the same object.
    return set;
}

// ---- TOXFuzzyLogicParser: lexer handling

std::unique_ptr<TFuzzyLogicTokenStream> TOXFuzzyLogicParser::CreateTokenStream(const std::string& text) {
    // This is a virtual factory, so a derived parser can supply its own lexer for every operation.
    return std::make_unique<TFuzzyLogicTokenStream>(text);
}

// The lexer lives only as long as this call. The previous lexer is saved and restored on both the
// normal and the exception path. A parse started while another one runs therefore works on its own
// lexer, and the outer parse resumes on its own afterwards; fLexer never points at a destroyed
// stream.
void TOXFuzzyLogicParser::WithText(const std::string& text, const std::function<void()>& body) {
    std::unique_ptr<TFuzzyLogicTokenStream> lexer = CreateTokenStream(text);
    TFuzzyLogicTokenStream* previous = fLexer;
    fLexer = lexer.get();
    try {
        body();
    } catch (...) {
        fLexer = previous;
        throw;
    }
    fLexer = previous;
}

int TOXFuzzyLogicParser::CurrentLineNumber() {
    if (!fLexer) return 0;
    return fLexer->CurrentToken()->LineNumber();
}

std::string TOXFuzzyLogicParser::CurrentEchoText() { return fLexer ? fLexer->EchoText() : std::string(); }

// ---- constructs

void TOXFuzzyLogicParser::ParseFuzzyLogicBody() {
    for (;;) {
        // One token is read to tell end of text from a new construct. Any token other than "(" is
        // an error, and the "(" is pushed back so ReadFuzzyVariable's header reads it again.
        TFuzzyTokenRef t = Next();
        if (t->IsEOF()) return;
        if (!t->IsChar('(')) RaiseParseError(kLogicCtx, Format("Unexpected token: \"%s\"", t->PrintForm()));
        fLexer->PushBack(t);
        ReadFuzzyVariable();
    }
}

void TOXFuzzyLogicParser::ParseConstructHeader(const std::string& context, const std::string& message,
                                               const char* keyword, bool commentAllowed, std::string& name,
                                               std::string& comment) {
    TFuzzyTokenRef open = Next();
    TFuzzyTokenRef kw = Next();
    // Both tokens are read before the check, so the error's line and echo point at the keyword
    // position.
    if (!open->IsChar('(') || !kw->IsWord(keyword)) RaiseParseError(context, message);
    TFuzzyTokenRef n = Next();
    if (!n->IsWord()) RaiseParseError(context, "Missing name");
    name = n->Text();
    comment.clear();
    // With commentAllowed, the lexer is left on the first token after the name, or after the
    // comment string. Callers take that token from CurrentToken rather than calling Next. Without
    // it, the current token is the name itself.
    if (commentAllowed) {
        TFuzzyTokenRef t = Next();
        // Only a string literal counts as a comment. Any other token stays current for the caller.
        if (t->DataType() == TFuzzyStreamToken::dtString) {
            comment = t->Text();
            Next();
        }
    }
}

TFuzzyVariable* TOXFuzzyLogicParser::ReadFuzzyVariable() {
    std::string name, comment;
    ParseConstructHeader(kVariableCtx, "Expected \"( deffuzzy\"", "deffuzzy", true, name, comment);
    // Only a TFuzzyLogic or a class derived from it can take new variables. Any other component
    // fails here, after the header has already been consumed.
    auto* logic = dynamic_cast<TFuzzyLogic*>(FuzzyLogic());
    if (!logic) throw EFzyParseException("FuzzyLogic property must be of type TFuzzyLogic or descendant");
    TFuzzyVariables& vars = logic->Items();
    // Every path from here reaches finish, which pairs this BeginUpdate with its EndUpdate.
    vars.BeginUpdate();
    TFuzzyVariable* v = vars.Add();
    std::unique_ptr<TFuzzyVariable> held;
    // With AutoTerms on, the new variable is moved out of the collection into held and its terms
    // are cleared. Until finish reinserts it, it carries only the terms read from the text.
    if (logic->AutoTerms()) {
        held = vars.Extract(v);
        v->Items().Clear();
    }
    // Always, also after a failure: the variable goes back with the
    // automatic terms it lacks, keeping what was read.
    auto finish = [&] {
        if (held) vars.Insert(std::move(held));
        vars.EndUpdate();
    };
    try {
        v->SetName(name);
        v->SetComment(comment);
        // Each pass reads one clause, such as "(range 0 100)", "(units C)" or "(values (term ...)
        // ...)". The loop stops at the ")" that closes the deffuzzy, which stays as the current
        // token.
        TFuzzyTokenRef cur = fLexer->CurrentToken();
        while (!cur->IsChar(')')) {
            if (!cur->IsChar('(')) RaiseParseError(kVariableCtx, "Expected \"(\"");
            TFuzzyTokenRef kw = Next();
            const bool isRange = kw->IsWord("range"), isUnits = kw->IsWord("units"), isValues = kw->IsWord("values");
            if (!(isRange || isUnits || isValues))
                RaiseParseError(kVariableCtx, Format("Missing keyword.  Expected \"%s\"", "range, units, or values"));
            TFuzzyTokenRef t = Next();
            if (isRange) {
                if (!t->IsNumber()) RaiseParseError(kVariableCtx, "Expected number");
                TFuzzyTokenRef u = Next();
                if (!u->IsNumber()) RaiseParseError(kVariableCtx, "Expected number");
                // Both numbers are checked before either bound is set, so a bad range leaves the
                // bounds unchanged.
                v->SetMinimum(t->Number());
                v->SetMaximum(u->Number());
                // Every branch ends having read the token that must be the clause's ")".
                t = Next();
            } else if (isUnits) {
                // A string literal gives its text, so quoted units read back.
                v->SetUnits(t->DataType() == TFuzzyStreamToken::dtString ? t->Text() : t->PrintForm());
                t = Next();
            } else {
                // "values" takes zero or more terms. Each "(" is pushed back so ReadFuzzySet's
                // header sees it. Marking the term Defined makes MustCopy copy it whenever a later
                // definition yields it.
                while (t->IsChar('(')) {
                    fLexer->PushBack(t);
                    TRef<TFuzzySet> s = ReadFuzzySet(*v);
                    s->SetDefined(true);
                    t = Next();
                }
            }
            if (!t->IsChar(')')) RaiseParseError(kVariableCtx, "Expected \")\"");
            // The next token is either the "(" of another clause or the ")" that ends the
            // deffuzzy.
            cur = Next();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    // The event fires only on success, after finish, so the handler sees the variable back in the
    // collection and the update finished.
    if (OnParseFuzzyVariable) OnParseFuzzyVariable(this, v);
    return v;
}

namespace {
// A term (or the empty set) is copied before an expression changes or
// renames it.
bool MustCopy(const TFuzzySet& s) { return s.Defined() || (s.IsTerm() && s.Name() == FuzzyEmptySetName); }
}  // namespace

TRef<TFuzzySet> TOXFuzzyLogicParser::ReadFuzzySet(TCustomFuzzyVariable& variable) {
    std::string name, comment;
    ParseConstructHeader(kSetCtx, "Expected \"( term\"", "term", true, name, comment);
    // The header consumed the token after the name or comment. Pushing it back lets
    // ParseFuzzyDefinition start with Next.
    fLexer->PushBack(fLexer->CurrentToken());
    TRef<TFuzzySet> set = ParseFuzzyDefinition(variable);
    // A set that MustCopy flags is replaced by a copy in the variable, so the SetName below
    // renames the copy and not the set it came from.
    if (MustCopy(*set)) set = variable.CopySet(*set);
    set->SetName(name);
    auto* cv = dynamic_cast<TFuzzyVariable*>(&variable);
    // Only variables of the component family record the term name as the set's expression text.
    if (cv) set->SetExpressionText(name);
    set->SetComment(comment);
    if (!Next()->IsChar(')')) RaiseParseError(kSetCtx, "Expected \")\"");
    // One event fires per family. A TIFuzzyVariable gets the interface event with the set cast to
    // TIFuzzySet.
    if (cv) {
        if (OnParseFuzzySet) OnParseFuzzySet(this, set.Get());
    } else if (auto* iv = dynamic_cast<TIFuzzyVariable*>(&variable)) {
        if (OnParseFuzzySetIntf) OnParseFuzzySetIntf(iv, static_cast<TIFuzzySet*>(set.Get()));
    }
    return set;
}

TRef<TFuzzySet> TOXFuzzyLogicParser::ParseFuzzyDefinition(TCustomFuzzyVariable& variable) {
    // Two tokens of lookahead choose the form: "((" means value pairs, as in "((0 0) (5 1))"; "("
    // followed by anything else means a function, as in "(tri 0 5 10)"; anything else is an
    // expression. Pushing back t2 before t1 makes t1 come out first.
    TFuzzyTokenRef t1 = Next();
    if (t1->IsChar('(')) {
        TFuzzyTokenRef t2 = Next();
        fLexer->PushBack(t2);
        fLexer->PushBack(t1);
        return t2->IsChar('(') ? ParseFuzzyValuePairs(variable) : ParseFuzzyFunction(variable);
    }
    fLexer->PushBack(t1);
    TRef<TFuzzyStreamTokenList> items = ReadItems();
    return EvalItems(variable, *items);
}

TRef<TFuzzySet> TOXFuzzyLogicParser::ParseFuzzyValuePairs(TCustomFuzzyVariable& variable) {
    // The result set is created through the variable, so a failure below has to take it out of the
    // variable's items again.
    TRef<TFuzzySet> set = variable.CreateResultSet();
    try {
        // The guard brackets the point additions into one update of the values.
        TFuzzyUpdateGuard guard(set->Values());
        if (!Next()->IsChar('(')) RaiseParseError(kPairsCtx, "Expected \"(\"");
        TFuzzyTokenRef t = Next();
        while (t->IsChar('(')) {
            TFuzzyTokenRef x = Next();
            if (!x->IsNumber()) RaiseParseError(kPairsCtx, "Expected number");
            TFuzzyTokenRef y = Next();
            if (!y->IsNumber()) RaiseParseError(kPairsCtx, "Expected number");
            Next();  // the pair's closing parenthesis
            // Points are added in the order the text gives them.
            set->Values().Add(x->Number(), y->Number());
            t = Next();
        }
        if (!t->IsChar(')')) RaiseParseError(kPairsCtx, "Expected \")\"");
    } catch (...) {
        // The half-built set is removed from the variable before the exception goes on, so no
        // partial term remains.
        variable.Items().Remove(set.Get());
        throw;
    }
    return set;
}

TRef<TFuzzySet> TOXFuzzyLogicParser::ParseFuzzyFunction(TCustomFuzzyVariable& variable) {
    if (!Next()->IsChar('(')) RaiseParseError(kFuncCtx, "Expected \"(\"");
    TFuzzyTokenRef name = Next();
    if (!name->IsWord()) RaiseParseError(kFuncCtx, "Missing name");
    // The argument tokens are read before the result set is created.
    TRef<TFuzzyStreamTokenList> args = ReadItems();
    TRef<TFuzzySet> set = variable.CreateResultSet();
    // An OnCalcFuzzyFunction handler can replace the set, so the returned reference is the one
    // kept.
    set = CalcFuzzyFunction(set, name->Text(), *args);
    if (!Next()->IsChar(')')) RaiseParseError(kFuncCtx, "Expected \")\"");
    return set;
}

// ---- public operations

TRef<TFuzzySet> TOXFuzzyLogicParser::EvalText(TCustomFuzzyVariable& variable, const std::string& expression) {
    TRef<TFuzzySet> result;
    // The expression is read and evaluated on a lexer of its own. The result leaves the lambda
    // through the captured reference.
    WithText(expression, [&] {
        TRef<TFuzzyStreamTokenList> items = ReadItems();
        result = EvalItems(variable, *items);
    });
    return result;
}

namespace {
TFzyFloat DefuzzifyWith(const TCustomFuzzyLogic* logic, const TFuzzySet& s) {
    // Mean of maxima is used only when a component is set and selects it. Otherwise, including
    // when no component is set, centre of gravity is used.
    if (logic && logic->DefuzzificationMethod() == TDefuzzificationMethod::dmMeanOfMaxima) return s.MeanOfMaxima();
    return s.CenterOfGravity();
}
}  // namespace

TFzyFloat TOXFuzzyLogicParser::EvalFuzzyValue(TFuzzyVariable& variable, const std::string& expression,
                                              TRef<TFuzzySet>* result) {
    TRef<TFuzzySet> s = EvalFuzzyExpression(variable, expression);
    // The evaluated set is handed out only when the caller passes a place for it. The defuzzified
    // number is returned either way.
    if (result) *result = s;
    return DefuzzifyWith(FuzzyLogic(), *s);
}

TRef<TFuzzySet> TOXFuzzyLogicParser::EvalFuzzyExpression(TFuzzyVariable& variable, const std::string& expression) {
    return EvalText(variable, expression);
}

double TOXFuzzyLogicParser::EvalFuzzyValue(TIFuzzyVariable& variable, const std::string& expression,
                                           TRef<TIFuzzySet>* result) {
    TRef<TIFuzzySet> s = EvalFuzzyExpression(variable, expression);
    if (result) *result = s;
    return DefuzzifyWith(FuzzyLogic(), *s);
}

TRef<TIFuzzySet> TOXFuzzyLogicParser::EvalFuzzyExpression(TIFuzzyVariable& variable, const std::string& expression) {
    // The evaluated set is cast to the interface family.
    return DynamicRefCast<TIFuzzySet>(EvalText(variable, expression));
}

TRef<TFuzzySet> TOXFuzzyLogicParser::ParseFuzzySet(TFuzzyVariable& variable, const std::string& text) {
    // A component must be set even though the term is read only into the given variable.
    RequireFuzzyLogic();
    TRef<TFuzzySet> result;
    WithText(text, [&] { result = ReadFuzzySet(variable); });
    return result;
}

TRef<TIFuzzySet> TOXFuzzyLogicParser::ParseFuzzySet(TIFuzzyVariable& variable, const std::string& text) {
    RequireFuzzyLogic();
    TRef<TFuzzySet> result;
    WithText(text, [&] { result = ReadFuzzySet(variable); });
    // The term is read as a TFuzzySet and cast to the interface family on return.
    return DynamicRefCast<TIFuzzySet>(result);
}

TFuzzyVariable* TOXFuzzyLogicParser::ParseFuzzyVariableObject(const std::string& text) {
    RequireFuzzyLogic();
    TFuzzyVariable* result = nullptr;
    // The result is the variable as finish left it, back in the component's collection.
    WithText(text, [&] { result = ReadFuzzyVariable(); });
    return result;
}

TRef<TIFuzzyVariable> TOXFuzzyLogicParser::ParseFuzzyVariable(const std::string& text) {
    RequireFuzzyLogic();
    // Because RequireFuzzyLogic runs first, its message takes precedence when no component is set.
    // Otherwise this call always throws.
    throw EFzyParseException("FuzzyLogic property must be of type TIFuzzyLogic or descendant");
}

// All four text forms delegate to the free writers. The TIFuzzySet and TIFuzzyVariable overloads
// pass their objects as the base class types.
std::string TOXFuzzyLogicParser::FuzzySetText(const TIFuzzySet& set, bool full) { return WriteFuzzySetText(set, full); }
std::string TOXFuzzyLogicParser::FuzzySetText(const TFuzzySet& set, bool full) { return WriteFuzzySetText(set, full); }
std::string TOXFuzzyLogicParser::FuzzyVariableText(const TIFuzzyVariable& v) { return WriteFuzzyVariableText(v); }
std::string TOXFuzzyLogicParser::FuzzyVariableText(const TCustomFuzzyVariable& v) { return WriteFuzzyVariableText(v); }

}  // namespace ie
