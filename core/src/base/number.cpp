/*
 * Turns decimal text into integers and floats, narrows doubles to floats, and writes counts with
 * commas. The signed integer parser strips the sign and leaves the digits to the unsigned one,
 * then checks the magnitude against its own range. Floats pass a syntax check before
 * std::from_chars sees them, and a helper picks infinity or zero when that reports a range error.
 * The parsers report failure as an empty optional, and no state is kept between calls.
 */
#include "base/number.h"

#include <charconv>
#include <system_error>

#include "base/text.h"

namespace vd {

namespace {

// Empty text is refused, so a bare sign or an exponent without digits ("+", "1e") fails in the
// callers without a check of their own.
bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Whether a decimal text that overflowed or underflowed was too large (true) or too small (false):
// the position of its first significant digit plus its exponent tells.
bool magnitude_is_large(std::string_view s) {
    std::int64_t lead = 0;  // decimal exponent of the first nonzero digit, before the written exponent
    bool seen_digit = false, after_point = false;
    std::int64_t int_digits = 0, zeros_after_point = 0;
    std::size_t i = 0;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        char c = s[i];
        if (c == '.') {
            after_point = true;
            continue;
        }
        if (!seen_digit && c == '0') {
            if (after_point) ++zeros_after_point;
            continue;
        }
        if (!seen_digit) seen_digit = true;
        if (!after_point) ++int_digits;
    }
    // "123.4" has three integer digits and gives 2; "0.001" has two zeros after the point and
    // gives -3.
    lead = int_digits > 0 ? int_digits - 1 : -(zeros_after_point + 1);
    std::int64_t exp = 0;
    if (i < s.size()) {
        ++i;
        bool neg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
        for (; i < s.size(); ++i) {
            // Digits stop counting once the exponent reaches 1'000'000'000, so it stays below
            // 10^10 and cannot overflow, however long the text is.
            if (exp < 1'000'000'000) exp = exp * 10 + (s[i] - '0');
        }
        if (neg) exp = -exp;
    }
    // "1e400" gives 0 + 400, too large; "1e-400" gives 0 - 400, too small. Only texts that already
    // failed the range come here, so the sum lies far from zero.
    return lead + exp > 0;
}

// Checks the decimal syntax without sign: digits with an optional point and exponent, at least one digit
// in the mantissa.
bool decimal_syntax(std::string_view s) {
    std::size_t i = 0, digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (!all_digits(s.substr(i))) return false;
        i = s.size();
    }
    return i == s.size();
}

template <class F>
std::optional<F> parse_float(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    F value;
    if (equal_ignoring_ascii_case(text, "inf") || equal_ignoring_ascii_case(text, "infinity")) {
        value = std::numeric_limits<F>::infinity();
    } else if (equal_ignoring_ascii_case(text, "nan")) {
        value = std::numeric_limits<F>::quiet_NaN();
    } else {
        // from_chars alone would accept a second minus, as in "--1", and forms such as "nan(1)".
        if (!decimal_syntax(text)) return std::nullopt;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars leaves `value` unset on a range error and does not say which end was passed,
        // so the text has to tell.
        if (ec == std::errc::result_out_of_range) {
            value = magnitude_is_large(text) ? std::numeric_limits<F>::infinity() : F(0);
        } else if (ec != std::errc() || end != text.data() + text.size()) {
            return std::nullopt;
        }
    }
    // Negating at the end, rather than parsing the sign, also gives "-0.0" its negative zero.
    return negative ? -value : value;
}

}  // namespace

std::optional<std::uint64_t> parse_u64(std::string_view text) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (!all_digits(text)) return std::nullopt;
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<std::int64_t> parse_i64(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    auto magnitude = parse_u64(text);
    // parse_u64 takes a '+' of its own, so without this line "-+1" would read as -1.
    if (!text.empty() && text[0] == '+') return std::nullopt;  // "+-1", "-+1"
    if (!magnitude) return std::nullopt;
    constexpr std::uint64_t max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        // The negative side reaches one further: a magnitude of 9223372036854775808 is the minimum
        // itself.
        if (*magnitude > max + 1) return std::nullopt;
        // The negation is done unsigned, because the minimum's magnitude has no positive signed
        // counterpart to negate.
        return static_cast<std::int64_t>(0 - *magnitude);
    }
    if (*magnitude > max) return std::nullopt;
    return static_cast<std::int64_t>(*magnitude);
}

std::optional<double> parse_f64(std::string_view text) {
    return parse_float<double>(text);
}

std::optional<float> parse_f32(std::string_view text) {
    return parse_float<float>(text);
}

float narrow_to_f32(double value) {
    constexpr double max = std::numeric_limits<float>::max();
    // Halfway between the largest f32 and the next power of two rounds (to even) up to infinity.
    constexpr double overflow = 0x1.ffffffp+127;
    // NaN compares false with everything, so it would slip through all the range checks below.
    if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
    if (value >= overflow) return std::numeric_limits<float>::infinity();
    if (value <= -overflow) return -std::numeric_limits<float>::infinity();
    // Values between the largest float and the halfway point round down to it. They are set by
    // hand because C++ leaves the conversion of a value outside the target's range undefined.
    if (value > max) return std::numeric_limits<float>::max();
    if (value < -max) return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

std::string grouped(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, this one included, are a multiple of
        // three: in "36680" that is i = 2, with three left. The test for i > 0 keeps "100000" from
        // starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

}  // namespace vd
