// Host objects in the language. Object values refer to host objects without
// owning them (the host keeps them); a value is emptied when its object is
// destroyed, so a freed object is never reached through a stale value.
#include "packages/ObjectPackage.h"

#include "core/HostObjects.h"
#include "core/InferenceEngine.h"
#include "packages/StandardPackage.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/ValueVector.h"

namespace ie {

using standard::Arg;
using standard::EngineOf;
using standard::TextOf;

namespace {

// Every function that needs the host calls this first, so an engine without a host object
// interface becomes an error that names the calling function.
IHostObjects& HostOf(TIEContext* context, const std::string& functionName) {
    IHostObjects* host = EngineOf(context, functionName).HostObjects();
    if (!host) throw EIEException(Format("Function %s needs a host application", functionName));
    return *host;
}

// The host object of a value; nullptr for an empty object value or another kind.
THostObject* HostObjectOf(const IIEValue& v) {
    // Three cases answer nullptr: a value with no pointer, a value of any kind other than
    // dtObject, and an object value whose raw object the dynamic_cast does not accept as a
    // THostObject.
    return v && v->Is(TIEType::dtObject) ? dynamic_cast<THostObject*>(v->RawObject()) : nullptr;
}

// The object of an argument that must be one.
THostObject& ObjectArg(const TFunctionCall& call, int i, TIEContext* context, const std::string& functionName) {
    // The argument is evaluated once through Arg. An empty object value, a number and a string all
    // reach the same error.
    THostObject* obj = HostObjectOf(Arg(call, i, context));
    if (!obj) throw EIEException(Format("Expected object argument to %s function call", functionName));
    return *obj;
}

// A class argument: a class value, or a class name.
const THostClass& ClassArg(const TFunctionCall& call, int i, TIEContext* context, const std::string& functionName) {
    const IIEValue v = Arg(call, i, context);
    const THostClass* cls = nullptr;
    // A class value is used as it is, and an atom or string is looked up by name in the host. Any
    // other kind, such as a number, leaves cls null and reaches the same unknown-class error as an
    // unregistered name.
    if (v->Is(TIEType::dtClass)) cls = dynamic_cast<const THostClass*>(v->AsClass());
    else if (v->Is(TIEType::dtAtom) || v->Is(TIEType::dtString)) cls = HostOf(context, functionName).FindClass(v->Text());
    if (!cls) throw EIEException(Format("Unknown %s name: %s", "class", v->PrintForm()));
    return *cls;
}

// Each call builds a fresh value around the pointer, so several values can refer to one host
// object, as repeated get-component calls do.
IIEValue ObjectValue(THostObject* obj) {
    IIEValue v(new TIEValue());
    v->SetAsObject(obj);
    return v;
}

// The owner the component functions start from: the argument, or the engine's owner.
THostObject& OwnerArg(const TFunctionCall& call, int i, TIEContext* context, const std::string& functionName) {
    // The owner argument is optional: when index i is past the last argument the engine's owner is
    // used. A missing engine owner and a non-object argument both end in the error below.
    THostObject* owner = i < call.ArgumentCount() ? HostObjectOf(Arg(call, i, context))
                                                  : HostOf(context, functionName).EngineOwner();
    if (!owner) throw EIEException(Format("Expected component argument to %s function call", functionName));
    return *owner;
}

}  // namespace

// Each function class fills in its keyword, help text, synopsis and argument counts here; an fMin
// and fMax of 1 make the class expression the only argument.
TCreateObjectFunction::TCreateObjectFunction() {
    fName = "create-object";
    fComment = "Creates an object of the class given";
    fArgumentString = " <class-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TCreateObjectFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // The class is resolved before the host creates anything, so an unknown class name creates
    // nothing.
    const THostClass& cls = ClassArg(call, 0, context, fName);
    return ObjectValue(HostOf(context, fName).CreateObject(cls));
}

TCreateComponentFunction::TCreateComponentFunction() {
    fName = "create-component";
    fComment = "Creates a component of the class given owned by the second argument; a third argument (a windowed "
               "control) becomes its parent";
    fArgumentString = " <class-expression> <owner-expression> [<parent-expression>]";
    fMin = 2;
    fMax = 3;
}

IIEValue TCreateComponentFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const THostClass& cls = ClassArg(call, 0, context, fName);
    // Owner and optional parent are both checked before CreateComponent runs, so a bad owner, or a
    // parent that is not a windowed control, creates nothing.
    THostObject* owner = HostObjectOf(Arg(call, 1, context));
    if (!owner) throw EIEException(Format("Expected component argument to %s function call", fName));
    THostObject* parent = nullptr;
    if (call.ArgumentCount() > 2) {
        parent = HostObjectOf(Arg(call, 2, context));
        if (!parent || !parent->IsWindowedControl())
            throw EIEException(Format("Expected windowed control argument to %s function call", fName));
    }
    return ObjectValue(HostOf(context, fName).CreateComponent(cls, *owner, parent));
}

