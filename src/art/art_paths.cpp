/*
 * Builds the paths of car, badge and circuit pictures under the game folder and, for liveries,
 * asks the disk which picture is there. The livery lookups share preview_in, which
 * car_preview_path tries on the chosen livery and then on its sorted siblings.
 * selected_livery_preview sits on top for callers that ask repeatedly: it settles on a car and
 * livery, answers from the caller's memo when the question is unchanged, and otherwise looks and
 * stores the new answer there.
 */
#include "art/art_paths.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "platform/platform.h"

namespace vd::art {

namespace {

// Adds a separator where the text so far lacks one: "C:/AC" and "C:/AC/" with "content" both give
// "C:/AC/content". An empty start gets no leading slash, but an empty part still adds its
// separator.
std::string join(std::string_view folder, std::initializer_list<std::string_view> parts) {
    std::string out(folder);
    for (std::string_view p : parts) {
        if (!out.empty() && out.back() != '/' && out.back() != '\\') out.push_back('/');
        out.append(p);
    }
    return out;
}

bool picture_present(const std::string& path) {
    const platform::FileKind kind = platform::file_kind(path);
    return kind != platform::FileKind::Missing && kind != platform::FileKind::Folder;
}

std::optional<std::string> preview_in(const std::string& livery_folder) {
    for (std::string_view name : {"preview.jpg", "preview.png"}) {
        std::string path = join(livery_folder, {name});
        if (picture_present(path)) return path;
    }
    return std::nullopt;
}

std::string skins_folder(std::string_view game_folder, std::string_view car_id) {
    return join(game_folder, {"content", "cars", car_id, "skins"});
}

// By components, so "C:/AC" and "C:/AC/" are one folder; no disk access.
bool same_folder(std::string_view a, std::string_view b) {
    const auto components = [](std::string_view p) {
        std::filesystem::path n = std::filesystem::path(p).lexically_normal();
        // The normal form of "C:/AC/" ends in an empty file name, which the parent step removes; a
        // bare root such as "/" has no relative path and is left alone.
        if (!n.has_filename() && n.has_relative_path()) n = n.parent_path();
        return n;
    };
    return components(a) == components(b);
}

}  // namespace

std::optional<std::string> skin_preview_path(std::string_view game_folder, std::string_view car_id,
                                             std::string_view livery_id) {
    return preview_in(join(skins_folder(game_folder, car_id), {livery_id}));
}

std::optional<std::string> car_preview_path(std::string_view game_folder, std::string_view car_id,
                                            std::string_view livery_id) {
    // An empty id would join to the skins folder itself, and a stray preview.jpg there would pass
    // for the livery's own.
    if (!livery_id.empty()) {
        if (auto own = skin_preview_path(game_folder, car_id, livery_id)) return own;
    }
    const std::string skins = skins_folder(game_folder, car_id);
    auto entries = platform::list_folder(skins);
    if (!entries) return std::nullopt;
    std::vector<std::string> names;
    for (const platform::FolderEntry& e : *entries) {
        if (e.kind == platform::FileKind::Folder) names.push_back(e.name);
    }
    std::sort(names.begin(), names.end());  // byte order of the UTF-8 names
    for (const std::string& name : names) {
        if (auto found = preview_in(join(skins, {name}))) return found;
    }
    return std::nullopt;
}

std::string car_badge_path(std::string_view game_folder, std::string_view car_id) {
    return join(game_folder, {"content", "cars", car_id, "ui", "badge.png"});
}

TrackArt track_art_paths(std::string_view game_folder, std::string_view circuit_id, std::string_view layout) {
    std::string folder = join(game_folder, {"content", "tracks", circuit_id, "ui"});
    if (!layout.empty()) folder = join(folder, {layout});
    return {join(folder, {"preview.png"}), join(folder, {"outline.png"})};
}

std::optional<std::string> selected_livery_preview(std::string_view plan_car, std::string_view plan_livery,
                                                   std::optional<std::string_view> first_car,
                                                   std::optional<PreviewMemo>& memo,
                                                   const std::optional<std::string>& game_folder) {
    if (!game_folder) return std::nullopt;
    std::string_view car = plan_car;
    std::string_view livery = plan_livery;
    if (car.empty()) {
        if (!first_car) return std::nullopt;
        car = *first_car;
        // The plan's livery was not chosen for this car, so it is dropped.
        livery = {};
    }
    // A stored "no picture" counts as an answer too, so a missing preview is not searched for
    // again until the car, livery or folder changes.
    if (memo && memo->car_id == car && memo->livery_id == livery &&
        same_folder(memo->game_folder, *game_folder)) {
        return memo->answer;
    }
    auto answer = car_preview_path(*game_folder, car, livery);
    // The views may point into a plan or catalogue that is gone by the next call, so the memo
    // holds its own strings.
    memo = PreviewMemo{std::string(car), std::string(livery), *game_folder, answer};
    return answer;
}

std::optional<std::string> selected_livery_preview(const kept::SessionPlan& plan,
                                                   const ac::Catalogue* catalogue,
                                                   std::optional<PreviewMemo>& memo,
                                                   const std::optional<std::string>& game_folder) {
    std::optional<std::string_view> first_car;
    if (catalogue && !catalogue->cars.empty()) first_car = catalogue->cars.front().id;
    return selected_livery_preview(plan.car, plan.skin, first_car, memo, game_folder);
}

}  // namespace vd::art
