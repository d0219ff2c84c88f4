/*
 * Reads zip archives through libzip and turns its failures into texts. There are two ways in:
 * read_entry_names and its buffer twin walk the central directory themselves through SourceReader
 * and find_directory, so they can stop at a limit without opening the archive in libzip, while
 * Archive opens it and hands out an EntryReader per entry. Both ways decode names with
 * decode_entry_name, and Archive::entry then derives a relative path from the result. Data flows
 * out of EntryReader::read, which holds each entry to the size its header declares.
 */
#include "zip/archive.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "base/text.h"

namespace vd::zip {

namespace {

// Code page 437's characters for the bytes 0x80 to 0xFF; the bytes below are ASCII.
constexpr std::array<char16_t, 128> k_cp437_high = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Writes one to three bytes, enough here because every character in the table lies below 0x10000.
// For example 0xE9 becomes C3 A9 and 0x2592 becomes E2 96 92.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Names Windows gives to devices in every folder, with or without an extension.
bool is_device_name(std::string_view component) {
    // Only the part before the first dot counts, and spaces at its end are dropped: "nul.txt" and
    // "con .txt" are device names too.
    std::string_view base = component.substr(0, component.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    const std::string lower = ascii_lowered(base);
    static constexpr std::array<std::string_view, 6> plain = {"con", "prn",    "aux",
                                                              "nul", "conin$", "conout$"};
    if (std::ranges::find(plain, lower) != plain.end()) return true;
    // Four bytes cover the plain digits, as in "com1". The superscript digits take two bytes in
    // UTF-8, so they never reach this length and need their own test below.
    if (lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) && lower[3] >= '0' &&
        lower[3] <= '9') {
        return true;
    }
    // COM and LPT with a superscript digit (¹ ² ³) count too.
    if ((lower.starts_with("com") || lower.starts_with("lpt")) &&
        (lower.substr(3) == "\u00B9" || lower.substr(3) == "\u00B2" || lower.substr(3) == "\u00B3")) {
        return true;
    }
    return false;
}

// What an entry that cannot be read at all says of itself.
constexpr std::string_view k_encrypted = "it is encrypted, so the archive cannot be installed";
constexpr std::string_view k_damaged = "its compressed data is damaged, so the archive cannot be installed";

// The text names neither archive nor entry; callers that know a path put it in front.
std::string error_text(zip_error_t* error) {
    switch (zip_error_code_zip(error)) {
        case ZIP_ER_CRC:
            return std::string(k_bad_checksum);
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD:
        case ZIP_ER_ENCRNOTSUPP:
            return std::string(k_encrypted);
        case ZIP_ER_COMPRESSED_DATA:
        case ZIP_ER_ZLIB:
            return std::string(k_damaged);
        default: {
            // The text is made in a copy of the error and freed with it: the error passed in may belong
            // to a source or an archive that is never freed on this path.
            zip_error_t copy;
            zip_error_init(&copy);
            zip_error_set(&copy, zip_error_code_zip(error), zip_error_code_system(error));
            std::string text = zip_error_strerror(&copy);
            zip_error_fini(&copy);
            return text;
        }
    }
}

// For calls that report a bare code, such as zip_open; the error built here is released here.
std::string error_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = error_text(&error);
    zip_error_fini(&error);
    return text;
}

// Reads `width` bytes, lowest first: 50 4B 01 02 gives 0x02014b50. The caller makes sure that `at
// + width` lies within `bytes` and that `width` is at most 8.
std::uint64_t little(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

// Reads an archive's bytes at any place; owns the source and closes it.
class SourceReader {
  public:
    // Takes the source over at once, so the caller must not free it, even if open() fails later.
    explicit SourceReader(zip_source_t* source) : source_(source) {}
    ~SourceReader() {
        // Only a source that was opened may be closed, and this has to come before the free.
        if (open_) zip_source_close(source_);
        zip_source_free(source_);
    }
    // A copy would free the same source twice.
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    // Must succeed before read() is called. It gives the size in bytes, found by seeking to the
    // end.
    Result<std::uint64_t> open() {
        if (zip_source_open(source_) != 0) return fail(error_text(zip_source_error(source_)));
        // Set before the seek, so that a failure below still closes the source.
        open_ = true;
        if (zip_source_seek(source_, 0, SEEK_END) != 0) return fail(error_text(zip_source_error(source_)));
        zip_int64_t size = zip_source_tell(source_);
        if (size < 0) return fail(error_text(zip_source_error(source_)));
        return static_cast<std::uint64_t>(size);
    }

    // Exactly `count` bytes from `offset`, or a failure.
    Result<std::string> read(std::uint64_t offset, std::size_t count) {
        // An offset above INT64_MAX would turn negative in the cast, so it is refused first.
        if (offset > static_cast<std::uint64_t>(INT64_MAX) ||
            zip_source_seek(source_, static_cast<zip_int64_t>(offset), SEEK_SET) != 0)
            return fail(error_text(ZIP_ER_NOZIP));
        std::string out(count, '\0');
        std::size_t have = 0;
        // The source may give less than asked for, so reading goes on until `count` is reached; an
        // end before that is a failure, never a short result.
        while (have < count) {
            zip_int64_t got = zip_source_read(source_, out.data() + have, count - have);
            if (got < 0) return fail(error_text(zip_source_error(source_)));
            if (got == 0) return fail(error_text(ZIP_ER_NOZIP));
            have += static_cast<std::size_t>(got);
        }
        return out;
    }

  private:
    zip_source_t* source_;
    bool open_ = false;
};

constexpr std::uint32_t k_end_signature = 0x06054b50;
constexpr std::uint32_t k_end64_locator_signature = 0x07064b50;
constexpr std::uint32_t k_end64_signature = 0x06064b50;
constexpr std::uint32_t k_central_signature = 0x02014b50;
// These two sizes cover the fixed part of a record only; names, extra fields and comments come on
// top. A comment's length is stored in two bytes, hence the 0xFFFF below.
constexpr std::size_t k_end_size = 22;
constexpr std::size_t k_central_size = 46;
constexpr std::size_t k_longest_comment = 0xFFFF;

// Where the central directory starts and how many entries it declares: from the end record, or from the
// zip64 one it points at.
struct Directory {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t entries = 0;
};

Result<Directory> find_directory(SourceReader& reader, std::uint64_t size) {
    const auto not_zip = [] { return fail(error_text(ZIP_ER_NOZIP)); };
    if (size < k_end_size) return not_zip();
    // The end record is followed only by the archive's comment, so it starts within the last 22 +
    // 65535 = 65557 bytes. A smaller file is read whole, from 0.
    const std::uint64_t tail_start = size - std::min<std::uint64_t>(size, k_end_size + k_longest_comment);
    auto tail = reader.read(tail_start, static_cast<std::size_t>(size - tail_start));
    if (!tail) return std::unexpected(tail.error());
    // Goes backwards, so the record nearest the end is taken. The test comes before the decrement:
    // a tail of 22 bytes starts with 1 and looks at position 0. Starting 22 bytes before the end
    // keeps every field read below inside the tail.
    for (std::size_t at = tail->size() - k_end_size + 1; at-- > 0;) {
        if (little(*tail, at, 4) != k_end_signature) continue;
        Directory found{little(*tail, at + 16, 4), little(*tail, at + 12, 4), little(*tail, at + 10, 2)};
        // Where the directory ends: at the end record, or at the zip64 one.
        std::uint64_t directory_end = tail_start + at;
        // A field with all bits set says that the real value did not fit and stands in the zip64
        // record.
        if (found.entries == 0xFFFF || found.offset == 0xFFFFFFFF || found.size == 0xFFFFFFFF) {
            // The locator takes up the 20 bytes right before the end record; the check keeps the
            // subtraction from wrapping.
            if (directory_end < 20) return not_zip();
            auto locator = reader.read(directory_end - 20, 20);
            if (!locator || little(*locator, 0, 4) != k_end64_locator_signature) return not_zip();
            // From here on the directory is taken to end where the zip64 record begins, not at the
            // old end record.
            directory_end = little(*locator, 8, 8);
            auto end64 = reader.read(directory_end, 56);
            if (!end64 || little(*end64, 0, 4) != k_end64_signature) return not_zip();
            found = {little(*end64, 48, 8), little(*end64, 40, 8), little(*end64, 32, 8)};
        }
        // Data in front of the archive (a self-extracting stub) moves the directory by its length.
        if (found.size <= directory_end && found.offset + found.size != directory_end)
            found.offset = directory_end - found.size;
        return found;
    }
    return not_zip();
}

// A libzip source over `bytes` (not copied), or the reader's text.
Result<zip_source_t*> buffer_source(std::string_view bytes) {
    // libzip wants a pointer even for no bytes.
    static const char nothing = 0;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(bytes.empty() ? &nothing : bytes.data(), bytes.size(), 0, &error);
    // The text has to be made before the error is released.
    std::string text = source ? std::string() : error_text(&error);
    zip_error_fini(&error);
    if (!source) return fail(std::move(text));
    // The caller owns the source from here, and `bytes` must stay in place as long as it is used.
    return source;
}

// Takes the source over and frees it on every path, through the reader.
Result<EntryNames> names_from(zip_source_t* source, std::size_t limit, std::atomic<std::uint64_t>* read) {
    SourceReader reader(source);
    auto size = reader.open();
    if (!size) return std::unexpected(size.error());
    auto directory = find_directory(reader, *size);
    if (!directory) return std::unexpected(directory.error());
    EntryNames out;
    // The declared count is kept apart from the names, since `limit` may cut the list short.
    out.declared = directory->entries;
    std::uint64_t at = directory->offset;
    // The directory is read in windows, so a huge one is never held whole.
    constexpr std::size_t k_window = 1u << 20;
    std::string window;
    std::uint64_t window_at = 0;
    // Gives a view into the window, good only until the next call, which may replace the window.
    // The window starts out empty, so the first header always causes a read.
    const auto bytes_at = [&](std::uint64_t offset, std::size_t count) -> Result<std::string_view> {
        if (offset < window_at || offset + count > window_at + window.size()) {
            // What is left of the file from `offset`; zero when a damaged directory points beyond
            // the end.
            const std::uint64_t left = *size > offset ? *size - offset : 0;
            if (left < count) return fail(error_text(ZIP_ER_NOZIP));
            // Reads 1 MiB ahead, or what the file still has, so most headers and names need no
            // read of their own.
            auto got = reader.read(offset, static_cast<std::size_t>(std::min<std::uint64_t>(
                                               left, std::max<std::size_t>(k_window, count))));
            if (!got) return std::unexpected(got.error());
            window = std::move(*got);
            window_at = offset;
        }
        return std::string_view(window).substr(static_cast<std::size_t>(offset - window_at), count);
    };
    const std::uint64_t wanted = std::min<std::uint64_t>(directory->entries, limit);
    for (std::uint64_t i = 0; i < wanted; ++i) {
        auto header = bytes_at(at, k_central_size);
        if (!header) return std::unexpected(header.error());
        if (little(*header, 0, 4) != k_central_signature) return fail(error_text(ZIP_ER_NOZIP));
        // Everything needed from the header is read before the name is fetched, because that fetch
        // may replace the window the header points into.
        const std::size_t name_size = little(*header, 28, 2);
        // The lengths of the extra field and the comment, which are skipped unread. A name of 9
        // bytes with 4 bytes extra and no comment moves `at` by 46 + 9 + 4 = 59.
        const std::uint64_t rest = little(*header, 30, 2) + little(*header, 32, 2);
        auto name = bytes_at(at + k_central_size, name_size);
        if (!name) return std::unexpected(name.error());
        out.names.push_back(decode_entry_name(*name));
        // Counted up after each name, so another thread can follow the progress; null when nobody
        // counts.
        if (read) ++*read;
        at += k_central_size + name_size + rest;
    }
    return out;
}

}  // namespace

Result<EntryNames> read_entry_names(std::string_view path, std::size_t limit,
                                    std::atomic<std::uint64_t>* read) {
    std::string name(path);
    // A zero byte inside the path would end it early in c_str(), and another file would be opened.
    if (name.empty() || name.find('\0') != std::string::npos)
        return fail(name + ": " + error_text(ZIP_ER_OPEN));
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_file_create(name.c_str(), 0, -1, &error);
    if (!source) {
        std::string text = error_text(&error);
        zip_error_fini(&error);
        return fail(name + ": " + text);
    }
    zip_error_fini(&error);
    // names_from owns the source from here on, so it is not freed again on failure.
    auto names = names_from(source, limit, read);
    if (!names) return fail(name + ": " + names.error().text);
    return names;
}

Result<EntryNames> read_entry_names_of_buffer(std::string_view bytes, std::size_t limit) {
    // No bytes are no archive; libzip's buffer source also cannot seek in an empty buffer.
    if (bytes.empty()) return fail(error_text(ZIP_ER_NOZIP));
    auto source = buffer_source(bytes);
    if (!source) return std::unexpected(source.error());
    return names_from(*source, limit, nullptr);
}

std::string decode_entry_name(std::string_view raw) {
    // The name is judged as a whole: one invalid sequence makes every byte count as code page 437.
    // "caf" followed by byte 0x82 is not valid UTF-8 and becomes "café".
    if (is_valid_utf8(raw)) return std::string(raw);
    std::string out;
    // A first guess only; some characters take three bytes and the string grows as needed.
    out.reserve(raw.size() * 2);
    for (char c : raw) {
        auto byte = static_cast<unsigned char>(c);
        append_utf8(out, byte < 0x80 ? byte : k_cp437_high[byte - 0x80]);
    }
    return out;
}

// Splits at both kinds of slash and resolves "." and "..": "a/../b" gives {"b"} and "../b" gives
// none. An empty name gives an empty list, which is not the same as none.
std::optional<std::vector<std::string>> safe_relative_path(std::string_view name) {
    // On Windows a colon marks a drive or a file's alternate stream, so no name with one is
    // accepted.
    if (name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos)
        return std::nullopt;
    if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return std::nullopt;
    std::vector<std::string> parts;
    std::size_t start = 0;
    // A name that ends in a slash gives one last empty part, which is skipped. Without a further
    // slash `end` is the size, so `start` moves past it and the loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Going up is allowed only as far as the name itself went down.
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
            continue;
        }
        // Windows drops dots and spaces at the end of a name, so "a." would land on "a". This has
        // to come after the tests for "." and "..", which end in a dot as well.
        if (part.back() == '.' || part.back() == ' ' || is_device_name(part)) return std::nullopt;
        parts.emplace_back(part);
    }
    return parts;
}

