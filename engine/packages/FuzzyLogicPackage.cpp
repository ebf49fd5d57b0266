// The fuzzy-logic package. Arguments are evaluated once, left to right, in
// the call's context; a fuzzy argument may also name a fuzzy fact.
#include "packages/FuzzyLogicPackage.h"

#include "core/EngineFuzzy.h"
#include "core/Fact.h"
#include "core/FactTemplate.h"
#include "core/InferenceEngine.h"
#include "fuzzy/FuzzyTypeVariable.h"
#include "fuzzy/IFuzzy.h"
#include "packages/StandardPackage.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/ValueVector.h"

namespace ie {

using standard::Arg;
using standard::EngineOf;
using standard::TextOf;

namespace fuzzypkg {

namespace {

// Gives the TFuzzySet behind a fuzzy value, or nullptr in three cases: the handle is empty, the
// value is not of fuzzy type, or its fuzzy object is some other IFuzzySet implementation. Because
// it checks the handle itself, callers may pass slot values that were never set.
TFuzzySet* SetOf(const IIEValue& v) {
    return v && v->Is(TIEType::dtFuzzy) ? dynamic_cast<TFuzzySet*>(v->RawFuzzy()) : nullptr;
}

}  // namespace

TRef<TFuzzySet> FactFuzzyValue(TInferenceEngine& engine, const IIEValue& value) {
    // A value that is not a TFact leaves fact and tpl null and slots 0, so the loop is skipped and
    // the error at the end is raised.
    auto* fact = dynamic_cast<TFact*>(value->RawFact());
    const TFactTemplate* tpl = fact ? fact->Template().Get() : nullptr;
    const int slots = tpl ? fact->SlotCount() : 0;
    for (int i = 0; i < slots; ++i) {
        const TFactSlot& slot = *tpl->Slot(i);
        if (!slot.IsFuzzy()) continue;
        IIEValue v = fact->ValueAt(i);
        // A multifield slot stands for its first item. An empty list is kept as it is, then fails
        // both the fuzzy test and the number test below.
        if (v && v->Is(TIEType::dtList) && v->RawList() && v->RawList()->Count() > 0) v = v->RawList()->Item(0);
        if (TFuzzySet* s = SetOf(v)) return TRef<TFuzzySet>(s);
        // A plain number in a fuzzy slot is turned into a fuzzy value through the engine, using
        // that slot's definition. If the result is not a TFuzzySet, control falls through to the
        // break.
        if (v && (v->Is(TIEType::dtInteger) || v->Is(TIEType::dtFloat)))
            if (TFuzzySet* s = SetOf(engine.FuzzyValueForSlot(slot, v))) return TRef<TFuzzySet>(s);
        // Only the first fuzzy slot is examined. When it holds neither a fuzzy value nor a number,
        // the search stops here, later fuzzy slots are not tried, and the error below is raised.
        break;
    }
    throw EIEException("Fact is not a fuzzy fact");
}

TRef<TFuzzySet> FuzzyArgument(TInferenceEngine& engine, const IIEValue& value) {
    switch (value->DType()) {
        case TIEType::dtInteger:
        case TIEType::dtFactId: {
            // An integer or fact identifier is taken as an index into the fact base. For example,
            // 3 looks up fact 3, and a missing fact is reported with the value's printed form.
            TFact* fact = engine.FactByIndex(value->RawInteger());
            if (!fact) throw EIEException(Format("No Such Fact with ID=%s exists", value->PrintForm()));
            // The found fact is wrapped in a new fact value so that FactFuzzyValue can reach it
            // through RawFact, exactly as for a fact passed directly.
            return FactFuzzyValue(engine, IIEValue(new TIEValue(TRef<IFact>(fact))));
        }
        case TIEType::dtFact: return FactFuzzyValue(engine, value);
        default: break;
    }
    TRef<IFuzzySet> set = value->AsFuzzy();  // the kind error for any other value
    auto* s = dynamic_cast<TFuzzySet*>(set.Get());
    // Reached when AsFuzzy succeeded but the set is some other IFuzzySet implementation, which
    // this package cannot operate on.
    if (!s) throw EIEException("fuzzy variable is not defined");
    return TRef<TFuzzySet>(s);
}

}  // namespace fuzzypkg

using fuzzypkg::FuzzyArgument;

namespace {

// Wraps the set's object in a new fuzzy value. The TRef to the same object means no copy of the
// points is made here.
IIEValue FuzzyOf(const TRef<TFuzzySet>& set) { return IIEValue(new TIEValue(TRef<IFuzzySet>(set.Get()))); }

// Finds a defined type by name and gives its fuzzy variable. An unknown name, or a type that is
// not fuzzy, gives nullptr.
TIFuzzyVariable* TypeVariable(TInferenceEngine& engine, const std::string& name) {
    IIEDefinedType type = engine.FindDefinedType(name);
    return type && type->IsFuzzy() ? TFuzzyTypeVariable::Of(type->FuzzyVariable().Get()) : nullptr;
}

// The variable a value names: a defined type's name or a fuzzy value's own.
TCustomFuzzyVariable* NamedVariable(TInferenceEngine& engine, const IIEValue& v) {
    if (v->Is(TIEType::dtAtom) || v->Is(TIEType::dtString)) return TypeVariable(engine, v->Text());
    if (v->Is(TIEType::dtFuzzy))
        if (auto* s = dynamic_cast<TFuzzySet*>(v->RawFuzzy())) return s->Variable();
    // Numbers, lists, facts and other kinds give nullptr. Every caller turns that into "fuzzy
    // variable is not defined".
    return nullptr;
}

TFuzzyInferenceMethod InferenceByName(const IIEValue& v) {
    const std::string name = TextOf(v);
    // The atom or string text is looked up among the inference names. The index found is cast
    // straight to TFuzzyInferenceMethod, so the name table and the enum must stay in the same
    // order.
    const int i = FuzzyInferenceIndex(name);
    if (i < 0) throw EIEException(Format("Invalid Fuzzy Inference specified (%s), expected %s", name, FuzzyInferenceList));
    return TFuzzyInferenceMethod(i);
}

}  // namespace

// ---------------------------------------------------------------- create-fuzzy-value

TCreateFuzzySetFunction::TCreateFuzzySetFunction() {
    fName = "create-fuzzy-value";
    fComment = "Returns the fuzzy value that a linguistic expression gives in the variable of a fuzzy type";
    fArgumentString = " <fuzzy-type-name>|<fuzzy-value> <linguistic-expression>";
    fMin = 2;
    fMax = kUnbounded;
}

IIEValue TCreateFuzzySetFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    // The first argument is evaluated, unlike the rest. The variable must also be a
    // TIFuzzyVariable, so a fuzzy value whose variable is of another kind is rejected like an
    // unknown name.
    auto* variable = dynamic_cast<TIFuzzyVariable*>(NamedVariable(engine, Arg(call, 0, context)));
    if (!variable) throw EIEException("fuzzy variable is not defined");
    // The expression is taken as written; its variables and calls are
    // evaluated while it is read.
    std::vector<IIEValue> items;
    for (int i = 1; i < call.ArgumentCount(); ++i) items.push_back(call.Argument(i));
    // The unevaluated items are packed into one list, and the engine's fuzzy parser reads it
    // against the variable in the caller's context. That is why the expression's calls run during
    // parsing, not before.
    return engine.EngineFuzzyParser().FuzzyValue(*variable, MakeList(IValueVector(new TValueVector(items))), context);
}

