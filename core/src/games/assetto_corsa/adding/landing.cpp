/*
 * Moves an unpacked copy into the game so that an install cut off halfway can be settled at a
 * later start. A begin function writes a journal naming the hidden copy and the place for the old
 * item; the caller then fills `staging` and calls the matching complete function, or
 * abandon_landing. An ordinary item is exchanged as a folder by two renames, while the patch,
 * which shares the game folder with other files, is exchanged file by file. The journal is removed
 * last, since finish_interrupted_installs finds leftovers through it alone.
 */
#include "games/assetto_corsa/adding/landing.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "games/assetto_corsa/adding/scan.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/walk.h"
#include "zip/archive.h"

namespace vd::ac {

namespace {

// A changed heading would make journals already on disk unreadable, and finish_journal would then
// delete them without settling their install.
constexpr std::string_view k_item_heading = "velodeck install";
constexpr std::string_view k_patch_heading = "velodeck patch install";
constexpr std::string_view k_patch_journal = ".velodeck-patch.install";
constexpr std::size_t k_journal_limit = 4096;

// `item` with its last name hidden and given `suffix`: "abc/skins/red" → "abc/skins/.red.installing".
std::string hidden_beside(std::string_view item, std::string_view suffix) {
    std::size_t slash = item.rfind('/');
    std::string_view head = slash == std::string_view::npos ? "" : item.substr(0, slash + 1);
    std::string_view name = slash == std::string_view::npos ? item : item.substr(slash + 1);
    return std::string(head) + "." + std::string(name) + std::string(suffix);
}

// A taken name is passed over, since what lies there may be a player's old item: after
// ".abc.replaced" comes ".abc.replaced-2", then "-3".
std::string free_aside(std::string_view container, std::string_view item) {
    std::string base = hidden_beside(item, ".replaced");
    std::string candidate = base;
    for (int n = 2;
         platform::own_file_kind(join_relative(container, candidate)) != platform::FileKind::Missing; ++n)
        candidate = base + "-" + std::to_string(n);
    return candidate;
}

// For the car "abc" this gives "velodeck install", "item=abc", "staging=.abc.installing" and
// "aside=.abc.replaced", a line each. Paths are relative to the folder that holds the journal.
std::string journal_text(std::string_view heading, std::string_view item, std::string_view staging,
                         std::string_view aside) {
    std::string text(heading);
    text += "\nitem=" + std::string(item) + "\nstaging=" + std::string(staging) +
            "\naside=" + std::string(aside) + "\n";
    return text;
}

// A path a journal may name: below its folder, and for the hidden ones, hidden.
bool journal_path_ok(std::string_view relative, bool hidden) {
    auto parts = zip::safe_relative_path(relative);
    if (!parts || parts->empty()) return false;
    // The hidden paths end up in remove_tree, so an ordinary folder must not pass:
    // ".abc.installing" does, "abc" does not. Only the last name is looked at, because a livery's
    // path runs through its car, as in "abc/skins/.red.installing".
    return !hidden || parts->back().starts_with('.');
}

struct Journal {
    bool patch = false;
    // Set once a patch's copy is unpacked in full; only then may a later start move it in.
    bool whole = false;
    std::string item, staging, aside;
};

std::optional<Journal> read_journal(std::string_view path) {
    auto text = platform::read_file(path, k_journal_limit);
    if (!text) return std::nullopt;
    Journal journal;
    std::string_view rest = *text;
    bool headed = false;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        // A line without its end was cut off while written.
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        // The heading has to come first; the lines after it may come in any order, and unknown
        // ones are passed over.
        if (!headed) {
            if (line != k_item_heading && line != k_patch_heading) return std::nullopt;
            journal.patch = line == k_patch_heading;
            headed = true;
        } else if (line.starts_with("item=")) {
            journal.item = line.substr(5);
        } else if (line.starts_with("staging=")) {
            journal.staging = line.substr(8);
        } else if (line.starts_with("aside=")) {
            journal.aside = line.substr(6);
        } else if (line == "whole") {
            journal.whole = true;
        }
    }
    // An empty file gets this far with empty paths and is refused here. The patch's item is ".",
    // which goes unchecked because finish_journal uses the folder itself instead.
    if (!journal_path_ok(journal.staging, true) || !journal_path_ok(journal.aside, true)) return std::nullopt;
    if (!journal.patch && !journal_path_ok(journal.item, false)) return std::nullopt;
    return journal;
}

// The files of the patch's copy, "/" between names.
std::vector<std::string> files_below(std::string_view folder) {
    // The names are collected before the first file is moved, because the swap empties the very
    // folder that is walked.
    std::vector<std::string> files;
    platform::walk_folder(folder, 0, [&](const platform::WalkEntry& e) {
        if (e.own_kind == platform::FileKind::File) files.push_back(e.relative);
        return true;
    });
    return files;
}

void tell(const LandingSteps& passed, LandingStep step) {
    if (passed) passed(step);
}

// Each file of the copy goes over the one in the game, which is set aside first (unless an earlier,
// interrupted run already set it aside). With `undo`, the first failure puts every file back as it was.
Result<void> swap_patch_files(const Landing& landing, bool undo, const LandingSteps& passed = {}) {
    struct Moved {
        std::string relative;
        // Whether this run set an old file aside, which the undo then has to bring back.
        bool had_old;
    };
    std::vector<Moved> moved;
    Result<void> outcome;
    for (const std::string& relative : files_below(landing.staging)) {
        const std::string target = join_relative(landing.destination, relative);
        const std::string old = join_relative(landing.aside, relative);
        const std::string fresh = join_relative(landing.staging, relative);
        const platform::FileKind there = platform::own_file_kind(target);
        // This file is not added to `moved`, so the undo leaves the player's folder alone.
        if (there == platform::FileKind::Folder) {
            outcome = fail(target + " is a folder where the patch has a file");
        } else if (there != platform::FileKind::Missing &&
                   platform::own_file_kind(old) == platform::FileKind::Missing) {
            // Reached only while `aside` has no file of this name. If it has one, that is the
            // original, and the target may already be the new file, which must not take its place.
            outcome = platform::create_folders(platform::parent_folder(old));
            if (outcome) outcome = platform::rename_replacing(target, old);
            if (outcome) moved.push_back({relative, true});
        } else {
            moved.push_back({relative, false});
        }
        // Told for the first file only: its old version, if any, is aside and the new one is not
        // in yet.
        if (outcome && moved.size() == 1) tell(passed, LandingStep::OldAside);
        if (outcome) outcome = platform::create_folders(platform::parent_folder(target));
        if (outcome) outcome = platform::rename_replacing(fresh, target);
        if (!outcome) {
            if (!undo) continue;
            break;
        }
    }
    if (!outcome && undo) {
        // A file gone from `staging` was moved in, so the target is the new one and is removed. If
        // it is still there, the move never happened and there is nothing to remove. Either way an
        // old file then returns from `aside`.
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            const std::string target = join_relative(landing.destination, it->relative);
            if (platform::own_file_kind(join_relative(landing.staging, it->relative)) ==
                platform::FileKind::Missing)
                (void)platform::remove_file(target);
            if (it->had_old)
                (void)platform::rename_replacing(join_relative(landing.aside, it->relative), target);
        }
    }
    return outcome;
}

