// Top-level dispatch, the parse loop, calls, values, deffunction and defglobal.
#include "parser/ClipsParser.h"

#include "core/Context.h"
#include "core/Fact.h"
#include "functions/UserFunction.h"
#include "parser/ClipsLexer.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

namespace {

// Strips leading and trailing bytes at or below the space character, so control characters go too.
// The cast to unsigned char keeps bytes of 128 and above, which would be negative as plain char.
// Example: "  ; note\r\n" becomes "; note".
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

// Only these kinds make a constant argument or value. Punctuation, the end token and any other
// kind are handled by the callers themselves; a string is a value here even though a top-level
// string is refused by GetConstructType.
bool IsValueToken(const IStreamToken& t) {
    switch (t->DataType()) {
    case tkWord:
    case tkString:
    case tkInteger:
    case tkFloat:
    case tkVariable:
    case tkMultiVariable: return true;
    default: return false;
    }
}

// Counts the nesting of parenthesised calls and refuses input that would
// otherwise exhaust the stack.
struct TNestingGuard {
    TIEClipsParser& parser;
    int& depth;
    // ParseFunCall and ParseFuzzyPoints share one counter, so the limit covers calls and point
    // lists nested inside each other. With kMaxNesting 256, the 257th open level raises.
    TNestingGuard(TIEClipsParser& p, int& d, const char* context) : parser(p), depth(d) {
        if (++depth > TIEClipsParser::kMaxNesting) {
            // A destructor does not run when its constructor throws, so the count is undone here
            // before raising; otherwise the counter would stay one level too high after the error.
            --depth;
            parser.RaiseParseError(context, Format("Expressions nested deeper than %d levels", TIEClipsParser::kMaxNesting));
        }
    }
    ~TNestingGuard() { --depth; }
};

}  // namespace

// The assert forms take every parenthesised argument as a fact (first 0). For modify and
// duplicate, parenthesised arguments at positions 1 to 65535 are slot-value pairs.
TIEClipsParser::TIEClipsParser(TInferenceEngine& engine) : fEngine(engine) {
    SetSlotFunction("assert", 0, 0);
    SetSlotFunction("fuzzy-assert", 0, 0);
    SetSlotFunction("fuzzy-assert-unconditional", 0, 0);
    SetSlotFunction("modify", 1, 65535);
    SetSlotFunction("duplicate", 1, 65535);
}

// Replaces any earlier range under the same name. A last of 0 means up to 65535, and a first above
// last narrows the range to the first alone. Example: (3, 2) gives 3..3. The values are truncated
// to 16 bits.
void TIEClipsParser::SetSlotFunction(const std::string& name, int first, int last) {
    TSlotFunctionRange r;
    r.First = uint16_t(first);
    r.Last = uint16_t(last == 0 ? 65535 : last);
    if (r.First > r.Last) r.Last = r.First;
    SlotFunctions[name] = r;
}

int TIEClipsParser::LineNumber() const { return fStream ? fStream->LineNumber() : 0; }

// Every read of the parser goes through here, so a parser without a stream fails with a parse
// exception rather than a null access.
IStreamToken TIEClipsParser::Next() {
    if (!fStream) throw EIEParseException("No input stream to parse");
    return fStream->NextToken();
}

void TIEClipsParser::PushBack(const IStreamToken& token) { fStream->PushBack(token); }

IIEValue TIEClipsParser::TokenValue(const IStreamToken& token) const { return token->AsValue(); }

// Echoes shorter than 256 characters are answered whole. Example: a 300-character echo becomes its
// first 128 characters, "... \r\n" and its last 128 characters, 262 characters in all.
std::string TIEClipsParser::ShortEcho() const {
    std::string echo = fStream ? fStream->EchoText() : std::string();
    if (echo.size() >= 256) echo = echo.substr(0, 128) + "... \r\n" + echo.substr(echo.size() - 128);
    return echo;
}

// The line is that of the current token when there is one, else the stream's line counter; without
// a stream it is 0.
void TIEClipsParser::RaiseParseError(const std::string& context, const std::string& message) {
    int line = 0;
    if (fStream) {
        IStreamToken cur = fStream->CurrentToken();
        line = cur ? cur->LineNumber() : fStream->LineNumber();
    }
    throw EIEParseException(
        Format("Parsing Error, %s in %s at line %s: %s", message, context, std::to_string(line), ShortEcho()), line);
}

// ---------------------------------------------------------------- dispatch

