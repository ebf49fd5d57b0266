// Logic, comparison, control flow, variables, value storage and generated
// symbols. These functions evaluate their own arguments, each at most once
// unless a loop repeats it, and inspect the marker atoms (then, else, do,
// finally, catch, except) as raw arguments.
#include <stdexcept>
#include <vector>

#include "core/Context.h"
#include "core/InferenceEngine.h"
#include "functions/HaltRequest.h"
#include "packages/StandardPackage.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/ValueVector.h"

namespace ie {

using standard::Arg;
using standard::EngineOf;
using standard::TextOf;

namespace {

// Only a symbol (or a fuzzy value, which compares by its own rules) can
// equal a symbol: a number, string or fact answers without the comparison.
bool MayEqualSymbol(const TIEValue* p) { return p->Is(TIEType::dtAtom) || p->Is(TIEType::dtFuzzy); }

// The two shared constants answer without a comparison.
bool IsFalse(const IIEValue& v) {
    // Only FALSE itself, or a symbol or fuzzy value equal to it, counts as false. Every other
    // value, including 0 and any string, counts as true for and, not, if and while.
    const TIEValue* p = v.Get();
    if (p == FalseValue().Get()) return true;
    if (p == TrueValue().Get() || !MayEqualSymbol(p)) return false;
    return p->Equals(FalseValue().Get());
}

bool IsTrue(const IIEValue& v) {
    // IsTrue is not the negation of IsFalse, because it needs TRUE itself or a value equal to it.
    // So (or 1) is FALSE while (and 1) is TRUE.
    const TIEValue* p = v.Get();
    if (p == TrueValue().Get()) return true;
    if (p == FalseValue().Get() || !MayEqualSymbol(p)) return false;
    return p->Equals(TrueValue().Get());
}

// AsNumeric, with integers (the common case) read inline.
double NumberOf(const IIEValue& v) { return v->Is(TIEType::dtInteger) ? double(v->RawInteger()) : v->AsNumeric(); }

bool IsMarker(const IIEValue& raw, const IIEValue& marker) {
    // A null raw argument is never a marker. The same shared object matches at once; otherwise
    // only a symbol or fuzzy value is compared, so a string "then" is not a marker.
    return raw && (raw == marker || (MayEqualSymbol(raw.Get()) && raw->Equals(marker.Get())));
}

// The name a variable-taking function binds: a variable (or multifield
// variable) argument as written gives its name; any other argument is
// evaluated for its text.
std::string VariableName(const TFunctionCall& call, int i, TIEContext* context) {
    const IIEValue& raw = call.Argument(i);
    // A variable argument is used as written and never evaluated, so its current binding plays no
    // part; any other argument is evaluated and its text becomes the name.
    if (raw && VariableKinds.Contains(raw->DType())) return raw->Text();
    return TextOf(Arg(call, i, context));
}

// Evaluates the arguments first..last-1 in order, each value becoming the
// result; a raised returning flag ends the block with ReturnValue.
IIEValue RunBlock(const TFunctionCall& call, int first, int last, TIEContext* context, IIEValue result) {
    // When first is not below last the block is empty and the passed result comes back unchanged.
    // After a return, a null ReturnValue is answered as nil.
    for (int i = first; i < last; ++i) {
        result = Arg(call, i, context);
        if (context && context->ReturnFlag()) return context->ReturnValue() ? context->ReturnValue() : NilValue();
    }
    return result;
}

// Selects the comparison that CompareChain applies to each adjacent pair.
enum class TOrder { Gt, GtOrEq, Lt, LtOrEq };

// Adjacent pairs left to right; stops at the first pair that fails. A
// template, so that each comparison function is one call.
template <TOrder order>
IIEValue CompareChain(const TFunctionCall& call, TIEContext* context) {
    // Values are compared as doubles, and arguments after the first failing pair are never
    // evaluated. In (< 1 3 2 x), 1 < 3 holds, 3 < 2 fails, and x is never evaluated.
    double previous = NumberOf(Arg(call, 0, context));
    for (int i = 1; i < call.ArgumentCount(); ++i) {
        const double x = NumberOf(Arg(call, i, context));
        bool holds = false;
        switch (order) {
        case TOrder::Gt: holds = previous > x; break;
        case TOrder::GtOrEq: holds = previous >= x; break;
        case TOrder::Lt: holds = previous < x; break;
        case TOrder::LtOrEq: holds = previous <= x; break;
        }
        if (!holds) return FalseValue();
        previous = x;
    }
    return TrueValue();
}

}  // namespace

// ---------------------------------------------------------------- logic

TAndFunction::TAndFunction() {
    fName = "and";
    fComment = "Returns FALSE as soon as one argument evaluates to FALSE, else TRUE";
    fArgumentString = " <expression>*";
    fMin = 0;
    fMax = kUnbounded;
}

IIEValue TAndFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // Evaluation stops at the first false argument; with no arguments the answer is TRUE.
    for (int i = 0; i < call.ArgumentCount(); ++i)
        if (IsFalse(Arg(call, i, context))) return FalseValue();
    return TrueValue();
}