// The journal of `item`, hidden in its container: ".abc.install", ".abc.skins.red.install".
std::string journal_name(std::string_view item) {
    // Turning "/" into "." keeps a livery's journal directly in the cars folder, where
    // finish_interrupted_installs looks without going into each car.
    std::string name = "." + std::string(item) + ".install";
    std::ranges::replace(name, '/', '.');
    return name;
}

// What earlier builds named a livery's journal, unhidden: "abc.skins..red.install".
std::string earlier_journal_name(std::string_view item) {
    std::string name = hidden_beside(item, ".install");
    std::ranges::replace(name, '/', '.');
    return name;
}

// For an ordinary item the disk shows how far the install got. No aside: the old item was never
// moved, or there was none. Aside but no destination: the cut fell between the two renames, and
// the old item goes back. Both: the new item is in, and the old one can go.
void finish_journal(std::string_view folder, std::string_view journal_path) {
    auto journal = read_journal(journal_path);
    if (!journal) {
        // Cut off while it was written: nothing else had been touched yet.
        (void)platform::remove_file(journal_path);
        return;
    }
    Landing landing{std::string(journal_path),
                    journal->patch ? std::string(folder) : join_relative(folder, journal->item),
                    join_relative(folder, journal->staging), join_relative(folder, journal->aside)};
    // Without `whole` the copy may be partial and no file of the game has been exchanged yet, so
    // removing the copy is enough.
    if (journal->patch) {
        if (journal->whole) (void)swap_patch_files(landing, false);
    } else if (platform::own_file_kind(landing.aside) != platform::FileKind::Missing &&
               platform::own_file_kind(landing.destination) == platform::FileKind::Missing) {
        // Cut off between setting the old item aside and moving the new one in.
        if (!platform::rename_replacing(landing.aside, landing.destination)) return;
    }
    // The journal outlives a failed removal, so the next start finds it and tries again.
    if (!platform::remove_tree(landing.staging) || !platform::remove_tree(landing.aside)) return;
    (void)platform::remove_file(landing.journal);
}

