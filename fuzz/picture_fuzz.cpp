// Previews, badges and screenshots come from mods and other programs: whatever their bytes, decoding
// must end without a crash, and whatever it gives back must be a whole picture within the limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pictures/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first byte picks the size asked for (the launcher's full and thumbnail sides), so both the whole
    // and the reduced-scale decodes are tried.
    constexpr std::uint32_t k_full_side = 1280;
    constexpr std::uint32_t k_thumb_side = 384;
    const std::uint32_t limit = size > 0 && (data[0] & 1) ? k_full_side : k_thumb_side;
    auto picture = vd::art::decode_picture(bytes, limit);
    if (!picture) return 0;
    const std::uint64_t pixels = std::uint64_t{picture->width} * picture->height;
    if (picture->width == 0 || picture->height == 0 || picture->width > vd::art::k_max_picture_side ||
        picture->height > vd::art::k_max_picture_side || pixels > vd::art::k_max_picture_pixels ||
        picture->rgba.size() != pixels * 4) {
        std::abort();
    }
    const auto fitted = vd::art::fit_picture(std::move(*picture), limit);
    if (fitted.width > limit || fitted.height > limit ||
        fitted.rgba.size() != std::uint64_t{fitted.width} * fitted.height * 4)
        std::abort();
    return 0;
}
