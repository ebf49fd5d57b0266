/*
 * Factory functions that configure the engines of the consoles and the editor dialog. The full
 * console's engine is the dialog engine with the matches function added. AssignEngine copies one
 * engine's contents into another by saving the source to text and loading that text into the
 * target.
 */
#include "ConsoleEngine.h"

#include "core/InferenceEngine.h"
#include "packages/MatchesFunction.h"
#include "parser/Streams.h"

namespace ie::console {

std::unique_ptr<TInferenceEngine> CreateDialogEngine() {
    auto e = std::make_unique<TInferenceEngine>();
    e->SetParserErrorHandling(TErrorHandling::ehRaiseAllAtEnd);
    e->SetParserMaxErrors(20);
    e->SetTypeChecks(TTypeChecks{TTypeCheck::tcStatic, TTypeCheck::tcDynamic});
    e->SetWatch(TConstructWatches{TConstructWatch::cwStatistics});
    e->SetFuzzyEqualsThreshold(0.01);
    return e;
}

std::unique_ptr<TInferenceEngine> CreateFullConsoleEngine() {
    auto e = CreateDialogEngine();
    // The matches function is built over the engine and registered with it; this is the only
    // difference from CreateDialogEngine.
    IUserFunction(new TMatchesFunction(*e))->AddReasoner(e.get());
    return e;
}

std::unique_ptr<TInferenceEngine> CreateBasicConsoleEngine() {
    auto e = std::make_unique<TInferenceEngine>();
    e->SetWatch(TConstructWatches{});
    e->SetFuzzyEqualsThreshold(0.01);
    return e;
}

void AssignEngine(TInferenceEngine& target, TInferenceEngine& source) {
    // Assigning an engine to itself returns at once. Otherwise the source is saved whole to a
    // string and parsed back by the target.
    if (&target == &source) return;
    TStringStream text(source.SaveToString());
    target.LoadFromStream(text);
}

}  // namespace ie::console