// ---- archive ----

struct Archive::State {
    zip_t* archive = nullptr;
    ~State() {
        // Closes the archive without writing anything back.
        if (archive) zip_discard(archive);
    }
};

struct EntryReader::State {
    zip_file_t* file = nullptr;
    std::uint64_t declared = 0;
    // Never more than `declared`; read() relies on this when it subtracts the two.
    std::uint64_t given = 0;
    bool compressed = false;
    ~State() {
        if (file) zip_fclose(file);
    }
};

// The special members are defined here because State is complete only in this file. An object that
// was moved from has no state left and must not be used.
Archive::Archive(std::unique_ptr<State> state) : state_(std::move(state)) {}
Archive::Archive(Archive&&) noexcept = default;
Archive& Archive::operator=(Archive&&) noexcept = default;
Archive::~Archive() = default;

Result<Archive> Archive::open_file(std::string_view path) {
    std::string name(path);
    if (name.empty() || name.find('\0') != std::string::npos)
        return fail(name + ": " + error_text(ZIP_ER_OPEN));
    int code = 0;
    zip_t* archive = zip_open(name.c_str(), ZIP_RDONLY, &code);
    if (!archive) return fail(name + ": " + error_text(code));
    auto state = std::make_unique<State>();
    state->archive = archive;
    return Archive(std::move(state));
}

