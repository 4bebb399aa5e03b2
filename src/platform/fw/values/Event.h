#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace fw {

namespace detail {
// While a window builds itself, the flag that its destruction has begun: a handler bound
// then is the window's, and runs only while the flag is clear (GUI thread only).
inline thread_local std::shared_ptr<const bool> tBindingOwnerEnded;
}   // namespace detail

// Handlers bound while a scope lives belong to the owner whose `ended` flag it names.
class BindingOwnerScope {
public:
    explicit BindingOwnerScope(std::shared_ptr<const bool> ended)
        : previous_(std::exchange(detail::tBindingOwnerEnded, std::move(ended)))
    {}
    ~BindingOwnerScope() { detail::tBindingOwnerEnded = std::move(previous_); }
    BindingOwnerScope(const BindingOwnerScope&) = delete;
    BindingOwnerScope& operator=(const BindingOwnerScope&) = delete;

private:
    std::shared_ptr<const bool> previous_;
};

// An event a control raises and its owner handles. Raising an unbound event does
// nothing and returns the result type's default (0, False, nil): callers rely on that, and
// so does a handler whose window has begun to go away.
template <class Sig>
class Event;

template <class R, class... Args>
class Event<R(Args...)> {
public:
    Event() = default;
    Event& operator=(std::function<R(Args...)> handler)
    {
        if (handler && detail::tBindingOwnerEnded) {
            handler = [ended = detail::tBindingOwnerEnded, h = std::move(handler)](Args... args) -> R {
                if (*ended) return R();
                return h(std::forward<Args>(args)...);
            };
        }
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

}   // namespace fw
