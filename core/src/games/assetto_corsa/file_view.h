#pragma once

// What the searches for Steam, the game and the Documents folder ask of the file system. The program uses
// the real one; tests put a fake set of drives behind it, since drive letters mean nothing on Linux.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::ac {

class FileView {
  public:
    virtual ~FileView() = default;
    // Links followed.
    virtual platform::FileKind kind(std::string_view path) const;
    // The whole file when it is at most `limit` bytes and valid UTF-8.
    virtual std::optional<std::string> read_text(std::string_view path, std::size_t limit) const;

    bool exists(std::string_view path) const { return kind(path) != platform::FileKind::Missing; }
    bool is_folder(std::string_view path) const { return kind(path) == platform::FileKind::Folder; }
    bool is_file(std::string_view path) const { return kind(path) == platform::FileKind::File; }
};

const FileView& real_files();

// `path` with each name joined on in turn.
inline std::string join_names(std::string path, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names)
        path = platform::join(path, name);
    return path;
}

}  // namespace vd::ac