// The bytes are not copied, so they must outlive the archive.
Result<Archive> Archive::open_buffer(std::string_view bytes) {
    auto made = buffer_source(bytes);
    if (!made) return std::unexpected(made.error());
    zip_source_t* source = *made;
    zip_error_t error;
    zip_error_init(&error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        // The archive takes the source over only when opening succeeds; after a failure it still
        // has to be freed here.
        zip_source_free(source);
        std::string text = error_text(&error);
        zip_error_fini(&error);
        return fail(text);
    }
    zip_error_fini(&error);
    auto state = std::make_unique<State>();
    state->archive = archive;
    return Archive(std::move(state));
}

std::size_t Archive::size() const {
    zip_int64_t count = zip_get_num_entries(state_->archive, 0);
    return count < 0 ? 0 : static_cast<std::size_t>(count);
}

Entry Archive::entry(std::size_t index) const {
    Entry entry;
    // The raw bytes are asked for so that decode_entry_name alone decides on the encoding. A null
    // name is treated as an empty one.
    const char* raw = zip_get_name(state_->archive, index, ZIP_FL_ENC_RAW);
    entry.name = decode_entry_name(raw ? std::string_view(raw) : std::string_view());
    entry.safe_path = safe_relative_path(entry.name);
    // Looked up in the name because the split path no longer shows a slash at the end.
    entry.is_folder = !entry.name.empty() && (entry.name.back() == '/' || entry.name.back() == '\\');
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(state_->archive, index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
        entry.size = st.size;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(state_->archive, index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
        // For entries made on Unix the upper 16 bits hold the file mode: 0xA1FF0000 gives 0120777,
        // whose type bits 0120000 mean a symbolic link.
        constexpr zip_uint32_t type_mask = 0170000;
        constexpr zip_uint32_t link_type = 0120000;
        entry.is_link = ((attributes >> 16) & type_mask) == link_type;
    }
    return entry;
}

// The reader draws its data through the open archive, so read from it while the archive lives.
Result<EntryReader> Archive::open(std::size_t index) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(state_->archive, index, 0, &st) != 0)
        return fail(error_text(zip_get_error(state_->archive)));
    zip_file_t* file = zip_fopen_index(state_->archive, index, 0);
    if (!file) return fail(error_text(zip_get_error(state_->archive)));
    auto state = std::make_unique<EntryReader::State>();
    state->file = file;
    // An unknown size counts as 0, so the first byte such an entry gives is reported as too many.
    state->declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    state->compressed = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE;
    return EntryReader(std::move(state));
}

