#include "kit/key_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace vd::kit {
namespace {

TEST(KeyHash, SipHashMatchesPublishedValues) {
    EXPECT_EQ(siphash13(""), 0xD1FBA762150C532Cull);
    EXPECT_EQ(key_hash_none(), 0xD1FBA762150C532Cull);
    // The reference vector of the 2-4 variant (key 00..0f, message 00..0e) runs the word loop and the
    // tail that the 1-3 variant shares.
    std::string message;
    for (int i = 0; i < 15; ++i)
        message.push_back(static_cast<char>(i));
    EXPECT_EQ(siphash(2, 4, 0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull, message), 0xA129CA6149BE45E5ull);
}

TEST(KeyHash, KeysWriteTheirBytesAsSpecified) {
    EXPECT_EQ(key_hash_text("abc"), siphash13("abc\xff"));
    EXPECT_NE(key_hash_text(""), key_hash_none());
    EXPECT_EQ(key_hash_u64(0x0102030405060708ull), siphash13("\x08\x07\x06\x05\x04\x03\x02\x01"));
    EXPECT_NE(key_hash_text("spa"), key_hash_text("Spa"));
}

}  // namespace
}  // namespace vd::kit
