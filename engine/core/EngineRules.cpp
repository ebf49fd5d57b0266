// The engine's rule base and its network seam. Rules and the network are
// filed here; facts reach the network through the Network* operations.
#include "core/InferenceEngine.h"

namespace ie {

void TInferenceEngine::NetworkAssert(TFact&) {}
void TInferenceEngine::NetworkRetract(TFact&) {}
void TInferenceEngine::NetworkClearFacts() {}
void TInferenceEngine::NetworkClear() {}

std::vector<std::string> TInferenceEngine::RemoveRulesUsingTemplate(const TFactTemplate&) { return {}; }
void TInferenceEngine::ResetRuleFiredFlags() {}
void TInferenceEngine::ClearRules() {}

void TInferenceEngine::ConfigureFuzzyType(TIEDefinedType&) {}

}  // namespace ie