Result<std::string> Archive::read_whole(std::size_t index, std::size_t limit) const {
    Entry facts = entry(index);
    // Checked before any memory is set aside. The reader later refuses data beyond the declared
    // size, so the limit also holds for what is unpacked.
    if (facts.size > limit) return fail(facts.name + ": larger than " + std::to_string(limit) + " bytes");
    auto reader = open(index);
    if (!reader) return std::unexpected(reader.error());
    std::string out;
    out.reserve(static_cast<std::size_t>(facts.size));
    char buffer[8192];
    for (;;) {
        auto got = reader->read(buffer);
        if (!got) return std::unexpected(got.error());
        // Zero means a complete entry here, since read() reports an early end as a failure.
        if (*got == 0) return out;
        out.append(buffer, *got);
    }
}

// ---- entry reader ----

EntryReader::EntryReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
EntryReader::EntryReader(EntryReader&&) noexcept = default;
EntryReader& EntryReader::operator=(EntryReader&&) noexcept = default;
EntryReader::~EntryReader() = default;

Result<std::size_t> EntryReader::read(std::span<char> into) {
    if (into.empty()) return 0;
    // Ask for one byte beyond what the header allows, so an entry that runs on is caught at once.
    std::uint64_t room = state_->declared - state_->given + 1;
    // With 10 bytes declared and 8 given, `room` is 3: getting 2 is fine, getting 3 is a failure.
    // At the full size one byte is still asked for, and the expected answer is 0.
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), room));
    zip_int64_t got = zip_fread(state_->file, into.data(), want);
    if (got < 0) return fail(error_text(zip_file_get_error(state_->file)));
    auto n = static_cast<std::uint64_t>(got);
    // A damaged stream unpacks to whatever it likes; a stored entry that runs on lies about its size.
    if (n > state_->declared - state_->given)
        return fail(std::string(state_->compressed ? k_damaged : k_longer_than_declared));
    // The stream ended before the declared size was reached.
    if (n == 0 && state_->given != state_->declared) return fail(std::string(k_shorter_than_declared));
    // Counted only after both checks, so `given` cannot pass `declared`.
    state_->given += n;
    return static_cast<std::size_t>(n);
}

}  // namespace vd::zip
