// The object package over the small host model of the terminal shell:
// classes, creation and freeing, ownership, properties and actions; values
// that held a freed object hold nothing.
#include <gtest/gtest.h>

#include "core/BasicHostObjects.h"
#include "packages/StandardTestEngine.h"

namespace ie {
namespace {

using test::TCase;

class ObjectPackageTest : public test::StandardEngineTest {
protected:
    // The base class is built before this member initializer runs, so the engine already exists
    // when the host is built from it and then registered with it.
    ObjectPackageTest() : host(engine) { engine.SetHostObjects(&host); }
    // This body runs before the host member is destroyed, so the engine is detached while the host
    // still exists and never keeps a pointer to a destroyed host.
    ~ObjectPackageTest() override { engine.SetHostObjects(nullptr); }
    TBasicHostObjects host;
};

// The three globals are the engine seen as a component, a string list made as a plain object, and
// an action component owned by the engine.
TEST_F(ObjectPackageTest, ClassesPropertiesAndActions) {
    Run("(defglobal ?*e* = (get-component))"
        "(defglobal ?*l* = (create-object (get-class TStringList)))"
        "(defglobal ?*a* = (create-component TAction ?*e*))");
    // The cases share engine state and depend on earlier ones. SymbolIndex 50 makes the next
    // gensym* give gen50. Turning Sorted on reorders CommaText from b,a to a,b. Naming the action
    // go lets get-component find it as go and as GO. Class and property names match in any case,
    // and floats print with four decimals.
    const TCase cases[] = {
        {"(get-class tstringlist)", "TStringList"},
        {"?*e*", "<Object: TInferenceEngine>"},
        {"(get-property ?*e* Name)", "\"Engine\""},
        {"(get-property ?*e* strategy)", "ssDepthFirst"},
        {"(set-property ?*e* Strategy ssBreadthFirst)", "ssBreadthFirst"},
        {"(get-property ?*e* Strategy)", "ssBreadthFirst"},
        {"(set-property ?*e* SymbolIndex 50)", "50"},
        {"(gensym*)", "gen50"},
        {"(set-property ?*e* FactDuplication TRUE)", "TRUE"},
        {"(get-property ?*e* FactDuplication)", "TRUE"},
        {"(set-property ?*e* FuzzyEqualsThreshold 0.5)", "0.5000"},
        {"(get-property ?*e* FuzzyEqualsThreshold)", "0.5000"},
        {"(get-property ?*e* NoSuchProperty)", "FALSE"},
        {"(get-property 42 Name)", "FALSE"},
        {"(set-property ?*l* CommaText \"b,a,\\\"c d\\\"\")", "\"b,a,\\\"c d\\\"\""},
        {"(get-property ?*l* Count)", "3"},
        {"(set-property ?*l* Sorted TRUE)", "TRUE"},
        {"(get-property ?*l* CommaText)", "\"a,b,\\\"c d\\\"\""},
        {"(get-properties ?*l*)", "CommaText Count Sorted Text "},
        {"(is-class ?*a* (get-class TComponent))", "TRUE"},
        {"(is-class ?*a* TObject)", "TRUE"},
        {"(is-class ?*l* TComponent)", "FALSE"},
        {"(get-property ?*a* Owner)", "<Object: TInferenceEngine>"},
        {"(set-property ?*a* Name go)", "go"},
        {"(eq (get-component go) ?*a*)", "TRUE"},
        {"(eq (get-component ?*e* GO) ?*a*)", "TRUE"},
        {"(get-component nothing)", "FALSE"},
        {"(length$ (get-components))", "1"},
        {"(execute-action ?*a*)", "FALSE"},  // no command yet
        {"(set-property ?*a* Command \"(bind ?*ran* yes)\")", "\"(bind ?*ran* yes)\""},
        {"(execute-action ?*a*)", "TRUE"},
        {"(execute-action ?*l*)", "FALSE"},  // no action
    };
    // The cases must run in array order because later ones read what earlier ones set. The failing
    // source text is streamed into the message.
    for (const TCase& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
    // Reading the engine directly shows that set-property changed the engine's own settings.
    EXPECT_TRUE(engine.FactDuplication());
    EXPECT_EQ(engine.Strategy(), TSearchStrategy::ssBreadthFirst);
}

TEST_F(ObjectPackageTest, FailuresNameWhatWentWrong) {
    Run("(defglobal ?*e* = (get-component))");
    // A read-only property such as FactCount fails with a type message and not with an
    // unknown-name one.
    const TCase cases[] = {
        {"(get-class TWindow)", "Unknown class name: TWindow"},
        {"(create-object TInferenceEngine)", "Cannot create an object of class TInferenceEngine"},
        {"(create-component TStringList ?*e*)", "Class TStringList is no component class"},
        {"(create-component TComponent 3)", "Expected component argument to create-component function call"},
        {"(create-component TComponent ?*e* ?*e*)",
         "Expected windowed control argument to create-component function call"},
        {"(get-component 3 x)", "Expected component argument to get-component function call"},
        {"(get-components 3)", "Expected component argument to get-components function call"},
        {"(set-property ?*e* FactCount 3)", "Invalid property type: Integer"},  // read-only
        {"(set-property ?*e* Strategy sideways)", "Invalid value sideways for property Strategy"},
        {"(set-property ?*e* Colour red)", "Unknown property name: Colour"},
        {"(free-object ?*e*)", "The engine's owner cannot be freed"},
        {"(free-object 3)", "Expected object argument to free-object function call"},
    };
    // Error returns the message text of the failure that evaluating the text raises.
    for (const TCase& c : cases) EXPECT_EQ(Error(c.text), c.expected) << c.text;
    // Two components are made here, and only the first gets a name.
    Run("(bind ?c (create-component TComponent ?*e*)) (set-property ?c Name one)"
        "(bind ?d (create-component TComponent ?*e*))");
    // The name check ignores case, so ONE clashes with the existing one.
    EXPECT_EQ(Error("(set-property ?d Name ONE)"), "A component named ONE already exists");
    // With the host detached, the object functions refuse to run and name the missing host.
    engine.SetHostObjects(nullptr);
    EXPECT_EQ(Error("(get-component)"), "Function get-component needs a host application");
}

// Freeing an owner frees what it owns; every value that held one of the
// objects (copies included) then holds nothing, and nothing leaks.
TEST_F(ObjectPackageTest, FreedObjectsLeaveNoDanglingValues) {
    // Counts are taken relative to the starting count, so objects the host already holds do not
    // affect the checks.
    const int before = host.ObjectCount();
    Run("(defglobal ?*owner* = (create-component TComponent (get-component)))"
        "(defglobal ?*child* = (create-component TAction ?*owner*))"
        "(defglobal ?*copy* = (create$ ?*child*))"
        "(defglobal ?*list* = (create-object TStringList))");
    // Three objects are new: the owner, the child and the list. The copy is a multifield that
    // holds the same child and is not a new object.
    EXPECT_EQ(host.ObjectCount(), before + 3);
    // The child named second is already gone with its owner, and the call still gives TRUE.
    EXPECT_EQ(Eval("(free-object ?*owner* ?*child*)"), "TRUE");  // the child went with its owner
    // The one object left over the start is the string list.
    EXPECT_EQ(host.ObjectCount(), before + 1);
    // The global, the multifield copy and a property read all see the freed child as nothing and
    // not as a dangling object.
    EXPECT_EQ(Eval("?*child*"), "");
    EXPECT_EQ(Eval("(nth$ 0 ?*copy*)"), "");
    EXPECT_EQ(Eval("(get-property ?*child* Name)"), "FALSE");
    EXPECT_EQ(Eval("(length$ (get-components))"), "0");
    // The string list is never freed by the program: the host frees it at its end.
}

}  // namespace
}  // namespace ie