TParsedType TIEClipsParser::GetConstructType(const IStreamToken& token) {
    // An end token is accepted only when its text is "EOF"; any other end token is reported as an
    // unexpected symbol. Words, numbers and variables are values, but a top-level string is not
    // listed and falls through to the error.
    switch (token->DataType()) {
    case tkEOF:
        if (token->Text() != "EOF")
            RaiseParseError("GetConstructType",
                            Format("Unexpected symbol, expected a \"(\", constant, or global variable: %s",
                                   token->PrintForm()));
        return TParsedType::ptEOF;
    case tkWord:
    case tkInteger:
    case tkFloat:
    case tkVariable:
    case tkMultiVariable: return TParsedType::ptValue;
    default: break;
    }
    if (token->IsChar('(')) {
        // The "(" goes back so PeekConstructName can look at the word after it; each construct
        // parser then reads the "(" again itself.
        PushBack(token);
        const std::string name = fStream->PeekConstructName();
        if (name == "defrule") return TParsedType::ptRule;
        if (name == "deffacts") return TParsedType::ptFactSet;
        if (name == "deftemplate") return TParsedType::ptFactTemplate;
        if (name == "deffunction") return TParsedType::ptFunction;
        if (name == "defglobal") return TParsedType::ptGlobals;
        if (name == "deftype") return TParsedType::ptDefType;
        if (name == "EOF") return TParsedType::ptEOF;
        return TParsedType::ptFunCall;
    }
    RaiseParseError("GetConstructType",
                    Format("Unexpected symbol, expected a \"(\", constant, or global variable: %s", token->PrintForm()));
}

// Values are resolved in the root context. With execute false a call is wrapped as a value without
// running, but constructs are filed either way. Only rules and fact sets give OnParse an object.
bool TIEClipsParser::ParseNext(bool execute) {
    IIEValue result = NilValue();
    IStreamToken token = Next();
    TParsedType type = GetConstructType(token);
    void* object = nullptr;
    switch (type) {
    case TParsedType::ptValue:
        result = token->AsValueIn(&fEngine.RootContext());
        break;
    case TParsedType::ptFunCall:
        if (execute) {
            result = ExecuteFunCall();
        } else {
            result = IIEValue(new TIEValue(ParseFunCall()));
        }
        break;
    case TParsedType::ptRule: object = ParseRuleConstruct(); break;
    case TParsedType::ptFactSet: object = ParseFactSetConstruct(); break;
    case TParsedType::ptFactTemplate: ParseFactTemplateConstruct(); break;
    case TParsedType::ptDefType: ParseDefTypeConstruct(); break;
    case TParsedType::ptFunction: {
        TRef<TInterpretedFunction> fn = ParseFunction();
        fEngine.AddDeffunction(IUserFunction(fn.Get()));
        break;
    }
    case TParsedType::ptGlobals: ParseGlobalVariables(); break;
    case TParsedType::ptEOF:
        // "(EOF)": consume the parenthesised marker.
        if (token->IsChar('(')) {
            Next();
            Next();
            IStreamToken close = Next();
            if (!close->IsChar(')')) PushBack(close);
        }
        result = EOFValue();
        break;
    case TParsedType::ptNone: break;
    }
    // Constructs leave the result at nil, so they reach OnParse as ptNone, as do calls that answer
    // nil. Only non-nil values and call results are printed, each followed by CR LF.
    if (!result || result->Equals(NilValue().Get())) {
        type = TParsedType::ptNone;
    } else if (type == TParsedType::ptValue || type == TParsedType::ptFunCall) {
        fEngine.PrintOut(kStandardOutput, result->PrintForm() + "\r\n");
    }
    if (OnParse) OnParse(*this, type, object, result);
    // Only the end of the input ends the loop: a command whose result is the
    // EOF symbol (a read at the end of a file) does not stop the commands after it.
    return type != TParsedType::ptEOF;
}

// In the immediate mode the first exception leaves Parse unchanged. Otherwise errors are gathered,
// and the loop goes on after each one. An abort ends the loop, but the messages gathered so far
// are still raised.
void TIEClipsParser::Parse(bool execute) {
    if (ErrorHandling == TErrorHandling::ehRaiseImmediate) {
        while (ParseNext(execute)) {
        }
        return;
    }
    std::vector<std::string> messages;
    for (;;) {
        try {
            if (!ParseNext(true)) break;
            continue;
        } catch (const EAbort&) {
            break;
        } catch (const EIEParseException& e) {
            messages.push_back(e.what());
        } catch (const std::exception& e) {
            int line = 0;
            if (fStream) {
                IStreamToken cur = fStream->CurrentToken();
                line = cur ? cur->LineNumber() : fStream->LineNumber();
            }
            messages.push_back(Format("Parsing Error, %s in %s at line %s: %s", std::string(e.what()), "Parse",
                                      std::to_string(line), ShortEcho()));
        }
        // The loop stops only once the count passes MaxErrors: with 10, the eleventh error ends
        // parsing.
        if (int(messages.size()) > MaxErrors) break;
        // Resume with the next construct; a complete command that failed
        // while running leaves nothing to skip.
        if (fStream && fStream->Depth() > 0) fStream->SkipConstruct();
    }
    // A single error is raised as it stands, with CR LF appended. Several are joined one per line
    // under a heading.
    if (messages.empty()) return;
    if (messages.size() == 1) throw EIEParseException(messages[0] + "\r\n");
    std::string all;
    for (const std::string& m : messages) all += m + "\r\n";
    throw EIEParseException(Format("Errors parsing stream:\r\n%s", all));
}