// ---------------------------------------------------------------- shapes

TCreateFuzzyShapeFunction::TCreateFuzzyShapeFunction(TFuzzyShape shape) : fShape(shape) {
    // fName is more than a display name: Execute passes it to BuildFuzzyShape to choose the curve.
    // So "s", "z", "pi", "tri" and "beta" must match the names that function recognises.
    switch (shape) {
        case TFuzzyShape::fsGrowthShape:
        case TFuzzyShape::fsDeclineShape:
            fName = shape == TFuzzyShape::fsGrowthShape ? "s" : "z";
            fComment = shape == TFuzzyShape::fsGrowthShape ? "Returns a new fuzzy value, an S curve from left to right"
                                                           : "Returns a new fuzzy value, a Z curve from left to right";
            fArgumentString = " <numeric-expression> <numeric-expression> ";
            fMin = 2;
            fMax = 2;
            break;
        case TFuzzyShape::fsPIShape:
            fName = "pi";
            fComment = "Returns a new fuzzy value, a PI curve";
            fArgumentString =
                " [ <center-numeric-expression> <range-numeric-expression> ] |  [ <left-numeric-expression> "
                "<center-numeric-expression> <right-numeric-expression> ]";
            fMin = 2;
            fMax = 3;
            break;
        case TFuzzyShape::fsTriangleShape:
            fName = "tri";
            fComment = "Returns a new fuzzy value, a triangle";
            fArgumentString = " <left-numeric-expression> <center-numeric-expression> <right-numeric-expression> ";
            fMin = 3;
            fMax = 3;
            break;
        case TFuzzyShape::fsBetaShape:
            fName = "beta";
            fComment = "Returns a new fuzzy value, a beta curve";
            fArgumentString =
                " <center-numeric-expression> <range-numeric-expression> [ <inflection-numeric-expression> [ "
                "<weight-numeric-expression> ]]";
            fMin = 2;
            fMax = 4;
            break;
    }
}

