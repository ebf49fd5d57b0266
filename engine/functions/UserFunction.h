// Function objects: the keyword, argument counts, help texts and the code a
// call runs. Built-in functions derive from TIEUserFunction and override
// Initialize and Execute; `deffunction`s are TInterpretedFunction.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "values/Value.h"

namespace ie {

class TIEUserFunction;
class TFunctionCall;
class TIEContext;
class TIEDefinedType;

using IUserFunction = TRef<TIEUserFunction>;

// How functions and calls talk to an engine (implemented by the engine).
class IReasoner {
public:
    virtual ~IReasoner() = default;
    virtual std::string PrintCall(const TFunctionCall& call) = 0;
    virtual std::string PrintUserFunction(const TIEUserFunction& fn) = 0;
    virtual void AddUserFunction(const IUserFunction& fn) = 0;
    virtual void RemoveUserFunction(const IUserFunction& fn) = 0;
    virtual int FunctionCount() const = 0;
    // Exact, case-sensitive lookup.
    virtual bool FindFunction(const std::string& name, IUserFunction& out) const = 0;
};

class TIEUserFunction : public TCounted {
public:
    static constexpr int kUnbounded = INT32_MAX;

    TIEUserFunction() = default;
    ~TIEUserFunction() override = default;

    // Checks the argument count and runs Execute with the raw call.
    IIEValue Call(TFunctionCall& call, TIEContext* context);
    // The function's code; the base returns no value.
    virtual IIEValue Execute(TFunctionCall& call, TIEContext* context);

    const std::string& FunctionName() const noexcept { return fName; }
    // Renaming re-files the function in every reasoner.
    virtual void SetFunctionName(const std::string& name);
    const std::string& Comment() const noexcept { return fComment; }
    void SetComment(const std::string& c) { fComment = c; }
    const std::string& ArgumentString() const noexcept { return fArgumentString; }
    virtual void SetArgumentString(const std::string& s) { fArgumentString = s; }

    // The stored counts (a call is checked against these).
    int StoredMinArgumentCount() const noexcept { return fMin; }
    int StoredMaxArgumentCount() const noexcept { return fMax; }
    virtual int MinArgumentCount() const { return fMin; }
    virtual int MaxArgumentCount() const { return fMax; }
    // Raising the minimum past the maximum raises the maximum too, and the reverse.
    virtual void SetMinArgumentCount(int n);
    virtual void SetMaxArgumentCount(int n);

    // Reasoners (engines) the function is filed in.
    void AddReasoner(IReasoner* r);
    void RemoveReasoner(IReasoner* r);
    void ClearReasoners();
    int ReasonerCount() const noexcept { return int(fReasoners.size()); }
    IReasoner* Reasoner(int i) const { return fReasoners[size_t(i)]; }
    int IndexOfReasoner(const IReasoner* r) const;

    // Printed form: the comment block of a built-in function; a deffunction
    // prints its definition.
    virtual std::string PrintForm() const;
    virtual bool IsInterpreted() const { return false; }

    // The function's name, comment and counts as streamed data.
    std::string WriteData() const;

protected:
    std::string fName;
    int fMin = 0;
    int fMax = kUnbounded;
    std::string fComment;
    std::string fArgumentString;

private:
    std::vector<IReasoner*> fReasoners;
};

// Builds the synopsis of a function with counts m..x from an old synopsis.
std::string BuildSynopsis(int minCount, int maxCount, const std::string& old);

// A function given by a host callback (the component form of a user function).
using TCallEvent = std::function<void(TIEUserFunction& sender, TFunctionCall& call, TIEContext* context,
                                      IIEValue& result)>;

class TUserFunction : public TIEUserFunction {
public:
    TUserFunction() = default;
    TUserFunction(std::string name, TCallEvent onCall, int minCount = 0, int maxCount = kUnbounded);

    IIEValue Execute(TFunctionCall& call, TIEContext* context) override;
    void SetMinArgumentCount(int n) override;
    void SetMaxArgumentCount(int n) override;

    TCallEvent OnCall;
};

// A function defined in the rule language with `deffunction`.
class TInterpretedFunction : public TIEUserFunction {
public:
    TInterpretedFunction();
    explicit TInterpretedFunction(const std::string& name);
    ~TInterpretedFunction() override;

    // kind: dtAtom, dtVariable or dtMultiVariable.
    void AddParameter(const std::string& name, TIEType kind);
    void AddAction(IIEValue action);
    int ParameterCount() const { return int(fParameters.size()); }
    const IIEValue& Parameter(int i) const { return fParameters[size_t(i)]; }
    int ActionCount() const { return int(fActions.size()); }
    const IIEValue& Action(int i) const { return fActions[size_t(i)]; }

    // Drops the parameters and actions (when the engine is cleared): a call
    // inside the actions may hold this function, a cycle only this breaks.
    // A running function drops them when its last activation ends.
    void Discard();

    int MinArgumentCount() const override { return ParameterCount(); }
    int MaxArgumentCount() const override;
    IIEValue Execute(TFunctionCall& call, TIEContext* context) override;
    std::string PrintForm() const override;
    bool IsInterpreted() const override { return true; }

private:
    // Fixes where the parameters sit in a call's context and resolves the
    // actions' references to them (once, and again after a change).
    void Prepare();
    void BindParameters(TIEContext& ctx, TFunctionCall& call, TIEContext* caller, bool inPlace);
    IIEValue RunActions(TIEContext& ctx);

    std::vector<IIEValue> fParameters;
    std::vector<IIEValue> fActions;
    int fSingleFieldCount = 0;
    int fRunning = 0;
    bool fDiscarded = false;
    bool fPrepared = false;
    // The layout serial of the parameters' positions (0: names repeat, every
    // variable is looked up by name).
    uint64_t fLayout = 0;
    // One context per nesting depth of this function's calls (the first
    // few), kept with the parameters' bindings so that the next call at that
    // depth only refills their values.
    std::vector<std::unique_ptr<TIEContext>> fKept;
};

}  // namespace ie