TFreeObjectFunction::TFreeObjectFunction() {
    fName = "free-object";
    fComment = "Destroys each object given";
    fArgumentString = " <object-expression>+";
    fMin = 1;
}

IIEValue TFreeObjectFunction::Execute(TFunctionCall& call, TIEContext* context) {
    IHostObjects& host = HostOf(context, fName);
    for (int i = 0; i < call.ArgumentCount(); ++i) {
        // An object value emptied by an earlier free (an owner freed first) is skipped.
        const IIEValue v = Arg(call, i, context);
        if (v->Is(TIEType::dtNone)) continue;
        // Arguments are destroyed left to right. If one fails the object check, the objects before
        // it are already destroyed and the ones after it are left alone.
        host.DestroyObject(&ObjectArg(call, i, context, fName));
    }
    return TrueValue();
}

TGetClassFunction::TGetClassFunction() {
    fName = "get-class";
    fComment = "Returns the registered class of the given name";
    fArgumentString = " <class-name>";
    fMin = 1;
    fMax = 1;
}

IIEValue TGetClassFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // The argument is read as text and looked up in the host; an unregistered name is an error
    // here, not FALSE.
    const std::string name = TextOf(Arg(call, 0, context));
    const THostClass* cls = HostOf(context, fName).FindClass(name);
    if (!cls) throw EIEException(Format("Unknown %s name: %s", "class", name));
    IIEValue v(new TIEValue());
    v->SetAsClass(cls);
    return v;
}

TIsClassFunction::TIsClassFunction() {
    fName = "is-class";
    fComment = "Returns TRUE when the object is of the class or of a class derived from it";
    fArgumentString = " <object-expression> <class-expression>";
    fMin = 2;
    fMax = 2;
}

IIEValue TIsClassFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // The object is evaluated before the class, and a non-object only gives FALSE after the class
    // is resolved, so an unknown class still raises an error even when the first argument is not
    // an object.
    THostObject* obj = HostObjectOf(Arg(call, 0, context));
    const THostClass& cls = ClassArg(call, 1, context, fName);
    return BoolValue(obj && obj->HostClass().InheritsFrom(cls));
}

TGetComponentFunction::TGetComponentFunction() {
    fName = "get-component";
    fComment = "Returns the engine's owner, the owner's component of a name, or the component of a name of the "
               "given owner; FALSE when there is none";
    fArgumentString = " [[<owner-expression>] <name-expression>]";
    fMin = 0;
    fMax = 2;
}

IIEValue TGetComponentFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const int n = call.ArgumentCount();
    // With no arguments, index 0 is past the end and the engine's owner itself is answered. With
    // one argument, index 1 is past the end, so the engine's owner is searched for the name in
    // argument 0. With two, argument 0 is the owner and argument 1 the name.
    THostObject& owner = OwnerArg(call, n == 2 ? 0 : n, context, fName);
    if (n == 0) return ObjectValue(&owner);
    THostObject* found = owner.FindComponent(TextOf(Arg(call, n - 1, context)));
    return found ? ObjectValue(found) : FalseValue();
}

TGetComponentsFunction::TGetComponentsFunction() {
    fName = "get-components";
    fComment = "Returns a multifield of the components owned by the argument (by default the engine's owner)";
    fArgumentString = " [<owner-expression>]";
    fMin = 0;
    fMax = 1;
}

