// The object package (`pObject`): the host application's objects through
// the engine's host-object interface (core/HostObjects.h): classes by name,
// creating and freeing objects and components, ownership, published
// properties and actions.
#pragma once

#include "functions/UserPackage.h"
#include "packages/PackageFunction.h"

namespace ie {

IE_DECLARE_FUNCTION(TCreateObjectFunction);
IE_DECLARE_FUNCTION(TCreateComponentFunction);
IE_DECLARE_FUNCTION(TFreeObjectFunction);
IE_DECLARE_FUNCTION(TGetClassFunction);
IE_DECLARE_FUNCTION(TIsClassFunction);
IE_DECLARE_FUNCTION(TGetComponentFunction);
IE_DECLARE_FUNCTION(TGetComponentsFunction);
IE_DECLARE_FUNCTION(TGetPropertyFunction);
IE_DECLARE_FUNCTION(TGetPropertiesFunction);
IE_DECLARE_FUNCTION(TSetPropertyFunction);
IE_DECLARE_FUNCTION(TExecuteActionFunction);

class TObjectPackage : public TUserPackage {
public:
    explicit TObjectPackage(IReasoner* engine = nullptr);
    void CreateFunctions() override;
};

}  // namespace ie
