/*
 * Exposes Qt objects to the engine's object package. Classes are wrappers over QMetaObjects, built
 * lazily along each superclass chain. Objects are wrappers over QObjects, cached per object and
 * erased when the object is destroyed. Work on live QObjects goes through OnWindowThread, which
 * forwards to the runner. Objects the language creates are recorded in fMade; DestroyObject
 * refuses anything that is neither one of them nor a descendant of one, and the destructor deletes
 * those still alive.
 */
#include "QtHostObjects.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "EngineRunner.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie::console {

namespace {

// The classes the language may create, by the name it uses.
struct TFactory {
    const QMetaObject* Meta;
    QObject* (*Make)(QObject* parent);
};
// Gives nullptr for a non-widget, so a widget built with a non-widget parent starts parentless.
QWidget* AsWidget(QObject* o) { return qobject_cast<QWidget*>(o); }
// Only these classes get a factory; ClassOf gives every other class a null one, which CreateObject
// and CreateComponent refuse.
const TFactory kFactories[] = {
    {&QObject::staticMetaObject, [](QObject* p) { return new QObject(p); }},
    {&QTimer::staticMetaObject, [](QObject* p) -> QObject* { return new QTimer(p); }},
    {&QAction::staticMetaObject, [](QObject* p) -> QObject* { return new QAction(p); }},
    {&QWidget::staticMetaObject, [](QObject* p) -> QObject* { return new QWidget(AsWidget(p)); }},
    {&QLabel::staticMetaObject, [](QObject* p) -> QObject* { return new QLabel(AsWidget(p)); }},
    {&QPushButton::staticMetaObject, [](QObject* p) -> QObject* { return new QPushButton(AsWidget(p)); }},
    {&QLineEdit::staticMetaObject, [](QObject* p) -> QObject* { return new QLineEdit(AsWidget(p)); }},
    {&QCheckBox::staticMetaObject, [](QObject* p) -> QObject* { return new QCheckBox(AsWidget(p)); }},
};

// A class's name without its namespace.
std::string ShortName(const QMetaObject* meta) {
    std::string name = meta->className();
    const size_t at = name.rfind("::");
    // Example: a class name of "ns::QLabel" gives "QLabel", while a name without "::" is kept
    // whole.
    return at == std::string::npos ? name : name.substr(at + 2);
}

THostPropertyKind KindOf(const QMetaProperty& p) {
    // The enum check comes before the type id, so an enum property is reported as an enumeration
    // whatever its meta type.
    if (p.isEnumType()) return THostPropertyKind::hpkEnumeration;
    const QMetaType type = p.metaType();
    // A pointer to any QObject-derived type counts as an object property.
    if (type.flags() & QMetaType::PointerToQObject) return THostPropertyKind::hpkObject;
    switch (type.id()) {
    case QMetaType::Bool: return THostPropertyKind::hpkBoolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return THostPropertyKind::hpkInteger;
    case QMetaType::Double:
    case QMetaType::Float: return THostPropertyKind::hpkFloat;
    case QMetaType::QString: return THostPropertyKind::hpkString;
    default: return THostPropertyKind::hpkOther;
    }
}

}  // namespace

class TQtHostObjects::TQtClass : public THostClass {
public:
    TQtClass(const QMetaObject* meta, const TQtClass* parent, const TFactory* factory)
        : Meta(meta), Parent(parent), Factory(factory), Name(ShortName(meta)) {}
    std::string ClassName() const override { return Name; }
    const THostClass* ParentClass() const override { return Parent; }

    const QMetaObject* Meta;
    const TQtClass* Parent;
    const TFactory* Factory;  // nullptr: the language cannot create it
    std::string Name;
};

class TQtHostObjects::TQtObject : public THostObject {
public:
    TQtObject(TQtHostObjects& host, QObject* object, const TQtClass& cls) : fHost(host), fObject(object), fClass(cls) {}

