// (matches <rule-name>): prints the partial matches held in a rule's join
// memories and its activations, for consoles and the terminal shell.
#pragma once

#include "functions/UserFunction.h"

namespace ie {

class TInferenceEngine;

class TMatchesFunction : public TIEUserFunction {
public:
    explicit TMatchesFunction(TInferenceEngine& engine);
    IIEValue Execute(TFunctionCall& call, TIEContext* context) override;

private:
    TInferenceEngine& fEngine;
};

}  // namespace ie
