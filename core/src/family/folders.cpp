/*
 * Builds the family's folder paths by joining a fixed project path to the system's two
 * application-data folders. `data_folder` picks the config path out of that set, or a relative
 * fallback when either system folder is unavailable.
 */
#include "family/folders.h"

#include "platform/paths.h"

namespace vd::family {

using platform::join;
using platform::KnownFolder;

std::optional<FamilyFolders> family_folders(const platform::Os& os) {
    // Joining onto an empty base adds no leading separator, so the project path stays relative and
    // can be appended to both roots.
    const std::string project = join(join("", "Quillon"), "Quillon");
    // Both are asked for even when the first is missing, as the engineer does.
    auto local = os.known_folder(KnownFolder::LocalData);
    auto roaming = os.known_folder(KnownFolder::RoamingData);
    if (!local || !roaming) return std::nullopt;
    const std::string local_root = join(*local, project);
    const std::string roaming_root = join(*roaming, project);
    return FamilyFolders{
        .project_path = project,
        .cache = join(local_root, "cache"),
        .config = join(roaming_root, "config"),
        .data = join(roaming_root, "data"),
        .local_data = join(local_root, "data"),
    };
}

std::string data_folder(const platform::Os& os) {
    if (auto folders = family_folders(os)) return std::move(folders->config);
    return "./data";
}

}  // namespace vd::family
