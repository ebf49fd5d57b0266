// parse, guard, setgen and the engine switches of the miscellaneous package.
#include "core/InferenceEngine.h"
#include "functions/FunctionCall.h"
#include "packages/MiscPackage.h"
#include "packages/StandardPackage.h"
#include "values/Exceptions.h"

namespace ie {

using standard::Arg;
using standard::EngineOf;
using standard::TextOf;

// The name, help text and argument limits set here are all this constructor does; exactly one
// argument is accepted because fMin and fMax are both 1.
TParseFunction::TParseFunction() {
    fName = "parse";
    fComment = "Parses and executes the text as constructs and commands; returns TRUE on success, FALSE when an "
               "error occurred";
    fArgumentString = " <string-expression>";
    fMin = 1;
    fMax = 1;
}

// The argument is evaluated to text and handed whole to the engine's ParseString. The result
// reports only whether that call threw, not what the text did.
IIEValue TParseFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& e = EngineOf(context, fName);
    const std::string text = TextOf(Arg(call, 0, context));
    try {
        e.ParseString(text);
    } catch (const EAbort&) {
        throw;  // `exit` ends the program, not only the parse
    } catch (const std::exception&) {
        return FalseValue();
    }
    return TrueValue();
}

TGuardFunction::TGuardFunction() {
    fName = "guard";
    fComment = "Evaluates its arguments in order and returns the last value; the firing rule cannot be "
               "activated again meanwhile";
    fArgumentString = " <expression>+";
    fMin = 1;
}

// The firing rule is disabled while the arguments run and its earlier enabled state is put back
// afterwards. When there is no context, no engine, no binding, a nil value or an unknown rule
// name, the arguments are still evaluated and nothing is disabled.
IIEValue TGuardFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // The rule being fired is named by the firing context's rule variable.
    TRule* rule = nullptr;
    if (context && context->Engine())
        if (TBinding* b = context->FindBinding(kRuleVariable))
            if (b->Value) rule = context->Engine()->FindRule(b->Value->AsString());
    // The destructor runs on normal return and on an exception from any argument, so the rule's
    // flag is always restored. It is restored to the recorded state, not forced to TRUE, so a
    // nested guard on a disabled rule leaves it disabled.
    struct TRestore {
        TRule* rule;
        bool was;
        ~TRestore() {
            if (rule) rule->SetEnabled(was);
        }
    } restore{rule, rule ? rule->Enabled() : true};
    if (rule) rule->SetEnabled(false);
    IIEValue result;
    for (int i = 0; i < call.ArgumentCount(); ++i) {
        result = call.Eval(i, context);
        // A removed rule must not be touched when the guard ends.
        if (restore.rule && context->Engine()->FindRule(restore.rule->RuleName()) != restore.rule) restore.rule = nullptr;
        // A return request stops evaluation, so the result is the value of the argument that set
        // the flag.
        if (context && context->ReturnFlag()) break;
    }
    return result;
}

TSetGenFunction::TSetGenFunction() {
    fName = "setgen";
    fComment = "Sets the number the next generated symbol takes";
    fArgumentString = " <integer-expression>";
    fMin = 1;
    fMax = 1;
}

// The integer is passed unchanged to the engine. The empty IIEValue means the call yields no
// value.
IIEValue TSetGenFunction::Execute(TFunctionCall& call, TIEContext* context) {
    EngineOf(context, fName).SetSymbolIndex(Arg(call, 0, context)->AsInteger());
    return IIEValue();
}

TSetResetGlobalsFunction::TSetResetGlobalsFunction() {
    fName = "set-reset-globals";
    fComment = "Without an argument returns whether reset sets the global variables back to their declared "
               "values; with one sets it (TRUE or not)";
    fArgumentString = " [<boolean-expression>]";
    fMin = 0;
    fMax = 1;
}

// With no argument the switch is only read. With one, it is turned on only if the value equals
// TRUE, and any other value, non-booleans included, turns it off. The argument itself is returned,
// not the previous state.
IIEValue TSetResetGlobalsFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& e = EngineOf(context, fName);
    if (call.ArgumentCount() == 0) return BoolValue(e.ResetGlobals());
    IIEValue v = Arg(call, 0, context);
    e.SetResetGlobals(v->Equals(TrueValue().Get()));
    return v;
}

TConstraintCheckingFunction::TConstraintCheckingFunction(TConstraintCheckingFunctionType type)
    : TTypedFunction(type) {
    using T = TConstraintCheckingFunctionType;
    // The table is indexed by int(type), so its order must match the enumeration: the two getters,
    // then the two setters.
    static const char* const kNames[] = {"get-static-constraint-checking", "get-dynamic-constraint-checking",
                                         "set-static-constraint-checking", "set-dynamic-constraint-checking"};
    fName = kNames[int(type)];
    const bool setter = type == T::ccSetStatic || type == T::ccSetDynamic;
    const char* which = type == T::ccGetStatic || type == T::ccSetStatic ? "static" : "dynamic";
    fComment = setter ? std::string("Switches ") + which +
                            " constraint checking on (TRUE) or off; returns the previous state"
                      : std::string("Returns TRUE when ") + which + " constraint checking is on";
    fArgumentString = setter ? " <boolean-expression>" : "";
    // Setters take exactly one argument and getters none, because fMax copies fMin.
    fMin = setter ? 1 : 0;
    fMax = fMin;
}

IIEValue TConstraintCheckingFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& e = EngineOf(context, fName);
    using T = TConstraintCheckingFunctionType;
    // The two static variants act on tcStatic and the two dynamic variants act on tcDynamic.
    const TTypeCheck check = fType == T::ccGetStatic || fType == T::ccSetStatic ? TTypeCheck::tcStatic
                                                                                : TTypeCheck::tcDynamic;
    // The set is changed as a copy and only reaches the engine through SetTypeChecks, so getters
    // never write it back.
    TTypeChecks checks = e.TypeChecks();
    // The state is captured before any change, so a setter returns the old state. For example,
    // with static checking on, set-static-constraint-checking FALSE returns TRUE and leaves
    // checking off.
    const bool previous = checks.Contains(check);
    if (fType == T::ccSetStatic || fType == T::ccSetDynamic) {
        if (Arg(call, 0, context)->Equals(TrueValue().Get())) checks.Include(check);
        else checks.Exclude(check);
        e.SetTypeChecks(checks);
    }
    return BoolValue(previous);
}

}  // namespace ie
