#pragma once

// Bytes looked at sixteen at a time, with the processor's own instructions for it where the compiler
// offers them (every x86-64 has them), else in two words of eight: the one place that names them.

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace vd::platform {

// Where the first of the sixteen bytes at `p` that ends a plain run of a JSON string stands (a quote, a
// backslash, a control character or a byte above ASCII), 16 where none does.
#if defined(__SSE2__) || defined(_M_X64)
[[gnu::always_inline]] inline int string_run_end_in_16(const char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Read as signed, control bytes and bytes above ASCII are all below a space.
    const __m128i ends = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
        _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)));
    return std::countr_zero(static_cast<unsigned>(_mm_movemask_epi8(ends)) | 0x10000u);
}
#else
namespace byte_scan {
// Where eight bytes (as read from memory) hold a quote, a backslash, a control character or a byte above
// ASCII: each such byte's high bit set. Bits may also stand above the first such byte, never below it.
inline std::uint64_t string_run_ends(std::uint64_t w) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    auto zero_byte = [](std::uint64_t v) { return (v - ones) & ~v; };
    return (w | zero_byte(w ^ (ones * '"')) | zero_byte(w ^ (ones * '\\')) | ((w - ones * 0x20) & ~w)) &
           highs;
}

inline std::uint64_t load_word(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}
}  // namespace byte_scan

[[gnu::always_inline]] inline int string_run_end_in_16(const char* p) {
    // The first byte in memory is the lowest.
    if (const std::uint64_t ends = byte_scan::string_run_ends(byte_scan::load_word(p)))
        return std::countr_zero(ends) / 8;
    if (const std::uint64_t ends = byte_scan::string_run_ends(byte_scan::load_word(p + 8)))
        return 8 + std::countr_zero(ends) / 8;
    return 16;
}
#endif

}  // namespace vd::platform
