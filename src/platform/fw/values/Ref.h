#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "platform/fw/values/Exceptions.h"

namespace fw {

// A reference to a shared object that may be nil. Dereferencing nil raises
// NilObjectException, as the framework did, instead of crashing.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(std::shared_ptr<T> p) : p_(std::move(p)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : p_(other.shared())
    {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(std::shared_ptr<U> p) : p_(std::move(p))
    {}

    T* operator->() const
    {
        if (!p_) throw NilObjectException();
        return p_.get();
    }
    T& operator*() const
    {
        if (!p_) throw NilObjectException();
        return *p_;
    }

    explicit operator bool() const { return static_cast<bool>(p_); }
    bool IsNil() const { return !p_; }
    T* get() const { return p_.get(); }
    const std::shared_ptr<T>& shared() const { return p_; }
    void reset() { p_.reset(); }

    // Downcast; nil when the object is not a U (the framework's IsA test plus cast).
    template <class U>
    Ref<U> As() const
    {
        return Ref<U>(std::dynamic_pointer_cast<U>(p_));
    }
    template <class U>
    bool IsA() const
    {
        return dynamic_cast<U*>(p_.get()) != nullptr;
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a.p_; }

private:
    std::shared_ptr<T> p_;
};

// A reference that does not keep its object alive: Get answers nil once the object is gone,
// so a holder never reaches a destroyed control or window.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    WeakRef(const Ref<U>& r) : w_(std::shared_ptr<T>(r.shared()))
    {}

    Ref<T> Get() const { return Ref<T>(w_.lock()); }

private:
    std::weak_ptr<T> w_;
};

template <class T, class... Args>
Ref<T> New(Args&&... args)
{
    return Ref<T>(std::make_shared<T>(std::forward<Args>(args)...));
}

}   // namespace fw
