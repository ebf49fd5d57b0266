// The standard package (`pStandard`), carried by every engine: logic and
// comparison, control flow and variables, value storage, multifield
// functions, and input/output. One class per keyword; the package files them
// in alphabetical order of class name, the multifield functions last.
//
// Files: StandardControl.cpp (logic, comparison, control, storage),
// StandardMultifield.cpp, StandardIO.cpp, StandardFacts.cpp,
// StandardCommands.cpp. A new function is a class of its own listed at its
// place in CreateFunctions.
#pragma once

#include <string>

#include "functions/UserPackage.h"
#include "packages/PackageFunction.h"

namespace ie {

class TInferenceEngine;

// ---- logic and comparison
IE_DECLARE_FUNCTION(TAndFunction);
IE_DECLARE_FUNCTION(TOrFunction);
IE_DECLARE_FUNCTION(TNotFunction);
IE_DECLARE_FUNCTION(TEqFunction);
IE_DECLARE_FUNCTION(TEqStarFunction);
IE_DECLARE_FUNCTION(TNeqFunction);
IE_DECLARE_FUNCTION(TEqualsFunction);
IE_DECLARE_FUNCTION(TNotEqualsFunction);
IE_DECLARE_FUNCTION(TGtFunction);
IE_DECLARE_FUNCTION(TGtOrEqFunction);
IE_DECLARE_FUNCTION(TLtFunction);
IE_DECLARE_FUNCTION(TLtOrEqFunction);

// ---- control flow and variables
IE_DECLARE_FUNCTION(TIfFunction);
IE_DECLARE_FUNCTION(TWhileFunction);
IE_DECLARE_FUNCTION(TForEachFunction);
IE_DECLARE_FUNCTION(TBindFunction);
IE_DECLARE_FUNCTION(TReturnFunction);
IE_DECLARE_FUNCTION(TTryFunction);
IE_DECLARE_FUNCTION(TThrowFunction);
IE_DECLARE_FUNCTION(TExtractGlobalFunction);
IE_DECLARE_FUNCTION(TStoreFunction);
IE_DECLARE_FUNCTION(TFetchFunction);
IE_DECLARE_FUNCTION(TClearStorageFunction);
IE_DECLARE_FUNCTION(TGenSymStarFunction);

// ---- multifields (0-based positions)
IE_DECLARE_FUNCTION(TCreateMFFunction);
IE_DECLARE_FUNCTION(TDeleteMFFunction);
IE_DECLARE_FUNCTION(TExplodeMFFunction);
IE_DECLARE_FUNCTION(TFirstMFFunction);
IE_DECLARE_FUNCTION(TImplodeMFFunction);
IE_DECLARE_FUNCTION(TInsertMFFunction);
IE_DECLARE_FUNCTION(TLengthMFFunction);
IE_DECLARE_FUNCTION(TMemberFunction);
IE_DECLARE_FUNCTION(TMemberMFFunction);
IE_DECLARE_FUNCTION(TNthMFFunction);
IE_DECLARE_FUNCTION(TReplaceMFFunction);
IE_DECLARE_FUNCTION(TRestMFFunction);
IE_DECLARE_FUNCTION(TSubSeqMFFunction);
IE_DECLARE_FUNCTION(TSubSetpMFFunction);

// ---- input, output, files
IE_DECLARE_FUNCTION(TPrintOutFunction);
IE_DECLARE_FUNCTION(TFormatFunction);
IE_DECLARE_FUNCTION(TReadFunction);
IE_DECLARE_FUNCTION(TReadLineFunction);
IE_DECLARE_FUNCTION(TOpenFunction);
IE_DECLARE_FUNCTION(TCloseFunction);
IE_DECLARE_FUNCTION(TRemoveFunction);
IE_DECLARE_FUNCTION(TRenameFunction);
IE_DECLARE_FUNCTION(TDribbleOnFunction);
IE_DECLARE_FUNCTION(TDribbleOffFunction);
IE_DECLARE_FUNCTION(TBatchFunction);
IE_DECLARE_FUNCTION(TLoadFunction);
IE_DECLARE_FUNCTION(TExitFunction);
IE_DECLARE_FUNCTION(TVersionFunction);

// ---- facts
IE_DECLARE_FUNCTION(TAssertFunction);
IE_DECLARE_FUNCTION(TAssertStringFunction);
IE_DECLARE_FUNCTION(TRetractFunction);
IE_DECLARE_FUNCTION(TRetractStringFunction);
IE_DECLARE_FUNCTION(TModifyFunction);
IE_DECLARE_FUNCTION(TDuplicateFunction);
IE_DECLARE_FUNCTION(TGetSlotValueFunction);
IE_DECLARE_FUNCTION(TGetFactDuplicationFunction);
IE_DECLARE_FUNCTION(TSetFactDuplicationFunction);
IE_DECLARE_FUNCTION(TDoBackwardChainingFunction);

// ---- engine commands
IE_DECLARE_FUNCTION(TLoadFactsFunction);
IE_DECLARE_FUNCTION(TSaveFunction);
IE_DECLARE_FUNCTION(TSaveFactsFunction);
IE_DECLARE_FUNCTION(TRunFunction);
IE_DECLARE_FUNCTION(TResetFunction);
IE_DECLARE_FUNCTION(TClearFunction);
IE_DECLARE_FUNCTION(THaltFunction);
IE_DECLARE_FUNCTION(TWatchFunction);
IE_DECLARE_FUNCTION(TUnwatchFunction);

class TStandardPackage : public TUserPackage {
public:
    // Creates the functions; with an engine, they are filed in it at once.
    explicit TStandardPackage(IReasoner* engine = nullptr);
    void CreateFunctions() override;
};

// Helpers shared by the standard functions.
namespace standard {

// The engine that evaluates a call; raises when the context has none (a
// function that needs the engine was called outside of one).
TInferenceEngine& EngineOf(TIEContext* context, const std::string& functionName);
// Evaluates argument i; a call that gives no value gives the empty atom.
inline IIEValue Arg(const TFunctionCall& call, int i, TIEContext* context) {
    IIEValue v = call.Eval(i, context);
    if (!v) return NilValue();
    return v;
}
// The text reading of a value (strings without quotes, floats "%.4f").
std::string TextOf(const IIEValue& value);
// The text a value contributes to printed output: "crlf" is a line break,
// texts and numbers their reading, a multifield "(" its printed form ")",
// anything else its printed form.
std::string OutputTextOf(const IIEValue& value);

}  // namespace standard

}  // namespace ie
