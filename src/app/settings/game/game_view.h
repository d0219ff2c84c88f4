#pragma once

// GAME: the game's own picture settings in its video.ini (cfg under the game's Documents folder): the
// resolution drawn as a small screen, common screen sizes, one-press presets and one card per option.
// Every choice is written at once (at most one write a frame) and its outcome shown in one line.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/settings/game/ini_options.h"
#include "art/thumbs.h"
#include "base/result.h"
#include "platform/platform.h"

namespace vd::settings {

// The file as last read, and what the last write did.
struct VideoIniCache {
    std::optional<std::string> folder;  // the Documents folder read for; none: read on the next frame
    std::string text;                   // empty when the file could not be read
    std::optional<std::string> notice;
    bool notice_ok = false;
};

struct Resolution {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const Resolution&) const = default;
};

// ---- rules ----

// A plain unsigned decimal within 32 bits: an optional "+", then digits only.
std::optional<std::uint32_t> plain_number(std::string_view text);
// WIDTH and HEIGHT of [VIDEO], when both are plain numbers.
std::optional<Resolution> current_resolution(std::string_view text);
// The aspect's name ("16:9", "16:10", "4:3", "21:9", "32:9", "three screens") when one is within 0.08,
// else the ratio as "1.25:1".
std::string aspect_label(double ratio);
// The ratio drawn and named: width over the height (at least 1); 16:9 when unknown.
double aspect_of(const std::optional<Resolution>& resolution);
// The card's two lines: "2560 × 1440" and "16:9  ·  3.7 megapixels", or what is said before the game
// wrote any.
std::string resolution_line(const std::optional<Resolution>& resolution);
std::string resolution_detail(const std::optional<Resolution>& resolution);
// The size chips: the usual sizes, then the current one when it is not among them.
std::vector<Resolution> resolution_choices(const std::optional<Resolution>& current);

// The file's text for `documents` (the game's folder under Documents): read once per folder, kept in the
// cache until a write clears it.
const std::string& video_ini_text(VideoIniCache& cache, const std::string& documents);

// What was pressed in one frame.
struct GamePresses {
    std::optional<IniPreset> preset;
    std::optional<std::pair<IniRow, std::string>> row;
    std::optional<Resolution> size;
};
// Where the writes go; the real one writes the game's video.ini under `documents`.
struct VideoIniWriter {
    std::function<Result<std::string>(std::string_view section, std::string_view key, std::string_view value)>
        set;
    std::function<Result<std::string>(std::uint32_t width, std::uint32_t height)> resolution;
};
VideoIniWriter video_ini_writer(std::string documents);
// At most one write, by precedence: the preset (its values in order, stopping at the first failure),
// else the row, else the size. The notice tells the outcome and the file is read again next frame.
// False when nothing was pressed.
bool write_game_presses(const GamePresses& presses, VideoIniCache& cache, const VideoIniWriter& writer);

// ---- drawing ----

void draw_game_view(const std::optional<std::string>& documents, VideoIniCache& cache,
                    const std::optional<art::Texture>& picture);

}  // namespace vd::settings
