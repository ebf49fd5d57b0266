// Stand-in for the run loop until the rule base is in: nothing can fire.
#include "core/InferenceEngine.h"

namespace ie {

int TInferenceEngine::Run(int) {
    fHalt = false;
    return 0;
}

void TInferenceEngine::Halt() { fHalt = true; }

}  // namespace ie
