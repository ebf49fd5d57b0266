// The terminal shell's host-object model. Every object lives in the model's
// table until DestroyObject or the model's end; components keep a list of
// the components they own, which go with them.
#include "core/BasicHostObjects.h"

#include <algorithm>
#include <functional>

#include "collections/StringCompare.h"
#include "core/InferenceEngine.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

// A host class made of a name, a parent and a kind. Make chooses the object type to build from the
// kind, not from the name, and it refuses the engine kind.
class TBasicHostObjects::TBasicClass : public THostClass {
public:
    enum TKind { ckObject, ckStringList, ckComponent, ckAction, ckEngine };
    TBasicClass(std::string name, const TBasicClass* parent, TKind kind)
        : fName(std::move(name)), fParent(parent), fKind(kind) {}
    std::string ClassName() const override { return fName; }
    const THostClass* ParentClass() const override { return fParent; }
    TKind Kind() const { return fKind; }

private:
    std::string fName;
    const TBasicClass* fParent;
    TKind fKind;
};

namespace {

// A published property's description paired with its getter and setter. Publish passes bool(set)
// as the description's fourth field, so that field shows whether a setter exists.
struct TPropertyAccess {
    THostProperty info;
    std::function<THostValue()> get;
    std::function<void(const THostValue&)> set;  // empty: read-only
};

// Used by the Strategy setter when the text names neither accepted value.
[[noreturn]] void InvalidValue(const std::string& property, const std::string& text) {
    throw EIEException(Format("Invalid value %s for property %s", text, property));
}

}  // namespace

// Properties are kept in the order Publish adds them. fOwner and fComponents are set by
// CreateComponent and undone by DestroyObject.
class TBasicHostObjects::TBasicObject : public THostObject {
public:
    explicit TBasicObject(const TBasicClass& cls) : fClass(cls) {}
    const THostClass& HostClass() const override { return fClass; }
    std::vector<THostProperty> Properties() const override {
        std::vector<THostProperty> out;
        for (const TPropertyAccess& p : fProperties) out.push_back(p.info);
        return out;
    }
    // An unknown name gives a default THostValue instead of an error; SetProperty throws in the
    // same case.
    THostValue GetProperty(const THostProperty& property) const override {
        if (const TPropertyAccess* p = Find(property.Name)) return p->get();
        return {};
    }
    void SetProperty(const THostProperty& property, const THostValue& value) override {
        const TPropertyAccess* p = Find(property.Name);
        // An unknown property and a read-only one both give this error, and it names the
        // property's TypeName.
        if (!p || !p->set) throw EIEException(Format("Invalid property type: %s", property.TypeName));
        p->set(value);
    }

    // The owning component, set only by CreateComponent. It stays nullptr for objects from
    // CreateObject and for the engine object.
    TBasicObject* fOwner = nullptr;
    std::vector<TBasicObject*> fComponents;

protected:
    // The getter and setter closures capture this object. Find returns the first property with a
    // matching name, so if a name is published twice, the later entry can never be reached.
    void Publish(std::string name, THostPropertyKind kind, std::string typeName, std::function<THostValue()> get,
                 std::function<void(const THostValue&)> set = {}) {
        fProperties.push_back({{std::move(name), kind, std::move(typeName), bool(set)}, std::move(get), std::move(set)});
    }

private:
    // A linear search that compares names with CompareOrdinalText.
    const TPropertyAccess* Find(const std::string& name) const {
        for (const TPropertyAccess& p : fProperties)
            if (CompareOrdinalText(p.info.Name, name) == 0) return &p;
        return nullptr;
    }

    const TBasicClass& fClass;
    std::vector<TPropertyAccess> fProperties;
};

// ---------------------------------------------------------------- string list

