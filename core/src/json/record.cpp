/*
 * Holds the parts of the record binding that need no template: integer range checks, enum names
 * and text output. The readers report failures through the Reader, so messages carry its position,
 * while a bad path fails the Writer.
 */
#include "json/record.h"

namespace vd::json::detail {

std::unexpected<Error> wrong_kind(Reader& r, Kind found, std::string_view expected) {
    return r.error("invalid type: " + std::string(kind_name(found)) + ", expected " + std::string(expected));
}

Result<void> read_unsigned_text(Reader& r, std::string_view text, std::uint64_t max, std::uint64_t& out) {
    // Rejecting non-digits first gives -0 and 1e2 their own message; with a max of 255, 256 passes
    // this loop and fails the range check below.
    for (char c : text)
        if (c < '0' || c > '9')
            return r.error("invalid value: " + std::string(text) + ", expected an unsigned integer");
    auto v = parse_u64(text);
    if (!v || *v > max) return r.error("invalid value: " + std::string(text) + ", out of range");
    out = *v;
    return {};
}

Result<void> read_signed_text(Reader& r, std::string_view text, std::int64_t min, std::int64_t max,
                              std::int64_t& out) {
    std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    for (char c : digits)
        if (c < '0' || c > '9')
            return r.error("invalid value: " + std::string(text) + ", expected an integer");
    // The sign is dropped only for the digit check; the full text is parsed, so -128 can meet a
    // min of -128.
    auto v = parse_i64(text);
    if (!v || *v < min || *v > max) return r.error("invalid value: " + std::string(text) + ", out of range");
    out = *v;
    return {};
}

Result<void> read_enum_name(Reader& r, std::string& out, std::string (*accepted)()) {
    auto kind = r.peek();
    if (!kind) return std::unexpected(kind.error());
    if (*kind == Kind::String) {
        auto s = r.string();
        if (!s) return std::unexpected(s.error());
        // Copied because the view lasts only until the next call on the reader.
        out.assign(*s);
        return {};
    }
    if (*kind != Kind::Object) return wrong_kind(r, *kind, "one of " + accepted());
    if (auto ok = r.begin_object(); !ok) return ok;
    auto key = r.next_key();
    if (!key) return std::unexpected(key.error());
    if (!*key) return r.error("expected one of " + accepted());
    // The key must be copied before null() reads on and ends the view's life.
    out.assign(**key);
    if (auto ok = r.null(); !ok) return ok;
    auto end = r.next_key();
    if (!end) return std::unexpected(end.error());
    if (*end) return r.error("expected a map with a single key");
    return {};
}

void write_text(Writer& w, std::string_view text, Flags flags) {
    // Only path text fails here; other ill-formed text goes on to the writer.
    if (flags.has(path) && !is_valid_utf8(text)) return w.fail("path contains invalid UTF-8 characters");
    w.string(text);
}

}  // namespace vd::json::detail
