#pragma once

// The per-user folders of the product family. The launcher shares its data folder with the family's
// engineer, which reads and writes the same files there.

#include <optional>
#include <string>

#include "platform/platform.h"

namespace vd::family {

struct FamilyFolders {
    std::string project_path;  // "Quillon" inside "Quillon"
    std::string cache;         // local data / project / cache
    std::string config;        // roaming data / project / config: the data folder
    std::string data;          // roaming data / project / data
    std::string local_data;    // local data / project / data
};

// None unless both the local and the roaming application-data folders can be had. Asks the system at
// every call, keeps nothing and creates nothing; safe from any thread.
std::optional<FamilyFolders> family_folders(const platform::Os& os);

// Where the launcher keeps its files: the family's `config` folder, else "./data" (relative to the
// working folder at the time of use). Never fails, creates nothing.
std::string data_folder(const platform::Os& os);

}  // namespace vd::family
