/*
 * Defines the never-set halt flag every thread starts with, and the raiser of EInterrupt.
 */
#include "functions/HaltRequest.h"

#include "values/Exceptions.h"

namespace ie {

constinit const std::atomic<bool> kNoHaltRequest{false};
constinit thread_local const std::atomic<bool>* tHaltRequest = &kNoHaltRequest;

void RaiseInterrupt() { throw EInterrupt(); }

}  // namespace ie
