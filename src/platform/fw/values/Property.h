#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace fw {

// A framework property: reads like a value (`int x = c->Left;`, `c->Left()`), and
// assigning it runs the owner's setter (`c->Left = 10;` moves the widget). Without a
// setter the value is simply stored; without a getter the stored value is read.
// Owners bind getter/setter in their constructor; properties are not copyable.
template <class T>
class Property {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    Property() = default;
    explicit Property(T initial) : value_(std::move(initial)) {}
    Property(const Property&) = delete;

    void Bind(Getter g, Setter s)
    {
        get_ = std::move(g);
        set_ = std::move(s);
    }
    // Store without running the setter (the owner syncing from its widget).
    void Store(T v) { value_ = std::move(v); }
    T& Stored() { return value_; }
    const T& Stored() const { return value_; }

    T Get() const { return get_ ? get_() : value_; }
    void Set(const T& v)
    {
        if (set_) set_(v);
        else value_ = v;
    }

    operator T() const { return Get(); }
    T operator()() const { return Get(); }

    Property& operator=(const T& v)
    {
        Set(v);
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U, T> && !std::is_same_v<std::decay_t<U>, T> &&
                                                !std::is_same_v<std::decay_t<U>, Property>>>
    Property& operator=(U&& v)
    {
        Set(T(std::forward<U>(v)));
        return *this;
    }
    Property& operator=(const Property& other)
    {
        Set(other.Get());
        return *this;
    }

    template <class U>
    Property& operator+=(const U& v)
    {
        Set(Get() + v);
        return *this;
    }
    template <class U>
    Property& operator-=(const U& v)
    {
        Set(Get() - v);
        return *this;
    }

    // Arithmetic properties compare through their conversion to T; the others need
    // these (a != b and b == a are derived from it).
    friend bool operator==(const Property& a, const T& b) requires(!std::is_arithmetic_v<T>) { return a.Get() == b; }
    friend bool operator==(const Property& a, std::nullptr_t) requires(std::is_constructible_v<T, std::nullptr_t>)
    {
        return a.Get() == T(nullptr);
    }

private:
    T value_{};
    Getter get_;
    Setter set_;
};

// Text properties take part in concatenation like the framework's strings did.
inline std::string operator+(const Property<std::string>& a, const std::string& b) { return a.Get() + b; }
inline std::string operator+(const std::string& a, const Property<std::string>& b) { return a + b.Get(); }
inline std::string operator+(const Property<std::string>& a, const char* b) { return a.Get() + b; }
inline std::string operator+(const char* a, const Property<std::string>& b) { return a + b.Get(); }

}   // namespace fw
