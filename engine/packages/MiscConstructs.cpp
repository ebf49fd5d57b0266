// Constructs at the prompt: whether one exists, removing one, listing them,
// the agenda and the facts, and printed forms that read back.
#include <algorithm>

#include "collections/StringCompare.h"
#include "core/InferenceEngine.h"
#include "functions/FunctionCall.h"
#include "packages/MiscPackage.h"
#include "packages/StandardPackage.h"
#include "parser/ClipsParser.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

using standard::Arg;
using standard::EngineOf;
using standard::TextOf;

namespace {

// Line end for every listing printed here.
const char kCrLf[] = "\r\n";

void SortNames(std::vector<std::string>& names) {
    // Stable, so names that CompareLocaleText finds equal keep the order in which they were
    // collected.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return CompareLocaleText(a, b) < 0; });
}

// The names, one a line, then "for a total of N <word>".
void PrintListing(TInferenceEngine& e, const std::string& logicalName, std::vector<std::string> names,
                  const char* word) {
    // Sorts its own copy: for names {b, a} and the word " rules." it prints a, b, then "for a
    // total of 2 rules."; an empty list prints just the total line.
    SortNames(names);
    std::string text;
    for (const std::string& n : names) text += n + kCrLf;
    text += "for a total of " + std::to_string(names.size()) + word + kCrLf;
    e.PrintOut(logicalName, text);
}

TFactSet* FindFactSet(TInferenceEngine& e, const std::string& name) {
    // Linear search by exact name; the first match wins, and the pointer is borrowed from the
    // engine's list.
    for (const auto& set : e.FactSets())
        if (set->FactSetName() == name) return set.Get();
    return nullptr;
}

// A global's name as filed or written with its "?" (both name it).
bool SameGlobal(const std::string& filed, const std::string& name) {
    auto bare = [](const std::string& s) { return !s.empty() && s[0] == '?' ? s.substr(1) : s; };
    return bare(filed) == bare(name);
}

// The templates a user defines (not the engine's special ones).
std::vector<std::string> TemplateNames(TInferenceEngine& e) {
    std::vector<std::string> names;
    // PrintListing sorts these again, so the print order does not carry into listings.
    for (const IFactTemplate& t : e.TemplatesInPrintOrder()) names.push_back(t->Name());
    return names;
}

}  // namespace

// ---------------------------------------------------------------- is-*

TIsIEStructFunction::TIsIEStructFunction(TIsIEStructFunctionType type) : TTypedFunction(type) {
    using T = TIsIEStructFunctionType;
    // Both tables are indexed by the enumerator's value, so their entries follow
    // TIsIEStructFunctionType's order and every enumerator needs an entry in each.
    static const char* const kNames[] = {"is-binding",  "is-deftype", "is-deffunction", "is-defglobal",
                                         "is-defrule",  "is-deffacts", "is-deftemplate"};
    static const char* const kWhat[] = {"a variable binding", "a defined type", "a function", "a global variable",
                                        "a rule",             "a fact set",     "a fact template"};
    fName = kNames[int(type)];
    fComment = std::string("Returns TRUE when ") + kWhat[int(type)] + " of the given name exists, else FALSE";
    fArgumentString = type == T::sfIsBinding ? " <variable-name>" : " <name-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TIsIEStructFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& e = EngineOf(context, fName);
    const std::string name = TextOf(Arg(call, 0, context));
    using T = TIsIEStructFunctionType;
    switch (fType) {
    case T::sfIsBinding: {
        const std::string bare = !name.empty() && name[0] == '?' ? name.substr(1) : name;
        // Tries the name without its '?' and then as given, so "?x" finds a binding filed as x or
        // as ?x, while a plain "x" is looked up twice.
        return BoolValue(context->FindBinding(bare) || context->FindBinding(name));
    }
    case T::sfIsDefType: return BoolValue(bool(e.FindDefinedType(name)));
    case T::sfIsDefFunction: {
        IUserFunction fn;
        // Only whether the lookup succeeds matters; the function found is dropped.
        return BoolValue(e.FindFunction(name, fn));
    }
    case T::sfIsDefGlobal:
        // Globals may be filed with or without '?', so the comparison ignores one leading '?' on
        // either side.
        for (const auto& g : e.GlobalVariables())
            if (SameGlobal(g.first, name)) return TrueValue();
        return FalseValue();
    case T::sfIsDefRule: return BoolValue(e.FindRule(name) != nullptr);
    case T::sfIsDefFacts: return BoolValue(FindFactSet(e, name) != nullptr);
    case T::sfIsDefTemplate: return BoolValue(e.FactTemplates().ContainsKey(name));
    }
    // Reached only for a type value outside the enumerators above.
    return FalseValue();
}

