#include "platform/shown_target.h"

#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::platform {

Result<std::string> shown_target(std::string_view folder_or_page) {
    std::string target(folder_or_page);
    if (target.starts_with("https://")) return target;
    const FileKind kind = file_kind(target);
    if (kind == FileKind::Missing) return fail(target + " is not there");
    if (kind == FileKind::Folder) return target;
    std::string parent(parent_folder(target));
    return parent.empty() ? std::string(".") : parent;
}

}  // namespace vd::platform