IIEValue TCreateFuzzyShapeFunction::Execute(TFunctionCall& call, TIEContext* context) {
    std::vector<double> args;
    // Every argument is evaluated once, left to right, and converted with AsNumeric, so a
    // non-numeric argument raises before any set is built. For example, (tri 0 5 10) gives args
    // {0, 5, 10}.
    for (int i = 0; i < call.ArgumentCount(); ++i) args.push_back(Arg(call, i, context)->AsNumeric());
    TRef<TFuzzySet> set(new TIFuzzySet());
    // The shape is chosen from fName, not from fShape. The argument count was already limited by
    // fMin and fMax, so "pi" arrives with either 2 or 3 numbers.
    BuildFuzzyShape(*set, fName, args);
    return FuzzyOf(set);
}

// ---------------------------------------------------------------- fuzzy-assert

TFuzzyAssertFunction::TFuzzyAssertFunction(TFuzzyAssertFunctionType type) : fType(type) {
    // fuzzy-assert always takes an inference name first, hence at least two arguments. The
    // unconditional form may omit the name, so one fact is enough.
    if (type == TFuzzyAssertFunctionType::fafAssert) {
        fName = "fuzzy-assert";
        fComment = "Adds facts, combining each with an equal fuzzy fact by the given inference method";
        fArgumentString = " <inference-name> <fact>+";
        fMin = 2;
    } else {
        fName = "fuzzy-assert-unconditional";
        fComment = "Adds facts, combining each with an equal fuzzy fact by intersection";
        fArgumentString = " [<inference-name>] <fact>+";
        fMin = 1;
    }
    fMax = kUnbounded;
}

IIEValue TFuzzyAssertFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    const bool unconditional = fType == TFuzzyAssertFunctionType::fafAssertUnconditional;
    // The engine's current inference method is the default. Only the unconditional form without a
    // leading name keeps it.
    TFuzzyInferenceMethod method = engine.FuzzyInferenceMethod();
    int first = 0;
    IIEValue v = Arg(call, 0, context);
    // For fuzzy-assert the first argument is always read as an inference name, and a bad one
    // raises. For the unconditional form, only an atom or string is taken as a name; anything else
    // is left in v as the first fact.
    if (!unconditional || v->Is(TIEType::dtAtom) || v->Is(TIEType::dtString)) {
        method = InferenceByName(v);
        first = 1;
    }
    int32_t last = -1;
    for (int i = first; i < call.ArgumentCount(); ++i) {
        // At i == 0, v already holds the evaluated first argument, so it is not evaluated a second
        // time. Later arguments are evaluated one per step.
        if (i > 0) v = Arg(call, i, context);
        auto* fact = dynamic_cast<TFact*>(v->AsFact().Get());
        if (!fact) throw EIEException("Fact Template is missing");
        // Each fact is instantiated in the call's context before being asserted. Earlier facts
        // stay asserted if a later argument raises.
        last = engine.AssertWithInference(fact->Instantiate(context), method, unconditional);
    }
    // Only the last assertion decides the answer. With (fuzzy-assert-unconditional mamdani) and no
    // facts, the loop never runs and FALSE is returned. FALSE is also returned when the last
    // AssertWithInference call gives a negative number.
    return last < 0 ? FalseValue() : IIEValue(new TIEValue(last, TIEType::dtFactId));
}