// ---------------------------------------------------------------- undef*

TUndefFunction::TUndefFunction(TUndefFunctionType type) : TTypedFunction(type) {
    // Indexed by TUndefFunctionType's value, like the is-* tables.
    static const char* const kNames[] = {"undefrule", "undeffacts", "undeffunction", "undeftemplate", "undeftype"};
    static const char* const kWhat[] = {"rule", "fact set", "function", "fact template", "defined type"};
    fName = kNames[int(type)];
    fComment = std::string("Removes the ") + kWhat[int(type)] +
               " of the given name; returns TRUE when it existed, else FALSE";
    fArgumentString = " <name-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TUndefFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& e = EngineOf(context, fName);
    const std::string name = TextOf(Arg(call, 0, context));
    using T = TUndefFunctionType;
    switch (fType) {
    case T::ufRule:
        // A missing construct answers FALSE rather than raising, in this case and in each case
        // below.
        if (!e.FindRule(name)) return FalseValue();
        e.RemoveRule(name);  // a rule that is firing is kept until its firing ends
        return TrueValue();
    case T::ufFacts: {
        TFactSet* set = FindFactSet(e, name);
        if (!set) return FalseValue();
        e.RemoveFactSet(*set);
        return TrueValue();
    }
    case T::ufFunction: {
        // Removal runs in order: this call's own reference is dropped first, then the engine's
        // entry, then the function's link back to the engine, and last an interpreted body is
        // discarded.
        IUserFunction fn;
        if (!e.FindFunction(name, fn)) return FalseValue();
        // A call of the function being removed lets go of it.
        if (call.Function() == fn) call.SetFunction(IUserFunction());
        e.RemoveUserFunction(fn);
        fn->RemoveReasoner(&e);
        // A deffunction that calls itself holds itself through its body: the
        // body goes (after its running calls end), so nothing stays alive.
        if (auto* interpreted = dynamic_cast<TInterpretedFunction*>(fn.Get())) interpreted->Discard();
        return TrueValue();
    }
    case T::ufTemplate:
        // Templates are keyed by name, so ContainsKey is an exact-name test.
        if (!e.FactTemplates().ContainsKey(name)) return FalseValue();
        e.RemoveFactTemplate(name);
        return TrueValue();
    case T::ufType:
        if (!e.FindDefinedType(name)) return FalseValue();
        e.RemoveDefinedType(name);
        return TrueValue();
    }
    return FalseValue();
}

// ---------------------------------------------------------------- listings

TListConstructsFunction::TListConstructsFunction(TListConstructsFunctionType type) : TTypedFunction(type) {
    using T = TListConstructsFunctionType;
    // Indexed by TListConstructsFunctionType's value, so the entries follow that enum's order.
    static const char* const kNames[] = {"list-defrules", "list-deftemplates", "list-deffacts", "list-deffunctions",
                                         "list-deftypes"};
    static const char* const kWhat[] = {"rules", "fact templates", "fact sets", "deffunctions", "defined types"};
    fName = kNames[int(type)];
    fComment = std::string("Lists the names of the ") + kWhat[int(type)] + " in alphabetical order";
    fMin = 0;
    // Only list-deffunctions takes an argument, the logical name to print to; the other listings
    // always print to standard output.
    fMax = type == T::lcDefFunctions ? 1 : 0;
    fArgumentString = type == T::lcDefFunctions ? " [<logical-name>]" : "";
}

