/*
 * Checks `sha256_hex` against known digests for inputs of 0, 3, 56 and 1,000,000 bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/hash.h"

namespace vd::platform {
namespace {

TEST(Sha256, KnownVectors) {
    // The 56-byte input needs a second 64-byte block, since the padding adds at least 9 bytes; the
    // million bytes fill exactly 15,625 blocks before padding.
    const struct {
        std::string input;
        std::string_view digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        auto digest = sha256_hex(c.input);
        ASSERT_TRUE(digest) << digest.error().text;
        // Shows at most 20 characters of the input, so a mismatch on the longest case stays
        // readable.
        EXPECT_EQ(*digest, c.digest) << c.input.substr(0, 20);
    }
}

}  // namespace
}  // namespace vd::platform
