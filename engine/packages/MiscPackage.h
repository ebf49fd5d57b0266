// The miscellaneous package (`pMiscellaneous`): introspection, listing,
// pretty-printing and removal of constructs (MiscConstructs.cpp); parse,
// guard, setgen and the engine switches (MiscControl.cpp); dates and times
// (MiscDateTime.cpp); dialogs through the host's hooks (MiscDialogs.cpp).
// Functions that differ only by what they act on share a class and a type.
#pragma once

#include <string>

#include "functions/UserPackage.h"
#include "packages/PackageFunction.h"

namespace ie {

// A class of functions selected by an enumeration value.
template <class E>
class TTypedFunction : public TIEUserFunction {
public:
    // The selector is fixed at construction. Execute and the derived constructors branch on it to
    // pick the variant's name and behavior.
    explicit TTypedFunction(E type) : fType(type) {}
    E FunctionType() const noexcept { return fType; }

protected:
    E fType;
};

// Each use declares a class whose constructor takes one enumeration value and that overrides
// Execute. A separate instance exists per value.
#define IE_DECLARE_TYPED_FUNCTION(Class, Enum)                              \
    class Class : public TTypedFunction<Enum> {                             \
    public:                                                                 \
        explicit Class(Enum type);                                          \
        IIEValue Execute(TFunctionCall& call, TIEContext* context) override; \
    }

// ---- constructs
enum class TIsIEStructFunctionType : uint8_t {
    sfIsBinding,
    sfIsDefType,
    sfIsDefFunction,
    sfIsDefGlobal,
    sfIsDefRule,
    sfIsDefFacts,
    sfIsDefTemplate,
};
enum class TUndefFunctionType : uint8_t { ufRule, ufFacts, ufFunction, ufTemplate, ufType };
enum class TListConstructsFunctionType : uint8_t { lcDefRules, lcDefTemplates, lcDefFacts, lcDefFunctions, lcDefTypes };
enum class TListVariablesFunctionType : uint8_t { lvDefGlobals, lvBindings };
enum class TPrettyPrintFunctionType : uint8_t { ppfFactSet, ppfUserFunction, ppfFactTemplate, ppfRule, ppfDefType };

IE_DECLARE_TYPED_FUNCTION(TIsIEStructFunction, TIsIEStructFunctionType);
IE_DECLARE_TYPED_FUNCTION(TUndefFunction, TUndefFunctionType);
IE_DECLARE_TYPED_FUNCTION(TListConstructsFunction, TListConstructsFunctionType);
IE_DECLARE_TYPED_FUNCTION(TListVariablesFunction, TListVariablesFunctionType);
IE_DECLARE_TYPED_FUNCTION(TPrettyPrintFunction, TPrettyPrintFunctionType);
IE_DECLARE_FUNCTION(TAgendaFunction);
IE_DECLARE_FUNCTION(TFactsFunction);
IE_DECLARE_FUNCTION(TRulesFunction);

// ---- control and engine switches
enum class TConstraintCheckingFunctionType : uint8_t { ccGetStatic, ccGetDynamic, ccSetStatic, ccSetDynamic };

IE_DECLARE_FUNCTION(TParseFunction);
IE_DECLARE_FUNCTION(TGuardFunction);
IE_DECLARE_FUNCTION(TSetGenFunction);
IE_DECLARE_FUNCTION(TSetResetGlobalsFunction);
IE_DECLARE_TYPED_FUNCTION(TConstraintCheckingFunction, TConstraintCheckingFunctionType);

// ---- dates and times
enum class TSystemDateTimeFunctionType : uint8_t { sdtDateTime, sdtDate, sdtTime };
// The text-to-date variants must stay first, because the constructor tests `<= dtsStrTime` to
// choose the argument text. dtsDateTimeStrFormat must stay last for the two-argument limit and
// registration.
enum class TDateTimeStringFunctionType : uint8_t {
    dtsStrDateTime,
    dtsStrDate,
    dtsStrTime,
    dtsDateTimeStr,
    dtsDateStr,
    dtsTimeStr,
    dtsDateTimeStrFormat,
};
// Year, month and day must stay before the time parts, because Execute tests `<= ddtDay` to choose
// date decoding.
enum class TDecodeDateTimeFunctionType : uint8_t {
    ddtYear,
    ddtMonth,
    ddtDay,
    ddtHour,
    ddtMinute,
    ddtSecond,
    ddtMillisecond,
};
// encode-date is the first variant and encode-time the second. The second is also the last member,
// passed to registration.
enum class TEncodeDateTimeFunctionType : uint8_t { edtDate, edtTime };

IE_DECLARE_TYPED_FUNCTION(TSystemDateTimeFunction, TSystemDateTimeFunctionType);
IE_DECLARE_FUNCTION(TTimeFunction);
IE_DECLARE_TYPED_FUNCTION(TDateTimeStringFunction, TDateTimeStringFunctionType);
IE_DECLARE_TYPED_FUNCTION(TDecodeDateTimeFunction, TDecodeDateTimeFunctionType);
IE_DECLARE_TYPED_FUNCTION(TEncodeDateTimeFunction, TEncodeDateTimeFunctionType);

// ---- dialogs
IE_DECLARE_FUNCTION(TInputBoxFunction);
IE_DECLARE_FUNCTION(TInputQueryFunction);
IE_DECLARE_FUNCTION(TMessageDlgFunction);
IE_DECLARE_FUNCTION(TShowMessageFunction);

// Its functions are created in the constructor, and the reasoner is added before them when one is
// given.
class TMiscPackage : public TUserPackage {
public:
    explicit TMiscPackage(IReasoner* engine = nullptr);
    void CreateFunctions() override;
};

}  // namespace ie
