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
thread_local int gCallDepth = 0;
}  // namespace

IIEValue TIEUserFunction::Call(TFunctionCall& call, TIEContext* context) {
    const int n = call.ArgumentCount();
    if (n < fMin) throw EIEException(Format("Too few arguments for %s", fName));
    if (n > fMax) throw EIEException(Format("Too many arguments for %s", fName));
    CheckHaltRequest();
    if (gCallDepth >= kMaxCallDepth)
        throw EIEException(Format("Function calls nested deeper than %d levels: %s", kMaxCallDepth, fName));
    struct TDepth {
        TDepth() { ++gCallDepth; }
        ~TDepth() { --gCallDepth; }
    } depth;
    return Execute(call, context);
}

IIEValue TIEUserFunction::Execute(TFunctionCall&, TIEContext*) { return nullptr; }

void TIEUserFunction::SetFunctionName(const std::string& name) {
    if (name == fName) return;
    IUserFunction self(this);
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
    if (fMax < n) fMax = n;
}

void TIEUserFunction::SetMaxArgumentCount(int n) {
    if (n == fMax) return;
    fMax = n;
    if (fMin > n) fMin = n;
}

void TIEUserFunction::AddReasoner(IReasoner* r) {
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
        if (body[i] == '\n' && i > 0 && body[i - 1] == '\r') text += ";;     ";
    }
    return ";; " + fName + " function\r\n;;     " + text;
}

std::string TIEUserFunction::WriteData() const {
    return fName + "\n" + fComment + "\n" + std::to_string(fMax) + "\n" + std::to_string(fMin);
}

std::string BuildSynopsis(int m, int x, const std::string& s) {
    if (x < m || x == 0) return std::string();
    std::string out;
    int open = 0;
    if (m == 0) {
        out += "[";
        ++open;
    }
    size_t from = 0;
    for (int i = 0; i < x && i < 10; ++i) {
        std::string group = " <expression>";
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
        if (i + 1 >= m && i < x - 1) {
            out += "[";
            ++open;
        }
    }
    out.append(size_t(open), ']');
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
    if (OnCall) OnCall(*this, call, context, result);
    return result;
}

void TUserFunction::SetMinArgumentCount(int n) {
    int oldMin = fMin, oldMax = fMax;
    TIEUserFunction::SetMinArgumentCount(n);
    if (oldMin != fMin || oldMax != fMax) fArgumentString = BuildSynopsis(fMin, fMax, fArgumentString);
}

void TUserFunction::SetMaxArgumentCount(int n) {
    int oldMin = fMin, oldMax = fMax;
    TIEUserFunction::SetMaxArgumentCount(n);
    if (oldMin != fMin || oldMax != fMax) fArgumentString = BuildSynopsis(fMin, fMax, fArgumentString);
}

// ---------------------------------------------------------------- deffunction

void TInterpretedFunction::AddParameter(const std::string& name, TIEType kind) {
    if (kind != TIEType::dtAtom && kind != TIEType::dtVariable && kind != TIEType::dtMultiVariable)
        throw EIEException(Format("Invalid argument type for deffunction: \"%s\".  Expected %s", KindName(kind),
                                  KindSetText({TIEType::dtAtom, TIEType::dtVariable, TIEType::dtMultiVariable},
                                              ", ", false)));
    fParameters.push_back(IIEValue(new TIEValue(name, kind)));
    if (kind == TIEType::dtVariable) ++fSingleFieldCount;
}

void TInterpretedFunction::AddAction(IIEValue action) { fActions.push_back(std::move(action)); }

int TInterpretedFunction::MaxArgumentCount() const {
    if (fParameters.empty()) return 0;
    return fParameters.back()->Is(TIEType::dtMultiVariable) ? kUnbounded : ParameterCount();
}

void TInterpretedFunction::Discard() {
    fDiscarded = true;
    if (fRunning > 0) return;
    std::vector<IIEValue> params, actions;
    params.swap(fParameters);
    actions.swap(fActions);
}

IIEValue TInterpretedFunction::Execute(TFunctionCall& call, TIEContext* context) {
    if (call.ArgumentCount() < fSingleFieldCount) throw EIEException(Format("Too few arguments for %s", fName));
    struct TRunning {
        TInterpretedFunction& fn;
        explicit TRunning(TInterpretedFunction& f) : fn(f) { ++fn.fRunning; }
        ~TRunning() {
            if (--fn.fRunning == 0 && fn.fDiscarded) fn.Discard();
        }
    } running(*this);
    // The call's own context, a child of the caller's; it lives on the stack
    // (a call ends with its context) and has room for the parameters.
    TIEContext local(context ? context->Engine() : nullptr, context);
    TIEContext* ctx = &local;
    ctx->ReserveBindings(fParameters.size());

    struct EndGuard {
        TIEContext* c;
        bool ended = false;
        ~EndGuard() {
            if (!ended) {
                c->ResetReturn();
                c->EndChild();
            }
        }
    } guard{ctx};

    // The arguments belong to the caller: they are evaluated in its context
    // (a rule's binding references read the token under test there, and a
    // parameter never hides a caller's variable of the same name).
    TIEContext* caller = context ? context : ctx;
    int argIndex = 0;
    const int n = call.ArgumentCount();
    for (const IIEValue& p : fParameters) {
        switch (p->DType()) {
        case TIEType::dtVariable: {
            ctx->AddVariable(p->Text(), call.Eval(argIndex++, caller));
            break;
        }
        case TIEType::dtMultiVariable: {
            IValueVector rest(new TValueVector());
            for (; argIndex < n; ++argIndex) rest->Add(call.Eval(argIndex, caller));
            ctx->AddVariable(p->Text(), MakeList(rest));
            break;
        }
        default:
            ctx->AddVariable(p->Text(), NilValue());
            break;
        }
    }

    IIEValue result = NilValue();
    for (const IIEValue& action : fActions) {
        result = action ? action->Evaluate(ctx) : NilValue();
        if (ctx->ReturnFlag()) {
            result = ctx->ReturnValue() ? ctx->ReturnValue() : NilValue();
            break;
        }
    }
    if (result && (result->Is(TIEType::dtVariable) || result->Is(TIEType::dtFunCall) ||
                   result->Is(TIEType::dtMultiVariable)))
        result = result->Evaluate(ctx);
    ctx->ResetReturn();
    ctx->EndChild();
    guard.ended = true;
    return result ? result : NilValue();
}

std::string TInterpretedFunction::PrintForm() const {
    std::string out = "(deffunction " + fName + " (";
    bool first = true;
    for (const IIEValue& p : fParameters) {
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
