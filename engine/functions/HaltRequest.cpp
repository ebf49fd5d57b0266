#include "functions/HaltRequest.h"

#include "values/Exceptions.h"

namespace ie {

thread_local const std::atomic<bool>* tHaltRequest = nullptr;

void RaiseInterrupt() { throw EInterrupt(); }

}  // namespace ie
