// The miscellaneous package: registration of its functions.
#include "packages/MiscPackage.h"

namespace ie {

namespace {

// A typed class once per member of its enumeration, up to `last`.
template <class F, class E>
void AddEach(TMiscPackage& package, E last) {
    // One instance is registered per enumerator from 0 through last inclusive. This relies on each
    // enumeration starting at 0 without gaps, with last as its final member; any enumerator past
    // last would not be registered.
    for (int i = 0; i <= int(last); ++i) package.Add<F>(E(i));
}

}  // namespace

// The engine is optional. Without one, no reasoner is added, but every function is still created.
TMiscPackage::TMiscPackage(IReasoner* engine) {
    if (engine) AddReasoner(engine);
    CreateFunctions();
}

void TMiscPackage::CreateFunctions() {
    // Each AddEach passes the final member of its enumeration, so every variant is registered. For
    // example, sfIsDefTemplate gives seven is-struct functions.
    AddEach<TIsIEStructFunction>(*this, TIsIEStructFunctionType::sfIsDefTemplate);
    AddEach<TUndefFunction>(*this, TUndefFunctionType::ufType);
    AddEach<TListConstructsFunction>(*this, TListConstructsFunctionType::lcDefTypes);
    AddEach<TListVariablesFunction>(*this, TListVariablesFunctionType::lvBindings);
    Add<TAgendaFunction>();
    Add<TFactsFunction>();
    Add<TRulesFunction>();
    AddEach<TPrettyPrintFunction>(*this, TPrettyPrintFunctionType::ppfDefType);
    Add<TParseFunction>();
    Add<TGuardFunction>();
    Add<TSetGenFunction>();
    Add<TSetResetGlobalsFunction>();
    // ccSetDynamic is the last member, so both getters and both setters are registered.
    AddEach<TConstraintCheckingFunction>(*this, TConstraintCheckingFunctionType::ccSetDynamic);
    AddEach<TSystemDateTimeFunction>(*this, TSystemDateTimeFunctionType::sdtTime);
    Add<TTimeFunction>();
    AddEach<TDateTimeStringFunction>(*this, TDateTimeStringFunctionType::dtsDateTimeStrFormat);
    AddEach<TDecodeDateTimeFunction>(*this, TDecodeDateTimeFunctionType::ddtMillisecond);
    AddEach<TEncodeDateTimeFunction>(*this, TEncodeDateTimeFunctionType::edtTime);
    Add<TInputBoxFunction>();
    Add<TInputQueryFunction>();
    Add<TMessageDlgFunction>();
    Add<TShowMessageFunction>();
    // The base class's CreateFunctions runs after every function of this package has been added.
    TUserPackage::CreateFunctions();
}

}  // namespace ie
