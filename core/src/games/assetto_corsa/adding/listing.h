#pragma once

// The listing of a dropped folder or archive: its relative paths, lower case, "/" between names, a
// trailing "/" on folders, in the order they were found. Markers in it tell what a folder is.

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "games/assetto_corsa/adding/found_item.h"
#include "zip/archive.h"

namespace vd::ac {

inline constexpr std::size_t k_listing_limit = 40000;

class DropListing {
  public:
    // `stored` is the path as the disk names it (folder drops), for finding an item's real folder.
    void add(std::string text, std::string stored = {});

    const std::vector<std::string>& texts() const { return texts_; }
    std::size_t size() const { return texts_.size(); }
    bool contains(std::string_view text) const;
    // The stored path of the first text equal to `text`; none when absent or not kept.
    std::optional<std::string> stored(std::string_view text) const;

    // Every text that begins with `prefix`, in byte order (the index of each into `texts()`).
    template <class F>
    void for_each_with_prefix(std::string_view prefix, F&& f) const {
        for (auto it = lower(prefix); it != order_.end(); ++it) {
            const std::string& text = texts_[*it];
            if (!text.starts_with(prefix)) break;
            f(text);
        }
    }

  private:
    void sort() const;
    std::vector<std::size_t>::const_iterator lower(std::string_view text) const;

    std::vector<std::string> texts_;
    std::vector<std::string> stored_;
    mutable std::vector<std::size_t> order_;  // indices into texts_, by text, then by position
    mutable bool sorted_ = true;
};

// The listing of a folder: walked five levels deep at most; the first 40000 entries of the walk (the
// folder itself counting as the first) are listed.
DropListing list_dropped_folder(std::string_view folder, std::atomic<std::uint64_t>* read = nullptr);
// The listing of an archive: the names of its first 40000 entries.
DropListing list_archive(const zip::Archive& archive);
DropListing list_archive(const zip::EntryNames& names);
// An entry name as the listing writes it: "\" as "/", lower case.
std::string listing_text(std::string_view entry_name);

bool listing_has(const DropListing& listing, std::string_view root, std::string_view name);
bool listing_has_extension(const DropListing& listing, std::string_view root, std::string_view extension);
std::vector<std::string> listing_children(const DropListing& listing, std::string_view prefix);
std::optional<ContentKind> classify_content_root(const DropListing& listing, std::string_view root);

}  // namespace vd::ac
