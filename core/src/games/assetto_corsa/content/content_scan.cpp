#include "games/assetto_corsa/content/content_scan.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <thread>
#include <utility>

#include "base/number.h"
#include "base/text.h"
#include "base/thread.h"
#include "games/assetto_corsa/adding/landing.h"
#include "games/assetto_corsa/content/content_files.h"
#include "games/assetto_corsa/content/liveries.h"
#include "games/assetto_corsa/formats/acd.h"
#include "games/assetto_corsa/machine/game_folder.h"
#include "json/writer.h"
#include "platform/paths.h"

namespace vd::ac {

namespace {

constexpr std::size_t k_data_file_limit = 16u << 20;

// Runs `work(i)` for every i below `count` on helper threads and this one, as many as `threads` says. Each
// i is done exactly once; results go to slots the caller made per index, so the order of the listing is
// kept. When no helper can start, this thread does it all.
template <class Work>
void for_each_index(std::size_t count, std::size_t threads, Work&& work) {
    std::atomic<std::size_t> next{0};
    auto drain = [&] {
        for (std::size_t i = next++; i < count; i = next++)
            work(i);
    };
    const std::size_t helpers = std::min(std::max<std::size_t>(threads, 1), count / 16 + 1) - 1;
    std::vector<std::jthread> started;
    for (std::size_t h = 0; h < helpers; ++h) {
        auto thread = start_named_thread("scan-helper", drain);
        if (!thread) break;
        started.push_back(std::move(*thread));
    }
    drain();
}

std::string text_or(const json::Value& object, std::string_view key, std::string fallback) {
    const json::Value* value = object.is_object() ? object.find(key) : nullptr;
    if (!value || value->kind() != json::Kind::String) return fallback;
    return value->as_string();
}

// A JSON integer (no fraction, no exponent) that fits 32 bits; anything else, a larger year included, is
// no year rather than a wrapped one.
std::optional<std::int32_t> year_of(const json::Value& ui) {
    const json::Value* value = ui.is_object() ? ui.find("year") : nullptr;
    if (!value || value->kind() != json::Kind::Number) return std::nullopt;
    const std::string& text = value->number_text();
    if (text.find_first_of(".eE") != std::string::npos) return std::nullopt;
    return parse_int<std::int32_t>(text);
}

// A car's data files, loose in data/ or packed in data.acd; each is looked for at most once.
class CarData {
  public:
    // `car` is the car's folder inside `cars`, its name as the system spells it.
    CarData(const platform::OpenFolder& cars, std::string_view car) : cars_(cars), car_(car) {}

    std::optional<std::string> file(std::string_view name) {
        // Most cars keep their files loose: read at once. Only where that fails is data/ looked at, once, so
        // a car with only data.acd tries no other loose file.
        if (loose_ != Loose::Missing) {
            auto loose = cars_.read(car_ + "/data/" + std::string(name), k_data_file_limit);
            if (loose && is_valid_utf8(*loose)) return std::move(*loose);
            if (!loose && loose_ == Loose::Unknown) {
                loose_ =
                    cars_.kind(car_ + "/data") == platform::FileKind::Folder ? Loose::Folder : Loose::Missing;
            }
        }
        if (!packed_read_) {
            packed_read_ = true;
            if (auto bytes = cars_.read(car_ + "/data.acd")) packed_ = std::move(*bytes);
        }
        if (!packed_) return std::nullopt;
        auto entry = acd_entry(*packed_, car_, name);
        if (!entry || !is_valid_utf8(*entry)) return std::nullopt;
        return entry;
    }

