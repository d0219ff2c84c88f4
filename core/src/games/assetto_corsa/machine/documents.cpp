#include "games/assetto_corsa/machine/documents.h"

#include <algorithm>

#include "base/text.h"
#include "games/assetto_corsa/machine/proton.h"
#include "platform/host.h"

namespace vd::ac {

namespace {

// The extension by the usual rule: after the last dot, unless that dot starts the name ("..", ".png").
std::optional<std::string_view> extension_of(std::string_view name, std::string_view& stem) {
    stem = name;
    if (name == "..") return std::nullopt;
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    stem = name.substr(0, dot);
    return name.substr(dot + 1);
}

// `number * times / denominator` rounded to the nearest whole number, a tie going to the even one, without
// the product ever being made: `times * denominator` must fit in 64 bits, and the result does for every
// number when `times` is at most `denominator`.
std::uint64_t divide_half_even(std::uint64_t number, std::uint64_t denominator, std::uint64_t times = 1) {
    const std::uint64_t scaled_rest = number % denominator * times;
    std::uint64_t quotient = number / denominator * times + scaled_rest / denominator;
    const std::uint64_t twice_rest = scaled_rest % denominator * 2;
    if (twice_rest > denominator || (twice_rest == denominator && (quotient & 1))) ++quotient;
    return quotient;
}

std::string tenths_text(std::uint64_t tenths, std::string_view unit) {
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + std::string(unit);
}

// Whether `path` is `folder` or inside it, by the text or, where both resolve, by their resolved forms.
[[maybe_unused]] bool inside_folder(std::string_view path, std::string_view folder) {
    const auto within = [](std::string_view p, std::string_view f) {
        return platform::paths_equal(p, f) ||
               (p.size() > f.size() && platform::paths_equal(p.substr(0, f.size()), f) &&
                (p[f.size()] == '/' || p[f.size()] == '\\'));
    };
    if (within(path, folder)) return true;
    const auto resolved_path = platform::canonical_path(path);
    const auto resolved_folder = platform::canonical_path(folder);
    return resolved_path && resolved_folder && within(*resolved_path, *resolved_folder);
}

}  // namespace

GamePlaces find_game_places(const platform::Os& os, const std::optional<std::string>& configured,
                            const FileView& files) {
    GamePlaces places;
    const bool configured_present = configured && !configured->empty() && files.exists(*configured);
    if constexpr (platform::k_windows) {
        if (configured_present) {
            places.documents = configured;
            return places;
        }
        auto documents = os.known_folder(platform::KnownFolder::Documents);
        if (documents && !documents->empty() && files.exists(*documents)) places.documents = documents;
        return places;
    }
    // Steam gives every Windows game it runs on Linux a Windows world of its own (a Proton prefix); the
    // game's Documents folder lives there, and the game is started with that same prefix.
    auto prefix = find_game_prefix(os, files);
    if (prefix) places.prefix = prefix->compat_data;
    if (configured_present && prefix && inside_folder(*configured, prefix->compat_data)) {
        places.documents = configured;
    } else {
        if (configured_present) places.set_aside = configured;
        if (prefix) places.documents = prefix->documents;
    }
    return places;
}

std::optional<std::string> set_aside_warning(const GamePlaces& places) {
    if (!places.set_aside) return std::nullopt;
    return utf8_lossy(*places.set_aside) + " is not read by the game under Proton \u2014 " +
           (places.documents ? "its own " + utf8_lossy(*places.documents) + " is used instead"
                             : "start the game once from Steam to make its own");
}

std::optional<std::string> user_documents_folder(const platform::Os& os,
                                                 const std::optional<std::string>& configured,
                                                 const FileView& files) {
    return find_game_places(os, configured, files).documents;
}

std::optional<std::string> game_documents_folder(const GamePlaces& places) {
    if (!places.documents) return std::nullopt;
    return platform::join(*places.documents, "Assetto Corsa");
}

std::optional<std::string> game_documents_folder(const platform::Os& os,
                                                 const std::optional<std::string>& configured,
                                                 const FileView& files) {
    return game_documents_folder(find_game_places(os, configured, files));
}

std::string replays_folder(std::string_view game_documents) {
    return platform::join(game_documents, "replay");
}

std::string screens_folder(std::string_view game_documents) {
    return platform::join(game_documents, "screens");
}

std::vector<MediaFile> list_media_files(std::string_view folder,
                                        std::span<const std::string_view> extensions) {
    auto entries = platform::list_folder(folder);
    if (!entries) return {};
    std::vector<MediaFile> files;
    for (const platform::FolderEntry& entry : *entries) {
        std::string_view stem;
        auto extension = extension_of(entry.name, stem);
        if (!extension) continue;
        if (std::find(extensions.begin(), extensions.end(), ascii_lowered(*extension)) == extensions.end())
            continue;
        // The entry itself must be a plain file: a link to a picture is not listed.
        if (entry.own_kind != platform::FileKind::File) continue;
        files.push_back(MediaFile{.path = platform::join(folder, entry.raw_name),
                                  .name = std::string(stem),
                                  .size = entry.size,
                                  .modified_ns = entry.modified_ns});
    }
    std::stable_sort(files.begin(), files.end(), [](const MediaFile& a, const MediaFile& b) {
        if (a.modified_ns != b.modified_ns) {
            if (!a.modified_ns || !b.modified_ns) return a.modified_ns.has_value();
            return *a.modified_ns > *b.modified_ns;
        }
        return a.name < b.name;
    });
    return files;
}

std::string size_text(std::uint64_t bytes) {
    constexpr std::uint64_t k_kb = 1024;
    constexpr std::uint64_t k_mb = k_kb * 1024;
    constexpr std::uint64_t k_gb = k_mb * 1024;
    if (bytes < k_mb)
        return std::to_string(std::max<std::uint64_t>(1, divide_half_even(bytes, k_kb))) + " KB";
    if (bytes < k_gb) return tenths_text(divide_half_even(bytes, k_mb, 10), "MB");
    return tenths_text(divide_half_even(bytes, k_gb, 10), "GB");
}

}  // namespace vd::ac
