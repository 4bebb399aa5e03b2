#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <variant>

#include "platform/fw/values/Color.h"
#include "platform/fw/values/Date.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Ref.h"

namespace fw {

// The framework's dynamic value. Holds nil, a Boolean, Int32, Int64, Double, String
// (UTF-8), Color, Date, or an object reference (any fw::Ref<T> / std::shared_ptr<T>).
//
// Equality (operator==, and Dictionary keys): values compare by value, text without
// regard to case (the framework's =), numbers across Int32/Int64/Double numerically;
// values of different kinds (a number and a text, a Boolean and a number) are unequal;
// objects compare by identity (the same object, whichever Ref<T> it came through).
class Variant {
public:
    // The framework's VarType codes.
    enum TypeCode : int32_t {
        TypeNil = 0,
        TypeInteger = 2,   // Int32
        TypeLong = 3,      // Int64
        TypeDouble = 5,
        TypeDate = 7,
        TypeString = 8,
        TypeObject = 9,
        TypeBoolean = 11,
        TypeColor = 16,
    };

    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(bool b) : v_(b) {}
    // Integers up to 32 bits signed (and 8/16-bit unsigned) hold an Int32, wider ones an Int64.
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
    Variant(I i)
    {
        if constexpr (sizeof(I) < 4 || (sizeof(I) == 4 && std::is_signed_v<I>)) v_ = static_cast<int32_t>(i);
        else v_ = static_cast<int64_t>(i);
    }
    Variant(double d) : v_(d) {}
    Variant(float d) : v_(static_cast<double>(d)) {}
    Variant(const char* s) : v_(std::string(s ? s : "")) {}
    Variant(std::string s) : v_(std::move(s)) {}
    Variant(const Color& c) : v_(c) {}
    Variant(const Date& d) : v_(d) {}
    template <class T>
    Variant(const Ref<T>& r) : Variant(r.shared())
    {}
    template <class T>
    Variant(const std::shared_ptr<T>& p)
    {
        if (p) v_ = Obj::Make(p);
    }

    int32_t Type() const;
    bool IsNil() const { return std::holds_alternative<std::monostate>(v_); }
    bool IsObject() const { return std::holds_alternative<Obj>(v_); }
    bool IsNumeric() const;   // Int32, Int64 or Double

    // Conversions as the framework made them. Numbers convert among themselves
    // (Double to integer truncates and saturates); a numeric text converts by its
    // leading number (Val); a Boolean is 1/0; nil is 0 / "" / False. A Date converts to
    // its TotalSeconds, a Color to its &cRRGGBB number. An object raises
    // TypeMismatchException for IntegerValue/DoubleValue/StringValue.
    int32_t IntegerValue() const;
    int32_t Int32Value() const { return IntegerValue(); }
    int64_t Int64Value() const;
    double DoubleValue() const;
    std::string StringValue() const;   // Double as the framework's Str; Boolean "True"/"False"
    bool BooleanValue() const;         // numbers: non-zero; texts: "True" (any case) or a non-zero number
    Color ColorValue() const;          // a Color, or a number as &cRRGGBB; else black
    Date DateValue() const;            // a Date, or a number as TotalSeconds; raises TypeMismatchException else

    // The held object as a T: nil when the value holds no object or an object that is
    // not a T (exact type or a public base of the type it was stored as).
    template <class T>
    Ref<T> ObjectValue() const
    {
        const Obj* o = std::get_if<Obj>(&v_);
        if (!o) return Ref<T>();
        if (*o->type == typeid(T)) return Ref<T>(std::static_pointer_cast<T>(o->ptr));
        try {
            o->thrower(o->ptr.get());
        } catch (T* p) {
            return Ref<T>(std::shared_ptr<T>(o->ptr, p));
        } catch (...) {}
        return Ref<T>();
    }
    // The object's address as identity (most-derived address for polymorphic types); nullptr for values.
    const void* ObjectIdentity() const;

    friend bool operator==(const Variant& a, const Variant& b);
    friend bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }

    // Hash consistent with operator== (used by Dictionary).
    size_t Hash() const;

private:
    struct Obj {
        std::shared_ptr<void> ptr;
        const void* identity = nullptr;
        const std::type_info* type = nullptr;
        void (*thrower)(void*) = nullptr;

        template <class T>
        static Obj Make(const std::shared_ptr<T>& p)
        {
            using U = std::remove_cv_t<T>;
            Obj o;
            o.ptr = std::const_pointer_cast<U>(std::shared_ptr<T>(p));
            if constexpr (std::is_polymorphic_v<U>) o.identity = dynamic_cast<const void*>(p.get());
            else o.identity = static_cast<const void*>(p.get());
            o.type = &typeid(U);
            o.thrower = [](void* q) { throw static_cast<U*>(q); };
            return o;
        }
    };

    std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, Color, Date, Obj> v_;
};

struct VariantHash {
    size_t operator()(const Variant& v) const { return v.Hash(); }
};

}   // namespace fw