TOrFunction::TOrFunction() {
    fName = "or";
    fComment = "Returns TRUE as soon as one argument evaluates to TRUE, else FALSE";
    fArgumentString = " <expression>*";
    fMin = 0;
    fMax = kUnbounded;
}

IIEValue TOrFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // Evaluation stops at the first argument IsTrue accepts; with no arguments the answer is
    // FALSE.
    for (int i = 0; i < call.ArgumentCount(); ++i)
        if (IsTrue(Arg(call, i, context))) return TrueValue();
    return FalseValue();
}

TNotFunction::TNotFunction() {
    fName = "not";
    fComment = "Returns TRUE if its only argument evaluates to FALSE, else FALSE";
    fArgumentString = " <expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TNotFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // The answer is TRUE only for a value that IsFalse accepts, so (not 0) is FALSE.
    return BoolValue(IsFalse(Arg(call, 0, context)));
}

TEqFunction::TEqFunction() {
    fName = "eq";
    fComment = "Returns TRUE if every following argument has the same type and value as the first, else FALSE";
    fArgumentString = " <expression> <expression>+";
    fMin = 1;
    fMax = kUnbounded;
}

IIEValue TEqFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // Each later argument is compared with the first only, never with each other; with one
    // argument the answer is TRUE.
    const IIEValue first = Arg(call, 0, context);
    for (int i = 1; i < call.ArgumentCount(); ++i)
        if (!first->Equals(Arg(call, i, context).Get())) return FalseValue();
    return TrueValue();
}

TEqStarFunction::TEqStarFunction() {
    fName = "eq*";
    fComment = "Returns TRUE if every following argument, read as the type of the first, equals the first, else FALSE";
    fArgumentString = " <expression> <expression>+";
    fMin = 1;
    fMax = kUnbounded;
}

IIEValue TEqStarFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const IIEValue first = Arg(call, 0, context);
    // The first value's ValueEquals decides every comparison, so argument order matters.
    for (int i = 1; i < call.ArgumentCount(); ++i)
        if (!first->ValueEquals(Arg(call, i, context).Get())) return FalseValue();
    return TrueValue();
}

TNeqFunction::TNeqFunction() {
    fName = "neq";
    fComment = "Returns FALSE if any following argument has the same type and value as the first, else TRUE";
    fArgumentString = " <expression> <expression>*";
    fMin = 1;
    fMax = kUnbounded;
}

IIEValue TNeqFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const IIEValue first = Arg(call, 0, context);
    // Only the first argument is compared, so neq is not the inverse of eq for three or more
    // arguments: (eq 1 1 2) and (neq 1 1 2) are both FALSE.
    for (int i = 1; i < call.ArgumentCount(); ++i)
        if (first->Equals(Arg(call, i, context).Get())) return FalseValue();
    return TrueValue();
}

TEqualsFunction::TEqualsFunction() {
    fName = "=";
    fComment = "Returns TRUE if every following argument is numerically equal to the first, else FALSE";
    fArgumentString = " <numeric-expression> <numeric-expression>+";
    fMin = 1;
    fMax = kUnbounded;
}

IIEValue TEqualsFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // Both sides become doubles, so (= 1 1.0) is TRUE; as with eq, each argument is compared with
    // the first only.
    const double first = NumberOf(Arg(call, 0, context));
    for (int i = 1; i < call.ArgumentCount(); ++i)
        if (NumberOf(Arg(call, i, context)) != first) return FalseValue();
    return TrueValue();
}

TNotEqualsFunction::TNotEqualsFunction() {
    fName = "<>";
    fComment = "Returns FALSE if any following argument is numerically equal to the first, else TRUE";
    fArgumentString = " <numeric-expression> <numeric-expression>*";
    fMin = 1;
    fMax = kUnbounded;
}

