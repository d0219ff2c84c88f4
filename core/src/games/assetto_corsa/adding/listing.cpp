/*
 * Turns a dropped folder or archive into a searchable list of lower-case paths and tells from
 * marker files what kind of content a folder in it holds. The list_ functions fill a DropListing
 * through add; the first lookup after that sorts an index, and a binary search in it then finds a
 * path or the start of a run sharing a prefix. classify_content_root asks its questions through
 * such lookups. A root must be empty or end in "/", since names are put right behind it.
 */
#include "games/assetto_corsa/adding/listing.h"

#include <algorithm>

#include "base/text.h"
#include "platform/walk.h"

namespace vd::ac {

// Both vectors grow together, so one index serves both. Clearing sorted_ makes the next lookup
// rebuild the order.
void DropListing::add(std::string text, std::string stored) {
    texts_.push_back(std::move(text));
    stored_.push_back(std::move(stored));
    sorted_ = false;
}

// Runs inside const lookups and changes the mutable index, so threads that share a listing need a
// lock, or one lookup made before they start.
void DropListing::sort() const {
    if (sorted_) return;
    order_.resize(texts_.size());
    for (std::size_t i = 0; i < order_.size(); ++i)
        order_[i] = i;
    // Stable, so equal texts keep the order they were added in and stored() meets the first of
    // them.
    std::ranges::stable_sort(order_, [&](std::size_t a, std::size_t b) { return texts_[a] < texts_[b]; });
    sorted_ = true;
}

std::vector<std::size_t>::const_iterator DropListing::lower(std::string_view text) const {
    sort();
    return std::ranges::lower_bound(order_, text, {},
                                    [&](std::size_t i) { return std::string_view(texts_[i]); });
}

bool DropListing::contains(std::string_view text) const {
    auto it = lower(text);
    return it != order_.end() && texts_[*it] == text;
}

std::optional<std::string> DropListing::stored(std::string_view text) const {
    auto it = lower(text);
    if (it == order_.end() || texts_[*it] != text || stored_[*it].empty()) return std::nullopt;
    return stored_[*it];
}

DropListing list_dropped_folder(std::string_view folder, std::atomic<std::uint64_t>* read) {
    DropListing listing;
    platform::walk_folder(folder, 5, [&](const platform::WalkEntry& entry) {
        if (read) ++*read;
        std::string text = to_lower(entry.relative);
        if (entry.own_kind == platform::FileKind::Folder) text += '/';
        // The limit is tested after the add: with 39999 texts held the sum reaches 40000 and the
        // callback returns false.
        listing.add(std::move(text), entry.relative);
        // The dropped folder itself is the walk's first entry.
        return listing.size() + 1 < k_listing_limit;
    });
    return listing;
}

std::string listing_text(std::string_view entry_name) {
    std::string text = to_lower(entry_name);
    std::ranges::replace(text, '\\', '/');
    return text;
}

DropListing list_archive(const zip::Archive& archive) {
    DropListing listing;
    std::size_t count = std::min(archive.size(), k_listing_limit);
    for (std::size_t i = 0; i < count; ++i)
        listing.add(listing_text(archive.entry(i).name));
    return listing;
}

DropListing list_archive(const zip::EntryNames& names) {
    DropListing listing;
    std::size_t count = std::min(names.names.size(), k_listing_limit);
    for (std::size_t i = 0; i < count; ++i)
        listing.add(listing_text(names.names[i]));
    return listing;
}

// An archive need not name its folders as entries, so a name ending in "/" also counts as present
// when something lies below it: "abc/sfx/" is found through "abc/sfx/x.bank".
bool listing_has(const DropListing& listing, std::string_view root, std::string_view name) {
    std::string full = std::string(root) + std::string(name);
    if (listing.contains(full) || listing.contains(full + "/")) return true;
    if (full.empty() || full.back() != '/') return false;
    bool found = false;
    listing.for_each_with_prefix(full, [&](const std::string&) { found = true; });
    return found;
}

bool listing_has_extension(const DropListing& listing, std::string_view root, std::string_view extension) {
    std::string ending = "." + std::string(extension);
    bool found = false;
    listing.for_each_with_prefix(root, [&](const std::string& text) {
        // A "/" left after the root means a folder or something deeper, so neither
        // "abc/lods/a.kn5" nor a folder "abc/a.kn5/" counts for the root "abc/".
        std::string_view rest = std::string_view(text).substr(root.size());
        if (!found && rest.find('/') == std::string_view::npos && rest.ends_with(ending)) found = true;
    });
    return found;
}

std::vector<std::string> listing_children(const DropListing& listing, std::string_view prefix) {
    std::vector<std::string> children;
    listing.for_each_with_prefix(prefix, [&](const std::string& text) {
        std::string_view rest = std::string_view(text).substr(prefix.size());
        rest = rest.substr(0, rest.find('/'));
        if (!rest.empty() && (children.empty() || children.back() != rest)) children.emplace_back(rest);
    });
    // The paths "abc", "abc-b/x", "abc/y" come in this order, as "-" sorts before "/", and give
    // the names "abc", "abc-b", "abc". The check against the last child misses that repeat, so the
    // names are sorted again before unique.
    std::ranges::sort(children);
    auto [first, last] = std::ranges::unique(children);
    children.erase(first, last);
    return children;
}

// The first match wins, so the order matters: a folder with data.acd and a loose .dds is a car,
// because the livery test, which one .dds is enough to pass, comes last. A .kn5 alone does not
// make a car; something in sfx/ must be there too.
std::optional<ContentKind> classify_content_root(const DropListing& listing, std::string_view root) {
    auto has = [&](std::string_view name) { return listing_has(listing, root, name); };
    if (has("ui/ui_car.json") || has("data.acd") ||
        (has("sfx/") && listing_has_extension(listing, root, "kn5")))
        return ContentKind::Car;
    if (has("ui/ui_track.json") || has("ai/fast_lane.ai") || has("data/surfaces.ini"))
        return ContentKind::Track;
    // A layout's own ui file, at any depth under ui/.
    bool layout = false;
    listing.for_each_with_prefix(std::string(root) + "ui/", [&](const std::string& text) {
        if (text.size() >= 14 && text.ends_with("/ui_track.json")) layout = true;
    });
    if (layout) return ContentKind::Track;
    if (has("dwrite.dll") && has("extension/")) return ContentKind::ShaderPatch;
    if (has("weather.ini")) return ContentKind::Weather;
    if (has("ui_skin.json") || listing_has_extension(listing, root, "dds")) return ContentKind::Livery;
    return std::nullopt;
}

}  // namespace vd::ac
