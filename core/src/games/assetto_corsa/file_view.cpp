#include "games/assetto_corsa/file_view.h"

#include "base/text.h"

namespace vd::ac {

platform::FileKind FileView::kind(std::string_view path) const {
    return platform::file_kind(path);
}

std::optional<std::string> FileView::read_text(std::string_view path, std::size_t limit) const {
    auto bytes = platform::read_file(path, limit);
    if (!bytes || !is_valid_utf8(*bytes)) return std::nullopt;
    return std::move(*bytes);
}

const FileView& real_files() {
    // Never destroyed: workers that are not waited for may still read files while the program exits.
    static const FileView* files = new FileView;
    return *files;
}

}  // namespace vd::ac