class TBasicHostObjects::TStringListObject : public TBasicObject {
public:
    // Count is read-only. Setting Sorted to true sorts at once; setting it to false keeps the
    // current order. While Sorted is on, SetText and SetCommaText sort again. The setters read
    // values with std::get, so a value of the wrong alternative throws std::bad_variant_access.
    explicit TStringListObject(const TBasicClass& cls) : TBasicObject(cls) {
        using K = THostPropertyKind;
        Publish("CommaText", K::hpkString, "string", [this] { return THostValue(CommaText()); },
                [this](const THostValue& v) { SetCommaText(std::get<std::string>(v)); });
        Publish("Count", K::hpkInteger, "Integer", [this] { return THostValue(int64_t(fItems.size())); });
        Publish("Sorted", K::hpkBoolean, "Boolean", [this] { return THostValue(fSorted); },
                [this](const THostValue& v) {
                    fSorted = std::get<bool>(v);
                    Sort();
                });
        Publish("Text", K::hpkString, "string", [this] { return THostValue(Text()); },
                [this](const THostValue& v) { SetText(std::get<std::string>(v)); });
    }

private:
    // Lines each followed by a line feed.
    std::string Text() const {
        // For example, the items "a" and "b" give "a\nb\n"; an empty list gives "".
        std::string s;
        for (const std::string& item : fItems) s += item + "\n";
        return s;
    }
    // Splits the text at each line feed and drops one trailing carriage return per line. The loop
    // stops when start reaches the end, so a final line feed adds no empty item. For example,
    // "a\r\n\nb\n" gives "a", "" and "b".
    void SetText(const std::string& text) {
        fItems.clear();
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            fItems.push_back(std::move(line));
            start = end + 1;
        }
        Sort();
    }
    // Items separated by commas; an item with blanks, commas or quotes is
    // written in double quotes with its quotes doubled.
    std::string CommaText() const {
        std::string s;
        for (size_t i = 0; i < fItems.size(); ++i) {
            const std::string& item = fItems[i];
            if (i) s += ',';
            // An empty item is quoted as "" so that it reads back as an item. For example, the
            // items x, a b and say "hi" give x,"a b","say ""hi""".
            if (item.empty() || item.find_first_of(" ,\"") != std::string::npos) {
                s += '"';
                for (char c : item) s += c == '"' ? std::string("\"\"") : std::string(1, c);
                s += '"';
            } else {
                s += item;
            }
        }
        return s;
    }
    // A quoted item runs to the first unpaired quote, and a doubled quote gives one quote. Any
    // text after the closing quote, up to the next comma, is skipped. An unquoted item runs to the
    // next comma, blanks included. For example, "a""b",c gives a"b and c. A trailing comma adds no
    // empty item, and empty text gives no items.
    void SetCommaText(const std::string& text) {
        fItems.clear();
        size_t i = 0;
        while (i < text.size()) {
            std::string item;
            if (text[i] == '"') {
                for (++i; i < text.size(); ++i) {
                    if (text[i] == '"') {
                        if (i + 1 < text.size() && text[i + 1] == '"') ++i;
                        else break;
                    }
                    item += text[i];
                }
                // This gives npos when no comma follows the closing quote or the quote is never
                // closed; the check below then ends the loop.
                i = text.find(',', i);
            } else {
                const size_t end = text.find(',', i);
                item = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
                i = end;
            }
            fItems.push_back(std::move(item));
            if (i == std::string::npos) break;
            ++i;
        }
        Sort();
    }
    // Does nothing while Sorted is off. The sort is stable, so items the locale comparison finds
    // equal keep their order.
    void Sort() {
        if (fSorted)
            std::stable_sort(fItems.begin(), fItems.end(),
                             [](const std::string& a, const std::string& b) { return CompareLocaleText(a, b) < 0; });
    }

    std::vector<std::string> fItems;
    bool fSorted = false;
};

// ---------------------------------------------------------------- components

class TBasicHostObjects::TComponentObject : public TBasicObject {
public:
    // Name is set through Rename. Owner is read-only. Tag is narrowed to int32_t when set.
    explicit TComponentObject(const TBasicClass& cls) : TBasicObject(cls) {
        using K = THostPropertyKind;
        Publish("Name", K::hpkString, "string", [this] { return THostValue(fName); },
                [this](const THostValue& v) { Rename(std::get<std::string>(v)); });
        Publish("Owner", K::hpkObject, "TComponent", [this] { return THostValue(static_cast<THostObject*>(fOwner)); });
        Publish("Tag", K::hpkInteger, "Integer", [this] { return THostValue(int64_t(fTag)); },
                [this](const THostValue& v) { fTag = int32_t(std::get<int64_t>(v)); });
    }
    std::string Name() const override { return fName; }
    THostObject* Owner() const override { return fOwner; }
    std::vector<THostObject*> Components() const override {
        return std::vector<THostObject*>(fComponents.begin(), fComponents.end());
    }
    // Refuses a name that a sibling under the same owner already has, using ordinal comparison. An
    // empty name, or a component with no owner, skips the check.
    void Rename(const std::string& name) {
        if (fOwner && !name.empty())
            for (TBasicObject* sibling : fOwner->fComponents)
                if (sibling != this && CompareOrdinalText(sibling->Name(), name) == 0)
                    throw EIEException(Format("A component named %s already exists", name));
        fName = name;
    }

protected:
    std::string fName;
    int32_t fTag = 0;
};