IIEValue TListConstructsFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& e = EngineOf(context, fName);
    using T = TListConstructsFunctionType;
    std::vector<std::string> names;
    const char* word = "";
    std::string out = kStandardOutput;
    switch (fType) {
    case T::lcDefRules:
        for (TRule* r : e.Rules()) names.push_back(r->RuleName());
        word = " rules.";
        break;
    case T::lcDefTemplates:
        names = TemplateNames(e);
        word = " deftemplates.";
        break;
    case T::lcDefFacts:
        for (const auto& set : e.FactSets()) names.push_back(set->FactSetName());
        word = " deffacts.";
        break;
    case T::lcDefFunctions:
        if (call.ArgumentCount() > 0) out = TextOf(Arg(call, 0, context));
        for (const IUserFunction& fn : e.UserFunctions())
            if (fn->IsInterpreted()) names.push_back(fn->FunctionName());
        word = " deffunctions.";
        break;
    case T::lcDefTypes:
        for (const auto& entry : e.DefinedTypes()) names.push_back(entry.Value->Name());
        word = " deftypes.";
        break;
    }
    PrintListing(e, out, std::move(names), word);
    return NilValue();
}

TListVariablesFunction::TListVariablesFunction(TListVariablesFunctionType type) : TTypedFunction(type) {
    fName = type == TListVariablesFunctionType::lvDefGlobals ? "list-defglobals" : "list-bindings";
    fComment = type == TListVariablesFunctionType::lvDefGlobals
                   ? "Lists the names of the global variables in alphabetical order"
                   : "Lists the names of the variables bound in the current context and its enclosing contexts";
    fMin = 0;
    fMax = 0;
}

IIEValue TListVariablesFunction::Execute(TFunctionCall&, TIEContext* context) {
    TInferenceEngine& e = EngineOf(context, fName);
    std::vector<std::string> names;
    if (fType == TListVariablesFunctionType::lvDefGlobals) {
        // Names are listed as filed, with or without a leading '?'.
        for (const auto& g : e.GlobalVariables()) names.push_back(g.first);
    } else {
        // Walks from the current context up through each parent, so a name bound in several
        // contexts is listed once per context.
        for (TIEContext* c = context; c; c = c->Parent())
            for (const auto& b : c->Bindings()) names.push_back(b->Name);
    }
    PrintListing(e, kStandardOutput, std::move(names), " bindings.");
    return NilValue();
}

TAgendaFunction::TAgendaFunction() {
    fName = "agenda";
    fComment = "Prints the activations of the agenda in firing order";
    fMin = 0;
    fMax = 0;
}

IIEValue TAgendaFunction::Execute(TFunctionCall&, TIEContext* context) {
    TInferenceEngine& e = EngineOf(context, fName);
    const TIEAgenda& agenda = e.Agenda();
    std::string text;
    // Printed in the agenda's own order, not sorted, with the agenda's count as the total.
    for (int i = 0; i < agenda.Count(); ++i) text += agenda.ActivationAt(i)->PrintForm() + kCrLf;
    text += "for a total of " + std::to_string(agenda.Count()) + " activations." + kCrLf;
    e.PrintOut(kStandardOutput, text);
    return NilValue();
}

TFactsFunction::TFactsFunction() {
    fName = "facts";
    fComment = "Prints the facts whose index lies in the range given (all facts by default), at most max of them";
    fArgumentString = " [<start> [<end> [<max>]]]";
    fMin = 0;
    fMax = 3;
}

