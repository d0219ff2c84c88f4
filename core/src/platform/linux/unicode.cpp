/*
 * Classifies characters and changes letter case with ICU. Both case functions hand their UTF-8
 * mapping to map_case, which returns the text unchanged when the case map cannot be opened or the
 * mapping fails.
 */
#include "platform/unicode.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>

#include <cstdint>
#include <memory>

namespace vd::platform {

namespace {

struct CaseMapCloser {
    void operator()(UCaseMap* m) const { ucasemap_close(m); }
};

// The root locale: case mapping must not change with the player's language settings. Opening the map costs
// far more than mapping a name, and the lobby's reader maps thousands, so each thread keeps its own.
UCaseMap* root_case_map() {
    thread_local const std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCaseMap* opened = ucasemap_open("", U_FOLD_CASE_DEFAULT, &status);
        // A failed opening is kept as null for the life of the thread and not tried again.
        if (U_FAILURE(status)) {
            ucasemap_close(opened);
            opened = nullptr;
        }
        return std::unique_ptr<UCaseMap, CaseMapCloser>(opened);
    }();
    return map.get();
}

template <class Map>
std::string map_case(std::string_view in, Map map) {
    UCaseMap* cm = root_case_map();
    if (cm == nullptr) return std::string(in);
    UErrorCode status = U_ZERO_ERROR;
    // Mapping can lengthen text: "ŉ" takes two bytes and its upper case three. If the spare 16 are
    // too few, ICU reports the full length and the second attempt uses it.
    std::string out(in.size() + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        // ICU does nothing when handed a status that already holds a failure, so the overflow must
        // be cleared.
        status = U_ZERO_ERROR;
        int32_t n = map(cm, out.data(), static_cast<int32_t>(out.size()), in.data(),
                        static_cast<int32_t>(in.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(n) + 1, '\0');
            continue;
        }
        if (U_FAILURE(status)) return std::string(in);
        out.resize(static_cast<std::size_t>(n));
        return out;
    }
    return std::string(in);
}

}  // namespace

bool is_white_space(char32_t c) {
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

bool is_letter_or_digit(char32_t c) {
    auto code = static_cast<UChar32>(c);
    // The number mask covers more than decimal digits: "½" and "²" count too.
    return u_hasBinaryProperty(code, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(code) & U_GC_N_MASK) != 0;
}

std::string to_upper_case(std::string_view text) {
    return map_case(text, ucasemap_utf8ToUpper);
}

std::string to_lower_case(std::string_view text) {
    return map_case(text, ucasemap_utf8ToLower);
}

}  // namespace vd::platform