class TBasicHostObjects::TActionObject : public TComponentObject {
public:
    TActionObject(const TBasicClass& cls, TInferenceEngine& engine) : TComponentObject(cls), fEngine(engine) {
        using K = THostPropertyKind;
        Publish("Caption", K::hpkString, "string", [this] { return THostValue(fCaption); },
                [this](const THostValue& v) { fCaption = std::get<std::string>(v); });
        Publish("Command", K::hpkString, "string", [this] { return THostValue(fCommand); },
                [this](const THostValue& v) { fCommand = std::get<std::string>(v); });
        Publish("Enabled", K::hpkBoolean, "Boolean", [this] { return THostValue(fEnabled); },
                [this](const THostValue& v) { fEnabled = std::get<bool>(v); });
    }
    bool IsAction() const override { return true; }
    // Runs the command text in the engine; handled when enabled and there is one.
    bool ExecuteAction() override {
        if (!fEnabled || fCommand.empty()) return false;
        const std::string command = fCommand;  // the command may free this action
        fEngine.ParseString(command);
        return true;
    }

private:
    TInferenceEngine& fEngine;
    std::string fCaption;
    std::string fCommand;
    bool fEnabled = true;
};

class TBasicHostObjects::TEngineObject : public TComponentObject {
public:
    // fName is assigned directly, without Rename. Every property reads and writes the engine
    // through the captured reference when accessed, so no engine value is cached here.
    TEngineObject(const TBasicClass& cls, TInferenceEngine& e) : TComponentObject(cls) {
        using K = THostPropertyKind;
        fName = "Engine";
        Publish("FactCount", K::hpkInteger, "Integer", [&e] { return THostValue(int64_t(e.Facts().Count())); });
        Publish("FactDuplication", K::hpkBoolean, "Boolean", [&e] { return THostValue(e.FactDuplication()); },
                [&e](const THostValue& v) { e.SetFactDuplication(std::get<bool>(v)); });
        Publish("FuzzyEqualsThreshold", K::hpkFloat, "Double", [&e] { return THostValue(e.FuzzyEqualsThreshold()); },
                [&e](const THostValue& v) { e.SetFuzzyEqualsThreshold(std::get<double>(v)); });
        Publish("ResetGlobals", K::hpkBoolean, "Boolean", [&e] { return THostValue(e.ResetGlobals()); },
                [&e](const THostValue& v) { e.SetResetGlobals(std::get<bool>(v)); });
        Publish("RuleCount", K::hpkInteger, "Integer", [&e] { return THostValue(int64_t(e.RuleCount())); });
        // Any strategy other than depth-first reads as "ssBreadthFirst". The setter accepts only
        // the two names, compared ordinally, and throws for any other text.
        Publish("Strategy", K::hpkEnumeration, "TSearchStrategy",
                [&e] {
                    return THostValue(std::string(e.Strategy() == TSearchStrategy::ssDepthFirst ? "ssDepthFirst"
                                                                                                : "ssBreadthFirst"));
                },
                [&e](const THostValue& v) {
                    const std::string& s = std::get<std::string>(v);
                    if (CompareOrdinalText(s, "ssDepthFirst") == 0) e.SetStrategy(TSearchStrategy::ssDepthFirst);
                    else if (CompareOrdinalText(s, "ssBreadthFirst") == 0)
                        e.SetStrategy(TSearchStrategy::ssBreadthFirst);
                    else InvalidValue("Strategy", s);
                });
        Publish("SymbolIndex", K::hpkInteger, "Integer", [&e] { return THostValue(int64_t(e.SymbolIndex())); },
                [&e](const THostValue& v) { e.SetSymbolIndex(int32_t(std::get<int64_t>(v))); });
    }
};

// ---------------------------------------------------------------- the model

