/*
 * Computes SipHash over bytes that may arrive in several pieces. SipHasher packs them into 64-bit
 * words, lowest byte first, and mixes each full word into SipState; finish adds the leftover bytes
 * and the length. It changes the state and does not reset it, so call it once, after the last
 * write.
 */
#include "kit/key_hash.h"

#include <bit>

namespace vd::kit {

namespace {

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    // Each step uses results of the steps before it, so their order is part of the hash. Additions
    // wrap at 64 bits.
    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    // The word enters v3 before the rounds and v0 after them.
    void absorb(std::uint64_t m, int c) {
        v3 ^= m;
        for (int i = 0; i < c; ++i)
            round();
        v0 ^= m;
    }
};

// Streams bytes through the compression so a key never needs copying into one buffer.
class SipHasher {
  public:
    SipHasher(int c, int d, std::uint64_t k0, std::uint64_t k1)
        : c_(c),
          d_(d),
          s_{k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull,
             k1 ^ 0x7465646279746573ull} {}

    void write(std::string_view bytes) {
        for (unsigned char b : bytes) {
            // length_ runs on across calls, so writing "ab" and then "c" equals writing "abc". The
            // third byte is shifted by 16.
            tail_ |= std::uint64_t{b} << (8 * (length_ % 8));
            ++length_;
            if (length_ % 8 == 0) {
                s_.absorb(tail_, c_);
                tail_ = 0;
            }
        }
    }

    std::uint64_t finish() {
        // At most 7 bytes are left over, which keeps the top byte free for the length modulo 256.
        // For 15 bytes, 7 remain and the top byte is 15.
        s_.absorb(tail_ | (length_ & 0xff) << 56, c_);
        s_.v2 ^= 0xff;
        for (int i = 0; i < d_; ++i)
            s_.round();
        return s_.v0 ^ s_.v1 ^ s_.v2 ^ s_.v3;
    }

  private:
    int c_;
    int d_;
    SipState s_;
    std::uint64_t tail_ = 0;
    std::uint64_t length_ = 0;
};

}  // namespace

std::uint64_t siphash(int c, int d, std::uint64_t k0, std::uint64_t k1, std::string_view bytes) {
    SipHasher h(c, d, k0, k1);
    h.write(bytes);
    return h.finish();
}

std::uint64_t key_hash_none() {
    return siphash13({});
}

std::uint64_t key_hash_text(std::string_view text) {
    SipHasher h(1, 3, 0, 0);
    h.write(text);
    h.write("\xff");
    return h.finish();
}

std::uint64_t key_hash_u64(std::uint64_t value) {
    char bytes[8];
    // Shifting, rather than copying memory, gives the same bytes on machines of either byte order.
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
    return siphash13({bytes, 8});
}

}  // namespace vd::kit
