/*
 * Runs function objects and keeps each reasoner's function table in step with them. Call checks
 * the argument count, the thread's halt request and a thread-local nesting depth, then hands the
 * raw call to Execute, which host callbacks and deffunctions override. Renaming and the reasoner
 * list re-file the function wherever it is registered. A deffunction prepares once after each
 * change to fix its parameters' binding positions. Each call then evaluates the arguments in the
 * caller's context, binds them into a child context that is reused per nesting depth, and runs the
 * actions in order.
 */
#include "functions/UserFunction.h"

#include "core/Context.h"
#include "functions/FunctionCall.h"
#include "functions/HaltRequest.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/ValueVector.h"

namespace ie {

namespace {
// Calls nest through recursion (a deffunction calling itself); the limit
// turns runaway recursion into an error instead of a stack overflow.
constexpr int kMaxCallDepth = 512;
// thread_local, so each thread counts only its own nesting.
thread_local int gCallDepth = 0;
}  // namespace

IIEValue TIEUserFunction::Call(TFunctionCall& call, TIEContext* context) {
    const int n = call.ArgumentCount();
    // These checks use the stored fMin and fMax, not the virtual counts, which is why
    // TInterpretedFunction::Execute checks its own minimum again.
    if (n < fMin) throw EIEException(Format("Too few arguments for %s", fName));
    if (n > fMax) throw EIEException(Format("Too many arguments for %s", fName));
    CheckHaltRequest();
    if (gCallDepth >= kMaxCallDepth)
        throw EIEException(Format("Function calls nested deeper than %d levels: %s", kMaxCallDepth, fName));
    // The destructor lowers the depth even when Execute throws.
    struct TDepth {
        TDepth() { ++gCallDepth; }
        ~TDepth() { --gCallDepth; }
    } depth;
    return Execute(call, context);
}

// The base answers a null value.
IIEValue TIEUserFunction::Execute(TFunctionCall&, TIEContext*) { return nullptr; }

void TIEUserFunction::SetFunctionName(const std::string& name) {
    if (name == fName) return;
    // Holds a reference so the function survives while reasoners remove it.
    IUserFunction self(this);
    // The loops walk a copy, so a change to fReasoners during these calls does not disturb them.
    std::vector<IReasoner*> filed = fReasoners;
    for (IReasoner* r : filed)
        if (!fName.empty()) r->RemoveUserFunction(self);
    fName = name;
    for (IReasoner* r : filed)
        if (!fName.empty()) r->AddUserFunction(self);
}

void TIEUserFunction::SetMinArgumentCount(int n) {
    if (n == fMin) return;
    fMin = n;
    // Minimum 0 and maximum 2, then SetMinArgumentCount(3), gives 3 and 3.
    if (fMax < n) fMax = n;
}

void TIEUserFunction::SetMaxArgumentCount(int n) {
    if (n == fMax) return;
    fMax = n;
    if (fMin > n) fMin = n;
}

void TIEUserFunction::AddReasoner(IReasoner* r) {
    // A null or already listed reasoner is ignored, so each reasoner is filed at most once.
    if (!r || IndexOfReasoner(r) >= 0) return;
    fReasoners.push_back(r);
    if (!fName.empty()) r->AddUserFunction(IUserFunction(this));
}

void TIEUserFunction::RemoveReasoner(IReasoner* r) {
    int i = IndexOfReasoner(r);
    if (i < 0) return;
    fReasoners.erase(fReasoners.begin() + i);
    if (!fName.empty()) r->RemoveUserFunction(IUserFunction(this));
}

void TIEUserFunction::ClearReasoners() {
    // Keeps the function alive until the last reasoner has dropped it.
    IUserFunction keep(this);
    while (!fReasoners.empty()) RemoveReasoner(fReasoners.back());
}

int TIEUserFunction::IndexOfReasoner(const IReasoner* r) const {
    for (size_t i = 0; i < fReasoners.size(); ++i)
        if (fReasoners[i] == r) return int(i);
    return -1;
}

static std::string TrimText(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

std::string TIEUserFunction::PrintForm() const {
    const std::string args = TrimText(fArgumentString);
    const std::string synopsis = args.empty() ? "(" + fName + ")" : "(" + fName + " " + args + ")";
    std::string body = fComment + "\r\n" + "     syntax: " + synopsis;
    std::string text;
    for (size_t i = 0; i < body.size(); ++i) {
        text += body[i];
        // A ";;     " prefix goes after each "\r\n", so every printed line is a comment line.
        if (body[i] == '\n' && i > 0 && body[i - 1] == '\r') text += ";;     ";
    }
    return ";; " + fName + " function\r\n;;     " + text;
}

std::string TIEUserFunction::WriteData() const {
    // Newline-separated, with the maximum before the minimum.
    return fName + "\n" + fComment + "\n" + std::to_string(fMax) + "\n" + std::to_string(fMin);
}

// Example: m=1, x=2, s="<a> <b>" gives " <a>", then "[", then " <b>", and after the closing
// bracket and the trim, "<a>[ <b>]". m=0, x=1, s="" gives "[ <expression>]".
std::string BuildSynopsis(int m, int x, const std::string& s) {
    if (x < m || x == 0) return std::string();
    std::string out;
    int open = 0;
    if (m == 0) {
        out += "[";
        ++open;
    }
    size_t from = 0;
    // At most ten groups are written, so an unbounded maximum shows ten.
    for (int i = 0; i < x && i < 10; ++i) {
        std::string group = " <expression>";
        // The bracketed groups of the old text are reused in order; once they run out, "
        // <expression>" fills in.
        size_t lt = s.find('<', from);
        if (lt != std::string::npos) {
            size_t gt = s.find('>', lt);
            if (gt != std::string::npos) {
                group = s.substr(lt, gt - lt + 1);
                from = gt + 1;
            } else {
                from = s.size();
            }
        } else {
            from = s.size();
        }
        out += " " + TrimText(group);
        // Each group after the first m opens an optional bracket, and all of them are closed at
        // the end.
        if (i + 1 >= m && i < x - 1) {
            out += "[";
            ++open;
        }
    }
    out.append(size_t(open), ']');
    // Drops the leading space the first group brought.
    size_t b = out.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : out.substr(b);
}

TUserFunction::TUserFunction(std::string name, TCallEvent onCall, int minCount, int maxCount)
    : OnCall(std::move(onCall)) {
    fName = std::move(name);
    fMin = minCount;
    fMax = maxCount;
}

IIEValue TUserFunction::Execute(TFunctionCall& call, TIEContext* context) {
    IIEValue result = NilValue();
    // With no callback, or one that leaves it alone, the result stays nil.
    if (OnCall) OnCall(*this, call, context, result);
    return result;
}

void TUserFunction::SetMinArgumentCount(int n) {
    int oldMin = fMin, oldMax = fMax;
    TIEUserFunction::SetMinArgumentCount(n);
    // The synopsis is rebuilt only when a count changed, from the old synopsis.
    if (oldMin != fMin || oldMax != fMax) fArgumentString = BuildSynopsis(fMin, fMax, fArgumentString);
}

void TUserFunction::SetMaxArgumentCount(int n) {
    int oldMin = fMin, oldMax = fMax;
    TIEUserFunction::SetMaxArgumentCount(n);
    if (oldMin != fMin || oldMax != fMax) fArgumentString = BuildSynopsis(fMin, fMax, fArgumentString);
}

// ---------------------------------------------------------------- deffunction

namespace {
// Contexts kept per function: one for each of the first nesting depths.
constexpr int kKeptContexts = 8;
}  // namespace

TInterpretedFunction::TInterpretedFunction() = default;
TInterpretedFunction::TInterpretedFunction(const std::string& name) { fName = name; }
TInterpretedFunction::~TInterpretedFunction() = default;

void TInterpretedFunction::AddParameter(const std::string& name, TIEType kind) {
    if (kind != TIEType::dtAtom && kind != TIEType::dtVariable && kind != TIEType::dtMultiVariable)
        throw EIEException(Format("Invalid argument type for deffunction: \"%s\".  Expected %s", KindName(kind),
                                  KindSetText({TIEType::dtAtom, TIEType::dtVariable, TIEType::dtMultiVariable},
                                              ", ", false)));
    fParameters.push_back(IIEValue(new TIEValue(name, kind)));
    // Only single-field variables count toward the minimum Execute checks; atoms and the
    // multifield parameter add none.
    if (kind == TIEType::dtVariable) ++fSingleFieldCount;
    // Any change forces Prepare to run again on the next call.
    fPrepared = false;
}

void TInterpretedFunction::AddAction(IIEValue action) {
    fActions.push_back(std::move(action));
    fPrepared = false;
}

int TInterpretedFunction::MaxArgumentCount() const {
    if (fParameters.empty()) return 0;
    // A trailing multifield parameter takes any number of arguments.
    return fParameters.back()->Is(TIEType::dtMultiVariable) ? kUnbounded : ParameterCount();
}

void TInterpretedFunction::Discard() {
    fDiscarded = true;
    // While a call is running, only the flag is set; the guard in Execute calls Discard again when
    // the last activation ends.
    if (fRunning > 0) return;
    std::vector<IIEValue> params, actions;
    // Swapping into locals empties the members first, and the old values are released only when
    // the locals go out of scope.
    params.swap(fParameters);
    actions.swap(fActions);
    fKept.clear();
    fPrepared = false;
}

// A call's context holds the parameters first, in order, so an action's
// reference to a parameter reads it by position (TFunctionCall::Eval). When
// two parameters share a name the later one replaces the earlier, and the
// positions do not hold: every variable is then looked up by name.
void TInterpretedFunction::Prepare() {
    fPrepared = true;
    // With a repeated name, the layout stays 0 and only lookup by name is used.
    fLayout = 0;
    for (size_t i = 0; i < fParameters.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (fParameters[i]->Text() == fParameters[j]->Text()) return;
    // A fresh serial, so slots resolved for an earlier parameter list never match.
    fLayout = TIEContext::NewSlotLayout();
    auto slotOf = [this](const std::string& name) -> int32_t {
        for (size_t i = 0; i < fParameters.size(); ++i)
            if (fParameters[i]->Text() == name) return int32_t(i);
        return -1;
    };
    for (const IIEValue& action : fActions)
        if (action && action->Is(TIEType::dtFunCall))
            if (TFunctionCall* call = action->AsFunCall().Get()) call->ResolveSlots(fLayout, slotOf);
}

// The arguments belong to the caller: they are evaluated in its context (a
// rule's binding references read the token under test there, and a
// parameter never hides a caller's variable of the same name). In place: the
// context holds one binding per parameter already, whose value is replaced.
void TInterpretedFunction::BindParameters(TIEContext& ctx, TFunctionCall& call, TIEContext* caller, bool inPlace) {
    int argIndex = 0;
    const int n = call.ArgumentCount();
    size_t k = 0;
    auto bind = [&](const IIEValue& p, IIEValue&& v) {
        // Binding k is parameter k, the same position slotOf assigned.
        if (inPlace) ctx.Bindings()[k]->Value = std::move(v);
        else if (fLayout) ctx.AppendVariable(p->Text(), std::move(v));
        else ctx.AddVariable(p->Text(), std::move(v));
        ++k;
    };
    for (const IIEValue& p : fParameters) {
        switch (p->DType()) {
        case TIEType::dtVariable: bind(p, call.Eval(argIndex++, caller)); break;
        case TIEType::dtMultiVariable: {
            IValueVector rest(new TValueVector());
            // The multifield takes every remaining argument: with parameters (?a $?r) and three
            // arguments, ?a gets the first and ?r a list of the other two.
            for (; argIndex < n; ++argIndex) rest->Add(call.Eval(argIndex, caller));
            bind(p, MakeList(rest));
            break;
        }
        // An atom parameter binds nil and consumes no argument.
        default: bind(p, IIEValue(NilValue())); break;
        }
    }
}

IIEValue TInterpretedFunction::RunActions(TIEContext& ctx) {
    IIEValue result = NilValue();
    for (const IIEValue& action : fActions) {
        result = action ? action->Evaluate(&ctx) : NilValue();
        // A return ends the actions at once; a null return value becomes nil.
        if (ctx.ReturnFlag()) {
            result = ctx.ReturnValue() ? ctx.ReturnValue() : NilValue();
            break;
        }
    }
    // A final value that is still a variable or call is evaluated while the parameters are bound,
    // because TEnd clears them only after RunActions returns.
    if (result && (result->Is(TIEType::dtVariable) || result->Is(TIEType::dtFunCall) ||
                   result->Is(TIEType::dtMultiVariable)))
        result = result->Evaluate(&ctx);
    return result ? result : NilValue();
}

IIEValue TInterpretedFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // Needed because Call checked only the stored counts.
    if (call.ArgumentCount() < fSingleFieldCount) throw EIEException(Format("Too few arguments for %s", fName));
    struct TRunning {
        TInterpretedFunction& fn;
        explicit TRunning(TInterpretedFunction& f) : fn(f) { ++fn.fRunning; }
        ~TRunning() {
            // The last activation to end performs a deferred Discard.
            if (--fn.fRunning == 0 && fn.fDiscarded) fn.Discard();
        }
    } running(*this);
    if (!fPrepared) Prepare();
    TInferenceEngine* engine = context ? context->Engine() : nullptr;
    const size_t params = fParameters.size();

    // The call's own context is a child of the caller's. Calls of this
    // function nest strictly, so the depth picks the kept context; it still
    // holds the parameters' bindings when its last call left them in place
    // (the layout mark survives only that), and only their values change.
    const int depth = fRunning - 1;
    // Declared before end, so TEnd's destructor uses the context before an owned one is freed;
    // running is destroyed last, so a deferred Discard clears fKept only after that.
    std::unique_ptr<TIEContext> own;
    TIEContext* ctx;
    // A recursion three deep runs its innermost call at depth 2 with fKept[2]. The ninth nested
    // level, or any call with layout 0, gets a fresh context.
    if (fLayout != 0 && depth < kKeptContexts) {
        if (size_t(depth) >= fKept.size()) fKept.resize(size_t(depth) + 1);
        std::unique_ptr<TIEContext>& kept = fKept[size_t(depth)];
        if (kept) kept->Reattach(engine, context);
        else kept = std::make_unique<TIEContext>(engine, context);
        ctx = kept.get();
    } else {
        own = std::make_unique<TIEContext>(engine, context);
        ctx = own.get();
    }
    // In place only when this context was last left by a call of this same preparation, with
    // exactly one binding per parameter.
    const bool inPlace = params > 0 && ctx->SlotLayout() == fLayout && fLayout != 0 && ctx->Bindings().size() == params;
    if (!inPlace) {
        ctx->ClearBindings();
        ctx->ReserveBindings(params);
    }

    // Ends the call, also when an action raises: the return state goes to
    // the caller (cleared), and the values and the variables the actions
    // added are let go.
    struct TEnd {
        TIEContext* ctx;
        size_t params;
        ~TEnd() {
            ctx->ResetReturn();
            ctx->EndChild();
            // Truncating drops the variables the actions added, and nulling the values keeps the
            // bindings for the next in-place call.
            ctx->TruncateBindings(params);
            for (const auto& b : ctx->Bindings()) b->Value = nullptr;
        }
    } end{ctx, params};

    // Without a caller context, the arguments are evaluated in the new context.
    BindParameters(*ctx, call, context ? context : ctx, inPlace);
    // Marked after binding, so the next call at this depth finds the layout and binds in place.
    ctx->SetSlotLayout(fLayout);
    return RunActions(*ctx);
}

std::string TInterpretedFunction::PrintForm() const {
    std::string out = "(deffunction " + fName + " (";
    bool first = true;
    for (const IIEValue& p : fParameters) {
        // Atom parameters print as empty text.
        std::string text = p->Is(TIEType::dtAtom) ? std::string() : p->PrintForm();
        if (!first) out += " ";
        out += text;
        first = false;
    }
    out += ")\r\n";
    if (!fComment.empty()) out += "    \"" + fComment + "\"\r\n";
    for (const IIEValue& a : fActions) out += "    " + (a ? a->PrintForm() : std::string()) + "\r\n";
    out += ")\r\n";
    return out;
}

}  // namespace ie