// ---------------------------------------------------------------- union and intersection

TFuzzyOperationFunction::TFuzzyOperationFunction(TFuzzyOperationFunctionType type) : fType(type) {
    const bool isUnion = type == TFuzzyOperationFunctionType::fofFuzzyUnion ||
                         type == TFuzzyOperationFunctionType::fofFuzzyUnionX;
    const bool withOperation = type == TFuzzyOperationFunctionType::fofFuzzyUnionX ||
                               type == TFuzzyOperationFunctionType::fofFuzzyIntersectionX;
    // Builds the four names fuzzy-union, fuzzy-union-x, fuzzy-intersection and
    // fuzzy-intersection-x from the two flags.
    fName = std::string(isUnion ? "fuzzy-union" : "fuzzy-intersection") + (withOperation ? "-x" : "");
    fComment = std::string("Returns the ") + (isUnion ? "union" : "intersection") + " of fuzzy values" +
               (withOperation ? " under the named operation" : "");
    fArgumentString = std::string(withOperation ? " <operation-name>" : "") + " <fuzzy-expression>+";
    // Every form needs at least two fuzzy arguments; the -x forms need the operation name as well.
    fMin = withOperation ? 3 : 2;
    fMax = kUnbounded;
}

IIEValue TFuzzyOperationFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    const bool isUnion = fType == TFuzzyOperationFunctionType::fofFuzzyUnion ||
                         fType == TFuzzyOperationFunctionType::fofFuzzyUnionX;
    // foZadeh is used whenever the call has no operation name, that is, in the plain union and
    // intersection.
    TFuzzyOperation op = TFuzzyOperation::foZadeh;
    int first = 0;
    if (fType == TFuzzyOperationFunctionType::fofFuzzyUnionX ||
        fType == TFuzzyOperationFunctionType::fofFuzzyIntersectionX) {
        const std::string name = TextOf(Arg(call, 0, context));
        const int i = FuzzyOperationIndex(name);
        if (i < 0) {
            std::string list;
            // Builds a readable list for the error message. With three names A, B and C the loop
            // gives "A", then ", B", then ", or C", so the message ends with "A, B, or C".
            for (int k = 0; k < FuzzyOperationCount; ++k)
                list += std::string(k == 0 ? "" : ", ") + (k == FuzzyOperationCount - 1 ? "or " : "") +
                        FuzzyOperationNames[k];
            throw EIEException(Format("Invalid Fuzzy operation specified (%s) for %s, expected %s", name, fName, list));
        }
        // The index is cast straight to TFuzzyOperation, so FuzzyOperationNames must follow the
        // enum's order.
        op = TFuzzyOperation(i);
        first = 1;
    }
    // The sets are combined as a left fold. For a, b and c the result is ((a op b) op c), and each
    // argument is evaluated only when its turn comes.
    TRef<TFuzzySet> result = FuzzyArgument(engine, Arg(call, first, context));
    for (int i = first + 1; i < call.ArgumentCount(); ++i) {
        TRef<TFuzzySet> next = FuzzyArgument(engine, Arg(call, i, context));
        result = isUnion ? result->Union(*next, op) : result->Intersection(*next, op);
    }
    return FuzzyOf(result);
}

