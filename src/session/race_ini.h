#pragma once

// The game's session file, race.ini, as text.

#include <string>
#include <string_view>

#include "session/session.h"

namespace vd::session {

// The whole race.ini for a session: LF line ends, one empty line between sections. Values come from
// lobbies, typed fields, Steam and folder names; every control character below U+0020 is dropped from
// them, so none can end its line and start a key or a section of its own.
std::string race_ini_text(const Session& session);

// `text` without its C0 control characters (NUL to U+001F).
std::string without_controls(std::string_view text);

}  // namespace vd::session
