// An event handler most objects never get: without one it costs a pointer
// instead of a std::function's 32 bytes (a rule base holds rules and
// patterns by the thousand). It is assigned, tested and called as the
// std::function it holds.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace ie {

template <class Signature>
class TRareEvent;

template <class R, class... Args>
class TRareEvent<R(Args...)> {
public:
    using TFunction = std::function<R(Args...)>;

    TRareEvent() = default;
    TRareEvent(const TRareEvent& o) : fHandler(o.fHandler ? std::make_unique<TFunction>(*o.fHandler) : nullptr) {}
    TRareEvent(TRareEvent&&) noexcept = default;
    TRareEvent& operator=(const TRareEvent& o) {
        if (this != &o) fHandler = o.fHandler ? std::make_unique<TFunction>(*o.fHandler) : nullptr;
        return *this;
    }
    TRareEvent& operator=(TRareEvent&&) noexcept = default;
    TRareEvent& operator=(std::nullptr_t) noexcept {
        fHandler.reset();
        return *this;
    }
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, TRareEvent> && std::is_constructible_v<TFunction, F &&>)
    TRareEvent& operator=(F&& f) {
        TFunction handler(std::forward<F>(f));
        if (handler) fHandler = std::make_unique<TFunction>(std::move(handler));
        else fHandler.reset();
        return *this;
    }

    explicit operator bool() const noexcept { return fHandler && *fHandler; }
    // Without a handler it throws std::bad_function_call, as std::function does.
    R operator()(Args... args) const {
        if (!fHandler) throw std::bad_function_call();
        return (*fHandler)(std::forward<Args>(args)...);
    }

private:
    std::unique_ptr<TFunction> fHandler;
};

}  // namespace ie
