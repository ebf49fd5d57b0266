// The engines of the consoles, configured as the windows use them.
#pragma once

#include <memory>

namespace ie {
class TInferenceEngine;
}

namespace ie::console {

// The full console's engine: parse errors collected and raised at the end
// (at most 20), static and dynamic type checks, statistics watched, fuzzy
// equality threshold 0.01, and the `matches` function.
std::unique_ptr<TInferenceEngine> CreateFullConsoleEngine();
// The same without `matches` (the console editor dialog's own engine).
std::unique_ptr<TInferenceEngine> CreateDialogEngine();
// The basic console's engine: nothing watched, threshold 0.01.
std::unique_ptr<TInferenceEngine> CreateBasicConsoleEngine();
// Replaces the target's expert system by a copy of the source's (its
// constructs and facts, through their saved text).
void AssignEngine(TInferenceEngine& target, TInferenceEngine& source);

}  // namespace ie::console
