// The data constructs of the construct language: deftemplate with its slot
// qualifiers, facts (in deffacts, in assert, in fact files), deffacts and
// deftype with its constraint clauses and fuzzy variables, with the static
// checks and conversions applied while reading, and their printers.
#include <cmath>
#include <limits>

#include "core/Context.h"
#include "fuzzy/FuzzyGroups.h"
#include "parser/ClipsLexer.h"
#include "parser/ClipsParser.h"
#include "parser/DataParserHost.h"
#include "parser/Streams.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

namespace {

// Context names passed to RaiseParseError through TDataReader::Fail; each names the reader that
// failed, so one message text can come from several constructs.
const char* const kTemplateCtx = "ParseFactTemplate";
const char* const kSlotCtx = "ParseFactTemplateSlot";
const char* const kSlotTypesCtx = "ParseSlotTypes";
const char* const kTypedValueCtx = "ParseValue(SlotTypes)";
const char* const kValueCtx = "ParseValue";
const char* const kFactCtx = "ParseFact";
const char* const kFactSlotCtx = "ParseFactSlot";
const char* const kFactSlotValueCtx = "ParseValue(Fact Slot)";
const char* const kListCtx = "ParseList";
const char* const kFactSetCtx = "ParseFactSet";
const char* const kDefTypeCtx = "ParseDefinedType";
const char* const kFuzzyVariableCtx = "ParseFuzzyVariable";
const char* const kFuzzySetCtx = "ParseFuzzySet";

const char* const kExpectedOpen = "Expected \"(\"";
const char* const kExpectedClose = "Expected \")\"";

// Type words and the kinds they add; compared case-sensitively.
struct TTypeWord {
    const char* Word;
    TIETypes Kinds;
};
// Each type word maps to the value kinds it admits in a slot type; the CLASS, DESCRIPTOR, OBJECT,
// EXTERNALADDRESS and FACTID words also admit integers. ParseSlotTypes adds the kinds of each word
// it finds to the slot's set.
constexpr TTypeWord kTypeWords[] = {
    {"SYMBOL", {TIEType::dtAtom}},
    {"ATOM", {TIEType::dtAtom}},
    {"STRING", {TIEType::dtString}},
    {"LEXEME", {TIEType::dtAtom, TIEType::dtString}},
    {"INTEGER", {TIEType::dtInteger}},
    {"FLOAT", {TIEType::dtFloat}},
    {"NUMBER", {TIEType::dtInteger, TIEType::dtFloat}},
    {"CLASS", {TIEType::dtClass, TIEType::dtInteger}},
    {"DESCRIPTOR", {TIEType::dtDescriptor, TIEType::dtInteger}},
    {"OBJECT", {TIEType::dtObject, TIEType::dtInteger}},
    {"EXTERNALADDRESS", {TIEType::dtExternalAddress, TIEType::dtInteger}},
    {"FUZZY", {TIEType::dtFuzzy}},
    {"FACTID", {TIEType::dtFactId, TIEType::dtInteger}},
    {"FACT", {TIEType::dtFact}},
};

// Linear search with an exact match, so "integer" finds nothing here and ParseSlotTypes then
// treats it as the name of a defined type.
const TTypeWord* FindTypeWord(const std::string& word) {
    for (const TTypeWord& w : kTypeWords)
        if (word == w.Word) return &w;
    return nullptr;
}

// How the allowed-value clauses convert their values.
enum class TAllowedConversion : uint8_t { None, Lexeme, String, Symbol, Number, Integer, Float };
struct TAllowedWord {
    const char* Word;
    TValueConstraints Constraints;
    TAllowedConversion Conversion;
};
// Each allowed-* clause adds its constraints to the type and converts every listed value. For
// example, "allowed-strings" turns a symbol red into the string "red".
const TAllowedWord kAllowedWords[] = {
    {"allowed-values",
     {TValueConstraint::vcAtom, TValueConstraint::vcString, TValueConstraint::vcInteger, TValueConstraint::vcFloat},
     TAllowedConversion::None},
    {"allowed-lexemes", {TValueConstraint::vcAtom, TValueConstraint::vcString}, TAllowedConversion::Lexeme},
    {"allowed-strings", {TValueConstraint::vcString}, TAllowedConversion::String},
    {"allowed-symbols", {TValueConstraint::vcAtom}, TAllowedConversion::Symbol},
    {"allowed-numbers", {TValueConstraint::vcInteger, TValueConstraint::vcFloat}, TAllowedConversion::Number},
    {"allowed-integers", {TValueConstraint::vcInteger}, TAllowedConversion::Integer},
    {"allowed-floats", {TValueConstraint::vcFloat}, TAllowedConversion::Float},
};

// Only ASCII A to Z are changed. It lets slot qualifiers such as "DEFAULT" or "Range" match their
// lower-case forms.
std::string LowerCase(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

// Token kinds that TokenValue turns directly into a single value. A "(", "=" or bracket token is
// handled separately by each caller.
bool IsValueTokenKind(int dataType) {
    switch (dataType) {
    case tkWord:
    case tkString:
    case tkInteger:
    case tkFloat:
    case tkVariable:
    case tkMultiVariable: return true;
    default: return false;
    }
}

// The text a value stands for: atoms and strings without quotes, anything
// else as printed.
std::string ValueText(const IIEValue& v) {
    // A null value gives an empty string rather than failing, so callers can build error texts
    // from values that may be missing.
    if (!v) return std::string();
    if (v->Is(TIEType::dtAtom) || v->Is(TIEType::dtString)) return v->Text();
    return v->PrintForm();
}

// IsNil compares by value. IsEmptyListConstant compares by identity with the shared empty list, so
// a separately built empty list does not count.
bool IsNil(const IIEValue& v) { return v && v->Equals(NilValue().Get()); }
bool IsEmptyListConstant(const IIEValue& v) { return v && v.Get() == EmptyListValue().Get(); }

// `d == d` is false only for NaN, which becomes 0. Values outside the int32 range clamp to its
// ends, and the rest truncate toward zero: 3.9 gives 3, -3.9 gives -3, and 1e10 gives 2147483647.
int32_t TruncateToInteger(double d) {
    if (!(d == d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(std::trunc(d));
}

// Wraps a parsed function call as a value that is not evaluated, so it can be stored or evaluated
// later.
IIEValue CallValue(const IFunCall& call) { return IIEValue(new TIEValue(call)); }

// Static checks are on while both the parser's setting and the engine's
// TypeChecks ask for them.
bool StaticChecking(TIEClipsParser& p) {
    // Both must agree. If either the parser flag is off or the engine's checks lack tcStatic,
    // values are stored as read, with no type test or conversion.
    return p.StaticChecks && p.Engine().TypeChecks().Contains(TTypeCheck::tcStatic);
}

}  // namespace

// The token-level helpers the data constructs share; a friend of the parser
// so it can read and push back tokens.
class TDataReader {
public:
    // Holds only a reference to the parser. Each parse method builds its own reader, and all token
    // reads and pushbacks go to the parser's current stream.
    explicit TDataReader(TIEClipsParser& parser) : P(parser) {}

    IStreamToken Next() { return P.Next(); }
    void PushBack(const IStreamToken& t) { P.PushBack(t); }
    // Reads and pushes back the same token, so the next Next returns it again. It is used to look
    // one token past "(" or "=".
    IStreamToken Peek() {
        IStreamToken t = P.Next();
        P.PushBack(t);
        return t;
    }
    // Marked noreturn, so callers can fall through after Fail without a return value;
    // RaiseParseError must therefore always throw.
    [[noreturn]] void Fail(const char* ctx, const std::string& message) { P.RaiseParseError(ctx, message); }
    // Consumes one token, whatever it is, and fails unless that token is ")".
    void ExpectClose(const char* ctx) {
        if (!Next()->IsChar(')')) Fail(ctx, kExpectedClose);
    }

    // Runs an operation of the data objects; their own errors become parse
    // errors carrying the construct's context, line and echo.
    template <class F>
    auto Guard(const char* ctx, F&& f) -> decltype(f()) {
        // Parse errors are rethrown as they are, so an error raised deeper keeps its own context.
        // Other library errors are reported under this construct's context with their message.
        try {
            return f();
        } catch (const EIEParseException&) {
            throw;
        } catch (const EOXException& e) {
            Fail(ctx, e.what());
        }
    }

    TIEContext* Root() { return &P.Engine().RootContext(); }
    IIEValue Evaluate(const IIEValue& v) { return ResolveValue(v, Root()); }

    // "(" keyword name [comment]
    void Header(const char* ctx, const char* keyword, std::string& name, std::string& comment) {
        // For example, the keyword "deffacts" gives the message `Expected "( deffacts"`, used for
        // both a missing "(" and a wrong keyword.
        const std::string expected = Format("Expected \"( %s\"", keyword);
        IStreamToken t = Next();
        if (!t->IsChar('(')) Fail(ctx, expected);
        t = Next();
        if (!t->IsWord(keyword)) Fail(ctx, expected);
        t = Next();
        if (t->DataType() != tkWord) Fail(ctx, "Missing name");
        name = t->Text();
        t = Next();
        // The comment is optional; any token other than a string is pushed back so the construct's
        // body reads it.
        if (t->DataType() == tkString) comment = t->Text();
        else PushBack(t);
    }

    // A call starting at the current "(" (pushed back by the caller).
    IIEValue ReadCall() { return CallValue(P.ParseFunCall()); }

    // A bound of a range or cardinality; false for ?VARIABLE (unlimited).
    bool Bound(const char* what, bool allowVariables, const char* ctx, IIEValue& out) {
        // Numbers are taken as literals. For example, in "(range 0 ?VARIABLE)" the first call
        // stores 0 and returns true, and the second returns false, meaning no upper limit.
        IStreamToken t = Next();
        switch (t->DataType()) {
        case tkInteger:
        case tkFloat: out = t->AsValue(); return true;
        case tkVariable:
            if (!allowVariables) Fail(ctx, "Expected value missing");
            if (t->Text() == "VARIABLE") return false;
            // Any other variable is resolved in the engine's root context now, so the bound is
            // fixed when the construct is read.
            out = Guard(ctx, [&] { return t->AsValueIn(Root()); });
            return true;
        default: break;
        }
        if (t->IsChar('(')) {
            PushBack(t);
            // A call is parsed and evaluated at once, and the bound keeps the result rather than
            // the call.
            IIEValue call = ReadCall();
            out = Guard(ctx, [&] { return Evaluate(call); });
            return true;
        }
        Fail(ctx, Format("Expected integer, variable, or function call for %s", what));
    }

    // A range or cardinality clause after its "(" and word; into a defined
    // type, or into a fuzzy variable (range only, no variables).
    void RangeClause(TIEDefinedType* type, IFuzzyTypeVariable* variable, const IStreamToken& word, bool cardinality,
                     bool allowVariables, const char* ctx) {
        // The fuzzy-variable path passes its clause word here, so only a "range" word is accepted
        // there. Cardinality clauses skip this check.
        if (!cardinality && !word->IsWord("range")) Fail(ctx, "Missing range statement");
        const char* what = cardinality ? "cardinality" : "range";
        IIEValue lo, hi;
        const bool hasLo = Bound(what, allowVariables, ctx, lo);
        const bool hasHi = Bound(what, allowVariables, ctx, hi);
        // Both bounds are read before the ")", so a clause with one bound or three fails here or
        // in Bound.
        ExpectClose(ctx);
        Guard(ctx, [&] {
            if (cardinality) {
                type->SetCardinalityLimited(true);
                // A missing lower cardinality becomes 0 and a missing upper one
                // kUnlimitedCardinality. For example, "(cardinality 2 ?VARIABLE)" gives min 2 and
                // max unlimited.
                type->SetMinCardinality(hasLo ? lo->AsInteger() : 0);
                type->SetMaxCardinality(hasHi ? hi->AsInteger() : TIEDefinedType::kUnlimitedCardinality);
                return;
            }
            // Bounds are read as doubles whatever their kind, and each missing side takes the
            // type's unlimited constant.
            const double mn = hasLo ? lo->AsNumeric() : TIEDefinedType::kUnlimitedMinRange;
            const double mx = hasHi ? hi->AsNumeric() : TIEDefinedType::kUnlimitedMaxRange;
            // A fuzzy variable gets only its minimum and maximum; the RangeLimited flag belongs to
            // defined types only.
            if (variable) {
                variable->SetMinimum(mn);
                variable->SetMaximum(mx);
                return;
            }
            type->SetRangeLimited(true);
            type->SetMinRange(mn);
            type->SetMaxRange(mx);
        });
    }

    // The units text of a units clause after its word, and the clause's ")".
    // A string gives its text (the printer quotes units holding a blank).
    std::string Units(const char* ctx) {
        IStreamToken t = Next();
        if (t->IsEOF() || t->IsChar(')')) Fail(ctx, "Expected value missing");
        // A string gives its text without quotes and any other token gives its printed form, so
        // "(units kg)" and "(units \"kg\")" store the same text.
        std::string units = t->DataType() == tkString ? t->Text() : t->PrintForm();
        ExpectClose(ctx);
        return units;
    }

    // An allowed-values clause after its "(" and word, up to its ")".
    void AllowedValues(TIEDefinedType& type, const IStreamToken& word, const char* ctx) {
        const TAllowedWord* found = nullptr;
        // The clause word must be a word token equal to one of the kAllowedWords entries; a
        // misspelled word fails with its text.
        if (word->DataType() == tkWord)
            for (const TAllowedWord& w : kAllowedWords)
                if (word->Text() == w.Word) found = &w;
        if (!found) Fail(ctx, Format("Expected allowed value argument for deftype, received %s", word->Text()));
        // The clause's constraints are added to those already on the type, so two allowed-*
        // clauses on one type accumulate.
        Guard(ctx, [&] { type.SetConstraints(type.Constraints() + found->Constraints); });
        for (;;) {
            IStreamToken t = Next();
            if (t->IsChar(')')) break;
            if (t->IsEOF()) Fail(ctx, kExpectedClose);
            IIEValue v;
            // A call among the values is evaluated now and its result is stored as the allowed
            // value.
            if (t->IsChar('(')) {
                PushBack(t);
                IIEValue call = ReadCall();
                v = Guard(ctx, [&] { return Evaluate(call); });
            } else if (IsValueTokenKind(t->DataType())) {
                // Variables are resolved in the root context; other value tokens become their
                // literal values.
                v = Guard(ctx, [&] { return t->AsValueIn(Root()); });
            } else {
                Fail(ctx, Format("Bad Slot Value: %s", t->PrintForm()));
            }
            // Each value is converted per clause before it is stored, so "(allowed-floats 3)"
            // stores 3.0.
            Guard(ctx, [&] { type.AddAllowedValue(Convert(v, found->Conversion)); });
        }
    }

    static IIEValue Convert(const IIEValue& v, TAllowedConversion how) {
        // Values that already have a kind the clause allows are kept unchanged. Other values are
        // converted: the number 3 becomes the string "3" under allowed-lexemes and the symbol 3
        // under allowed-symbols.
        const bool text = v->Is(TIEType::dtAtom) || v->Is(TIEType::dtString);
        const bool number = v->Is(TIEType::dtInteger) || v->Is(TIEType::dtFloat);
        switch (how) {
        case TAllowedConversion::None: return v;
        case TAllowedConversion::Lexeme: return text ? v : MakeString(ValueText(v));
        case TAllowedConversion::String: return v->Is(TIEType::dtString) ? v : MakeString(ValueText(v));
        case TAllowedConversion::Symbol: return v->Is(TIEType::dtAtom) ? v : MakeAtom(ValueText(v));
        // Under allowed-numbers, anything that is not a number goes through AsInteger, so it
        // becomes an integer, never a float.
        case TAllowedConversion::Number: return number ? v : MakeInteger(v->AsInteger());
        case TAllowedConversion::Integer: return v->Is(TIEType::dtInteger) ? v : MakeInteger(v->AsInteger());
        case TAllowedConversion::Float: return v->Is(TIEType::dtFloat) ? v : MakeFloat(v->AsNumeric());
        }
        return v;
    }

    // A linguistic expression (or a fuzzy value) read into a fuzzy value of
    // the variable; variables and calls stay as they are, to be resolved
    // when the value is used. NilValue when the text is no expression of it.
    // Several expressions one after another ("hot very cold") give a
    // multifield of fuzzy values, as the engine reads them in rules.
    static IIEValue FuzzyFromExpression(IFuzzyTypeVariable& variable, const IIEValue& expression) {
        if (!expression) return NilValue();
        // Unresolved kinds (variables, calls) pass through untouched, so a fact can hold them
        // until it is resolved.
        if (expression->Is(TIEType::dtFuzzy) || UnresolvedKinds.Contains(expression->DType())) return expression;
        const TValueVector* list = expression->RawList();
        // A single value, or anything that is not a list, is read as one expression from its text.
        if (!list || !expression->Is(TIEType::dtList)) return FuzzyFromText(variable, ValueText(expression));
        std::vector<IIEValue> items;
        for (const IIEValue& item : *list)
            if (item) items.push_back(item);
        // Null items are dropped before grouping. For example, if FuzzyGroupStarts gives {0, 1}
        // for the three items hot very cold, the texts are "hot" and "very cold".
        const std::vector<size_t> starts = FuzzyGroupStarts(items);
        IValueVector sets(new TValueVector());
        for (size_t g = 0; g < starts.size(); ++g) {
            // The last group runs to the end of the items; each other group ends where the next
            // one starts.
            const size_t last = g + 1 < starts.size() ? starts[g + 1] : items.size();
            std::string text;
            for (size_t i = starts[g]; i < last; ++i) {
                if (!text.empty()) text += " ";
                text += ValueText(items[i]);
            }
            IIEValue set = FuzzyFromText(variable, text);
            // If any group fails, the whole result is nil. If there is only one group, its fuzzy
            // value is returned directly, not wrapped in a list.
            if (IsNil(set) || starts.size() == 1) return set;
            sets->Add(set);
        }
        return MakeList(sets);
    }

    static IIEValue FuzzyFromText(IFuzzyTypeVariable& variable, const std::string& text) {
        // An evaluation error or a null set both give NilValue, so callers test IsNil instead of
        // catching.
        try {
            TRef<IFuzzySet> set = variable.EvalExpression(text);
            return set ? IIEValue(new TIEValue(set)) : NilValue();
        } catch (const EOXException&) {
            return NilValue();
        }
    }

    TIEClipsParser& P;
};

// ---------------------------------------------------------------- host

IDataParserHost& TIEClipsParser::DataHost() {
    // A host set on the parser wins. Otherwise an engine host is created on first use and reused
    // afterwards.
    if (fDataHost) return *fDataHost;
    if (!fEngineHost) fEngineHost = std::make_unique<TEngineDataHost>(fEngine);
    return *fEngineHost;
}

IFactOwner& TEngineDataHost::DataOwner() { return fEngine; }
void TEngineDataHost::AddFactTemplate(const IFactTemplate& tpl) { fEngine.AddFactTemplate(tpl); }
void TEngineDataHost::AddDefinedType(const IIEDefinedType& type) { fEngine.AddDefinedType(type); }
void TEngineDataHost::AddFactSet(const TRef<TFactSet>& set) { fEngine.AddFactSet(set); }
// AddFuzzyTerm: core/EngineFuzzy.cpp, with the engine's fuzzy variables.

// Reads from a text of its own, restoring the current stream afterwards.
class TTextSource {
public:
    // fOld is captured before SetStream replaces it. fStream is declared before fLexer, so the
    // lexer receives a stream that has already been constructed.
    TTextSource(TIEClipsParser& parser, const std::string& text)
        : fParser(parser), fOld(parser.Stream()), fStream(text), fLexer(&fStream) {
        parser.SetStream(&fLexer);
    }
    // Restores the previous stream even when parsing throws, so a failed text parse leaves the
    // parser reading its own input.
    ~TTextSource() { fParser.SetStream(fOld); }
    // Copying is deleted because the parser holds a pointer to this object's lexer.
    TTextSource(const TTextSource&) = delete;
    TTextSource& operator=(const TTextSource&) = delete;

private:
    TIEClipsParser& fParser;
    TIEClipsStream* fOld;
    TStringStream fStream;
    TIEClipsStream fLexer;
};

// Parses one fact from the given text, with the same checks and hooks as facts in a file.
TRef<TFact> TIEClipsParser::ParseFactText(const std::string& text) {
    TTextSource source(*this, text);
    return ParseFact();
}

// The first token is pushed straight back; it is only looked at to detect empty text.
IIEValue TIEClipsParser::ParseSlotValueText(TFactSlot& slot, const std::string& text) {
    TTextSource source(*this, text);
    IStreamToken first = Next();
    PushBack(first);
    // A value that prints empty is no value.
    if (first->IsEOF()) return slot.IsMultislot() ? EmptyListValue() : NilValue();
    return ParseTypedValue(slot.SlotType(), slot.ExtendedTypeInfo());
}

// ---------------------------------------------------------------- constructs filed by ParseNext

void* TIEClipsParser::ParseFactSetConstruct() {
    // The set is filed with the host only after it has parsed fully; a parse error leaves nothing
    // filed.
    TRef<TFactSet> set = ParseFactSet();
    DataHost().AddFactSet(set);
    return set.Get();  // the engine holds it
}

void TIEClipsParser::ParseFactTemplateConstruct() {
    IFactTemplate tpl = ParseFactTemplate();
    DataHost().AddFactTemplate(tpl);
}

void TIEClipsParser::ParseDefTypeConstruct() {
    IIEDefinedType type = ParseDefinedType();
    DataHost().AddDefinedType(type);
}

IIEValue TIEClipsParser::ParseFactArgument() {
    TRef<TFact> fact = ParseFact();
    // The fact is wrapped as an IFact value so it can be passed as an argument.
    return IIEValue(new TIEValue(TRef<IFact>(fact.Get())));
}

// ---------------------------------------------------------------- deftemplate

// (deftemplate <name> [<comment>] [extends <template> | is-a <deftype>] <slot>*)
IFactTemplate TIEClipsParser::ParseFactTemplate() {
    TDataReader r(*this);
    std::string name, comment;
    r.Header(kTemplateCtx, "deftemplate", name, comment);
    // The name is validated before any of the body is read.
    r.Guard(kTemplateCtx, [&] { CheckConstructName(name); });
    IFactOwner& owner = DataHost().DataOwner();

    IFactTemplate parent;
    IIEDefinedType isA;
    IStreamToken t = Next();
    if (t->IsWord("extends")) {
        t = Next();
        if (t->DataType() != tkWord) r.Fail(kTemplateCtx, "Missing name of parent template to extend");
        // The parent lookup is not checked here; if it finds nothing, the template gets no
        // inherited slots.
        parent = owner.FindTemplate(t->Text());
        t = Next();
    } else if (t->IsWord("is-a")) {
        t = Next();
        if (t->DataType() != tkWord) r.Fail(kTemplateCtx, "Missing name of type for fact template");
        // is-a requires a defined type known to the owner. Such a template takes no slot clauses:
        // after the type name, only ")" is accepted.
        isA = owner.FindDefinedType(t->Text());
        if (!isA) r.Fail(kTemplateCtx, Format("type name unknown or invalid: %s", t->Text()));
        t = Next();
    } else if (!t->IsChar('(') && !t->IsChar(')')) {
        r.Fail(kTemplateCtx, "Expected \"(\", \"extends\", or \"is-a\"");
    }

    IFactTemplate tpl(new TFactTemplate(&owner, name));
    tpl->SetComment(comment);
    tpl->SetParent(parent);
    if (parent) {
        // A template inherits its parent's slots; its own slots of the same
        // name replace them.
        r.Guard(kTemplateCtx, [&] {
            // The parent's slots are added before the template's own slots, which is what lets
            // same-named slots replace them.
            for (int i = 0; i < parent->SlotCount(); ++i) tpl->AddSlotObject(parent->Slot(i));
        });
    }
    if (isA) {
        r.Guard(kTemplateCtx, [&] {
            // An is-a template holds all its values in one multislot named kImpliedSlotName, typed
            // by the named defined type.
            IFactSlot data = tpl->AddMultiSlot(kImpliedSlotName, EmptyListValue());
            data->SetExtendedTypeInfo(isA);
        });
    } else {
        // Each "(" is pushed back so ParseFactTemplateSlot reads it itself; the loop ends at the
        // first other token, which must be ")".
        while (t->IsChar('(')) {
            PushBack(t);
            IFactSlot slot = ParseFactTemplateSlot(tpl.Get());
            r.Guard(kTemplateCtx, [&] { tpl->AddSlotObject(slot); });
            t = Next();
        }
    }
    if (!t->IsChar(')')) r.Fail(kTemplateCtx, kExpectedClose);
    // The hook runs only after the template has parsed fully, before the caller files it.
    if (OnParseFactTemplate) OnParseFactTemplate(*this, tpl);
    return tpl;
}

// (slot|field|multislot <name> (<qualifier> ...)*)
IFactSlot TIEClipsParser::ParseFactTemplateSlot(TFactTemplate* owner) {
    TDataReader r(*this);
    IStreamToken t = Next();
    if (!t->IsChar('(')) r.Fail(kSlotCtx, kExpectedOpen);
    t = Next();
    bool multi = false;
    if (t->IsWord("multislot")) multi = true;
    else if (!t->IsWord("slot") && !t->IsWord("field")) r.Fail(kSlotCtx, Format("Invalid slot type: %s", t->PrintForm()));
    t = Next();
    if (t->DataType() != tkWord) r.Fail(kSlotCtx, Format("Bad Slot Name: %s", t->PrintForm()));
    // Built with the template as owner but not filed in it, so filing its copy
    // stays inside one engine.
    IFactSlot slot(new TFactSlot(owner));
    r.Guard(kSlotCtx, [&] { slot->SetName(t->Text()); });

    // The kinds start broad and are narrowed only by a type clause.
    TIETypes kinds = multi ? AnyMultislotKinds : SingleFieldKinds;
    IIEDefinedType type;  // a named type, or the slot's own implicit one
    IIEValue def;
    bool dynamic = false;
    IDefinedTypeOwner* typeOwner = &DataHost().DataOwner();

    for (;;) {
        t = Next();
        if (t->IsChar(')')) break;
        if (!t->IsChar('(')) r.Fail(kTemplateCtx, kExpectedClose);
        IStreamToken q = Next();
        if (q->DataType() != tkWord) r.Fail(kSlotCtx, Format("Invalid slot qualifier: %s", q->PrintForm()));
        const std::string word = LowerCase(q->Text());
        if (word == "default" || word == "default-dynamic") {
            // The default is read with the kinds and type seen so far, so a type clause placed
            // after default does not change how the default is read, only how it is checked below.
            IIEValue v = multi ? ParseList() : ParseTypedValue(kinds, type);
            dynamic = word == "default-dynamic";
            // A static default is evaluated now in the root context. A dynamic one keeps its call,
            // to be computed later. A later default clause replaces an earlier one.
            def = dynamic ? v : r.Guard(kSlotCtx, [&] { return r.Evaluate(v); });
        } else if (word == "type") {
            TSlotTypes st = ParseSlotTypes();
            // A multislot keeps MultifieldKinds added to whatever the type clause names.
            kinds = multi ? st.Kinds + MultifieldKinds : st.Kinds;
            // A type clause with only type words keeps any type gathered earlier. One that names a
            // defined type replaces it, together with any constraints gathered on an implicit type
            // so far.
            if (st.Type) type = st.Type;
        } else if (word == "range" || word == "cardinality" || word == "units" || word.compare(0, 8, "allowed-") == 0) {
            // Fuzzy slots take only cardinality; their values are governed by the fuzzy variable
            // of their type.
            if (kinds.Contains(TIEType::dtFuzzy) && word != "cardinality")
                r.Fail(kSlotCtx,
                       "Invalid attempt to modify fuzzy type in fact template slot, fuzzy types cannot be modified");
            if (!type) {
                // The first constraint clause creates an implicit type for the slot. Later clauses
                // find it implicit and add to the same object.
                type = IIEDefinedType(new TIEDefinedType(typeOwner));
                type->SetImplicit(true);
            } else if (!type->Implicit()) {
                // The named type stays as it is: the slot constrains a copy.
                IIEDefinedType copy = type->Clone();
                // The copy is detached from the named type's ancestry and name, so it prints and
                // behaves as the slot's own type.
                r.Guard(kSlotCtx, [&] {
                    copy->SetAncestor(nullptr);
                    copy->SetName("implicit");
                    copy->SetComment(std::string());
                });
                copy->SetImplicit(true);
                type = copy;
            }
            if (word == "range" || word == "cardinality")
                r.RangeClause(type.Get(), nullptr, q, word == "cardinality", true, kSlotCtx);
            else if (word == "units") {
                std::string units = r.Units(kSlotCtx);
                r.Guard(kSlotCtx, [&] { type->SetUnits(units); });
            } else
                r.AllowedValues(*type, q, kSlotCtx);
            // Range, cardinality, units and allowed-* readers consume their own ")". Default and
            // type clauses fall through to ExpectClose below.
            continue;  // each clause reads its own ")"
        } else {
            r.Fail(kSlotCtx, Format("Invalid slot qualifier: %s", q->Text()));
        }
        r.ExpectClose(kSlotCtx);
    }

    r.Guard(kSlotCtx, [&] {
        // Only an implicit type takes its base kinds from the slot, limited to
        // DefinedTypeBaseKinds; a named type keeps its own.
        if (type && type->Implicit()) type->SetBaseTypes(kinds * DefinedTypeBaseKinds);
        slot->SetSlotType(kinds);
        if (type) slot->SetExtendedTypeInfo(type);
    });

    // A term name given as a fuzzy slot's default is read by the type's variable.
    if (def && slot->IsFuzzy() && type && type->FuzzyVariable() &&
        (def->Is(TIEType::dtAtom) || def->Is(TIEType::dtString)) && !IsNil(def)) {
        IIEValue f = TDataReader::FuzzyFromExpression(*type->FuzzyVariable(), def);
        if (IsNil(f)) r.Fail(kValueCtx, Format("Invalid Fuzzy Expression: %s", ValueText(def)));
        def = f;
    }
    // Nil and the shared empty-list constant are accepted as defaults without a type test.
    if (def && StaticChecking(*this) && !IsNil(def) && !IsEmptyListConstant(def) && !slot->IsValidValue(def)) {
        // Only int-to-float is converted: a default of 3 in a FLOAT slot becomes 3.0. Any other
        // mismatch fails.
        if (def->Is(TIEType::dtInteger) && slot->SlotType().Contains(TIEType::dtFloat))
            def = MakeFloat(def->RawInteger());
        else
            r.Fail(kSlotCtx, slot->TypeErrorText(def));
    }
    r.Guard(kSlotCtx, [&] {
        if (def) {
            slot->SetSlotDefault(def);
            slot->SetDefaultDynamic(dynamic);
        } else if (multi && !slot->SlotDefault()->Is(TIEType::dtList)) {
            // A multislot without a default starts empty.
            slot->SetSlotDefault(slot->CreateDefaultValue(true));
        } else if (StaticChecking(*this) && !slot->IsValidValue(slot->SlotDefault())) {
            slot->SetSlotDefault(slot->CreateDefaultValue(multi));
        }
    });
    return slot;
}

// Type words up to ")": kinds and at most one defined type.
TIEClipsParser::TSlotTypes TIEClipsParser::ParseSlotTypes() {
    TDataReader r(*this);
    TSlotTypes result;
    for (;;) {
        IStreamToken t = Next();
        // The ")" is left for the caller, which reads it with ExpectClose.
        if (t->IsChar(')')) {
            PushBack(t);
            break;
        }
        const bool word = t->DataType() == tkWord;
        if (!word && t->DataType() != tkVariable) r.Fail(kSlotTypesCtx, Format("Invalid slot type: %s", t->PrintForm()));
        // ?VARIABLE replaces the kinds gathered so far with SingleFieldKinds rather than adding to
        // them.
        if (!word && t->Text() == "VARIABLE") {
            result.Kinds = SingleFieldKinds;
            continue;
        }
        if (word) {
            if (const TTypeWord* w = FindTypeWord(t->Text())) {
                result.Kinds = result.Kinds + w->Kinds;
                continue;
            }
        }
        // Any other word, or a global variable, names a defined type.
        IIEValue v = r.Guard(kSlotTypesCtx, [&] { return t->AsValueIn(r.Root()); });
        const std::string name = ValueText(v);
        IIEDefinedType type = DataHost().DataOwner().FindDefinedType(name);
        if (!type) r.Fail(kSlotTypesCtx, Format("Invalid slot type: %s", name));
        // Only one defined type may appear per type clause. Its base kinds are added to those of
        // any type words.
        if (result.Type) r.Fail(kSlotTypesCtx, "Multiple inheritance is not allowed for deftypes");
        result.Type = type;
        result.Kinds = result.Kinds + type->BaseTypes();
    }
    // For example, "FUZZY INTEGER" fails. FUZZY alone, or a fuzzy defined type with no other
    // kinds, passes.
    if (result.Kinds.Contains(TIEType::dtFuzzy) && !(result.Kinds - TIETypes{TIEType::dtFuzzy}).Empty())
        r.Fail(kSlotTypesCtx, "Cannot mix fuzzy type with other primitive types");
    return result;
}

IIEValue TIEClipsParser::ParseTypedValue(TIETypes kinds, const IIEDefinedType& type) {
    TDataReader r(*this);
    IIEValue v;
    // Multislot values are read as a list. They become fuzzy values only while static checks are
    // on; otherwise the words stay as read.
    if (kinds.Contains(TIEType::dtMultiSlot)) {
        v = ParseList();
        if (kinds.Contains(TIEType::dtFuzzy) && StaticChecking(*this)) {
            if (!type || !type->FuzzyVariable()) r.Fail(kValueCtx, "Fuzzy Type Definition needed to parse value");
            IIEValue f = TDataReader::FuzzyFromExpression(*type->FuzzyVariable(), v);
            if (IsNil(f)) r.Fail(kValueCtx, Format("Invalid Fuzzy Expression: %s", ValueText(v)));
            // A single fuzzy result is wrapped in a one-item list so that a multislot always holds
            // a list.
            if (f->Is(TIEType::dtList)) {
                v = f;
            } else {
                IValueVector one(new TValueVector());
                one->Add(f);
                v = MakeList(one);
            }
        }
    } else if (!kinds.Contains(TIEType::dtFuzzy)) {
        IStreamToken t = Next();
        if (IsValueTokenKind(t->DataType())) {
            v = TokenValue(t);
        } else if (t->IsChar('(')) {
            PushBack(t);
            v = r.ReadCall();
        } else if (t->IsChar('=')) {
            if (!r.Peek()->IsChar('(')) r.Fail(kValueCtx, "\"=\" cannot appear as an atom within a fact");
            v = r.ReadCall();
        } else {
            r.Fail(kValueCtx, Format("Bad Slot Value: %s", t->PrintForm()));
        }
    } else {
        // A fuzzy single-field slot needs a type with a fuzzy variable. The expression is read as
        // one value and then converted.
        if (!type || !type->FuzzyVariable()) r.Fail(kValueCtx, "Fuzzy Type Definition needed to parse value");
        IIEValue expression = ParseValue();
        v = TDataReader::FuzzyFromExpression(*type->FuzzyVariable(), expression);
        if (IsNil(v)) r.Fail(kValueCtx, Format("Invalid Fuzzy Expression: %s", ValueText(expression)));
    }

    // nil stands for "no value" in every single-field slot.
    if (!StaticChecking(*this) || UnresolvedKinds.Contains(v->DType()) || IsNil(v)) return v;
    if (type) {
        // When a defined type is given, it alone decides validity, and no numeric conversion is
        // tried.
        if (!type->IsValidValue(v)) r.Fail(kTypedValueCtx, type->TypeErrorText(v));
        return v;
    }
    if (kinds.Contains(v->DType())) return v;
    // Float to INTEGER truncates: 3.7 becomes 3. Integer to FLOAT widens: 2 becomes 2.0.
    if (v->Is(TIEType::dtFloat) && kinds.Contains(TIEType::dtInteger)) return MakeInteger(TruncateToInteger(v->RawFloat()));
    if (v->Is(TIEType::dtInteger) && kinds.Contains(TIEType::dtFloat)) return MakeFloat(v->RawInteger());
    // The message lists the allowed kinds in upper case, the value's printed form and its kind.
    r.Fail(kTypedValueCtx,
           Format("%s for %s slot",
                  Format("Not a %s type.  Value (%s) is a %s type", UpperKindText(kinds, ", "), v->PrintForm(),
                         KindName(v->DType())),
                  kValueCtx));
}

// ---------------------------------------------------------------- facts

// (<template> <value>*) or (<template> (<slot> <value>)*)
TRef<TFact> TIEClipsParser::ParseFact() {
    TDataReader r(*this);
    IStreamToken t = Next();
    if (!t->IsChar('(')) r.Fail(kFactCtx, "Expected \"( <atom>\"");
    t = Next();
    if (t->DataType() != tkWord) r.Fail(kFactCtx, "Expected \"( <atom>\"");
    const std::string name = t->Text();
    IDataParserHost& host = DataHost();
    IFactTemplate tpl = host.DataOwner().FindTemplate(name);
    if (!tpl) {
        // With StrictTemplates set, a fact may only use a template that already exists; otherwise
        // an implied template is made.
        if (StrictTemplates) r.Fail(kFactCtx, Format("Unknown fact template: %s", name));
        tpl = r.Guard(kFactCtx, [&] { return TFactTemplate::CreateImplied(&host.DataOwner(), name); });
        // The implied template is filed before the fact's values are read, so it stays filed even
        // if reading them fails.
        host.AddFactTemplate(tpl);
    }
    // Unset slots read as their defaults; dynamic ones are computed when the
    // fact is resolved for assertion.
    TRef<TFact> fact = TFact::New(tpl);
    if (tpl->IsImplied()) {
        // An implied template reads all the fact's values into its one slot in a single call, up
        // to the ")".
        ParseFactSlot(*fact);
    } else {
        for (;;) {
            // Each token is pushed straight back so ParseFactSlot starts at its own "(". EOF ends
            // the loop and then fails in ExpectClose.
            t = Next();
            PushBack(t);
            if (t->IsChar(')') || t->IsEOF()) break;
            ParseFactSlot(*fact);
        }
    }
    // The hook sees the finished fact before it is returned to the caller.
    r.ExpectClose(kFactCtx);
    if (OnParseFact) OnParseFact(*this, fact);
    return fact;
}

void TIEClipsParser::ParseFactSlot(TFact& fact) {
    TDataReader r(*this);
    const IFactTemplate& tpl = fact.Template();
    const bool implied = tpl->IsImplied();
    std::string name = kImpliedSlotName;
    if (!implied) {
        IStreamToken t = Next();
        if (!t->IsChar('(')) r.Fail(kFactSlotCtx, kExpectedOpen);
        t = Next();
        if (t->DataType() != tkWord) r.Fail(kFactSlotCtx, Format("Bad Slot Name: %s", t->PrintForm()));
        name = t->Text();
    }
    // Errors from the slot lookup, such as an unknown name, are reported as parse errors of this
    // slot.
    IFactSlot slot = r.Guard(kFactSlotCtx, [&] { return tpl->SlotByName(name); });
    IIEValue v = ParseTypedValue(slot->SlotType(), slot->ExtendedTypeInfo());
    if (!implied) r.ExpectClose(kFactSlotCtx);
    // This repeats the check with the slot's own test, converting an integer to float for FLOAT
    // slots: 5 becomes 5.0.
    if (StaticChecking(*this) && !slot->IsValidValue(v)) {
        if (v->Is(TIEType::dtInteger) && slot->SlotType().Contains(TIEType::dtFloat))
            v = MakeFloat(v->RawInteger());
        else
            r.Fail(kFactSlotValueCtx, slot->TypeErrorText(v));
    }
    r.Guard(kFactSlotCtx, [&] { fact.SetSlotValue(name, v); });
}

// Values up to ")" as a multifield.
IIEValue TIEClipsParser::ParseList() {
    TDataReader r(*this);
    IValueVector list(new TValueVector());
    for (;;) {
        IStreamToken t = Next();
        // The ")" or EOF is left for the caller, so an empty list is valid and the caller decides
        // how the list must end.
        if (t->IsChar(')') || t->IsEOF()) {
            PushBack(t);
            break;
        }
        if (IsValueTokenKind(t->DataType())) {
            list->Add(TokenValue(t));
        } else if (t->IsChar('(')) {
            // "((" starts a fuzzy point list, and "(" followed by anything else starts a call. The
            // "(" is pushed back for either reader.
            const bool points = r.Peek()->IsChar('(');
            PushBack(t);
            list->Add(points ? IIEValue(new TIEValue(ParseFuzzyPoints())) : r.ReadCall());
        } else if (t->IsChar('=')) {
            if (!r.Peek()->IsChar('(')) r.Fail(kListCtx, "\"=\" cannot appear as an atom within a fact");
            list->Add(r.ReadCall());
        } else if (t->IsChar('[') || t->IsChar(']')) {
            // A bracket becomes a one-character atom made from the token's data type, so brackets
            // survive as items of the list.
            list->Add(MakeAtom(std::string(1, char(t->DataType()))));
        } else {
            r.Fail(kListCtx, Format("Bad Slot Value: %s", t->PrintForm()));
        }
    }
    return MakeList(list);
}

// (deffacts <name> [<comment>] <fact>*)
TRef<TFactSet> TIEClipsParser::ParseFactSet() {
    TDataReader r(*this);
    std::string name, comment;
    r.Header(kFactSetCtx, "deffacts", name, comment);
    // Kept out of the engine's list until it is filed; dropped on failure.
    TRef<TFactSet> set(new TFactSet());
    set->SetFactSetName(name);
    set->SetComment(comment);
    for (;;) {
        IStreamToken t = Next();
        PushBack(t);
        // The token is pushed back in every case; the first token that is not "(" ends the facts
        // and must be the set's ")".
        if (!t->IsChar('(')) break;
        set->AddFact(ParseFact());
    }
    // The set is compacted after its last fact and before the ")" is checked.
    set->Compact();
    r.ExpectClose(kFactSetCtx);
    if (OnParseFactSet) OnParseFactSet(*this, set);
    return set;
}

int TIEClipsParser::ParseFacts() {
    IFactOwner& owner = DataHost().DataOwner();
    int count = 0;
    for (;;) {
        IStreamToken t = Next();
        if (t->IsEOF()) break;
        PushBack(t);
        // Reads facts until EOF. Each is asserted before the next is read, so a failure part way
        // keeps the facts already asserted.
        TRef<TFact> fact = ParseFact();
        // Saved facts hold constants; anything else is computed as by assert.
        fact->ResolveValues(&fEngine.RootContext());
        // count is the number of facts asserted by this call.
        owner.AssertFact(fact);
        ++count;
    }
    return count;
}

// ---------------------------------------------------------------- deftype

// (deftype <name> [<comment>] extends (type <type-word>*) <clause>*)
IIEDefinedType TIEClipsParser::ParseDefinedType() {
    TDataReader r(*this);
    std::string name, comment;
    r.Header(kDefTypeCtx, "deftype", name, comment);
    IFactOwner& owner = DataHost().DataOwner();
    IIEDefinedType type(new TIEDefinedType(&owner));
    r.Guard(kDefTypeCtx, [&] {
        type->SetName(name);
        type->SetComment(comment);
    });

    IStreamToken t = Next();
    // The header must be followed by "extends (type ...)"; each missing part fails with its own
    // message.
    if (!t->IsWord("extends")) r.Fail(kDefTypeCtx, Format("Missing keyword.  Expected \"%s\"", "extends"));
    if (!Next()->IsChar('(')) r.Fail(kDefTypeCtx, kExpectedOpen);
    if (!Next()->IsWord("type")) r.Fail(kDefTypeCtx, Format("Missing keyword.  Expected \"%s\"", "type"));
    TSlotTypes st = ParseSlotTypes();
    r.ExpectClose(kDefTypeCtx);
    r.Guard(kDefTypeCtx, [&] {
        if (st.Type) {
            // With a parent type, the new type starts as a copy of it. The name and comment are
            // restored after Assign, and base kinds are the union of the type words and the
            // parent's.
            type->Assign(*st.Type);
            type->SetAncestor(st.Type);
            type->SetName(name);
            type->SetComment(comment);
            type->SetBaseTypes(st.Kinds + st.Type->BaseTypes());
        } else {
            type->SetBaseTypes(st.Kinds);
        }
    });

    if (type->IsFuzzy()) {
        // A fuzzy type gets a new variable from the owner under the same name. Its clauses are
        // read by ParseFuzzyVariable instead of the constraint loop.
        IFuzzyVariableRef variable = owner.CreateFuzzyVariable(name);
        if (!variable) r.Fail(kDefTypeCtx, "Fuzzy Type Definition needed to parse value");
        if (IFuzzyParser* parser = owner.FuzzyParser()) variable->SetFuzzyParser(parser);
        ParseFuzzyVariable(variable);
        r.Guard(kDefTypeCtx, [&] {
            variable->SetName(name);
            type->SetFuzzyVariable(variable);
            // The type's units are taken from the variable after its clauses are read.
            type->SetUnits(variable->Units());
        });
    } else {
        for (;;) {
            t = Next();
            // Clauses are read until a token that is not "(", which is pushed back for the final
            // ExpectClose.
            if (!t->IsChar('(')) {
                PushBack(t);
                break;
            }
            IStreamToken q = Next();
            if (q->IsWord("range") || q->IsWord("cardinality")) {
                r.RangeClause(type.Get(), nullptr, q, q->IsWord("cardinality"), true, kDefTypeCtx);
            } else if (q->IsWord("units")) {
                std::string units = r.Units(kDefTypeCtx);
                r.Guard(kDefTypeCtx, [&] { type->SetUnits(units); });
            } else {
                // Any other clause word goes to AllowedValues, which fails on words that are not
                // allowed-* clauses.
                r.AllowedValues(*type, q, kDefTypeCtx);
            }
        }
    }
    r.ExpectClose(kDefTypeCtx);
    if (OnParseDefinedType) OnParseDefinedType(*this, type);
    return type;
}

// (range <min> <max>) (units <text>) (values <term>*), in any order.
void TIEClipsParser::ParseFuzzyVariable(const IFuzzyVariableRef& variable) {
    TDataReader r(*this);
    for (;;) {
        IStreamToken t = Next();
        if (!t->IsChar('(')) {
            PushBack(t);
            break;
        }
        IStreamToken q = Next();
        if (q->IsWord("range")) {
            // Variables are not allowed here, so a fuzzy range takes only numbers or calls.
            r.RangeClause(nullptr, variable.Get(), q, false, false, kFuzzyVariableCtx);
        } else if (q->IsWord("units")) {
            std::string units = r.Units(kFuzzyVariableCtx);
            r.Guard(kFuzzyVariableCtx, [&] { variable->SetUnits(units); });
        } else if (q->IsWord("values")) {
            // Each term is read by ParseFuzzySet starting at its own "(". The ")" of the values
            // clause ends the loop.
            for (;;) {
                t = Next();
                if (t->IsChar(')')) break;
                PushBack(t);
                ParseFuzzySet(*variable);
            }
        } else {
            r.Fail(kFuzzyVariableCtx, Format("Missing keyword.  Expected \"%s\"", "range, units, or values"));
        }
    }
    // The hook runs after all clauses are read and before the variable is named and attached to
    // its type.
    if (OnParseFuzzyVariable) OnParseFuzzyVariable(*this, variable);
}

// (term <name> <value>)
TRef<IFuzzySet> TIEClipsParser::ParseFuzzySet(IFuzzyTypeVariable& variable) {
    TDataReader r(*this);
    const char* expected = "Expected \"( term\"";
    if (!Next()->IsChar('(')) r.Fail(kFuzzySetCtx, expected);
    if (!Next()->IsWord("term")) r.Fail(kFuzzySetCtx, expected);
    IStreamToken t = Next();
    if (t->DataType() != tkWord) r.Fail(kFuzzySetCtx, expected);
    const std::string name = t->Text();
    // ParseValue reads the term's shape; an empty result fails before the term is added.
    IIEValue value = ParseValue();
    if (!value) r.Fail(kFuzzySetCtx, "Expected value missing");
    // The host evaluates the value: a shape call is computed even where no
    // function of its name is registered.
    TRef<IFuzzySet> set = r.Guard(kFuzzySetCtx, [&] { return DataHost().AddFuzzyTerm(variable, name, value); });
    // The term's ")" is checked only after the term has been added.
    r.ExpectClose(kFuzzySetCtx);
    if (OnParseFuzzySet) OnParseFuzzySet(*this, set);
    return set;
}

// ---------------------------------------------------------------- printers

std::string TIEClipsParser::PrintFact(const TFact& fact, bool withPrefix) const { return fact.PrintForm(withPrefix); }
// The printers delegate to each object's own PrintForm, so the printed text comes from the data
// objects, not from the parser.
std::string TIEClipsParser::PrintFactTemplate(const TFactTemplate& tpl) const { return tpl.PrintForm(); }
std::string TIEClipsParser::PrintFactSlot(const TFactSlot& slot) const { return slot.PrintForm(); }
std::string TIEClipsParser::PrintFactSet(const TFactSet& set) const { return set.PrintForm(); }
std::string TIEClipsParser::PrintDefinedType(const TIEDefinedType& type) const { return type.PrintForm(); }

}  // namespace ie
