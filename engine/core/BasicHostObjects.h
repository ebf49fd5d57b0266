// A small host-object model for hosts without windows (the terminal shell):
// the engine itself as the owner component, plain components that own
// components, string lists and actions that run engine commands.
//
// Classes: TObject; TStringList (TObject); TComponent (TObject); TAction
// (TComponent); TInferenceEngine (TComponent, the engine's owner object,
// neither created nor destroyed by the language). docs/object-package.md
// lists their properties.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/HostObjects.h"

namespace ie {

class TInferenceEngine;

class TBasicHostObjects : public IHostObjects {
public:
    // The engine becomes the owner component "Engine"; the model does not
    // attach itself (the host calls engine.SetHostObjects).
    explicit TBasicHostObjects(TInferenceEngine& engine);
    ~TBasicHostObjects() override;

    const THostClass* FindClass(const std::string& name) const override;
    THostObject* CreateObject(const THostClass& cls) override;
    THostObject* CreateComponent(const THostClass& cls, THostObject& owner, THostObject* parent) override;
    void DestroyObject(THostObject* object) override;
    THostObject* EngineOwner() override;

    // Objects alive (the engine object included).
    int ObjectCount() const noexcept { return int(fObjects.size()); }

private:
    class TBasicClass;
    class TBasicObject;
    class TStringListObject;
    class TComponentObject;
    class TActionObject;
    class TEngineObject;

    TBasicObject* Make(const THostClass& cls);
    TBasicObject* Own(std::unique_ptr<TBasicObject> object);

    TInferenceEngine& fEngine;
    std::vector<std::unique_ptr<TBasicClass>> fClasses;
    std::vector<std::unique_ptr<TBasicObject>> fObjects;
    TBasicObject* fEngineObject = nullptr;
};

}  // namespace ie
