#pragma once

#include <functional>
#include <utility>

namespace fw {

// An event a control raises and its owner handles. Raising an unbound event does
// nothing and returns the result type's default (0, False, nil): callers rely on that.
template <class Sig>
class Event;

template <class R, class... Args>
class Event<R(Args...)> {
public:
    Event() = default;
    Event& operator=(std::function<R(Args...)> handler)
    {
        handler_ = std::move(handler);
        return *this;
    }

    R operator()(Args... args) const
    {
        if (!handler_) return R();
        return handler_(std::forward<Args>(args)...);
    }

    bool IsBound() const { return static_cast<bool>(handler_); }
    explicit operator bool() const { return IsBound(); }
    void Clear() { handler_ = nullptr; }

private:
    std::function<R(Args...)> handler_;
};

}  // namespace fw