IIEValue TGetComponentsFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // Index 1 is passed for the no-argument case only so that it lies past the end, which makes
    // OwnerArg fall back to the engine's owner.
    THostObject& owner = OwnerArg(call, call.ArgumentCount() > 0 ? 0 : 1, context, fName);
    IValueVector list(new TValueVector());
    // Components are listed in the order the owner yields them; an owner without components gives
    // an empty multifield, not FALSE.
    for (THostObject* c : owner.Components()) list->Add(ObjectValue(c));
    return MakeList(list);
}

TGetPropertyFunction::TGetPropertyFunction() {
    fName = "get-property";
    fComment = "Returns the value of the object's published property of the given name; FALSE when there is none";
    fArgumentString = " <object-expression> <property-name>";
    fMin = 2;
    fMax = 2;
}

IIEValue TGetPropertyFunction::Execute(TFunctionCall& call, TIEContext* context) {
    THostObject* obj = HostObjectOf(Arg(call, 0, context));
    const std::string name = TextOf(Arg(call, 1, context));
    THostProperty property;
    // Every failure answers FALSE: a non-object, an object without property information, or an
    // unknown name. By contrast, set-property throws for an unknown name.
    if (!obj || !obj->HasPropertyInfo() || !obj->FindProperty(name, property)) return FalseValue();
    // The host value is converted according to the Kind of the property that FindProperty filled
    // in.
    return ValueFromHostValue(obj->GetProperty(property), property.Kind);
}

TGetPropertiesFunction::TGetPropertiesFunction() {
    fName = "get-properties";
    fComment = "Returns a multifield of the names of the object's published properties";
    fArgumentString = " <object-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TGetPropertiesFunction::Execute(TFunctionCall& call, TIEContext* context) {
    THostObject& obj = ObjectArg(call, 0, context, fName);
    IValueVector list(new TValueVector());
    // An object without property information gives an empty multifield; each property name becomes
    // an atom.
    if (obj.HasPropertyInfo())
        for (const THostProperty& p : obj.Properties()) list->Add(MakeAtom(p.Name));
    return MakeList(list);
}

TSetPropertyFunction::TSetPropertyFunction() {
    fName = "set-property";
    fComment = "Sets the object's published property of the given name to the value; returns the value";
    fArgumentString = " <object-expression> <property-name> <expression>";
    fMin = 3;
    fMax = 3;
}

IIEValue TSetPropertyFunction::Execute(TFunctionCall& call, TIEContext* context) {
    THostObject& obj = ObjectArg(call, 0, context, fName);
    const std::string name = TextOf(Arg(call, 1, context));
    const IIEValue value = Arg(call, 2, context);
    THostProperty property;
    if (!obj.HasPropertyInfo() || !obj.FindProperty(name, property))
        throw EIEException(Format("Unknown %s name: %s", "property", name));
    // The value is converted for the property that was found before SetProperty is called. The
    // answer is the argument as evaluated, not the property read back.
    obj.SetProperty(property, HostValueFromValue(*value, property));
    return value;
}

TExecuteActionFunction::TExecuteActionFunction() {
    fName = "execute-action";
    fComment = "Executes the action; returns TRUE when the action reported handling it";
    fArgumentString = " <action-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TExecuteActionFunction::Execute(TFunctionCall& call, TIEContext* context) {
    THostObject& obj = ObjectArg(call, 0, context, fName);
    // An object that is not an action answers FALSE without ExecuteAction being called.
    return BoolValue(obj.IsAction() && obj.ExecuteAction());
}

TObjectPackage::TObjectPackage(IReasoner* engine) {
    if (engine) AddReasoner(engine);
    CreateFunctions();
}

void TObjectPackage::CreateFunctions() {
    // Eleven functions are added, and the base package's CreateFunctions runs after them.
    Add<TCreateComponentFunction>();
    Add<TCreateObjectFunction>();
    Add<TExecuteActionFunction>();
    Add<TFreeObjectFunction>();
    Add<TGetClassFunction>();
    Add<TGetComponentFunction>();
    Add<TGetComponentsFunction>();
    Add<TGetPropertiesFunction>();
    Add<TGetPropertyFunction>();
    Add<TIsClassFunction>();
    Add<TSetPropertyFunction>();
    TUserPackage::CreateFunctions();
}

}  // namespace ie