Result<Landing> begin(std::string_view folder, std::string_view journal_name, std::string_view heading,
                      std::string_view item, std::string destination, std::string_view staging,
                      std::string_view aside) {
    Landing landing{platform::join(folder, journal_name), std::move(destination),
                    join_relative(folder, staging), join_relative(folder, aside)};
    if (auto made = platform::create_folders(folder); !made) return std::unexpected(made.error());
    // The journal doubles as a lock: a second install of the same item finds it and stops. It
    // therefore has to be written before `staging` is cleared, or the second install would delete
    // the first one's copy.
    auto journal = platform::create_new_file(landing.journal, journal_text(heading, item, staging, aside));
    if (!journal) return std::unexpected(journal.error());
    if (*journal == platform::NewFile::Exists)
        return fail(landing.destination + " is being installed already");
    // A copy without a journal was left by a kill before journals were kept.
    if (auto cleared = platform::remove_tree(landing.staging); !cleared) {
        (void)platform::remove_file(landing.journal);
        return std::unexpected(cleared.error());
    }
    return landing;
}

}  // namespace

// For "abc/skins/red" the journal is ".abc.skins.red.install" in the container, while the copy
// "abc/skins/.red.installing" lies beside its destination, so moving it in is a rename within one
// folder.
Result<Landing> begin_landing(std::string_view container, std::string_view item) {
    return begin(container, journal_name(item), k_item_heading, item, join_relative(container, item),
                 hidden_beside(item, ".installing"), free_aside(container, item));
}

Result<void> complete_landing(const Landing& landing, const LandingSteps& passed) {
    // Remembered, because after the first rename the destination is missing either way, and a
    // failed second one must know whether an old item has to come back.
    const bool present = platform::own_file_kind(landing.destination) != platform::FileKind::Missing;
    if (present) {
        if (auto moved = platform::rename_replacing(landing.destination, landing.aside); !moved) {
            abandon_landing(landing);
            return moved;
        }
    }
    tell(passed, LandingStep::OldAside);
    if (auto in = platform::rename_replacing(landing.staging, landing.destination); !in) {
        if (present) (void)platform::rename_replacing(landing.aside, landing.destination);
        abandon_landing(landing);
        return in;
    }
    tell(passed, LandingStep::NewIn);
    (void)platform::remove_tree(landing.aside);
    (void)platform::remove_file(landing.journal);
    // The new item is in place by now, so a failed clean-up does not turn the install into a
    // failure.
    return {};
}

// An old item already set aside is the caller's to put back first. The copy goes before the
// journal, so a cut in between still leaves a journal to settle it by.
void abandon_landing(const Landing& landing) {
    (void)platform::remove_tree(landing.staging);
    (void)platform::remove_file(landing.journal);
}

Result<Landing> begin_patch_landing(std::string_view game_folder) {
    return begin(game_folder, k_patch_journal, k_patch_heading, ".", std::string(game_folder),
                 ".velodeck-patch.installing", ".velodeck-patch.replaced");
}

Result<void> complete_patch_landing(const Landing& landing, const LandingSteps& passed) {
    auto journal = platform::read_file(landing.journal, k_journal_limit);
    if (!journal) {
        // No file of the game has been exchanged yet, here or when the mark below fails, so
        // dropping the copy is enough.
        abandon_landing(landing);
        return std::unexpected(journal.error());
    }
    // From here on the copy is whole: a start after a kill puts it in rather than back.
    if (auto marked = platform::replace_file(landing.journal, *journal + "whole\n"); !marked) {
        abandon_landing(landing);
        return marked;
    }
    auto swapped = swap_patch_files(landing, true, passed);
    if (swapped) tell(passed, LandingStep::NewIn);
    (void)platform::remove_tree(landing.aside);
    (void)platform::remove_tree(landing.staging);
    (void)platform::remove_file(landing.journal);
    return swapped;
}

// Must not run during an install: a live journal looks just like a leftover one, and the copy
// being filled would be removed.
void finish_interrupted_installs(std::string_view game_folder) {
    const std::string patch_journal = platform::join(game_folder, k_patch_journal);
    if (platform::own_file_kind(patch_journal) == platform::FileKind::File)
        finish_journal(game_folder, patch_journal);
    const std::string content = platform::join(game_folder, "content");
    for (std::string_view kind : {"cars", "tracks", "weather"}) {
        const std::string container = platform::join(content, kind);
        auto entries = platform::list_folder(container, platform::Listing::Kinds);
        if (!entries) continue;
        for (const platform::FolderEntry& entry : *entries) {
            if (entry.own_kind != platform::FileKind::File || !entry.raw_name.ends_with(".install")) continue;
            const std::string path = platform::join(container, entry.raw_name);
            if (entry.raw_name.starts_with('.')) {
                finish_journal(container, path);
                continue;
            }
            // A livery's journal as earlier builds named it; any other file of that name is the player's.
            auto journal = read_journal(path);
            // The name must agree with the contents: item "abc/skins/red" belongs in
            // "abc.skins..red.install". The check comes before finish_journal, which deletes a
            // file it cannot read as a journal.
            if (journal && !journal->patch && earlier_journal_name(journal->item) == entry.raw_name)
                finish_journal(container, path);
        }
    }
}

}  // namespace vd::ac
