// Moving an engine's event handlers: the console editor dialog parks a live
// engine's own handlers on a holder engine while it works on it, and every
// console detaches its handlers before its engine goes.
#pragma once

namespace ie {
class TInferenceEngine;
}

namespace ie::console {

// Exchanges every event handler of the two engines.
void ExchangeEvents(TInferenceEngine& a, TInferenceEngine& b);
// Unassigns every event handler of the engine.
void DetachEvents(TInferenceEngine& engine);

}  // namespace ie::console