// ---------------------------------------------------------------- defuzzification

TDefuzzifyFunction::TDefuzzifyFunction(TDefuzzifyFunctionType type) : fType(type) {
    fArgumentString = " <fuzzy-expression>";
    fMin = 1;
    fMax = 1;
    switch (type) {
        case TDefuzzifyFunctionType::dftMoment:
            fName = "moment-defuzzify";
            fComment = "Returns the centre of gravity of a fuzzy value";
            break;
        case TDefuzzifyFunctionType::dftMaximum:
            fName = "maximum-defuzzify";
            fComment = "Returns the mean of the maxima of a fuzzy value";
            break;
        case TDefuzzifyFunctionType::dftUndecidable:
            fName = "is-undecidable";
            fComment = "Returns TRUE when the last defuzzification of a fuzzy value found the degree 0";
            break;
        case TDefuzzifyFunctionType::dftCompatibilityIndex:
            fName = "get-compatibility-index";
            fComment = "Returns the degree found by the last defuzzification of a fuzzy value";
            break;
    }
}

IIEValue TDefuzzifyFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // The fuzzy argument may also be a fact or fact identifier; FuzzyArgument resolves it to that
    // fact's fuzzy value.
    TRef<TFuzzySet> set = FuzzyArgument(EngineOf(context, fName), Arg(call, 0, context));
    switch (fType) {
        case TDefuzzifyFunctionType::dftMoment: return MakeFloat(set->CenterOfGravity());
        case TDefuzzifyFunctionType::dftMaximum: return MakeFloat(set->MeanOfMaxima());
        // Tests the degree stored in the set for exactly 0. No defuzzification is run by this call
        // itself.
        case TDefuzzifyFunctionType::dftUndecidable: return BoolValue(set->Degree() == 0);
        case TDefuzzifyFunctionType::dftCompatibilityIndex: return MakeFloat(set->Degree());
    }
    // Reached only for a type value outside the four handled cases.
    return NilValue();
}

// ---------------------------------------------------------------- reading sets

TGetFuzzyFunction::TGetFuzzyFunction(TGetFuzzyFunctionType type) : fType(type) {
    // Defaults to one fuzzy argument. get-fs-x, get-fs-y and get-fs-value override this below to
    // take exactly two.
    fMin = 1;
    fMax = 1;
    fArgumentString = " <fuzzy-expression>";
    switch (type) {
        case TGetFuzzyFunctionType::gffGetFs:
            fName = "get-fs";
            fComment = "Returns the points of a fuzzy value";
            break;
        case TGetFuzzyFunctionType::gffGetFsLength:
            fName = "get-fs-length";
            fComment = "Returns the number of points of a fuzzy value";
            break;
        case TGetFuzzyFunctionType::gffGetFsX:
        case TGetFuzzyFunctionType::gffGetFsY:
            fName = type == TGetFuzzyFunctionType::gffGetFsX ? "get-fs-x" : "get-fs-y";
            fComment = type == TGetFuzzyFunctionType::gffGetFsX ? "Returns the X of a point of a fuzzy value"
                                                               : "Returns the Y of a point of a fuzzy value";
            fArgumentString = " <fuzzy-expression> <integer-expression>";
            fMin = 2;
            fMax = 2;
            break;
        case TGetFuzzyFunctionType::gffGetFsVariable:
            fName = "get-fs-variable";
            fComment = "Returns the name of the fuzzy variable of a fuzzy value";
            break;
        case TGetFuzzyFunctionType::gffGetFsValue:
            fName = "get-fs-value";
            fComment = "Returns the membership of a number in a fuzzy value";
            fArgumentString = " <fuzzy-expression> <numeric-expression>";
            fMin = 2;
            fMax = 2;
            break;
    }
}

