#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace fw {

// Double to integer as the framework did it: drop the fraction. Out-of-range values
// saturate and NaN gives 0, so no conversion is undefined.
template <class I>
constexpr I TruncTo(double v)
{
    static_assert(std::is_integral_v<I>);
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    if (v <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    return static_cast<I>(v);
}

inline int32_t ToInt32(double v) { return TruncTo<int32_t>(v); }
inline int64_t ToInt64(double v) { return TruncTo<int64_t>(v); }

// Integer division truncating toward zero; a division by zero gives 0 and the one
// overflowing case (MIN / -1) saturates.
template <class I>
constexpr I Div(I a, I b)
{
    static_assert(std::is_integral_v<I>);
    if (b == 0) return 0;
    if constexpr (std::is_signed_v<I>) {
        if (a == std::numeric_limits<I>::min() && b == -1) return std::numeric_limits<I>::max();
    }
    return a / b;
}

template <class I>
constexpr I Mod(I a, I b)
{
    static_assert(std::is_integral_v<I>);
    if (b == 0) return 0;
    if constexpr (std::is_signed_v<I>) {
        if (b == -1) return 0;
    }
    return a % b;
}

}   // namespace fw
