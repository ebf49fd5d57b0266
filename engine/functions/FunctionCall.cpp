/*
 * Builds and runs one parsed function call. The typed Add methods check each raw argument's kind
 * and wrap it, Resolve finds the function by name through the reasoner, and EvaluateWrapped
 * reports errors under the call's name. ResolveSlots records where each variable argument sits in
 * contexts marked with a layout serial, also for variables inside nested calls and lists. Any
 * change to the argument list clears that mark, so stale positions are never used. Equals,
 * HashCode and Clone work over the name and the arguments, and PrintCallText prints the call after
 * its comment lines.
 */
#include "functions/FunctionCall.h"

#include <algorithm>

#include "core/Context.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/ValueVector.h"

namespace ie {

// The name is taken from the function object; a null function leaves fName empty, and FunctionName
// then answers the empty text.
TFunctionCall::TFunctionCall(IUserFunction fn) : fFunction(std::move(fn)) {
    if (fFunction) fName = SharedName(fFunction->FunctionName());
}

// Always throws, naming the expected word, the printed value and the kind it was given.
static void NotAKind(const char* word, const std::string& printed, TIEType kind) {
    throw EIEException(Format("Not a %s type.  Value (%s) is a %s type", word, printed, KindName(kind)));
}

void TFunctionCall::AddFloat(double v, TIEType kind) {
    // The int32_t conversion truncates toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    if (kind == TIEType::dtInteger) AddArgument(MakeInteger(int32_t(v)));
    else if (kind == TIEType::dtFloat) AddArgument(MakeFloat(v));
    else NotAKind("Float", FloatToText4(v), kind);
}

void TFunctionCall::AddInteger(int32_t v, TIEType kind) {
    // The same number can be stored as an integer, a fact id or a descriptor; with dtFloat,
    // AddInteger(7, ...) stores 7.0.
    if (kind == TIEType::dtInteger || kind == TIEType::dtFactId || kind == TIEType::dtDescriptor)
        AddArgument(IIEValue(new TIEValue(v, kind)));
    else if (kind == TIEType::dtFloat) AddArgument(MakeFloat(v));
    else NotAKind("Integer", std::to_string(v), kind);
}

void TFunctionCall::AddText(const std::string& v, TIEType kind) {
    // NotAKind throws, so a text of a wrong kind is never added.
    if (!TextKinds.Contains(kind)) NotAKind("String", v, kind);
    AddArgument(IIEValue(new TIEValue(v, kind)));
}

void TFunctionCall::AddFact(TRef<IFact> fact) { AddArgument(IIEValue(new TIEValue(std::move(fact)))); }
void TFunctionCall::AddCall(IFunCall call) { AddArgument(IIEValue(new TIEValue(std::move(call)))); }
void TFunctionCall::AddList(IValueVector list) { AddArgument(IIEValue(new TIEValue(std::move(list)))); }

void TFunctionCall::DeleteArgument(int index) {
    if (index < 0 || index >= ArgumentCount()) throw EListError(Format("List index out of bounds (%d)", index));
    fArgs.erase(fArgs.begin() + index);
    // Later arguments shift down, so fSlots no longer lines up with fArgs; clearing the mark makes
    // Eval look variables up by name until ResolveSlots runs again.
    fSlotLayout = 0;
}

// A variable of a rule's pattern (a binding object) is read straight from the
// matched fact: objects that are no binding answer nullptr and stand for
// themselves, as TIEValue::Evaluate has it.
IIEValue TFunctionCall::EvalObject(const IIEValue& a, TIEContext* context) {
    // With a context, the object's EvaluateIn answer wins; when it gives none, or there is no raw
    // object, the argument itself is returned.
    if (context) {
        if (TIEObject* obj = a->RawObject())
            if (IIEValue r = obj->EvaluateIn(context)) return r;
        return a;
    }
    return a->Evaluate(context);
}

void TFunctionCall::Resolve() {
    IUserFunction fn;
    // A call with no reasoner fails with the same message as an unknown name.
    if (!fReasoner || !fReasoner->FindFunction(FunctionName(), fn))
        throw EIEException(Format("Function is unimplemented or unassigned: %s", FunctionName()));
    fFunction = fn;
    // The shared name value is replaced only when the found function's name differs from the
    // call's.
    if (FunctionName() != fn->FunctionName()) fName = SharedName(fn->FunctionName());
}

IIEValue TFunctionCall::EvaluateWrapped(TIEContext* context) {
    if (!fFunction) throw EIEException(Format("Function is unimplemented or unassigned: %s", FunctionName()));
    try {
        // The local reference keeps the function alive while it runs; unlike Evaluate, this method
        // never resolves, so an unassigned call raises.
        IUserFunction fn = fFunction;
        return fn->Call(*this, context);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw EIEException(Format("%s error: %s", FunctionName(), std::string(e.what())));
    }
}

namespace {
// Recurses into nested calls and into each list element, so lists of lists are reached; other
// values hold no variables to resolve.
void ResolveNested(const TIEValue* v, uint64_t layout, const std::function<int32_t(const std::string&)>& slotOf) {
    if (!v) return;
    if (v->Is(TIEType::dtFunCall)) {
        if (TFunctionCall* inner = v->AsFunCall().Get()) inner->ResolveSlots(layout, slotOf);
    } else if (v->Is(TIEType::dtList)) {
        if (const TValueVector* list = v->RawList())
            for (int i = 0; i < list->Count(); ++i) ResolveNested((*list)[i].Get(), layout, slotOf);
    }
}
}  // namespace

void TFunctionCall::ResolveSlots(uint64_t layout, const std::function<int32_t(const std::string&)>& slotOf) {
    // One entry per argument, so fSlots[i] always pairs with fArgs[i]; -1 marks non-variables and
    // names slotOf does not know.
    fSlots.assign(fArgs.size(), -1);
    for (size_t i = 0; i < fArgs.size(); ++i) {
        const TIEValue* a = fArgs[i].Get();
        if (a && (a->Is(TIEType::dtVariable) || a->Is(TIEType::dtMultiVariable))) fSlots[i] = slotOf(a->Text());
        else ResolveNested(a, layout, slotOf);
    }
    // The mark is set only after every slot is filled, so Eval never trusts a partly filled
    // fSlots.
    fSlotLayout = layout;
}

bool TFunctionCall::Equals(const TFunctionCall& other) const {
    if (&other == this) return true;
    if (fArgs.size() != other.fArgs.size()) return false;
    // Comparing the shared name values first avoids a text compare; calls are equal only with the
    // same name, the same count and pairwise-equal arguments, and a null argument matches only a
    // null.
    if (fName != other.fName && FunctionName() != other.FunctionName()) return false;
    for (size_t i = 0; i < fArgs.size(); ++i) {
        const TIEValue* a = fArgs[i].Get();
        const TIEValue* b = other.fArgs[i].Get();
        if (!a || !b) {
            if (a != b) return false;
        } else if (!a->Equals(b)) {
            return false;
        }
    }
    return true;
}

uint32_t TFunctionCall::HashCode() const {
    // A plain sum, so the argument order does not change the hash; null arguments add nothing.
    uint32_t h = StringHash(FunctionName());
    for (const IIEValue& a : fArgs)
        if (a) h += a->HashCode();
    return h;
}

std::string TFunctionCall::PrintForm() const {
    // The attached reasoner's printer is used when there is one.
    if (fReasoner) return fReasoner->PrintCall(*this);
    return PrintCallText(*this);
}

// A static empty string lets FunctionName and Comment return a reference when no name or comment
// is held.
const std::string& TFunctionCall::NoText() noexcept {
    static const std::string none;
    return none;
}

IFunCall TFunctionCall::Clone() const {
    // The copy keeps the reasoner but not fFunction, so it resolves again on first Evaluate; its
    // fSlots are empty and its mark is 0, so variables are looked up by name.
    IFunCall copy(new TFunctionCall(fReasoner, std::string()));
    copy->fName = fName;
    if (fComment) copy->fComment = std::make_unique<std::string>(*fComment);
    copy->fTag = fTag;
    copy->fArgs.reserve(fArgs.size());
    for (const IIEValue& a : fArgs) {
        if (!a) {
            copy->fArgs.emplace_back();
        } else if (a->Is(TIEType::dtFunCall)) {
            // Nested calls are copied, not shared: a call holds per-call state.
            copy->fArgs.push_back(IIEValue(new TIEValue(a->AsFunCall()->Clone())));
        } else if (a->Immortal()) {
            // Shared constants are never changed: the copy takes the same one.
            copy->fArgs.push_back(a);
        } else if (TIEValue* shared = SharedStoredFor(a.Get())) {
            copy->fArgs.push_back(IIEValue(shared));
        } else {
            copy->fArgs.push_back(a->Clone());
        }
    }
    return copy;
}

// Strips every byte at or below space, control characters included, from both ends.
static std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

std::string PrintCallText(const TFunctionCall& call) {
    std::string out;
    if (!call.Comment().empty()) {
        // Each comment line trimmed; a line without its own ";" gets "; ".
        const std::string& c = call.Comment();
        size_t pos = 0;
        // The loop runs while pos <= size, so a trailing break yields a final empty line. For
        // example, "a\r\n;b" prints "; a" and ";b", each ending in "\r\n"; a blank line stays
        // blank.
        while (pos <= c.size()) {
            size_t nl = c.find_first_of("\r\n", pos);
            std::string line = Trim(c.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
            if (!line.empty() && line[0] != ';') line = "; " + line;
            out += line + "\r\n";
            if (nl == std::string::npos) break;
            pos = nl + 1;
            // A "\r\n" pair counts as one break, not two.
            if (c[nl] == '\r' && pos < c.size() && c[pos] == '\n') ++pos;
        }
    }
    out += "(" + call.FunctionName();
    // For these two, each argument after the first is wrapped in parentheses: an argument printing
    // "name x" appears as "(name x)".
    const bool slotStyle = call.FunctionName() == "modify" || call.FunctionName() == "duplicate";
    for (int i = 0; i < call.ArgumentCount(); ++i) {
        const IIEValue& a = call.Argument(i);
        std::string text = a ? a->PrintForm() : std::string();
        if (slotStyle && i > 0) {
            out += " (" + text + ")";
        } else {
            out += " " + text;
        }
    }
    out += ")";
    return out;
}

}  // namespace ie
