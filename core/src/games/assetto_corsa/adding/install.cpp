/*
 * Copies one dropped item, a folder or a part of an archive, into the game folder. The main
 * function works in a fixed order: it finds the destination, refuses bad names, overlaps, vanished
 * folders and items already there, weighs an archive, and only then begins a landing. The copy
 * goes into the landing's staging folder, and completing the landing is the last step. A shared
 * progress object carries byte counts out to the caller and the stop request in. The worker
 * functions run all this on a thread of its own and send back the destination or an error text.
 */
#include "games/assetto_corsa/adding/install.h"

#include <fmt/format.h>

#include <array>
#include <limits>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/thread.h"
#include "games/assetto_corsa/adding/landing.h"
#include "games/assetto_corsa/content/csp.h"
#include "platform/disk.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/walk.h"
#include "zip/archive.h"

namespace vd::ac {

namespace {

using Outcome = std::expected<std::string, AddingError>;

std::unexpected<AddingError> io_failure(std::string text) {
    return std::unexpected(AddingError::io(std::move(text)));
}

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

// `path` is `folder` or lies below it (both canonical).
bool is_within(std::string_view path, std::string_view folder) {
    // A common prefix is not enough: "/cars/abc2" starts with "/cars/abc" but lies beside it, so a
    // separator has to follow the prefix. A folder that already ends in one, such as "/", needs no
    // second. `folder` must not be empty when `path` has text, because its last character is read.
    if (!path.starts_with(folder)) return false;
    if (path.size() == folder.size()) return true;
    return is_separator(folder.back()) || is_separator(path[folder.size()]);
}

// The canonical form of a path that may not exist yet: its nearest existing ancestor resolved, the rest
// appended as it is.
std::string canonical_or_planned(std::string_view path) {
    // Names are gathered from the innermost outwards. With only "/g/content" on disk,
    // "/g/content/cars/abc" collects "abc" and then "cars", and the reverse loop joins them back
    // in the right order.
    std::vector<std::string_view> missing;
    std::string_view at = path;
    while (!at.empty()) {
        if (auto real = platform::canonical_path(at)) {
            std::string out = std::move(*real);
            for (auto it = missing.rbegin(); it != missing.rend(); ++it)
                out = platform::join(out, *it);
            return out;
        }
        std::string_view parent = platform::parent_folder(at);
        // A path that is its own parent, such as a root, ends the climb, which would otherwise
        // never stop.
        if (parent == at) break;
        missing.push_back(platform::file_name(at));
        at = parent;
    }
    return std::string(path);
}

// The destination may not exist yet, so the question about free space goes to the closest ancestor
// that does.
std::string nearest_existing(std::string_view path) {
    std::string_view at = path;
    while (!at.empty() && platform::file_kind(at) == platform::FileKind::Missing) {
        std::string_view parent = platform::parent_folder(at);
        if (parent == at) break;
        at = parent;
    }
    return std::string(at);
}

std::optional<std::string> effective_car(const FoundItem& item,
                                         const std::optional<std::string>& chosen_car) {
    if (item.kind != ContentKind::Livery) return std::nullopt;
    // The car the livery was found under wins over the one the user chose.
    return item.car ? item.car : chosen_car;
}

// The first name of the item that the game could not take as a folder name.
std::optional<std::string> unsafe_name(const FoundItem& item, const std::optional<std::string>& chosen_car) {
    // The patch goes into the game folder itself, so its id never becomes a folder name.
    if (item.kind == ContentKind::ShaderPatch) return std::nullopt;
    if (!is_plain_folder_name(item.id)) return item.id;
    // A livery without any car passes here. Its missing destination is what reports that.
    if (auto car = effective_car(item, chosen_car); car && !is_plain_folder_name(*car)) return *car;
    return std::nullopt;
}

std::string source_path(const ItemSource& source) {
    if (const auto* folder = std::get_if<FolderSource>(&source)) return folder->path;
    return std::get<ZipSource>(source).archive;
}

// The item's source and destination must not overlap: a replace would remove what it copies from.
bool overlaps(const ItemSource& source, std::string_view destination) {
    // Both sides are resolved first, so two spellings of one place, or a path through a link,
    // still compare as equal.
    std::string real_source = canonical_or_planned(source_path(source));
    std::string real_destination = canonical_or_planned(destination);
    if (is_within(real_source, real_destination)) return true;
    // Only a folder can contain its own destination, and copying it would then feed on its own
    // output. An archive is a single file, so the check above is enough for it.
    return std::holds_alternative<FolderSource>(source) && is_within(real_destination, real_source);
}

// No real car, circuit or patch unpacks to more than this: the largest circuits are a few gigabytes.
constexpr std::uint64_t k_unpack_size_limit = std::uint64_t{8} << 30;

std::string below(std::string_view folder, const std::vector<std::string>& relative) {
    std::string path(folder);
    for (const std::string& name : relative)
        path = platform::join(path, name);
    return path;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

// `text` with each `from` read as `to`.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a `to` that contains `from` cannot loop
    // forever. An empty `from` would match everywhere and changes nothing.
    for (std::size_t at = text.find(from); !from.empty() && at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A copy asked to stop, by the window or by the program's end, goes no further than the piece it is on.
Result<void> go_on(const InstallProgress* progress) {
    // Without a progress object the program's end still stops the copy. The stop comes out as an
    // error with a fixed text, so it takes the same way back as a failed write.
    if ((progress && progress->stop.load()) || program_workers().leaving())
        return fail(std::string(k_install_stopped));
    return {};
}

// Entries are written below `into` (the hidden copy); failures name where they would have gone.
Result<void> copy_entry(const zip::Archive& archive, const PlannedEntry& entry, std::string_view into,
                        std::string_view destination, InstallProgress* progress) {
    const std::string target = below(into, entry.relative);
    const auto failed = [&](std::string_view text) {
        return fail(below(destination, entry.relative) + ": " + std::string(text));
    };
    auto reader = archive.open(entry.index);
    if (!reader) return failed(reader.error().text);
    // An archive may list a file without an entry for its folder, so the parent is made here and
    // not left to the folder entries.
    if (auto made = platform::create_folders(platform::parent_folder(target)); !made) return made;
    auto file = platform::OutputFile::create(target);
    if (!file) return std::unexpected(file.error());
    // The entry passes through in pieces of at most 8192 bytes, so memory use does not grow with
    // its size and a stop request is noticed after each piece.
    std::array<char, 8192> buffer;
    for (;;) {
        auto got = reader->read(buffer);
        if (!got) return failed(got.error().text);
        if (*got == 0) break;
        if (auto ok = file->write(std::string_view(buffer.data(), *got)); !ok) return ok;
        if (progress) progress->written += *got;
        if (auto ok = go_on(progress); !ok) return ok;
    }
    // The result of closing is the result of the copy, so an error that only shows up at that
    // point is not lost.
    return file->close();
}

Result<void> copy_from_archive(const zip::Archive& archive, const std::vector<PlannedEntry>& plan,
                               std::string_view into, std::string_view destination,
                               InstallProgress* progress) {
    // Made even when the plan is empty, so the landing has a staging folder to work with.
    if (auto made = platform::create_folders(into); !made) return made;
    for (const PlannedEntry& entry : plan) {
        if (auto ok = go_on(progress); !ok) return ok;
        if (entry.folder) {
            if (auto made = platform::create_folders(below(into, entry.relative)); !made) return made;
            continue;
        }
        if (auto copied = copy_entry(archive, entry, into, destination, progress); !copied) return copied;
    }
    return {};
}

Result<void> copy_from_folder(std::string_view source, std::string_view into, InstallProgress* progress) {
    // The extra walk over the source only adds up file sizes for the display, so it is skipped
    // when there is no progress object.
    if (progress) {
        std::uint64_t total = 0;
        platform::walk_folder(source, 0, [&](const platform::WalkEntry& e) {
            if (e.own_kind == platform::FileKind::File) total += e.size;
            return true;
        });
        progress->expected = total;
    }
    if (auto made = platform::create_folders(into); !made) return made;
    Result<void> outcome;
    platform::walk_folder(source, 0, [&](const platform::WalkEntry& e) {
        // The walk's callback can only return a bool, so the error is kept in `outcome`, and
        // returning false asks the walk to end.
        outcome = go_on(progress);
        if (!outcome) return false;
        std::string target(into);
        std::string_view rest = e.relative;
        // Rebuilds the relative path name by name with the platform's join: "skins/red/a.png"
        // takes three joins. On the last name find gives npos, and substr then takes all that is
        // left.
        while (!rest.empty()) {
            std::size_t slash = rest.find('/');
            target = platform::join(target, rest.substr(0, slash));
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        }
        // Links are not copied: they could lead anywhere on the machine.
        if (e.own_kind == platform::FileKind::Folder) {
            outcome = platform::create_folders(target);
        } else if (e.own_kind == platform::FileKind::File) {
            outcome = platform::create_folders(platform::parent_folder(target));
            if (outcome) outcome = platform::copy_file(e.path, target);
            // A folder copy counts whole files and looks for a stop between entries, so a large
            // file is finished first. The archive copy does both for each piece.
            if (outcome && progress) progress->written += e.size;
        }
        return outcome.has_value();
    });
    return outcome;
}

// Where the item lands, from its journal's folder: "abc", or "abc/skins/red" for a livery in content/cars.
struct Place {
    // `container` is the folder the landing works from and `item` the path below it, which can
    // have several parts joined by "/".
    std::string container;
    std::string item;
};

Place place_of(const FoundItem& item, std::string_view game_folder,
               const std::optional<std::string>& chosen_car) {
    const std::string content = platform::join(game_folder, "content");
    switch (item.kind) {
        case ContentKind::Track:
            return {platform::join(content, "tracks"), item.id};
        case ContentKind::Weather:
            return {platform::join(content, "weather"), item.id};
        case ContentKind::Livery:
            // The car is dereferenced unchecked. install_content_item has already returned by then
            // if the livery has none, because item_destination gave no path.
            return {platform::join(content, "cars"), *effective_car(item, chosen_car) + "/skins/" + item.id};
        case ContentKind::Car:
        case ContentKind::ShaderPatch:
            break;
    }
    return {platform::join(content, "cars"), item.id};
}

}  // namespace

// Picks the entries below `root` and cuts the root off their paths. With the root "mods/abc/",
// depth is 2 and "Mods/ABC/data/car.ini" becomes "data/car.ini". An empty root gives depth 0 and
// keeps whole paths.
std::vector<PlannedEntry> plan_archive(const zip::Archive& archive, std::string_view root) {
    std::size_t depth = 0;
    for (std::size_t i = 0; i < root.size(); ++i) {
        if (root[i] != '/' && (i + 1 == root.size() || root[i + 1] == '/')) ++depth;
    }
    std::vector<PlannedEntry> plan;
    std::size_t count = archive.size();
    for (std::size_t i = 0; i < count; ++i) {
        zip::Entry entry = archive.entry(i);
        // Nothing may land outside the destination, and no link is made that could lead there.
        if (!entry.safe_path || entry.is_link) continue;
        const std::vector<std::string>& parts = *entry.safe_path;
        // `root` must already be lower case, as only the entry's path is lowered. Its closing "/"
        // keeps "mods/abcd/x" out of "mods/abc/", and also drops the root's own folder entry,
        // which has nothing left to create.
        if (!to_lower(joined(parts, "/")).starts_with(root) || parts.size() <= depth) continue;
        std::vector<std::string> relative(parts.begin() + static_cast<std::ptrdiff_t>(depth), parts.end());
        // The index is the one in the archive, not in the plan, because copy_entry opens the entry
        // by it. Folders count as size 0 in the total.
        plan.push_back(
            PlannedEntry{i, std::move(relative), entry.is_folder, entry.is_folder ? 0 : entry.size});
    }
    return plan;
}

std::optional<std::uint64_t> unpacked_size(const std::vector<PlannedEntry>& plan) {
    std::uint64_t total = 0;
    for (const PlannedEntry& entry : plan) {
        // Compares with the room left before adding, since an unsigned sum would wrap round to a
        // small number and pass the size limits.
        if (entry.size > std::numeric_limits<std::uint64_t>::max() - total) return std::nullopt;
        total += entry.size;
    }
    return total;
}

std::string AddingError::text() const {
    switch (kind) {
        case Kind::LiveryWithoutCar:
            return "a livery has to belong to a car, and none was named";
        case Kind::AlreadyThere:
            return detail + " is already there";
        case Kind::Io:
            return detail;
    }
    return detail;
}

bool is_plain_folder_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length of 4 makes the NUL character one of those refused. Without it the
    // literal would end there and only the other three would count.
    if (name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) return false;
    // Whatever the archive rules refuse as a path component is refused here too (device names).
    auto parts = zip::safe_relative_path(name);
    // The parsed form must equal the name, so a name that the archive rules would split or alter
    // is refused as well.
    return parts && parts->size() == 1 && (*parts)[0] == name;
}

// Only builds the path and looks at neither the names nor the disk, so callers check unsafe_name
// before they use the result. A livery "red" for the car "abc" gets content/cars/abc/skins/red. A
// livery with no car gets none, which install_content_item reports as LiveryWithoutCar.
std::optional<std::string> item_destination(const FoundItem& item, std::string_view game_folder,
                                            const std::optional<std::string>& chosen_car) {
    if (item.kind == ContentKind::ShaderPatch) return std::string(game_folder);
    std::string content = platform::join(game_folder, "content");
    switch (item.kind) {
        case ContentKind::Car:
            return platform::join(platform::join(content, "cars"), item.id);
        case ContentKind::Track:
            return platform::join(platform::join(content, "tracks"), item.id);
        case ContentKind::Weather:
            return platform::join(platform::join(content, "weather"), item.id);
        case ContentKind::Livery: {
            auto car = effective_car(item, chosen_car);
            if (!car) return std::nullopt;
            std::string skins =
                platform::join(platform::join(platform::join(content, "cars"), *car), "skins");
            return platform::join(skins, item.id);
        }
        case ContentKind::ShaderPatch:
            break;
    }
    return std::nullopt;
}

std::optional<std::string> installed_item_path(const FoundItem& item, std::string_view game_folder,
                                               const std::optional<std::string>& chosen_car) {
    if (item.kind == ContentKind::ShaderPatch) {
        ShaderPatchState patch = detect_shader_patch(game_folder);
        // The loader or the folder alone is enough to count as installed, and in both cases the
        // path given is that of "extension".
        if (patch.has_loader || patch.has_folder) return platform::join(game_folder, "extension");
        return std::nullopt;
    }
    // Comes before the disk is asked, because a name such as ".." would make the joined path point
    // at some other folder.
    if (unsafe_name(item, chosen_car)) return std::nullopt;
    auto destination = item_destination(item, game_folder, chosen_car);
    if (!destination || platform::own_file_kind(*destination) == platform::FileKind::Missing)
        return std::nullopt;
    return destination;
}

std::expected<std::string, AddingError> install_content_item(std::string_view game_folder,
                                                             const FoundItem& item,
                                                             const std::optional<std::string>& chosen_car,
                                                             bool replace, InstallProgress* progress) {
    // Has to come first: the name check lets a livery without a car through, and place_of later
    // relies on there being one.
    auto found_destination = item_destination(item, game_folder, chosen_car);
    if (!found_destination) return std::unexpected(AddingError::livery_without_car());
    const std::string& destination = *found_destination;
    if (auto name = unsafe_name(item, chosen_car))
        return io_failure(*name + " cannot be a folder name in the game");
    if (overlaps(item.source, destination))
        return io_failure(source_path(item.source) + " is where it would go \u2014 nothing was copied");

    // A folder that went away since the drop would copy as nothing, and a replace would lose the old item.
    if (const auto* folder = std::get_if<FolderSource>(&item.source);
        folder && platform::file_kind(folder->path) != platform::FileKind::Folder) {
        return io_failure(folder->path + ": the folder is not there anymore");
    }

    bool is_patch = item.kind == ContentKind::ShaderPatch;
    // The patch's destination is the game folder, which is there with or without a patch, so its
    // presence is asked of installed_item_path instead. For the other kinds anything at the path
    // counts, a plain file too.
    bool present = !is_patch && platform::own_file_kind(destination) != platform::FileKind::Missing;
    if (is_patch && !replace) {
        if (auto installed = installed_item_path(item, game_folder, chosen_car))
            return std::unexpected(AddingError::already_there(*installed));
    }
    if (present && !replace) return std::unexpected(AddingError::already_there(destination));

    // An archive is read, and its size weighed, before anything on disk changes.
    std::optional<zip::Archive> archive;
    std::vector<PlannedEntry> plan;
    if (const auto* zip = std::get_if<ZipSource>(&item.source)) {
        auto opened = zip::Archive::open_file(zip->archive);
        if (!opened) return io_failure(opened.error().text);
        archive = std::move(*opened);
        plan = plan_archive(*archive, zip->root);
        const std::optional<std::uint64_t> unpacked = unpacked_size(plan);
        // The sum does not fit in 64 bits, so this message has no size to show.
        if (!unpacked) {
            return io_failure(
                fmt::format("{} would unpack to more than any car, circuit or patch — nothing was written",
                            zip->archive));
        }
        const std::uint64_t total = *unpacked;
        // Stays 0 when the archive's size cannot be had. The ratio check below then refuses any
        // total that reaches the ratio limit.
        std::uint64_t archive_size = 0;
        if (auto facts = platform::file_info(zip->archive)) archive_size = facts->size;
        // The limit is 8 << 30 = 8,589,934,592 bytes, while the message divides by 1e9, so a total
        // just above it reads as 8.6 GB.
        if (total > k_unpack_size_limit) {
            return io_failure(fmt::format(
                "{} would unpack to {:.1f} GB, more than any car, circuit or patch — nothing was written",
                zip->archive, static_cast<double>(total) / 1e9));
        }
        auto space = platform::free_space(nearest_existing(destination));
        // Dividing the total avoids the overflow that multiplying the archive's size could bring,
        // and it rounds down: were the ratio 100, an archive of 1,000 bytes would pass with up to
        // 100,099. When the free space is unknown, only the ratio decides.
        if (total / k_unpack_ratio_limit > archive_size || (space && total > *space)) {
            return io_failure(fmt::format("{} would unpack to {:.1f} GB \u2014 nothing was written",
                                          zip->archive, static_cast<double>(total) / 1e9));
        }
        // The planned total is known here, before the first byte is copied. For a folder source,
        // copy_from_folder sets the figure itself.
        if (progress) progress->expected = total;
    }

    // From here on there is a landing to finish: each path below ends in abandoning it or in
    // completing it.
    auto landing = is_patch ? begin_patch_landing(game_folder) : [&] {
        const Place place = place_of(item, game_folder, chosen_car);
        return begin_landing(place.container, place.item);
    }();
    if (!landing) return io_failure(landing.error().text);
    // The copy is made in a hidden folder; a failure names where the file was going, as the player knows it.
    const auto landed = [&](Result<void> outcome) -> Outcome {
        // Errors from the platform calls can carry the staging path. Each occurrence is swapped
        // for the destination, while text that names the destination already stays as it is.
        if (!outcome) return io_failure(replaced(outcome.error().text, landing->staging, destination));
        return destination;
    };
    Result<void> copied =
        archive ? copy_from_archive(*archive, plan, landing->staging, destination, progress)
                : copy_from_folder(std::get<FolderSource>(item.source).path, landing->staging, progress);
    // A stopped copy comes this way too, so a partial staging folder is never passed on to be
    // completed.
    if (!copied) {
        abandon_landing(*landing);
        return landed(copied);
    }
    // Used when there is no progress object. Being static, it lets `passed` be a plain reference
    // in both cases, and it is empty, so the call below is skipped.
    static const LandingSteps k_untold;
    const LandingSteps& passed = progress ? progress->passed : k_untold;
    if (passed) passed(LandingStep::Copied);
    // The landing reports its later steps through the same callback. A failure while completing
    // goes through `landed` as well, so it gets the same change of path.
    return landed(is_patch ? complete_patch_landing(*landing, passed) : complete_landing(*landing, passed));
}

// Runs on the worker thread and owns its arguments. Only the text of an error goes through the
// channel, so the receiver cannot tell an item already there from a disk error by its kind.
void install_dropped_item(Sender<InstallMessage> sender, std::string game_folder, FoundItem item,
                          std::optional<std::string> chosen_car, bool replace,
                          std::shared_ptr<InstallProgress> progress) {
    // The raw pointer stays valid for the whole call because this function holds a share of the
    // progress object, even if the caller lets go of its own.
    auto outcome = install_content_item(game_folder, item, chosen_car, replace, progress.get());
    if (outcome) {
        (void)sender.send(std::move(*outcome));
    } else {
        (void)sender.send(fail(outcome.error().text()));
    }
}

// Returns as soon as the worker has started, and the outcome arrives later through the receiver.
// An error here means that no worker was started, so nothing was copied.
Result<Receiver<InstallMessage>> start_install_mod(std::string game_folder, FoundItem item,
                                                   std::optional<std::string> chosen_car, bool replace,
                                                   std::shared_ptr<InstallProgress> progress) {
    auto [sender, receiver] = channel<InstallMessage>();
    // The worker belongs to the same group that go_on asks about leaving, which is how the
    // program's end reaches a copy under way. The lambda is mutable so that it can move its
    // captures on.
    auto started = program_workers().start(
        "install-mod", WorkerDuty::Writes,
        [sender = std::move(sender), game = std::move(game_folder), item = std::move(item),
         car = std::move(chosen_car), replace, progress = std::move(progress)]() mutable {
            install_dropped_item(std::move(sender), std::move(game), std::move(item), std::move(car), replace,
                                 std::move(progress));
        });
    if (!started) return std::unexpected(started.error());
    // A structured binding is not moved implicitly on return, so the move is spelled out.
    return std::move(receiver);
}

}  // namespace vd::ac
