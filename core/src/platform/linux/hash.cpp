/*
 * Computes a SHA-256 in one OpenSSL call and spells its 32 bytes as 64 lower-case digits, high
 * half first: byte 0x0a becomes "0a". A failed digest becomes an error.
 */
#include <openssl/evp.h>

#include "platform/hash.h"

namespace vd::platform {

Result<std::string> sha256_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length != 32)
        return fail("could not compute a SHA-256");
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(64);
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0x0f];
    }
    return hex;
}

}  // namespace vd::platform