    const THostClass& HostClass() const override { return fClass; }
    std::string Name() const override {
        std::string out;
        // fObject is a QPointer, so once the QObject is destroyed the name reads as an empty
        // string.
        fHost.OnWindowThread([&] { out = fObject ? fObject->objectName().toStdString() : std::string(); });
        return out;
    }
    THostObject* Owner() const override {
        THostObject* out = nullptr;
        fHost.OnWindowThread([&] {
            // The parent is wrapped on demand, so repeated calls return the same cached wrapper.
            if (fObject && fObject->parent()) out = fHost.Wrap(fObject->parent());
        });
        return out;
    }
    std::vector<THostObject*> Components() const override {
        std::vector<THostObject*> out;
        fHost.OnWindowThread([&] {
            if (fObject)
                for (QObject* child : fObject->children()) out.push_back(fHost.Wrap(child));
        });
        return out;
    }
    // Decided from the class alone, so no window-thread call is needed.
    bool IsWindowedControl() const override { return fClass.Meta->inherits(&QWidget::staticMetaObject); }

    std::vector<THostProperty> Properties() const override {
        std::vector<THostProperty> out;
        for (int i = 0; i < fClass.Meta->propertyCount(); ++i) {
            const QMetaProperty p = fClass.Meta->property(i);
            // A property is offered as writable only if Qt reports it writable and its kind is not
            // hpkOther.
            out.push_back({p.name(), KindOf(p), p.typeName(), p.isWritable() && KindOf(p) != THostPropertyKind::hpkOther});
        }
        return out;
    }

    THostValue GetProperty(const THostProperty& property) const override {
        THostValue out;
        fHost.OnWindowThread([&] {
            if (!fObject) return;
            // The property is looked up again by name in the class's meta-object on each read.
            const QMetaProperty p = fClass.Meta->property(fClass.Meta->indexOfProperty(property.Name.c_str()));
            const QVariant v = p.read(fObject);
            switch (property.Kind) {
            case THostPropertyKind::hpkBoolean: out = v.toBool(); break;
            case THostPropertyKind::hpkInteger: out = int64_t(v.toLongLong()); break;
            case THostPropertyKind::hpkFloat: out = v.toDouble(); break;
            case THostPropertyKind::hpkEnumeration: {
                const QMetaEnum e = p.enumerator();
                const int raw = v.toInt();
                // Flag enums become their keys joined by valueToKeys, and plain enums become their
                // key. A value with no key gives an empty string.
                out = std::string(e.isFlag() ? e.valueToKeys(raw).toStdString() : (e.valueToKey(raw) ? e.valueToKey(raw) : ""));
                break;
            }
            case THostPropertyKind::hpkObject: {
                QObject* o = v.value<QObject*>();
                // A null QObject pointer is stored as a null THostObject pointer.
                out = o ? fHost.Wrap(o) : static_cast<THostObject*>(nullptr);
                break;
            }
            // Strings, and any other kind, are read as the QVariant's string form.
            default: out = v.toString().toStdString(); break;
            }
        });
        return out;
    }

    void SetProperty(const THostProperty& property, const THostValue& value) override {
        fHost.OnWindowThread([&] {
            if (!fObject) return;
            const QMetaProperty p = fClass.Meta->property(fClass.Meta->indexOfProperty(property.Name.c_str()));
            QVariant v;
            // The alternative held by the value decides the QVariant that is written; enumeration
            // strings are first turned into their integer value.
            if (const bool* b = std::get_if<bool>(&value)) v = *b;
            else if (const int64_t* i = std::get_if<int64_t>(&value)) v = qlonglong(*i);
            else if (const double* d = std::get_if<double>(&value)) v = *d;
            else if (const std::string* s = std::get_if<std::string>(&value)) {
                if (property.Kind == THostPropertyKind::hpkEnumeration) {
                    bool ok = false;
                    const QMetaEnum e = p.enumerator();
                    // Flag enums accept several keys through keysToValue. An unknown key leaves ok
                    // false, and the write is refused with the value named in the message.
                    const int raw = e.isFlag() ? e.keysToValue(s->c_str(), &ok) : e.keyToValue(s->c_str(), &ok);
                    if (!ok) throw EIEException(Format("Invalid property value: %s", *s));
                    v = raw;
                } else {
                    v = QString::fromStdString(*s);
                }
            } else if (THostObject* const* o = std::get_if<THostObject*>(&value)) {
                // A value that is not one of this host's wrappers, or whose QObject is gone, is
                // written as a null pointer.
                auto* qt = dynamic_cast<TQtObject*>(*o);
                v = QVariant::fromValue(qt ? qt->fObject.data() : nullptr);
            }
            // A value Qt cannot convert to the property's type makes write fail, reported with the
            // property's type name.
            if (!p.write(fObject, v)) throw EIEException(Format("Invalid property type: %s", property.TypeName));
        });
    }