IIEValue TGetFuzzyFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TRef<TFuzzySet> set = FuzzyArgument(EngineOf(context, fName), Arg(call, 0, context));
    const TFuzzySetValues& points = set->Values();
    switch (fType) {
        case TGetFuzzyFunctionType::gffGetFs: {
            ISingletonsVector list(new TSingletonsVector());
            // Builds a singletons list of (x, y) pairs in the set's point order, each coordinate
            // as a float.
            for (int i = 0; i < points.Count(); ++i) list->Add(MakeFloat(points.X(i)), MakeFloat(points.Y(i)));
            return IIEValue(new TIEValue(list));
        }
        case TGetFuzzyFunctionType::gffGetFsLength: return MakeInteger(points.Count());
        case TGetFuzzyFunctionType::gffGetFsX:
        case TGetFuzzyFunctionType::gffGetFsY: {
            // The index is taken as given and passed straight to Item.
            const int i = Arg(call, 1, context)->AsInteger();
            const TFuzzySetValue& p = points.Item(i);  // raises for an index outside the points
            return MakeFloat(fType == TGetFuzzyFunctionType::gffGetFsX ? p.X : p.Y);
        }
        case TGetFuzzyFunctionType::gffGetFsVariable:
            // A set with no variable gives an atom made from an empty string rather than raising.
            return MakeAtom(set->Variable() ? set->Variable()->Name() : std::string());
        case TGetFuzzyFunctionType::gffGetFsValue: return MakeFloat(set->Membership(Arg(call, 1, context)->AsNumeric()));
    }
    return NilValue();
}

// ---------------------------------------------------------------- universe of discourse

TUniverseOfDiscourseFunction::TUniverseOfDiscourseFunction(TUniverseOfDiscourseType type) : fType(type) {
    fArgumentString = " <fuzzy-type-name>|<fuzzy-value>";
    fMin = 1;
    fMax = 1;
    switch (type) {
        case TUniverseOfDiscourseType::uodGet:
            fName = "get-u";
            fComment = "Returns the universe of discourse of a fuzzy variable as text";
            break;
        case TUniverseOfDiscourseType::uodGetFrom:
            fName = "get-u-from";
            fComment = "Returns the lower bound of the universe of discourse of a fuzzy variable";
            break;
        case TUniverseOfDiscourseType::uodGetTo:
            fName = "get-u-to";
            fComment = "Returns the upper bound of the universe of discourse of a fuzzy variable";
            break;
        case TUniverseOfDiscourseType::uodGetUnits:
            fName = "get-u-units";
            fComment = "Returns the units of a fuzzy variable";
            break;
    }
}

IIEValue TUniverseOfDiscourseFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    const IIEValue v = Arg(call, 0, context);
    // The type is checked before looking up the variable. A number or fact therefore gets a kind
    // error naming the three accepted kinds, not "fuzzy variable is not defined".
    if (!v->Is(TIEType::dtAtom) && !v->Is(TIEType::dtString) && !v->Is(TIEType::dtFuzzy))
        throw EIEException(Format("Invalid argument type for deffunction: \"%s\".  Expected %s", KindName(v->DType()),
                                  "Atom, String, Fuzzy"));
    const TCustomFuzzyVariable* variable = NamedVariable(engine, v);
    if (!variable) throw EIEException("fuzzy variable is not defined");
    switch (fType) {
        case TUniverseOfDiscourseType::uodGet:
            // Bounds are printed with four decimals. For example, a variable from 0 to 100 in
            // units C gives "0.0000 - 100.0000 C".
            return MakeString(Format("%.4f - %.4f %s", variable->Minimum(), variable->Maximum(), variable->Units()));
        case TUniverseOfDiscourseType::uodGetFrom: return MakeFloat(variable->Minimum());
        case TUniverseOfDiscourseType::uodGetTo: return MakeFloat(variable->Maximum());
        case TUniverseOfDiscourseType::uodGetUnits: return MakeString(variable->Units());
    }
    return NilValue();
}

// ---------------------------------------------------------------- engine settings