TBasicHostObjects::TBasicHostObjects(TInferenceEngine& engine) : fEngine(engine) {
    using C = TBasicClass;
    // The classes are owned through unique_ptr, so the parent pointers stay valid as fClasses
    // grows. The engine object is owned like every other object, which makes ObjectCount start at
    // 1.
    auto add = [this](const char* name, const TBasicClass* parent, C::TKind kind) {
        fClasses.push_back(std::make_unique<C>(name, parent, kind));
        return fClasses.back().get();
    };
    const C* object = add("TObject", nullptr, C::ckObject);
    add("TStringList", object, C::ckStringList);
    const C* component = add("TComponent", object, C::ckComponent);
    add("TAction", component, C::ckAction);
    const C* engineClass = add("TInferenceEngine", component, C::ckEngine);
    fEngineObject = Own(std::make_unique<TEngineObject>(*engineClass, engine));
}

TBasicHostObjects::~TBasicHostObjects() = default;

// Answers nullptr for an unknown name.
const THostClass* TBasicHostObjects::FindClass(const std::string& name) const {
    for (const auto& c : fClasses)
        if (CompareOrdinalText(c->ClassName(), name) == 0) return c.get();
    return nullptr;
}

// Only classes of this model are accepted, and they are matched by address. A class from elsewhere
// that has the same name is refused. The TObject kind falls to the default case and builds a plain
// object that publishes no properties.
TBasicHostObjects::TBasicObject* TBasicHostObjects::Make(const THostClass& hostClass) {
    const TBasicClass* cls = nullptr;
    for (const auto& c : fClasses)
        if (c.get() == &hostClass) cls = c.get();
    if (!cls || cls->Kind() == TBasicClass::ckEngine)
        throw EIEException(Format("Cannot create an object of class %s", hostClass.ClassName()));
    switch (cls->Kind()) {
    case TBasicClass::ckStringList: return Own(std::make_unique<TStringListObject>(*cls));
    case TBasicClass::ckComponent: return Own(std::make_unique<TComponentObject>(*cls));
    case TBasicClass::ckAction: return Own(std::make_unique<TActionObject>(*cls, fEngine));
    default: return Own(std::make_unique<TBasicObject>(*cls));
    }
}

TBasicHostObjects::TBasicObject* TBasicHostObjects::Own(std::unique_ptr<TBasicObject> object) {
    fObjects.push_back(std::move(object));
    return fObjects.back().get();
}

THostObject* TBasicHostObjects::CreateObject(const THostClass& cls) { return Make(cls); }

// The owner can be any component object of this model, including actions and the engine object. A
// non-null parent is only checked with IsWindowedControl; it is not recorded. The class must
// inherit from TComponent, and Make still refuses the engine class.
THostObject* TBasicHostObjects::CreateComponent(const THostClass& cls, THostObject& owner, THostObject* parent) {
    auto* ownerObject = dynamic_cast<TComponentObject*>(&owner);
    bool ownerKnown = false;
    for (const auto& o : fObjects) ownerKnown |= o.get() == ownerObject;
    if (!ownerObject || !ownerKnown) throw EIEException(Format("%s cannot own components", owner.ClassName()));
    if (parent && !parent->IsWindowedControl())
        throw EIEException(Format("%s cannot parent controls", parent->ClassName()));
    const THostClass* component = FindClass("TComponent");
    if (!component || !cls.InheritsFrom(*component))
        throw EIEException(Format("Class %s is no component class", cls.ClassName()));
    TBasicObject* made = Make(cls);
    made->fOwner = ownerObject;
    ownerObject->fComponents.push_back(made);
    return made;
}

// Ignores null. Throws for the engine object and for objects this model does not hold.
void TBasicHostObjects::DestroyObject(THostObject* object) {
    if (!object) return;
    if (object == fEngineObject) throw EIEException("The engine's owner cannot be freed");
    auto it = std::find_if(fObjects.begin(), fObjects.end(), [&](const auto& o) { return o.get() == object; });
    if (it == fObjects.end()) throw EIEException(Format("Object of class %s is not a host object", object->ClassName()));
    TBasicObject* basic = it->get();
    // The owned components go first, the deepest first.
    while (!basic->fComponents.empty()) DestroyObject(basic->fComponents.back());
    if (TBasicObject* owner = basic->fOwner)
        owner->fComponents.erase(std::find(owner->fComponents.begin(), owner->fComponents.end(), basic));
    // The search runs again because the recursive calls erased other entries of fObjects, so the
    // earlier iterator may no longer be valid.
    it = std::find_if(fObjects.begin(), fObjects.end(), [&](const auto& o) { return o.get() == object; });
    fObjects.erase(it);
}

THostObject* TBasicHostObjects::EngineOwner() { return fEngineObject; }

}  // namespace ie