IIEValue TNotEqualsFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // (<> 1 2 1) is FALSE because the third argument equals the first.
    const double first = NumberOf(Arg(call, 0, context));
    for (int i = 1; i < call.ArgumentCount(); ++i)
        if (NumberOf(Arg(call, i, context)) == first) return FalseValue();
    return TrueValue();
}

TGtFunction::TGtFunction() {
    fName = ">";
    fComment = "Returns TRUE if each argument is greater than the one after it, else FALSE";
    fArgumentString = " <numeric-expression> <numeric-expression>+";
    fMin = 2;
    fMax = kUnbounded;
}

IIEValue TGtFunction::Execute(TFunctionCall& call, TIEContext* context) {
    return CompareChain<TOrder::Gt>(call, context);
}

TGtOrEqFunction::TGtOrEqFunction() {
    fName = ">=";
    fComment = "Returns TRUE if each argument is greater than or equal to the one after it, else FALSE";
    fArgumentString = " <numeric-expression> <numeric-expression>+";
    fMin = 2;
    fMax = kUnbounded;
}

IIEValue TGtOrEqFunction::Execute(TFunctionCall& call, TIEContext* context) {
    return CompareChain<TOrder::GtOrEq>(call, context);
}

TLtFunction::TLtFunction() {
    fName = "<";
    fComment = "Returns TRUE if each argument is less than the one after it, else FALSE";
    fArgumentString = " <numeric-expression> <numeric-expression>+";
    fMin = 2;
    fMax = kUnbounded;
}

IIEValue TLtFunction::Execute(TFunctionCall& call, TIEContext* context) {
    return CompareChain<TOrder::Lt>(call, context);
}

TLtOrEqFunction::TLtOrEqFunction() {
    fName = "<=";
    fComment = "Returns TRUE if each argument is less than or equal to the one after it, else FALSE";
    fArgumentString = " <numeric-expression> <numeric-expression>+";
    fMin = 2;
    fMax = kUnbounded;
}

IIEValue TLtOrEqFunction::Execute(TFunctionCall& call, TIEContext* context) {
    return CompareChain<TOrder::LtOrEq>(call, context);
}

// ---------------------------------------------------------------- control flow

TIfFunction::TIfFunction() {
    fName = "if";
    fComment = "Evaluates the actions after then when the condition is not FALSE, else the actions after else";
    fArgumentString = " <predicate-expression> then <expression>+ [else <expression>+]";
    fMin = 2;
    fMax = kUnbounded;
}

IIEValue TIfFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // The then marker must sit at argument 1 and is checked before the condition is evaluated, so
    // a malformed if raises an error before the condition runs.
    if (!IsMarker(call.Argument(1), ThenValue()))
        throw EIEException(Format("Syntax Error: %s", "Missing \"then\" in an IF statement"));
    const IIEValue condition = Arg(call, 0, context);
    const int n = call.ArgumentCount();
    // A first of n selects no branch: a false condition without else evaluates nothing and answers
    // FALSE.
    int first = n;
    if (!IsFalse(condition)) {
        first = 2;
    } else {
        // The search for else starts at 3, since then sits at 1 and the true branch needs at least
        // one expression at 2.
        for (int i = 3; i < n; ++i)
            if (IsMarker(call.Argument(i), ElseValue())) {
                first = i + 1;
                break;
            }
    }
    // A branch ends at the else marker (which evaluates to itself).
    IIEValue result = FalseValue();
    for (int i = first; i < n; ++i) {
        IIEValue v = Arg(call, i, context);
        if (IsMarker(v, ElseValue())) break;
        result = v;
        if (context && context->ReturnFlag()) return context->ReturnValue() ? context->ReturnValue() : NilValue();
    }
    return result;
}

TWhileFunction::TWhileFunction() {
    fName = "while";
    fComment = "Evaluates the actions again and again as long as the condition is not FALSE";
    fArgumentString = " <boolean-expression> [do] <expression>*";
    fMin = 2;
    fMax = kUnbounded;
}

IIEValue TWhileFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // The do marker is optional: in both (while c do x) and (while c x) the body starts right
    // after the condition or marker.
    const int bodyStart = IsMarker(call.Argument(1), DoValue()) ? 2 : 1;
    const int n = call.ArgumentCount();
    auto returning = [context] { return context && context->ReturnFlag(); };
    // The condition is evaluated before each round and the body actions run in order. A normal end
    // always answers FALSE, never the last action's value.
    IIEValue condition = Arg(call, 0, context);
    while (!IsFalse(condition)) {
        // A loop without calls in it still ends on a halt request.
        CheckHaltRequest();
        // A return raised while evaluating the condition is noticed here, before the body runs.
        if (returning()) return context->ReturnValue() ? context->ReturnValue() : NilValue();
        for (int i = bodyStart; i < n; ++i) {
            Arg(call, i, context);
            if (returning()) return context->ReturnValue() ? context->ReturnValue() : NilValue();
        }
        condition = Arg(call, 0, context);
    }
    return FalseValue();
}

