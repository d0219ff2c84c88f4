/*
 * Computes a SHA-256 with Windows CNG and returns its 32 bytes as 64 lowercase hex digits. Once
 * the provider is open, a failing step turns `ok` false, which skips the rest of the hashing but
 * still reaches the cleanup.
 */
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>

#include "platform/hash.h"

namespace vd::platform {

Result<std::string> sha256_hex(std::string_view bytes) {
    unsigned char digest[32];
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0)
        return fail("could not compute a SHA-256");
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool ok = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0;
    // BCryptHashData takes at most 4 GiB at a time.
    for (std::string_view rest = bytes; ok && !rest.empty();) {
        const auto piece = static_cast<ULONG>(std::min<std::size_t>(rest.size(), 1u << 30));
        ok = BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(rest.data())), piece, 0) == 0;
        rest.remove_prefix(piece);
    }
    ok = ok && BCryptFinishHash(hash, digest, sizeof digest, 0) == 0;
    // The hash object goes before the provider it was made from; it is still null when creating it
    // failed.
    if (hash != nullptr) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!ok) return fail("could not compute a SHA-256");
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(64);
    for (unsigned char byte : digest) {
        // High half first: the byte 0xA5 becomes "a5".
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0f];
    }
    return hex;
}

}  // namespace vd::platform