IIEValue TFactsFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& e = EngineOf(context, fName);
    // The bounds are read as written, not evaluated.
    auto bound = [&](int i, int32_t absent) { return i < call.ArgumentCount() ? call.Argument(i)->AsInteger() : absent; };
    // Missing bounds are the widest possible, so (facts) takes every fact and (facts 3 5 2) at
    // most two facts with index 3 to 5.
    const int32_t start = bound(0, INT32_MIN);
    const int32_t end = bound(1, INT32_MAX);
    const int32_t max = bound(2, INT32_MAX);
    std::vector<std::string> lines;
    // max counts facts in fact-list order, before sorting: the scan stops once that many lines are
    // kept, so which facts appear depends on fact-list order; a max of 0 or less prints none.
    for (int i = 0; i < e.Facts().Count() && int32_t(lines.size()) < max; ++i) {
        const TFact* f = e.Facts().At(i);
        if (f->FactIndex() >= start && f->FactIndex() <= end) lines.push_back(f->PrintForm(true));
    }
    // Sorted as text by printed form, not by fact index.
    SortNames(lines);
    std::string text;
    for (const std::string& l : lines) text += l + kCrLf;
    text += "For a total of " + std::to_string(lines.size()) + " facts." + kCrLf;
    e.PrintOut(kStandardOutput, text);
    return TrueValue();
}

TRulesFunction::TRulesFunction() {
    fName = "rules";
    fComment = "Prints every rule's definition";
    fArgumentString = " [<logical-name>]";
    fMin = 0;
    fMax = 1;
}

IIEValue TRulesFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& e = EngineOf(context, fName);
    // The logical name is optional; rules print in the order Rules() gives, without sorting, each
    // as PrintRule renders it.
    const std::string out = call.ArgumentCount() > 0 ? TextOf(Arg(call, 0, context)) : std::string(kStandardOutput);
    const std::vector<TRule*> rules = e.Rules();
    std::string text;
    for (TRule* r : rules) text += e.PrintRule(*r) + kCrLf;
    text += "For a total of " + std::to_string(rules.size()) + " rules." + kCrLf;
    e.PrintOut(out, text);
    return NilValue();
}

// ---------------------------------------------------------------- pretty-printers

TPrettyPrintFunction::TPrettyPrintFunction(TPrettyPrintFunctionType type) : TTypedFunction(type) {
    // Indexed by TPrettyPrintFunctionType's value, so the entries follow that enum's order.
    static const char* const kNames[] = {"ppdeffacts", "ppdeffunction", "ppdeftemplate", "ppdefrule", "ppdeftype"};
    static const char* const kWhat[] = {"fact set", "function", "fact template", "rule", "defined type"};
    fName = kNames[int(type)];
    fComment = std::string("Returns the definition of the ") + kWhat[int(type)] + " of the given name";
    fArgumentString = " <name-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TPrettyPrintFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& e = EngineOf(context, fName);
    const std::string name = TextOf(Arg(call, 0, context));
    using T = TPrettyPrintFunctionType;
    // Builds the exception without throwing it; each case throws it when its lookup fails, so an
    // unknown name raises rather than answering nil.
    auto unknown = [&](const char* kind) { return EIEException(Format("Unknown %s name: %s", kind, name)); };
    switch (fType) {
    case T::ppfFactSet:
        // Answers the print form as an atom instead of printing it.
        if (TFactSet* set = FindFactSet(e, name)) return MakeAtom(set->PrintForm());
        throw unknown("fact set");
    case T::ppfUserFunction: {
        IUserFunction fn;
        if (e.FindFunction(name, fn)) return MakeAtom(e.PrintUserFunction(*fn));
        throw unknown("user function");
    }
    case T::ppfFactTemplate: {
        TRef<TFactTemplate> tpl;
        if (e.FactTemplates().TryGet(name, tpl)) return MakeAtom(tpl->PrintForm());
        throw unknown("fact template");
    }
    case T::ppfRule:
        if (TRule* r = e.FindRule(name)) return MakeAtom(e.PrintRule(*r));
        throw unknown("rule");
    case T::ppfDefType:
        if (IIEDefinedType t = e.FindDefinedType(name)) return MakeAtom(t->PrintForm());
        throw unknown("defined type");
    }
    // Reached only for a type value outside the enumerators above.
    return NilValue();
}

}  // namespace ie