TForEachFunction::TForEachFunction() {
    fName = "foreach";
    fComment = "Binds the variable to each item of the multifield in turn and evaluates the actions for it";
    fArgumentString = " <variable-name> <list-expression> <expression>*";
    fMin = 2;
    fMax = kUnbounded;
}

IIEValue TForEachFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // A missing context is refused before any argument is evaluated, since the variable must be
    // bound in it.
    if (!context) throw EIEException(Format("Function %s needs a context", fName));
    const std::string name = VariableName(call, 0, context);
    const IValueVector list = Arg(call, 1, context)->AsList();
    // The items are taken once: the actions may rebind the list's variable.
    const TValueVector::TItems items = list->Items();
    IIEValue result = NilValue();
    for (const IIEValue& item : items) {
        // Each item is evaluated in the context before binding, and a null item or a null result
        // is bound as nil.
        IIEValue v = item ? item->Evaluate(context) : NilValue();
        context->SetVariable(name, v ? v : NilValue());
        // result carries across items, so the answer is the last action's value for the last item.
        // An empty list or an empty body answers nil.
        result = RunBlock(call, 2, call.ArgumentCount(), context, result);
        // RunBlock has already turned a return into its value; the loop ends without binding the
        // remaining items.
        if (context->ReturnFlag()) return result;
    }
    return result;
}

TBindFunction::TBindFunction() {
    fName = "bind";
    fComment = "Binds the variable to the value of the expression and returns that value";
    fArgumentString = " <variable> <expression>";
    fMin = 2;
    fMax = 2;
}

IIEValue TBindFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const IIEValue& raw = call.Argument(0);
    // A variable as written (the usual case) lends its name without a copy
    // (the arguments of a call do not change while it runs).
    const bool isText = raw && TextKinds.Contains(raw->DType());
    // A text-kind argument lends its Text. Anything else is converted with AsString, and a null
    // argument leaves the name as an empty string.
    const std::string copied = raw && !isText ? raw->AsString() : std::string();
    const std::string& name = isText ? raw->Text() : copied;
    IIEValue value = Arg(call, 1, context);
    if (!context) throw EIEException(Format("Function %s needs a context", fName));
    context->SetVariable(name, value);
    return value;
}

TReturnFunction::TReturnFunction() {
    fName = "return";
    fComment = "Ends the enclosing deffunction or block with the value of its only argument";
    fArgumentString = " <expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TReturnFunction::Execute(TFunctionCall& call, TIEContext* context) {
    IIEValue value = Arg(call, 0, context);
    // The value is recorded in the context for the blocks and loops above, which stop when its
    // ReturnFlag is up and answer ReturnValue. Without a context the value is just answered.
    if (context) context->SetReturnValue(value);
    return value;
}

TTryFunction::TTryFunction() {
    fName = "try";
    fComment = "Evaluates the body; the finally block always runs and the catch block runs when an error was caught";
    fArgumentString = " [<expression>*] [finally [<expression>*>] [catch|except [<expression>*]]";
    fMin = 1;
    fMax = kUnbounded;
}