    bool IsAction() const override { return fClass.Meta->inherits(&QAction::staticMetaObject); }
    bool ExecuteAction() override {
        bool done = false;
        fHost.OnWindowThread([&] {
            // Only a live QAction is triggered; anything else answers false.
            if (auto* a = qobject_cast<QAction*>(fObject.data())) {
                a->trigger();
                done = true;
            }
        });
        return done;
    }

    QObject* Object() const { return fObject; }

private:
    friend class TQtHostObjects;
    TQtHostObjects& fHost;
    // The QPointer turns null when the QObject is destroyed, and each accessor checks it before
    // use.
    QPointer<QObject> fObject;
    // Refers into fClasses, whose entries are only ever added, so it stays valid while the host
    // lives.
    const TQtClass& fClass;
};

TQtHostObjects::TQtHostObjects(TEngineRunner& runner, std::function<QObject*()> owner)
    : fRunner(runner), fOwner(std::move(owner)) {
    // Registers the creatable classes, and through ClassOf their superclasses, so FindClass knows
    // them before any object is wrapped.
    for (const TFactory& f : kFactories) ClassOf(f.Meta);
}

TQtHostObjects::~TQtHostObjects() {
    // Entries already destroyed read as null, and deleting null does nothing. Deleting one entry
    // also deletes its children, and any of those in fMade then read null too.
    for (QPointer<QObject>& o : fMade) delete o.data();
    fWrappers.clear();
}

void TQtHostObjects::OnWindowThread(const std::function<void()>& fn) const { fRunner.Call(fn); }

// Recursion up superClass builds the parent chain first and stops at QObject, whose superclass is
// null. The lookup before insertion gives each meta-object one TQtClass.
const TQtHostObjects::TQtClass* TQtHostObjects::ClassOf(const QMetaObject* meta) const {
    if (!meta) return nullptr;
    auto it = fClasses.find(meta);
    if (it != fClasses.end()) return it->second.get();
    const TQtClass* parent = ClassOf(meta->superClass());
    const TFactory* factory = nullptr;
    // The match is by meta-object identity, so a subclass of a factory class gets no factory.
    for (const TFactory& f : kFactories)
        if (f.Meta == meta) factory = &f;
    auto made = std::make_unique<TQtClass>(meta, parent, factory);
    const TQtClass* result = made.get();
    fClasses.emplace(meta, std::move(made));
    return result;
}

const THostClass* TQtHostObjects::FindClass(const std::string& name) const {
    const QString wanted = QString::fromStdString(name);
    // A linear, case-insensitive match on the short name, covering only classes already registered
    // or met through Wrap. If two classes share a short name, the one first in the map's pointer
    // order wins.
    for (const auto& [meta, cls] : fClasses)
        if (QString::fromStdString(cls->Name).compare(wanted, Qt::CaseInsensitive) == 0) return cls.get();
    return nullptr;
}

