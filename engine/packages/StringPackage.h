// The string package (`pString`): case changes, concatenation, comparison,
// searching, measuring, cutting and formatting of texts. Positions and
// lengths count characters (UTF-8 code points), comparison is byte-wise.
#pragma once

#include "functions/UserPackage.h"
#include "packages/PackageFunction.h"

namespace ie {

IE_DECLARE_FUNCTION(TLowerCaseFunction);
IE_DECLARE_FUNCTION(TStrCatFunction);
IE_DECLARE_FUNCTION(TStrCompFunction);
IE_DECLARE_FUNCTION(TStrIndexFunction);
IE_DECLARE_FUNCTION(TStrLengthFunction);
IE_DECLARE_FUNCTION(TSubStringFunction);
IE_DECLARE_FUNCTION(TSymCatFunction);
IE_DECLARE_FUNCTION(TUpperCaseFunction);
IE_DECLARE_FUNCTION(TStrFormatFunction);

class TStringPackage : public TUserPackage {
public:
    // Creates the functions; with an engine, they are filed in it at once.
    explicit TStringPackage(IReasoner* engine = nullptr);
    void CreateFunctions() override;
};

}  // namespace ie