// ---------------------------------------------------------------- calls and values

IFunCall TIEClipsParser::ParseFunCall() {
    TNestingGuard guard(*this, fNesting, "ParseFunCall");
    IStreamToken token = Next();
    if (!token->IsChar('(')) RaiseParseError("ParseFunCall", "Expected \"(\"");
    // The white space and comments skipped before the opening parenthesis, trimmed, become the
    // call's comment.
    const std::string comment = Trim(token->WhiteSpace());

    token = Next();
    std::string name;
    IIEValue firstArgument;
    if (token->DataType() == tkWord) {
        name = token->Text();
    } else if (token->IsChar('=')) {
        name = "=";
    } else if (token->DataType() == tkVariable || token->DataType() == tkMultiVariable) {
        name = "__get-var";
        firstArgument = TokenValue(token);
    } else {
        RaiseParseError("ParseFunCall", "Missing name");
    }

    IFunCall call(new TFunctionCall(&fEngine, name));
    call->SetComment(comment);
    if (firstArgument) call->AddArgument(firstArgument);

    for (;;) {
        token = Next();
        if (token->IsChar(')')) break;
        // Without this check, an unterminated call would keep reading end tokens.
        if (token->IsEOF()) RaiseParseError("ParseFunCall", "Unexpected end of stream");
        if (IsValueToken(token)) {
            // A constant argument is never changed in place: small integers,
            // symbols and variable names are the shared values.
            IIEValue argument = TokenValue(token);
            ShareStored(argument);
            call->AddArgument(std::move(argument));
        } else if (token->IsChar('(')) {
            // Positions are 1-based and include the variable argument of a "__get-var" call.
            // Example: in "(modify ?f (a 1))", ?f is position 1, so "(a 1)" at position 2 is read
            // as a slot-value pair.
            call->AddArgument(ParseCallArgumentParen(name, call->ArgumentCount() + 1));
        } else {
            // Any other punctuation becomes a string of one character, the token's data type taken
            // as a character code.
            call->AddArgument(MakeString(std::string(1, char(token->DataType()))));
        }
    }
    if (OnParseFunCall) OnParseFunCall(*this, call);
    return call;
}

// After a "(" inside a call's arguments: a fact, a slot-value pair, a point
// list or a nested call.
IIEValue TIEClipsParser::ParseCallArgumentParen(const std::string& fnName, int position) {
    // The token just delivered is the "(". The look-ahead is a stack, so the token after it is
    // pushed first and the "(" last; the "(" is then delivered first again. The callee reads both
    // itself.
    IStreamToken open = fStream->CurrentToken();
    IStreamToken after = Next();
    PushBack(after);
    PushBack(open);
    auto slot = SlotFunctions.find(fnName);
    if (slot != SlotFunctions.end()) {
        // Parenthesised arguments outside the range fall through to the checks below. A "(("
        // opening starts a fuzzy point list; anything else is a nested call.
        if (slot->second.First == 0) return ParseFactArgument();
        if (position >= slot->second.First && position <= slot->second.Last) return ParseValuePair();
    }
    if (after->IsChar('(')) {
        ISingletonsVector points = ParseFuzzyPoints();
        return IIEValue(new TIEValue(points));
    }
    return IIEValue(new TIEValue(ParseFunCall()));
}

// The call is parsed completely before any part of it runs, so a syntax error runs nothing. A null
// result is answered as nil.
IIEValue TIEClipsParser::ExecuteFunCall() {
    IFunCall call = ParseFunCall();
    // A return outside any deffunction ends only the command it was in: no
    // return state carries over from one top-level command to the next.
    fEngine.RootContext().ResetReturn();
    IIEValue r = call->Evaluate(&fEngine.RootContext());
    return r ? r : NilValue();
}

