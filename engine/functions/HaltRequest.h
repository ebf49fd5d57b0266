// A halt request that reaches the evaluation under way. The engine that
// evaluates on a thread makes its request flag current there; every function
// call and every loop turn reads it, and when it is set the evaluation ends
// with EInterrupt. Another thread may set the flag at any time.
#pragma once

#include <atomic>

namespace ie {

// A flag that is never set, current where no engine evaluates.
extern const std::atomic<bool> kNoHaltRequest;

// The flag of the engine evaluating on this thread, never null. Read on
// every function call: constant-initialised, so a read is one thread-local
// load with no initialisation check, and never null, so no test for it.
extern constinit thread_local const std::atomic<bool>* tHaltRequest;

[[noreturn]] void RaiseInterrupt();

inline void CheckHaltRequest() {
    if (tHaltRequest->load(std::memory_order_relaxed)) [[unlikely]]
        RaiseInterrupt();
}

// Makes a flag current on this thread for the scope's lifetime (nested
// scopes restore the outer flag).
class THaltRequestScope {
public:
    explicit THaltRequestScope(const std::atomic<bool>& flag) noexcept : fOuter(tHaltRequest) { tHaltRequest = &flag; }
    ~THaltRequestScope() { tHaltRequest = fOuter; }
    THaltRequestScope(const THaltRequestScope&) = delete;
    THaltRequestScope& operator=(const THaltRequestScope&) = delete;

private:
    const std::atomic<bool>* fOuter;
};

}  // namespace ie