THostObject* TQtHostObjects::Wrap(QObject* object) {
    if (!object) return nullptr;
    auto it = fWrappers.find(object);
    if (it != fWrappers.end()) return it->second.get();
    // The class is the one for the object's most derived meta-object, registered on first sight.
    auto wrapper = std::make_unique<TQtObject>(*this, object, *ClassOf(object->metaObject()));
    THostObject* result = wrapper.get();
    fWrappers.emplace(object, std::move(wrapper));
    // The wrapper goes with the object, and the values holding it then hold nothing.
    connect(object, &QObject::destroyed, this, [this, object] { fWrappers.erase(object); });
    return result;
}

THostObject* TQtHostObjects::CreateObject(const THostClass& cls) {
    const auto& qt = static_cast<const TQtClass&>(cls);
    if (!qt.Factory) throw EIEException(Format("Cannot create an object of class %s", qt.Name));
    THostObject* out = nullptr;
    OnWindowThread([&] {
        // The object is made without a parent; only DestroyObject or the host's destructor,
        // through fMade, deletes it.
        QObject* o = qt.Factory->Make(nullptr);
        fMade.emplace_back(o);
        out = Wrap(o);
    });
    return out;
}

THostObject* TQtHostObjects::CreateComponent(const THostClass& cls, THostObject& owner, THostObject* parent) {
    const auto& qt = static_cast<const TQtClass&>(cls);
    if (!qt.Factory) throw EIEException(Format("Cannot create an object of class %s", qt.Name));
    auto* ownerObject = dynamic_cast<TQtObject*>(&owner);
    auto* parentObject = parent ? dynamic_cast<TQtObject*>(parent) : nullptr;
    // Both objects must be this host's wrappers. A null parent is allowed, but a parent from
    // elsewhere is refused.
    if (!ownerObject || (parent && !parentObject)) throw EIEException("Not an object of this application");
    if (parent && !parent->IsWindowedControl())
        throw EIEException(Format("%s cannot parent controls", parent->ClassName()));
    THostObject* out = nullptr;
    OnWindowThread([&] {
        // A Qt object has one parent: the parent control when given, else the owner.
        QObject* holder = parentObject ? parentObject->Object() : ownerObject->Object();
        if (!holder) throw EIEException("The owner no longer exists");
        const bool widget = qt.Meta->inherits(&QWidget::staticMetaObject);
        // A widget can take only a widget parent at construction, so under a non-widget holder it
        // is made parentless and reparented below. Example: a QLabel under a QTimer is built with
        // nullptr, then given the timer with setParent. Non-widget classes get the holder
        // directly.
        QObject* o = qt.Factory->Make(widget && !holder->isWidgetType() ? nullptr : holder);
        if (!o->parent()) o->setParent(holder);
        fMade.emplace_back(o);
        out = Wrap(o);
    });
    return out;
}

void TQtHostObjects::DestroyObject(THostObject* object) {
    if (!object) return;
    auto* qt = dynamic_cast<TQtObject*>(object);
    if (!qt) throw EIEException(Format("Object of class %s is not a host object", object->ClassName()));
    OnWindowThread([&] {
        QObject* o = qt->Object();
        if (!o) return;
        // The console window returned by fOwner is refused even when it would otherwise qualify.
        if (o == fOwner()) throw EIEException("The engine's owner cannot be freed");
        // Only what the language made (and what it owns) may go: the
        // window's own parts stay.
        bool made = false;
        // Walks up from o through its parents, allowing the delete when o or any ancestor is in
        // fMade. Example: a label the language created under the console window passes, but the
        // window's own button does not.
        for (QObject* up = o; up && !made; up = up->parent())
            for (const QPointer<QObject>& m : fMade)
                if (m == up) made = true;
        if (!made) throw EIEException(Format("Object of class %s was not created by the language", object->ClassName()));
        // Deleting emits destroyed, which erases the wrapper from fWrappers, so the object pointer
        // passed in must not be used afterwards.
        delete o;
    });
}

THostObject* TQtHostObjects::EngineOwner() {
    THostObject* out = nullptr;
    // fOwner is called on the window's thread on each call, so the owner is looked up afresh every
    // time.
    OnWindowThread([&] { out = Wrap(fOwner()); });
    return out;
}

}  // namespace ie::console
