#pragma once

// Keyed hashing of small values: SipHash-1-3 with both keys zero, over the bytes a value writes. A text
// writes its UTF-8 bytes and one 0xFF byte (so "ab","c" and "a","bc" differ); a 64-bit number its eight
// bytes, little-endian; no key writes nothing. Entrance keys and picture-cache names use these.

#include <cstdint>
#include <string_view>

namespace vd::kit {

// SipHash with `c` compression and `d` finalisation rounds over `bytes` with the key (k0, k1).
std::uint64_t siphash(int c, int d, std::uint64_t k0, std::uint64_t k1, std::string_view bytes);

inline std::uint64_t siphash13(std::string_view bytes) {
    return siphash(1, 3, 0, 0, bytes);
}

std::uint64_t key_hash_none();
std::uint64_t key_hash_text(std::string_view text);
std::uint64_t key_hash_u64(std::uint64_t value);

}  // namespace vd::kit
