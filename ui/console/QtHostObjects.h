// The object package's host model over Qt's meta-objects: classes are Qt
// classes found by name, published properties are Q_PROPERTYs, components
// are QObjects owned through their parent, actions are QActions, and the
// console window is the engine's owner component. Calls may come from the
// engine's worker thread: each runs on the window's thread while the engine
// waits.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/HostObjects.h"

namespace ie::console {

class TEngineRunner;

// A QObject only as the context of its connections (no signals or slots).
class TQtHostObjects : public QObject, public IHostObjects {
public:
    // `owner` answers the engine's owner component (the console window).
    TQtHostObjects(TEngineRunner& runner, std::function<QObject*()> owner);
    // Destroys every object the language made that is still alive.
    ~TQtHostObjects() override;

    const THostClass* FindClass(const std::string& name) const override;
    THostObject* CreateObject(const THostClass& cls) override;
    THostObject* CreateComponent(const THostClass& cls, THostObject& owner, THostObject* parent) override;
    void DestroyObject(THostObject* object) override;
    THostObject* EngineOwner() override;

    // The wrapper of a QObject (made on first use; gone with the object).
    THostObject* Wrap(QObject* object);
    // Runs on the window's thread while the engine waits.
    void OnWindowThread(const std::function<void()>& fn) const;

private:
    class TQtClass;
    class TQtObject;
    const TQtClass* ClassOf(const QMetaObject* meta) const;

    TEngineRunner& fRunner;
    std::function<QObject*()> fOwner;
    mutable std::map<const QMetaObject*, std::unique_ptr<TQtClass>> fClasses;
    std::map<QObject*, std::unique_ptr<TQtObject>> fWrappers;
    std::vector<QPointer<QObject>> fMade;  // made by the language
};

}  // namespace ie::console
