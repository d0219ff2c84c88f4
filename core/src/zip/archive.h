#pragma once

// Reading zip archives, from a file or from bytes in memory.
//
// Archives come from outside and are hostile until read: every entry carries its name as text (UTF-8
// when its bytes are valid UTF-8, else code page 437) and the relative path it may be written to, if any;
// an entry never yields more bytes than its header declares, and its CRC-32 is checked at its end.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vd::zip {

// The texts the reader fails with when an entry's bytes do not match its header.
inline constexpr std::string_view k_bad_checksum = "Invalid checksum";
inline constexpr std::string_view k_longer_than_declared =
    "File is larger than its declared uncompressed size";
inline constexpr std::string_view k_shorter_than_declared =
    "File is smaller than its declared uncompressed size";

struct Entry {
    std::string name;  // as stored, decoded to text
    // The components of the path the entry may be written to, below the archive's top; none when the
    // name could lead anywhere else (see `safe_relative_path`).
    std::optional<std::vector<std::string>> safe_path;
    bool is_folder = false;  // the stored name ends with "/" or "\"
    bool is_link = false;    // stored with a symbolic link's mode
    std::uint64_t size = 0;  // the declared uncompressed size
};

// The stored name bytes as text: UTF-8 when they are valid UTF-8, otherwise code page 437.
std::string decode_entry_name(std::string_view raw);

// The name split at "/" and "\" into components that stay below the archive's top: empty and "."
// components dropped, ".." taking back the one before it. None when the name holds a NUL byte or a
// ":" (drive letters, alternate streams), starts at a root ("/x", "\x", "\\server\x"), climbs above the
// top, names a reserved device ("con", "nul.txt", "com1", …) or has a component ending in a dot or a
// space (which Windows quietly drops, so "..." and ". ." could climb too).
std::optional<std::vector<std::string>> safe_relative_path(std::string_view name);

// The stored names (decoded as `decode_entry_name` does) of an archive's first `limit` entries, read from
// its central directory without reading past them, and how many entries it declares.
struct EntryNames {
    std::vector<std::string> names;
    std::uint64_t declared = 0;
};
// Fails with the path and the reader's text ("…: Not a zip archive"), as Archive::open_file does. With
// `read`, each name is counted there as it is read, for a window showing how far it is.
Result<EntryNames> read_entry_names(std::string_view path, std::size_t limit,
                                    std::atomic<std::uint64_t>* read = nullptr);
// `bytes` as an archive; fails with the reader's text alone.
Result<EntryNames> read_entry_names_of_buffer(std::string_view bytes, std::size_t limit);

class Archive;

// One entry being read. Reads return 0 once the entry is complete and checked.
class EntryReader {
  public:
    EntryReader(EntryReader&&) noexcept;
    EntryReader& operator=(EntryReader&&) noexcept;
    ~EntryReader();

    Result<std::size_t> read(std::span<char> into);

  private:
    friend class Archive;
    struct State;
    explicit EntryReader(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

class Archive {
  public:
    // Reads the central directory; fails with the path and the reader's text ("…: Not a zip archive").
    static Result<Archive> open_file(std::string_view path);
    // `bytes` must outlive the archive.
    static Result<Archive> open_buffer(std::string_view bytes);

    Archive(Archive&&) noexcept;
    Archive& operator=(Archive&&) noexcept;
    ~Archive();

    std::size_t size() const;
    Entry entry(std::size_t index) const;
    // Fails with the reader's text alone.
    Result<EntryReader> open(std::size_t index) const;
    // The whole entry, when it declares at most `limit` bytes.
    Result<std::string> read_whole(std::size_t index, std::size_t limit) const;

  private:
    struct State;
    explicit Archive(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vd::zip
