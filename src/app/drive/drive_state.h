#pragma once

// The DRIVE page's own state in the App: kept in memory only, never saved.

#include <optional>
#include <string>

namespace vd::app {

// The game's aids file as last read, and the Documents folder it was read for. Read again when that
// folder changes or after the launcher wrote the file; a file that could not be read is kept as no text.
struct AidsCache {
    std::string documents;
    std::optional<std::string> text;
    bool operator==(const AidsCache&) const = default;
};

struct DrivePageState {
    // Every aid row shown under the aids presets; a new App shows only the presets.
    bool every_aid = false;
    std::optional<AidsCache> aids_cache;
};

}  // namespace vd::app
