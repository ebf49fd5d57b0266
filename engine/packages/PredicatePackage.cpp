/*
 * Implements the predicate functions. evenp and oddp test the low bit of their argument's integer
 * value, and get-type answers the kind name of a value as a symbol. One class,
 * TVerifyTypePFunction, serves every kind test by holding a set of kinds and checking the
 * evaluated argument's kind against it. Each Execute evaluates its single argument once. The
 * package's CreateFunctions adds the three fixed functions, then ten named kind tests, each with
 * its own set, and only then the base package's functions.
 */
#include "packages/PredicatePackage.h"

#include "values/Format.h"

namespace ie {

TEvenPFunction::TEvenPFunction() {
    fName = "evenp";
    fComment = "Returns TRUE if its only argument is even, else FALSE";
    fArgumentString = " <numeric-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TEvenPFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // The argument is converted with AsInteger and its low bit is tested: 6 & 1 is 0, so TRUE; 7 &
    // 1 is 1, so FALSE.
    return BoolValue((call.Eval(0, context)->AsInteger() & 1) == 0);
}

TOddPFunction::TOddPFunction() {
    fName = "oddp";
    fComment = "Returns TRUE if its only argument is odd, else FALSE";
    fArgumentString = " <numeric-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TOddPFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // Two's complement: the low bit is set for negative odd numbers too.
    return BoolValue((call.Eval(0, context)->AsInteger() & 1) != 0);
}

TGetValueTypeFunction::TGetValueTypeFunction() {
    fName = "get-type";
    fComment = "Returns the name of the type of its only argument as a symbol";
    fArgumentString = " <expression> ";
    fMin = 1;
    fMax = 1;
}

IIEValue TGetValueTypeFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // The kind name is made into an atom, so the result is a symbol rather than a string.
    return MakeAtom(KindName(call.Eval(0, context)->DType()));
}

// ---------------------------------------------------------------- kind tests

TVerifyTypePFunction::TVerifyTypePFunction() {
    // The default constructor leaves the name unset and the kind set empty, so its help lists NONE
    // until a set is given and SetFunctionName rebuilds the text.
    fMin = 1;
    fMax = 1;
    RebuildHelp();
}

TVerifyTypePFunction::TVerifyTypePFunction(const std::string& name, TIETypes valueTypes)
    : fValueTypes(valueTypes) {
    fName = name;
    fMin = 1;
    fMax = 1;
    RebuildHelp();
}

IIEValue TVerifyTypePFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // Only membership of the kind is checked: (numberp 5) and (numberp 2.5) are TRUE, while
    // (numberp "5") is FALSE because a string's kind is not in the set.
    return BoolValue(fValueTypes.Contains(call.Eval(0, context)->DType()));
}

void TVerifyTypePFunction::SetFunctionName(const std::string& name) {
    TIEUserFunction::SetFunctionName(name);
    RebuildHelp();
}

// Both help fields are built from fValueTypes alone; the function name takes no part in the text.
void TVerifyTypePFunction::RebuildHelp() {
    const std::string kinds = fValueTypes.Empty() ? std::string("NONE") : KindSetText(fValueTypes, ", ", false);
    fComment = Format("Returns TRUE if the argument is of the following type(s): %s.  "
                      "If the argument is any other type, FALSE is returned",
                      kinds);
    fArgumentString = " <expression>";
}

std::string TVerifyTypePFunction::WriteData() const {
    // The mask follows the base data on its own line, written as a signed 32-bit decimal.
    return TIEUserFunction::WriteData() + "\n" + std::to_string(int32_t(fValueTypes.Bits()));
}

void TVerifyTypePFunction::Assign(const TVerifyTypePFunction& source) {
    if (&source == this) return;
    // fValueTypes is copied first, so the help rebuild inside SetFunctionName uses the source's
    // set. The source's own comment and synopsis then overwrite the rebuilt text.
    fValueTypes = source.fValueTypes;
    SetFunctionName(source.FunctionName());
    fComment = source.fComment;
    fArgumentString = source.fArgumentString;
    fMin = source.fMin;
    fMax = source.fMax;
}

// ---------------------------------------------------------------- package

TPredicatePackage::TPredicatePackage(IReasoner* engine) {
    if (engine) AddReasoner(engine);
    CreateFunctions();
}

void TPredicatePackage::CreateFunctions() {
    using K = TIEType;
    Add<TEvenPFunction>();
    Add<TOddPFunction>();
    Add<TGetValueTypeFunction>();
    Add<TVerifyTypePFunction>("lexemep", TIETypes{K::dtAtom, K::dtString});
    Add<TVerifyTypePFunction>("numberp", TIETypes{K::dtInteger, K::dtFloat});
    Add<TVerifyTypePFunction>("floatp", TIETypes{K::dtFloat});
    Add<TVerifyTypePFunction>("fuzzyp", TIETypes{K::dtFuzzy});
    Add<TVerifyTypePFunction>("integerp", TIETypes{K::dtInteger});
    Add<TVerifyTypePFunction>("stringp", TIETypes{K::dtString});
    Add<TVerifyTypePFunction>("symbolp", TIETypes{K::dtAtom});
    Add<TVerifyTypePFunction>("multifieldp", TIETypes{K::dtList});
    Add<TVerifyTypePFunction>("external-addressp", TIETypes{K::dtExternalAddress});
    Add<TVerifyTypePFunction>("objectp", TIETypes{K::dtObject});
    TUserPackage::CreateFunctions();
}

}  // namespace ie