// Collects values up to a ")" or the end, which is left in the stream for the caller. A bracket
// becomes an atom of that character. Any other token is an error when it comes first; after at
// least one value it ends the value, forcing a list. Examples: "1 2)" gives a list of 1 and 2,
// "1)" gives 1, "1 =" gives a list holding only 1. No values give nullptr.
IIEValue TIEClipsParser::ParseValue() {
    std::vector<IIEValue> values;
    bool forceList = false;
    for (;;) {
        IStreamToken token = Next();
        if (token->IsChar(')') || token->IsEOF()) {
            PushBack(token);
            break;
        }
        if (IsValueToken(token)) {
            values.push_back(TokenValue(token));
        } else if (token->IsChar('(')) {
            IStreamToken after = Next();
            PushBack(after);
            PushBack(token);
            if (after->IsChar('(')) values.push_back(IIEValue(new TIEValue(ParseFuzzyPoints())));
            else values.push_back(IIEValue(new TIEValue(ParseFunCall())));
        } else if (token->IsChar('[') || token->IsChar(']')) {
            values.push_back(MakeAtom(std::string(1, char(token->DataType()))));
        } else {
            if (values.empty()) RaiseParseError("ParseValue", Format("Bad Argument: %s", token->PrintForm()));
            PushBack(token);
            forceList = true;
            break;
        }
    }
    if (values.empty()) return nullptr;
    if (values.size() == 1 && !forceList) return values[0];
    return MakeList(IValueVector(new TValueVector(std::move(values))));
}

// Answers a list of two: the name atom and the value, which is itself a list when several values
// follow. Example: "(color red blue)" gives color and a list of red and blue.
IIEValue TIEClipsParser::ParseValuePair() {
    IStreamToken token = Next();
    if (!token->IsChar('(')) RaiseParseError("ParseValuePair", "Expected \"( <atom>\"");
    token = Next();
    if (token->DataType() != tkWord) RaiseParseError("ParseValuePair", "Expected \"( <atom>\"");
    IIEValue name = MakeAtom(token->Text());
    IIEValue value = ParseValue();
    if (!value) RaiseParseError("ParseValuePair", "Expected value missing");
    token = Next();
    if (!token->IsChar(')')) RaiseParseError("ParseValuePair", "Expected \")\"");
    IValueVector pair(new TValueVector());
    pair->Add(name);
    pair->Add(value);
    return MakeList(pair);
}

// Error messages name ParseFuzzyPoints, the only caller.
IIEValue TIEClipsParser::ParseFuzzyCoordinate() {
    IStreamToken token = Next();
    switch (token->DataType()) {
    case tkInteger:
    case tkFloat:
    case tkVariable: return TokenValue(token);
    default: break;
    }
    if (token->IsChar('(')) {
        PushBack(token);
        return IIEValue(new TIEValue(ParseFunCall()));
    }
    RaiseParseError("ParseFuzzyPoints", "Expected number, variable, or function call");
}

// Reads "((x y) (x y) ...)": each point opens with "(", and the first token that is not "(" must
// be the closing ")". Example: "((0 0) (5 1))" gives two points, while "()" gives none.
ISingletonsVector TIEClipsParser::ParseFuzzyPoints() {
    TNestingGuard guard(*this, fNesting, "ParseFuzzyPoints");
    IStreamToken token = Next();
    if (!token->IsChar('(')) RaiseParseError("ParseFuzzyPoints", "Expected \"(\"");
    ISingletonsVector points(new TSingletonsVector());
    points->SetParser(nullptr);
    for (;;) {
        token = Next();
        if (!token->IsChar('(')) break;
        IIEValue x = ParseFuzzyCoordinate();
        IIEValue y = ParseFuzzyCoordinate();
        token = Next();
        if (!token->IsChar(')')) RaiseParseError("ParseFuzzyPoints", "Expected \")\"");
        points->Add(x, y);
    }
    if (!token->IsChar(')')) RaiseParseError("ParseFuzzyPoints", "Expected \")\"");
    return points;
}

// ---------------------------------------------------------------- deffunction and defglobal