IIEValue TTryFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const int n = call.ArgumentCount();
    int finallyAt = -1;
    // Markers are found by position as written, never evaluated: first the first finally, then the
    // first catch or except after it. A catch written before finally is found only when there is
    // no finally; otherwise it is evaluated as part of the body.
    for (int i = 0; i < n; ++i)
        if (IsMarker(call.Argument(i), FinallyValue())) {
            finallyAt = i;
            break;
        }
    int catchAt = -1;
    for (int i = finallyAt + 1; i < n; ++i)
        if (IsMarker(call.Argument(i), CatchValue()) || IsMarker(call.Argument(i), ExceptValue())) {
            catchAt = i;
            break;
        }
    if (finallyAt < 0 && catchAt < 0) throw EIEException("Missing catch or finally statement for try block");

    // In (try a finally b catch c), finallyAt is 1 and catchAt is 3. So the body is argument 0,
    // the finally block is argument 2, and the catch block is argument 4 to the end.
    const int bodyEnd = finallyAt >= 0 ? finallyAt : catchAt;
    const int finallyEnd = catchAt >= 0 ? catchAt : n;

    // Only errors are caught: the silent abort (and anything that is not an
    // error object) passes through unchanged.
    bool failed = false;
    std::string message;
    IIEValue result = NilValue();
    // The finally block runs after a caught error too, starting from the body's result. An error
    // inside it replaces the body's message.
    try {
        result = RunBlock(call, 0, bodyEnd, context, NilValue());
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        failed = true;
        message = e.what();
    }
    if (finallyAt >= 0) {
        try {
            result = RunBlock(call, finallyAt + 1, finallyEnd, context, result);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            failed = true;
            message = e.what();
        }
    }
    if (!failed) return result;
    // After an error the answer is FALSE unless a catch block runs. The message is bound to
    // __ERROR before the catch block, so the block can read it; with no catch block the error
    // still ends here.
    result = FalseValue();
    if (context) context->SetVariable("__ERROR", MakeString(message));
    if (catchAt >= 0) result = RunBlock(call, catchAt + 1, n, context, result);
    return result;
}

TThrowFunction::TThrowFunction() {
    fName = "throw";
    fComment = "Raises an error whose message is the text of its only argument";
    fArgumentString = " <lexeme-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TThrowFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // A std::runtime_error is caught by the std::exception handler in try, and its text becomes
    // __ERROR.
    throw std::runtime_error(TextOf(Arg(call, 0, context)));
}

TExtractGlobalFunction::TExtractGlobalFunction() {
    fName = "__get-var";
    fComment = "Returns the value bound to the variable, or nil when nothing is bound to that name";
    fArgumentString = " <variable-name>";
    fMin = 1;
    fMax = 1;
}

IIEValue TExtractGlobalFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const IIEValue& raw = call.Argument(0);
    // A variable written directly is just evaluated. Any other argument is evaluated for a name
    // looked up in the context's bindings, and a missing context, binding or value gives nil.
    if (raw && VariableKinds.Contains(raw->DType())) return Arg(call, 0, context);
    const std::string name = TextOf(Arg(call, 0, context));
    TBinding* binding = context ? context->FindBinding(name) : nullptr;
    return binding && binding->Value ? binding->Value : NilValue();
}

// ---------------------------------------------------------------- storage and symbols

TStoreFunction::TStoreFunction() {
    fName = "store";
    fComment = "Stores the value under the name in the engine's storage and returns it";
    fArgumentString = " <variable-name> <value>";
    fMin = 2;
    fMax = 2;
}

IIEValue TStoreFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    // The value is evaluated before the name. A symbol with empty text stores a null entry and
    // answers nil, and fetch then also reads that entry as nil.
    IIEValue value = Arg(call, 1, context);
    const std::string name = TextOf(Arg(call, 0, context));
    const bool absent = value->Is(TIEType::dtAtom) && value->Text().empty();
    engine.Storage()[name] = absent ? IIEValue() : value;
    return absent ? NilValue() : value;
}

TFetchFunction::TFetchFunction() {
    fName = "fetch";
    fComment = "Returns the value stored under the name, or nil when none was stored";
    fArgumentString = " <lexeme-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TFetchFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    const std::string name = TextOf(Arg(call, 0, context));
    auto it = engine.Storage().find(name);
    // An entry that exists but holds a null value answers nil, the same as a name never stored.
    return it != engine.Storage().end() && it->second ? it->second : NilValue();
}

TClearStorageFunction::TClearStorageFunction() {
    fName = "clear-storage";
    fComment = "Removes every value from the engine's storage";
    fArgumentString = "";
    fMin = 0;
    fMax = 0;
}

IIEValue TClearStorageFunction::Execute(TFunctionCall&, TIEContext* context) {
    EngineOf(context, fName).Storage().clear();
    // Answers nil rather than TRUE, unlike the engine commands.
    return NilValue();
}

TGenSymStarFunction::TGenSymStarFunction() {
    fName = "gensym*";
    fComment = "Returns a new symbol made of gen and the engine's symbol counter, then advances the counter";
    fArgumentString = "";
    fMin = 0;
    fMax = 0;
}

IIEValue TGenSymStarFunction::Execute(TFunctionCall&, TIEContext* context) {
    return MakeAtom(EngineOf(context, fName).NewSymbol("gen"));
}

}  // namespace ie
