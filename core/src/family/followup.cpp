/*
 * Turns a car and circuit into the path of one JSON note and hands back either a fully decoded
 * note or nothing. Data runs from the hashed file name through a size-limited read and the JSON
 * decoder to a check of the parameter values. Parsing keeps its error text for callers that start
 * from text, while reading from disk reduces each failure to an empty optional. No state is kept
 * between calls.
 */
#include "family/followup.h"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "platform/paths.h"

namespace vd::family {

namespace {

constexpr std::uint64_t k_fnv_offset = 0xcbf29ce484222325ull;
constexpr std::uint64_t k_fnv_prime = 0x100000001b3ull;

// Takes the running hash, so pieces can be chained: "abc", then 0x1F, then "xyz" gives the same
// value as one pass over the joined bytes.
std::uint64_t fnv1a(std::uint64_t hash, std::string_view bytes) {
    for (char c : bytes) {
        // Without the cast, a signed char of 0x80 or more would be sign-extended and flip the
        // upper 56 bits, giving another file name for non-ASCII ids.
        hash ^= static_cast<unsigned char>(c);
        hash *= k_fnv_prime;
    }
    return hash;
}

// One infinite or NaN value in any finding refuses the whole note.
bool values_are_finite(const Remembered& note) {
    for (const Said& said : note.findings)
        for (const Parameter& p : said.parameters)
            if (!std::isfinite(p.current) || !std::isfinite(p.target)) return false;
    return true;
}

}  // namespace

FollowupStore followup_store_in(std::string data_folder) {
    return FollowupStore{platform::join(data_folder, "followup")};
}

std::string followup_file_name(std::string_view car_id, std::string_view circuit_id) {
    std::uint64_t hash = fnv1a(k_fnv_offset, car_id);
    hash = fnv1a(hash, std::string_view("\x1f", 1));
    hash = fnv1a(hash, circuit_id);
    return fmt::format("{:016x}.json", hash);
}

Result<Remembered> parse_followup(std::string_view text) {
    auto note = json::read<Remembered>(text);
    if (!note) return note;
    if (!values_are_finite(*note)) return fail("a parameter value is beyond the f32 range");
    return note;
}

std::optional<Remembered> read_followup(const FollowupStore& store, std::string_view car_id,
                                        std::string_view circuit_id) {
    const std::string path = platform::join(store.folder, followup_file_name(car_id, circuit_id));
    auto text = platform::read_file(path, k_followup_read_limit);
    // A read that fails, be it for a missing file or one above the limit, ends here without a
    // reason.
    if (!text) return std::nullopt;
    auto note = parse_followup(*text);
    if (!note) return std::nullopt;
    return std::move(*note);
}

}  // namespace vd::family

vd::Result<void> vd::json::Codec<vd::family::Severity>::read(Reader& r, vd::family::Severity& out) {
    auto name = r.string();
    if (!name) return std::unexpected(name.error());
    using enum vd::family::Severity;
    if (*name == "Info")
        out = Info;
    else if (*name == "Warning")
        out = Warning;
    else if (*name == "Critical")
        out = Critical;
    else
        return r.error("unknown variant `" + std::string(*name) +
                       "`, expected one of `Info`, `Warning`, `Critical`");
    return {};
}

void vd::json::Codec<vd::family::Severity>::write(Writer& w, const vd::family::Severity& value) {
    using enum vd::family::Severity;
    // Whatever is neither Info nor Warning is written as "Critical".
    w.string(value == Info ? "Info" : value == Warning ? "Warning" : "Critical");
}