  private:
    const platform::OpenFolder& cars_;
    std::string car_;  // also the packed file's key: the game derives it from the folder's own name
    enum class Loose : std::uint8_t { Unknown, Folder, Missing };
    Loose loose_ = Loose::Unknown;
    bool packed_read_ = false;
    std::optional<std::string> packed_;
};

// A content folder: its name as the system spells it, for paths, and as text, for the id.
struct ContentFolder {
    std::string raw_name;
    std::string id;
};

// The folders of `parent` that are folders themselves, not links to one, in listing order. Hidden ones
// are an install's copy or what it set aside, never an item.
std::vector<ContentFolder> own_folders(std::string_view parent) {
    std::vector<ContentFolder> folders;
    auto entries = platform::list_folder(parent, platform::Listing::Kinds);
    if (!entries) return folders;
    for (platform::FolderEntry& entry : *entries) {
        if (entry.own_kind == platform::FileKind::Folder && !entry.raw_name.starts_with('.'))
            folders.push_back({std::move(entry.raw_name), std::move(entry.name)});
    }
    return folders;
}

struct ScannedCar {
    std::optional<CarEntry> car;
    std::optional<std::string> preview;
    bool patch_config = false;
};

// ui/ui_car.json spelled as nearly every car spells it is read at once; only when that fails are the
// folder and the file looked up in any spelling.
std::optional<json::Value> read_car_ui(const platform::OpenFolder& cars, const std::string& car) {
    const std::string usual_relative = car + "/ui/ui_car.json";
    if (auto ui = read_ui_json(cars, usual_relative)) return ui;
    const std::string usual = cars.path_of(usual_relative);
    auto ui_folder = find_entry_ignoring_case(cars.path_of(car), "ui");
    if (!ui_folder) return std::nullopt;
    auto ui_file = find_entry_ignoring_case(*ui_folder, "ui_car.json");
    if (!ui_file || *ui_file == usual) return std::nullopt;
    return read_ui_json(*ui_file);
}

// Every look inside the car starts at content/cars, held open: a path walked from the root again for each
// file was most of the scan's time.
ScannedCar scan_car(const platform::OpenFolder& cars, const ContentFolder& entry) {
    ScannedCar out;
    auto ui = read_car_ui(cars, entry.raw_name);
    if (!ui) return out;
    CarEntry car = car_entry_from_ui(entry.id, *ui);
    CarData data(cars, entry.raw_name);
    if (auto tyres = data.file("tyres.ini")) car.ideal_pressures = ideal_pressures_from_text(*tyres);
    if (auto setup = data.file("setup.ini")) car.adjustables = setup_adjustables_from_text(*setup);
    out.car = std::move(car);
    out.preview = first_livery_preview(cars, entry.raw_name + "/skins");
    out.patch_config = patch_config_present(cars, entry.raw_name);
    return out;
}

void write_optional_text(json::Writer& w, const std::optional<std::string>& text) {
    if (text)
        w.string(*text);
    else
        w.null();
}

}  // namespace

CarEntry car_entry_from_ui(std::string id, const json::Value& ui) {
    CarEntry car;
    car.id = std::move(id);
    car.name = text_or(ui, "name", car.name);
    car.brand = text_or(ui, "brand", car.brand);
    car.description = text_or(ui, "description", car.description);
    car.car_class = text_or(ui, "class", car.car_class);
    const json::Value* specs = ui.is_object() ? ui.find("specs") : nullptr;
    if (specs && specs->is_object()) {
        car.bhp_text = text_or(*specs, "bhp", car.bhp_text);
        car.torque_text = text_or(*specs, "torque", car.torque_text);
        car.weight_text = text_or(*specs, "weight", car.weight_text);
    }
    car.year = year_of(ui);
    car.power = parse_number_text(car.bhp_text).value_or(100.0f);
    car.weight = parse_number_text(car.weight_text).value_or(1000.0f);
    return car;
}

std::vector<std::string> classes_by_frequency(const std::vector<CarEntry>& cars) {
    // Classes are told apart without regard to case; each is named as most of its cars spell it.
    struct Class {
        std::size_t count = 0;
        std::map<std::string_view, std::size_t> spellings;
    };
    std::map<std::string, Class> by_key;
    for (const CarEntry& car : cars) {
        const std::string_view spelling = trim(car.car_class);
        if (spelling.empty()) continue;
        Class& c = by_key[to_lower(spelling)];
        ++c.count;
        ++c.spellings[spelling];
    }
    std::vector<std::pair<std::string_view, std::size_t>> ranked;  // in the byte order of the keys
    for (const auto& [key, c] : by_key) {
        const auto most = std::max_element(c.spellings.begin(), c.spellings.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        ranked.emplace_back(most->first, c.count);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> classes;
    for (const auto& [name, count] : ranked)
        classes.emplace_back(name);
    return classes;
}

std::size_t scan_threads(std::size_t usable_cores, std::size_t free_cores) {
    // The scan reads and parses about 1.4 times what the bare listings and reads take, and most of it waits
    // in the kernel's file look-ups: where few cores are free it still takes four, which on a busy machine
    // kept it about as fast as one thread doing only the reads. More threads than the cores it may run on
    // only take turns on them.
    return std::max<std::size_t>(1, std::min(usable_cores, std::clamp<std::size_t>(free_cores, 4, 8)));
}

Catalogue scan_game_folder(std::string_view game_folder) {
    const std::size_t threads = scan_threads(platform::usable_cores(), platform::free_cores());
    Catalogue catalogue;
    catalogue.game_folder = std::string(game_folder);
    const std::string content = platform::join(game_folder, "content");
    auto cars = platform::OpenFolder::open(platform::join(content, "cars"));
    auto tracks = platform::OpenFolder::open(platform::join(content, "tracks"));
    const std::vector<ContentFolder> car_folders =
        cars ? own_folders(cars->path()) : std::vector<ContentFolder>{};
    const std::vector<ContentFolder> track_folders =
        tracks ? own_folders(tracks->path()) : std::vector<ContentFolder>{};

    // One whole object per index: helpers write neighbouring slots at once, so no two may share a word
    // (as the bits of a vector<bool> do).
    struct ScannedTrack {
        std::vector<TrackEntry> layouts;
        std::vector<std::shared_ptr<const TrackOutline>> outlines;  // one a layout
        bool patch_config = false;
    };
    std::vector<ScannedTrack> per_track(track_folders.size());
    std::vector<ScannedCar> scanned(car_folders.size());
    // Cars and circuits in one go, so no helper waits for the others between them; the circuits, each
    // several times a car's work, come first, and the last helpers to finish finish cars.
    for_each_index(track_folders.size() + car_folders.size(), threads, [&](std::size_t i) {
        if (i >= track_folders.size()) {
            const std::size_t car = i - track_folders.size();
            scanned[car] = scan_car(*cars, car_folders[car]);
            return;
        }
        const ContentFolder& folder = track_folders[i];
        ScannedTrack& track = per_track[i];
        track.layouts = track_folder_entries(*tracks, folder.raw_name, folder.id);
        if (track.layouts.empty()) return;
        track.patch_config = patch_config_present(*tracks, folder.raw_name);
        for (const TrackEntry& layout : track.layouts)
            track.outlines.push_back(build_outline(*tracks, layout));
    });

    for (ScannedCar& s : scanned) {
        if (!s.car) continue;
        catalogue.cars.push_back(std::move(*s.car));
        catalogue.car_previews.push_back(std::move(s.preview));
        catalogue.car_patch_config.push_back(s.patch_config);
    }
    struct Ranked {
        std::string lower_name;
        TrackEntry entry;
        std::shared_ptr<const TrackOutline> outline;
        bool patch_config;
    };
    std::vector<Ranked> ranked;
    for (ScannedTrack& track : per_track) {
        for (std::size_t l = 0; l < track.layouts.size(); ++l) {
            TrackEntry& entry = track.layouts[l];
            ranked.push_back(
                {to_lower(entry.name), std::move(entry), std::move(track.outlines[l]), track.patch_config});
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.lower_name < b.lower_name; });
    for (Ranked& r : ranked) {
        catalogue.tracks.push_back(std::move(r.entry));
        catalogue.outlines.push_back(std::move(r.outline));
        catalogue.track_patch_config.push_back(r.patch_config);
    }

    catalogue.patch = detect_shader_patch(game_folder);
    catalogue.classes = classes_by_frequency(catalogue.cars);
    return catalogue;
}

void scan_game(const Sender<Catalogue>& sender, const platform::Os& os,
               const std::optional<std::string>& game_folder_override, FolderScan scan_folder,
               bool finish_installs) {
    auto game_folder = find_game(os, game_folder_override);
    if (game_folder && finish_installs) finish_interrupted_installs(*game_folder);
    // A scan nobody waits for any more is not worth its disk reads.
    if (!sender.receiver_alive()) return;
    (void)sender.send(game_folder ? scan_folder(*game_folder) : Catalogue{});
}

Receiver<Catalogue> start_content_scan(const platform::Os& os,
                                       std::optional<std::string> game_folder_override,
                                       bool finish_installs) {
    auto [sender, receiver] = channel<Catalogue>();
    // The first scan of a run may finish a killed install: it writes, so the program waits for it.
    (void)program_workers().start(
        "scan-content", finish_installs ? WorkerDuty::Writes : WorkerDuty::Reads,
        [sender = std::move(sender), &os, override = std::move(game_folder_override), finish_installs] {
            scan_game(sender, os, override, scan_game_folder, finish_installs);
        });
    return std::move(receiver);
}

std::string catalogue_json(const Catalogue& catalogue) {
    json::Writer w;
    w.begin_object();
    w.key("cars");
    w.begin_array();
    for (const CarEntry& car : catalogue.cars) {
        w.begin_object();
        w.key("id"), w.string(car.id);
        w.key("name"), w.string(car.name);
        w.key("brand"), w.string(car.brand);
        w.key("description"), w.string(car.description);
        w.key("class"), w.string(car.car_class);
        w.key("bhp_text"), w.string(car.bhp_text);
        w.key("torque_text"), w.string(car.torque_text);
        w.key("weight_text"), w.string(car.weight_text);
        w.key("year");
        if (car.year)
            w.integer(static_cast<std::int64_t>(*car.year));
        else
            w.null();
        w.key("ideal_pressures");
        if (car.ideal_pressures) {
            w.begin_array();
            w.number(car.ideal_pressures->front);
            w.number(car.ideal_pressures->rear);
            w.end_array();
        } else {
            w.null();
        }
        w.key("power"), w.number(car.power);
        w.key("weight"), w.number(car.weight);
        w.key("adjustables");
        if (car.adjustables) {
            const SetupAdjustables& a = *car.adjustables;
            w.begin_object();
            for (auto [name, flag] : {std::pair{"wing", a.wing},
                                      {"arb", a.arb},
                                      {"spring_rate", a.spring_rate},
                                      {"damp", a.damp},
                                      {"diff", a.diff},
                                      {"brake_bias", a.brake_bias},
                                      {"rod_length", a.rod_length}}) {
                w.key(name), w.boolean(flag);
            }
            w.end_object();
        } else {
            w.null();
        }
        w.end_object();
    }
    w.end_array();
    w.key("tracks");
    w.begin_array();
    for (const TrackEntry& track : catalogue.tracks) {
        w.begin_object();
        w.key("id"), w.string(track.id);
        w.key("layout"), w.string(track.layout);
        w.key("name"), w.string(track.name);
        w.key("country"), w.string(track.country);
        w.key("length_m"), w.integer(static_cast<std::uint64_t>(track.length_m));
        w.key("pitboxes"), w.integer(static_cast<std::uint64_t>(track.pitboxes));
        w.end_object();
    }
    w.end_array();
    w.key("car_previews");
    w.begin_array();
    for (const auto& preview : catalogue.car_previews)
        write_optional_text(w, preview);
    w.end_array();
    w.key("car_patch_config");
    w.begin_array();
    for (bool flag : catalogue.car_patch_config)
        w.boolean(flag);
    w.end_array();
    w.key("track_patch_config");
    w.begin_array();
    for (bool flag : catalogue.track_patch_config)
        w.boolean(flag);
    w.end_array();
    w.key("outlines");
    w.begin_array();
    for (const auto& outline : catalogue.outlines) {
        w.begin_object();
        w.key("points"), w.integer(static_cast<std::uint64_t>(outline ? outline->points.size() : 0));
        w.key("aspect"), w.number(outline ? outline->aspect : 1.0f);
        w.end_object();
    }
    w.end_array();
    w.key("classes");
    w.begin_array();
    for (const std::string& name : catalogue.classes)
        w.string(name);
    w.end_array();
    w.key("game_folder"), write_optional_text(w, catalogue.game_folder);
    w.key("patch");
    w.begin_object();
    w.key("version"), write_optional_text(w, catalogue.patch.version);
    w.key("has_loader"), w.boolean(catalogue.patch.has_loader);
    w.key("has_folder"), w.boolean(catalogue.patch.has_folder);
    w.end_object();
    w.end_object();
    auto text = w.finish();
    return text ? std::move(*text) : std::string();
}

}  // namespace vd::ac
