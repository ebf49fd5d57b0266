// The engine commands: loading and saving facts and whole expert systems,
// run, reset, clear, halt and the watches. Each is a thin layer over an
// engine operation (core/EnginePersistence, core/EngineRun); files opened
// here are closed here, also when an error propagates.
#include "core/IOStreams.h"
#include "core/InferenceEngine.h"
#include "packages/StandardPackage.h"
#include "parser/Streams.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

using standard::Arg;
using standard::EngineOf;
using standard::TextOf;

namespace {

// Shared by watch and unwatch, which accept the same keywords.
constexpr const char* kWatchSynopsis = " all|rules|facts|activations|compilations|statistics";

// The watch member a keyword names (compared case-sensitively); "all" is
// every member. False for any other text.
bool WatchesFromText(const std::string& text, TConstructWatches& out) {
    using W = TConstructWatch;
    // out is replaced by the named set, not merged into it; the callers merge it with the engine's
    // watches. Text such as "Rules" or "fact" answers false.
    if (text == "rules") out = {W::cwRule};
    else if (text == "facts") out = {W::cwFact};
    else if (text == "activations") out = {W::cwActivation};
    else if (text == "compilations") out = {W::cwCompilation};
    else if (text == "statistics") out = {W::cwStatistics};
    else if (text == "all") out = {W::cwActivation, W::cwFact, W::cwRule, W::cwCompilation, W::cwStatistics};
    else return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- facts and files

TLoadFactsFunction::TLoadFactsFunction() {
    fName = "load-facts";
    fComment = "Reads the facts of the file and adds them to the fact base";
    fArgumentString = " <filename>";
    fMin = 1;
    fMax = 1;
}

IIEValue TLoadFactsFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    // The argument's text is the file name. Errors from reading the file propagate from the
    // engine, and TRUE is answered only after the load has finished.
    engine.LoadFactsFromFile(TextOf(Arg(call, 0, context)));
    return TrueValue();
}

TSaveFunction::TSaveFunction() {
    fName = "save";
    fComment = "Writes the whole expert system to the file as construct text";
    fArgumentString = " <filename>";
    fMin = 1;
    fMax = 1;
}

IIEValue TSaveFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    // As with load-facts, any failure while writing propagates; otherwise the answer is TRUE.
    engine.SaveToFile(TextOf(Arg(call, 0, context)));
    return TrueValue();
}

TSaveFactsFunction::TSaveFactsFunction() {
    fName = "save-facts";
    fComment = "Writes the facts (only those of the named templates, when given) to the file";
    fArgumentString = " <file-name> [<fact-template-name>+]";
    fMin = 1;
    // kUnbounded lets any number of template names follow the file name.
    fMax = kUnbounded;
}

IIEValue TSaveFactsFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    const std::string fileName = TextOf(Arg(call, 0, context));
    // With the file name alone, the whole fact base is written through the engine's own file
    // handling.
    if (call.ArgumentCount() == 1) {
        engine.SaveFactsToFile(fileName);
        return TrueValue();
    }
    // One file for every template named; closed by its destructor, also
    // when a template name fails to evaluate.
    TFileStream file(fileName, fmCreate);
    // Templates are written in argument order into one file. Each name is evaluated only after the
    // file is created, so a failing name leaves the file holding the facts of the names before it.
    for (int i = 1; i < call.ArgumentCount(); ++i) engine.SaveFactsToStream(file, TextOf(Arg(call, i, context)));
    return TrueValue();
}

// ---------------------------------------------------------------- running

TRunFunction::TRunFunction() {
    fName = "run";
    fComment = "Fires rules until the agenda is empty, a halt, or the given number of rules; returns how many fired";
    fArgumentString = " [<integer-expression>]";
    fMin = 0;
    fMax = 1;
}

IIEValue TRunFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    // Without an argument there is no limit; the number of rules fired is answered as an integer.
    if (call.ArgumentCount() == 0) return MakeInteger(engine.Run());
    // The limit is read as written, not evaluated: (run ?n) is a kind error.
    const IIEValue& raw = call.Argument(0);
    // A missing raw argument is read as nil before AsInteger.
    return MakeInteger(engine.Run((raw ? raw : NilValue())->AsInteger()));
}

TResetFunction::TResetFunction() {
    fName = "reset";
    fComment = "Returns the fact base to its initial facts and the globals to their declared values";
    fArgumentString = "";
    fMin = 0;
    fMax = 0;
}

IIEValue TResetFunction::Execute(TFunctionCall&, TIEContext* context) {
    // reset, clear and halt ignore their call arguments and answer TRUE once the engine operation
    // returns.
    EngineOf(context, fName).Reset();
    return TrueValue();
}

TClearFunction::TClearFunction() {
    fName = "clear";
    fComment = "Removes every construct and fact from the engine";
    fArgumentString = "";
    fMin = 0;
    fMax = 0;
}

IIEValue TClearFunction::Execute(TFunctionCall&, TIEContext* context) {
    EngineOf(context, fName).Clear();
    return TrueValue();
}

THaltFunction::THaltFunction() {
    fName = "halt";
    fComment = "Stops the run after the rule that is firing";
    fArgumentString = "";
    fMin = 0;
    fMax = 0;
}

IIEValue THaltFunction::Execute(TFunctionCall&, TIEContext* context) {
    EngineOf(context, fName).Halt();
    return TrueValue();
}

// ---------------------------------------------------------------- watches

TWatchFunction::TWatchFunction() {
    fName = "watch";
    fComment = "Starts tracing rules, facts, activations, compilations, statistics or all of them";
    fArgumentString = kWatchSynopsis;
    fMin = 1;
    fMax = 1;
}

IIEValue TWatchFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    const std::string what = TextOf(Arg(call, 0, context));
    TConstructWatches add;
    // An unknown keyword throws before the engine's watches are read, so nothing changes.
    if (!WatchesFromText(what, add)) throw EIEException(Format("Cannot watch %s", what));
    TConstructWatches w = engine.Watch();
    // The current watches are kept and the named members are added: with rules already watched,
    // (watch facts) leaves both rules and facts on. Only members numbered 0 through cwStatistics
    // are visited, so a member numbered past it would not be carried over.
    for (int k = 0; k <= int(TConstructWatch::cwStatistics); ++k)
        if (add.Contains(TConstructWatch(k))) w.Include(TConstructWatch(k));
    engine.SetWatch(w);
    return TrueValue();
}

TUnwatchFunction::TUnwatchFunction() {
    fName = "unwatch";
    fComment = "Stops tracing rules, facts, activations, compilations, statistics or all of them";
    fArgumentString = kWatchSynopsis;
    fMin = 1;
    fMax = 1;
}

IIEValue TUnwatchFunction::Execute(TFunctionCall& call, TIEContext* context) {
    TInferenceEngine& engine = EngineOf(context, fName);
    const std::string what = TextOf(Arg(call, 0, context));
    TConstructWatches drop;
    // (unwatch all) turns off every member that watch can set, and unwatching a member that is
    // already off changes nothing.
    if (!WatchesFromText(what, drop)) throw EIEException(Format("Cannot unwatch %s", what));
    TConstructWatches w = engine.Watch();
    for (int k = 0; k <= int(TConstructWatch::cwStatistics); ++k)
        if (drop.Contains(TConstructWatch(k))) w.Exclude(TConstructWatch(k));
    engine.SetWatch(w);
    return TrueValue();
}

}  // namespace ie