TRef<TInterpretedFunction> TIEClipsParser::ParseFunction() {
    // A comment string may come before or after the parameter list; a second one replaces the
    // first. The parameter list holds only variables and multivariables, and the body holds calls
    // and constants up to ")". The function is not filed here: ParseNext files it after
    // OnParseFunction has run.
    const char* ctx = "ParseFunction";
    IStreamToken token = Next();
    if (!token->IsChar('(')) RaiseParseError(ctx, "Expected \"( deffunction\"");
    token = Next();
    if (!token->IsWord("deffunction")) RaiseParseError(ctx, "Expected \"( deffunction\"");
    token = Next();
    if (token->DataType() != tkWord) RaiseParseError(ctx, "Missing name");
    TRef<TInterpretedFunction> fn(new TInterpretedFunction(token->Text()));
    token = Next();
    if (token->DataType() == tkString) {
        fn->SetComment(token->Text());
        token = Next();
    }
    if (!token->IsChar('(')) RaiseParseError(ctx, "Expected \"(\"");
    for (;;) {
        token = Next();
        if (token->DataType() == tkVariable) fn->AddParameter(token->Text(), TIEType::dtVariable);
        else if (token->DataType() == tkMultiVariable) fn->AddParameter(token->Text(), TIEType::dtMultiVariable);
        else break;
    }
    if (!token->IsChar(')')) RaiseParseError(ctx, "Expected \")\"");
    token = Next();
    if (token->DataType() == tkString) {
        fn->SetComment(token->Text());
        token = Next();
    }
    for (;;) {
        if (token->IsChar(')')) break;
        if (token->IsChar('(')) {
            PushBack(token);
            fn->AddAction(IIEValue(new TIEValue(ParseFunCall())));
        } else if (IsValueToken(token)) {
            fn->AddAction(TokenValue(token));
        } else {
            std::string ch = token->IsEOF() ? token->PrintForm() : std::string(1, char(token->DataType()));
            RaiseParseError(ctx, Format("Unexpected character found: \"%s\"", ch));
        }
        token = Next();
    }
    if (OnParseFunction) OnParseFunction(*this, IUserFunction(fn.Get()));
    return fn;
}

void TIEClipsParser::ParseGlobalVariables() {
    const char* ctx = "ParseGlobalVariables";
    IStreamToken token = Next();
    if (!token->IsChar('(')) RaiseParseError(ctx, "Expected \"( defglobal\"");
    token = Next();
    if (!token->IsWord("defglobal")) RaiseParseError(ctx, "Expected \"( defglobal\"");
    for (;;) {
        token = Next();
        if (token->IsChar(')')) break;
        // The token goes back so that ParseVariable reads and checks it itself; each pair is read
        // until the closing ")".
        PushBack(token);
        ParseVariable();
    }
}

// The token's text must start and end with "*" and be at least two characters long, as in
// "*count*". A parenthesised value is stored as an unevaluated call. OnParseVariable runs before
// the variable is added to the engine.
void TIEClipsParser::ParseVariable() {
    const char* ctx = "ParseVariable";
    IStreamToken token = Next();
    if (token->DataType() != tkVariable) RaiseParseError(ctx, "Missing name");
    const std::string name = token->Text();
    if (name.size() < 2 || name.front() != '*' || name.back() != '*')
        RaiseParseError(ctx, Format("Bad Variable Name, must start and end with an asterisk: %s", name));
    token = Next();
    if (!token->IsChar('=')) RaiseParseError(ctx, Format("Expected \"%s\"", "="));
    token = Next();
    IIEValue value;
    if (token->IsChar('(')) {
        PushBack(token);
        value = IIEValue(new TIEValue(ParseFunCall()));
    } else if (IsValueToken(token)) {
        value = TokenValue(token);
    } else {
        RaiseParseError(ctx, Format("Bad Argument: %s", token->PrintForm()));
    }
    if (OnParseVariable) OnParseVariable(*this, name, value);
    fEngine.AddGlobalVariable(name, value);
}

// ---------------------------------------------------------------- constructs of other parsers
// (data constructs: DataParser.cpp)


// ---------------------------------------------------------------- printers

std::string TIEClipsParser::PrintFunCall(const TFunctionCall& call) const { return PrintCallText(call); }

std::string TIEClipsParser::PrintUserFunction(const TIEUserFunction& fn) const { return fn.PrintForm(); }

std::string TIEClipsParser::PrintGlobalVariable(const std::string& name, const IIEValue& value) const {
    // Adds "?" unless the name already starts with it: "*x*" with 5 prints "?*x* = 5". A null
    // value prints nothing after "= ".
    std::string n = (!name.empty() && name[0] == '?') ? name : "?" + name;
    return n + " = " + (value ? value->PrintForm() : std::string());
}

// Example: two globals print as "(defglobal ?*a* = 1 ?*b* = 2)"; an empty list prints
// "(defglobal)".
std::string TIEClipsParser::PrintGlobals(const std::vector<std::pair<std::string, IIEValue>>& globals) const {
    std::string out = "(defglobal";
    for (const auto& [name, value] : globals) out += " " + PrintGlobalVariable(name, value);
    return out + ")";
}

}  // namespace ie