namespace {

// Shared setup for each get/set pair. For example, what = "fuzzy-threshold" with set true gives
// the name "set-fuzzy-threshold" with exactly one argument, and the getter takes none and has an
// empty argument string.
void InitRW(std::string& name, int& min, int& max, std::string& args, bool set, const char* what,
            const char* argument) {
    name = std::string(set ? "set-" : "get-") + what;
    min = set ? 1 : 0;
    max = min;
    args = set ? argument : "";
}

}  // namespace

TRWFuzzyInferenceFunction::TRWFuzzyInferenceFunction(bool set) : fSet(set) {
    InitRW(fName, fMin, fMax, fArgumentString, set, "fuzzy-inference", " <inference-name>");
    fComment = set ? "Sets the fuzzy inference method; returns the previous one"
                   : "Returns the fuzzy inference method";
}

IIEValue TRWFuzzyInferenceFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    // The old value is read before any change, which is how the setter returns the previous
    // method. The name table is indexed by the enum's integer value.
    IIEValue old = MakeAtom(FuzzyInferenceNames[int(engine.FuzzyInferenceMethod())]);
    // InferenceByName raises on an unknown name before SetFuzzyInferenceMethod runs, so the
    // engine's setting is left unchanged.
    if (fSet) engine.SetFuzzyInferenceMethod(InferenceByName(Arg(call, 0, context)));
    return old;
}

TRWFuzzyCorrelationFunction::TRWFuzzyCorrelationFunction(bool set) : fSet(set) {
    InitRW(fName, fMin, fMax, fArgumentString, set, "fuzzy-correlation", " <correlation-name>");
    fComment = set ? "Sets the fuzzy correlation method; returns the previous one"
                   : "Returns the fuzzy correlation method";
}

IIEValue TRWFuzzyCorrelationFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    IIEValue old = MakeAtom(FuzzyCorrelationNames[int(engine.FuzzyCorrelationMethod())]);
    if (fSet) {
        const std::string name = TextOf(Arg(call, 0, context));
        // Same scheme as the inference setter: the name is checked first, and the index is cast to
        // TFuzzyCorrelationMethod, so the engine is untouched on error.
        const int i = FuzzyCorrelationIndex(name);
        if (i < 0)
            throw EIEException(
                Format("Invalid Fuzzy Correlation specified (%s), expected %s", name, FuzzyCorrelationList));
        engine.SetFuzzyCorrelationMethod(TFuzzyCorrelationMethod(i));
    }
    return old;
}

TRWFuzzyThresholdFunction::TRWFuzzyThresholdFunction(bool set) : fSet(set) {
    InitRW(fName, fMin, fMax, fArgumentString, set, "fuzzy-threshold", " <numeric-expression>");
    fComment = set ? "Sets the level at which fuzzy values match; returns the previous one"
                   : "Returns the level at which fuzzy values match";
}

IIEValue TRWFuzzyThresholdFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    IIEValue old = MakeFloat(engine.FuzzyEqualsThreshold());
    // The new value is whatever AsNumeric gives; the previous threshold is returned as a float.
    if (fSet) engine.SetFuzzyEqualsThreshold(Arg(call, 0, context)->AsNumeric());
    return old;
}

TRWActivationThresholdFunction::TRWActivationThresholdFunction(bool set) : fSet(set) {
    InitRW(fName, fMin, fMax, fArgumentString, set, "activation-threshold", " <numeric-expression>");
    fComment = set ? "Sets the least strength of an activation; returns the previous one"
                   : "Returns the least strength of an activation";
}

IIEValue TRWActivationThresholdFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    IIEValue old = MakeFloat(engine.MinActivationStrength());
    // Same pattern for the minimum activation strength: the value is read as a number, and the old
    // one is captured before the change.
    if (fSet) engine.SetMinActivationStrength(Arg(call, 0, context)->AsNumeric());
    return old;
}

TRWFuzzyAutoTerms::TRWFuzzyAutoTerms(bool set) : fSet(set) {
    InitRW(fName, fMin, fMax, fArgumentString, set, "fuzzy-auto-terms", " TRUE|FALSE");
    fComment = set ? "Sets whether new fuzzy types get the terms low, medium and high; returns the previous setting"
                   : "Returns whether new fuzzy types get the terms low, medium and high";
}

