#pragma once

// Where the user's folders are on a Linux desktop, after the XDG base-directory and user-dirs rules.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace vd::platform::xdg {

using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;

// Roaming data = $XDG_CONFIG_HOME, else ~/.config; local data = $XDG_DATA_HOME, else ~/.local/share;
// Documents = XDG_DOCUMENTS_DIR of the user-dirs file in the config folder, else ~/Documents. Relative
// XDG values are ignored, as the rules ask. None without a home folder.
std::optional<std::string> known_folder(KnownFolder folder, const EnvLookup& env);

// The XDG_DOCUMENTS_DIR line of a user-dirs.dirs text, with $HOME expanded; none when absent or unusable.
std::optional<std::string> documents_from_user_dirs(std::string_view text, std::string_view home);

}  // namespace vd::platform::xdg
