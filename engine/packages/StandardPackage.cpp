// The standard package: registration of its functions and the helpers they share.
#include "packages/StandardPackage.h"

#include "core/Context.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/ValueVector.h"

namespace ie {

TStandardPackage::TStandardPackage(IReasoner* engine) {
    // Only a given engine is added as a reasoner; the functions are created either way, so a
    // package built without an engine still holds all of them.
    if (engine) AddReasoner(engine);
    CreateFunctions();
}

void TStandardPackage::CreateFunctions() {
    // Alphabetical order of class name; a new function is inserted in its place.
    Add<TAndFunction>();
    Add<TAssertFunction>();
    Add<TAssertStringFunction>();
    Add<TBatchFunction>();
    Add<TBindFunction>();
    Add<TClearFunction>();
    Add<TClearStorageFunction>();
    Add<TCloseFunction>();
    Add<TDoBackwardChainingFunction>();
    Add<TDribbleOffFunction>();
    Add<TDribbleOnFunction>();
    Add<TDuplicateFunction>();
    Add<TEqFunction>();
    Add<TEqStarFunction>();
    Add<TEqualsFunction>();
    Add<TExitFunction>();
    Add<TExtractGlobalFunction>();
    Add<TFetchFunction>();
    Add<TForEachFunction>();
    Add<TFormatFunction>();
    Add<TGenSymStarFunction>();
    Add<TGetFactDuplicationFunction>();
    Add<TGetSlotValueFunction>();
    Add<TGtFunction>();
    Add<TGtOrEqFunction>();
    Add<THaltFunction>();
    Add<TIfFunction>();
    Add<TLoadFactsFunction>();
    Add<TLoadFunction>();
    Add<TLtFunction>();
    Add<TLtOrEqFunction>();
    Add<TModifyFunction>();
    Add<TNeqFunction>();
    Add<TNotEqualsFunction>();
    Add<TNotFunction>();
    Add<TOpenFunction>();
    Add<TOrFunction>();
    Add<TPrintOutFunction>();
    Add<TReadFunction>();
    Add<TReadLineFunction>();
    Add<TRemoveFunction>();
    Add<TRenameFunction>();
    Add<TResetFunction>();
    Add<TRetractFunction>();
    Add<TRetractStringFunction>();
    Add<TReturnFunction>();
    Add<TRunFunction>();
    Add<TSaveFactsFunction>();
    Add<TSaveFunction>();
    Add<TSetFactDuplicationFunction>();
    Add<TStoreFunction>();
    Add<TThrowFunction>();
    Add<TTryFunction>();
    Add<TUnwatchFunction>();
    Add<TVersionFunction>();
    Add<TWatchFunction>();
    Add<TWhileFunction>();
    // The multifield functions, also alphabetically.
    Add<TCreateMFFunction>();
    Add<TDeleteMFFunction>();
    Add<TExplodeMFFunction>();
    Add<TFirstMFFunction>();
    Add<TImplodeMFFunction>();
    Add<TInsertMFFunction>();
    Add<TLengthMFFunction>();
    Add<TMemberFunction>();
    Add<TMemberMFFunction>();
    Add<TNthMFFunction>();
    Add<TReplaceMFFunction>();
    Add<TRestMFFunction>();
    Add<TSubSeqMFFunction>();
    Add<TSubSetpMFFunction>();
    // The base class's CreateFunctions runs after every Add above, once this package's own
    // functions are all in place.
    TUserPackage::CreateFunctions();
}

namespace standard {

TInferenceEngine& EngineOf(TIEContext* context, const std::string& functionName) {
    // A null context and a context without an engine lead to the same error.
    TInferenceEngine* engine = context ? context->Engine() : nullptr;
    // The message names the function, e.g. a function named run raises "Function run needs an
    // inference engine".
    if (!engine) throw EIEException(Format("Function %s needs an inference engine", functionName));
    return *engine;
}

// An absent value reads as the empty string, so callers need no null check.
std::string TextOf(const IIEValue& value) { return value ? value->AsString() : std::string(); }

std::string OutputTextOf(const IIEValue& value) {
    if (!value) return std::string();
    switch (value->DType()) {
    // Only the atom crlf becomes a carriage return and line feed; every other atom is written as
    // its text.
    case TIEType::dtAtom: return value->Text() == "crlf" ? std::string("\r\n") : value->Text();
    case TIEType::dtString:
    case TIEType::dtInteger:
    // Strings and numbers contribute their reading rather than their printed form.
    case TIEType::dtFloat: return value->AsString();
    // A multifield gets parentheses added around its printed form.
    case TIEType::dtList: return "(" + value->PrintForm() + ")";
    // Every other kind falls back to its printed form.
    default: return value->PrintForm();
    }
}

}  // namespace standard

}  // namespace ie