IIEValue TRWFuzzyAutoTerms::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    IIEValue old = BoolValue(engine.FuzzyAutoTerms());
    // Only an argument equal to the TRUE value switches auto terms on. Any other value, including
    // a non-boolean, switches them off.
    if (fSet) engine.SetFuzzyAutoTerms(Arg(call, 0, context)->Equals(TrueValue().Get()));
    return old;
}

// ---------------------------------------------------------------- the package

TFuzzyLogicPackage::TFuzzyLogicPackage(IReasoner* engine) {
    // CreateDefaultPackage builds this package with no engine, so this branch is skipped and the
    // functions are still created.
    if (engine) AddReasoner(engine);
    CreateFunctions();
}

// Adds 37 function objects. Variants of one class differ only in the constructor argument, which
// sets their name and argument counts.
void TFuzzyLogicPackage::CreateFunctions() {
    Add<TCreateFuzzySetFunction>();
    Add<TCreateFuzzyShapeFunction>(TFuzzyShape::fsGrowthShape);
    Add<TCreateFuzzyShapeFunction>(TFuzzyShape::fsDeclineShape);
    Add<TCreateFuzzyShapeFunction>(TFuzzyShape::fsPIShape);
    Add<TCreateFuzzyShapeFunction>(TFuzzyShape::fsTriangleShape);
    Add<TCreateFuzzyShapeFunction>(TFuzzyShape::fsBetaShape);
    Add<TFuzzyAssertFunction>(TFuzzyAssertFunctionType::fafAssert);
    Add<TFuzzyAssertFunction>(TFuzzyAssertFunctionType::fafAssertUnconditional);
    Add<TFuzzyOperationFunction>(TFuzzyOperationFunctionType::fofFuzzyUnion);
    Add<TFuzzyOperationFunction>(TFuzzyOperationFunctionType::fofFuzzyUnionX);
    Add<TFuzzyOperationFunction>(TFuzzyOperationFunctionType::fofFuzzyIntersection);
    Add<TFuzzyOperationFunction>(TFuzzyOperationFunctionType::fofFuzzyIntersectionX);
    Add<TDefuzzifyFunction>(TDefuzzifyFunctionType::dftMoment);
    Add<TDefuzzifyFunction>(TDefuzzifyFunctionType::dftMaximum);
    Add<TDefuzzifyFunction>(TDefuzzifyFunctionType::dftUndecidable);
    Add<TDefuzzifyFunction>(TDefuzzifyFunctionType::dftCompatibilityIndex);
    for (auto t : {TGetFuzzyFunctionType::gffGetFs, TGetFuzzyFunctionType::gffGetFsLength,
                   TGetFuzzyFunctionType::gffGetFsX, TGetFuzzyFunctionType::gffGetFsY,
                   TGetFuzzyFunctionType::gffGetFsVariable, TGetFuzzyFunctionType::gffGetFsValue})
        Add<TGetFuzzyFunction>(t);
    for (auto t : {TUniverseOfDiscourseType::uodGet, TUniverseOfDiscourseType::uodGetFrom,
                   TUniverseOfDiscourseType::uodGetTo, TUniverseOfDiscourseType::uodGetUnits})
        Add<TUniverseOfDiscourseFunction>(t);
    // Adds the getter of each setting before its setter. This produces the five get- functions
    // first, then the five set- functions.
    for (bool set : {false, true}) {
        Add<TRWFuzzyInferenceFunction>(set);
        Add<TRWFuzzyCorrelationFunction>(set);
        Add<TRWFuzzyThresholdFunction>(set);
        Add<TRWActivationThresholdFunction>(set);
        Add<TRWFuzzyAutoTerms>(set);
    }
    Add<TPlotFuzzySetFunction>();
    // The base class's CreateFunctions runs last, after every fuzzy function has been added.
    TUserPackage::CreateFunctions();
}

}  // namespace ie
