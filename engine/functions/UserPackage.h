// A package groups built-in functions and files them in every engine
// (reasoner) it serves; adding or removing a function or a reasoner keeps
// all registrations consistent.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "functions/UserFunction.h"

namespace ie {

enum class TFunctionPackage : uint8_t {
    pStandard,
    pPredicate,
    pMath,
    pMiscellaneous,
    pString,
    pObject,
    pTrigonometry,
    pBusiness,
    pFuzzyLogic,
};

class TUserPackage {
public:
    TUserPackage() = default;
    TUserPackage(const TUserPackage&) = delete;
    TUserPackage& operator=(const TUserPackage&) = delete;
    virtual ~TUserPackage();

    // Built-in packages construct and add their function objects here; the
    // base fires OnCreateFunctions.
    virtual void CreateFunctions();

    const std::vector<IUserFunction>& Functions() const noexcept { return fFunctions; }
    void AddFunction(IUserFunction fn);
    void RemoveFunction(const IUserFunction& fn);
    void ClearFunctions();
    // Empties the functions and creates them again.
    void ResetFunctions();

    void AddReasoner(IReasoner* r);
    void RemoveReasoner(IReasoner* r);
    const std::vector<IReasoner*>& Reasoners() const noexcept { return fReasoners; }

    std::function<void(TUserPackage& sender)> OnCreateFunctions;

    // Creates one function object of type F, initialised, and adds it.
    template <class F, class... Args>
    F* Add(Args&&... args) {
        auto* fn = new F(std::forward<Args>(args)...);
        AddFunction(IUserFunction(fn));
        return fn;
    }

private:
    std::vector<IUserFunction> fFunctions;
    std::vector<IReasoner*> fReasoners;
};

}  // namespace ie
