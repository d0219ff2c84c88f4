#pragma once

// Strict decimal parsing and safe float-to-integer conversion.
//
// The parsers take the whole text or nothing: no surrounding white space, no trailing characters, no
// locale. A leading '+' is allowed; '-' only for signed types (and floats). Out-of-range integers fail.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace vd {

std::optional<std::uint64_t> parse_u64(std::string_view text);
std::optional<std::int64_t> parse_i64(std::string_view text);

template <std::integral T>
    requires(!std::same_as<T, bool>)
std::optional<T> parse_int(std::string_view text) {
    if constexpr (std::is_signed_v<T>) {
        auto v = parse_i64(text);
        if (!v || *v < std::numeric_limits<T>::min() || *v > std::numeric_limits<T>::max())
            return std::nullopt;
        return static_cast<T>(*v);
    } else {
        auto v = parse_u64(text);
        if (!v || *v > std::numeric_limits<T>::max()) return std::nullopt;
        return static_cast<T>(*v);
    }
}

// The standard decimal syntax: optional sign, digits with an optional point and exponent ("1", "1.",
// ".5", "2.5e-3"), or the words "inf", "infinity" and "nan" in any case. Too large a value gives an
// infinity, too small a zero, as the nearest representable value would.
std::optional<double> parse_f64(std::string_view text);
std::optional<float> parse_f32(std::string_view text);

// The nearest f32 to an f64, with an infinity for a value beyond the f32 range.
float narrow_to_f32(double value);

// A whole number with its thousands grouped by commas, as the pages show counts: "999", "36,680".
std::string grouped(std::uint64_t n);

// Float to integer, truncating toward zero, saturating at the type's bounds; NaN gives 0.
template <std::integral T, std::floating_point F>
    requires(!std::same_as<T, bool>)
T saturating_cast(F value) {
    if (std::isnan(value)) return 0;
    // The bounds as floats: min() is a power of two and exact; max()+1 is too, and is the first value out.
    constexpr long double lo = static_cast<long double>(std::numeric_limits<T>::min());
    constexpr long double hi_out = static_cast<long double>(std::numeric_limits<T>::max()) + 1.0L;
    long double v = static_cast<long double>(value);
    if (v <= lo) return std::numeric_limits<T>::min();
    if (v >= hi_out) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

}  // namespace vd
