/*
 * Builds small game folders on disk, runs the content scan on them and compares the resulting
 * catalogue with what those folders hold. The first tests feed car_entry_from_ui and
 * classes_by_frequency directly; the later ones go through scan_game_folder, start_content_scan or
 * scan_game. FixtureGame supplies a shared folder with both good and unusable items, and
 * in_id_order puts the cars in a fixed order so that tests can index them. The catalogue's side
 * lists run parallel to its cars and tracks, so their sizes are checked before entries are
 * compared by index.
 */
#include "games/assetto_corsa/content/content_scan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <numeric>

#include <fmt/format.h>

#include "games/assetto_corsa/file_view.h"
#include "games/assetto_corsa/formats/acd_writer.h"
#include "json/value.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"

namespace vd::ac {
namespace {

using platform::FakeOs;
using platform::TempFolder;
using ::testing::ElementsAre;

// A text that doesn't parse fails the test but still yields a default Value, so the remaining
// checks run instead of dereferencing an empty result.
json::Value ui(std::string_view text) {
    auto value = json::parse(text);
    EXPECT_TRUE(value) << text;
    return value ? *value : json::Value();
}

TEST(CarEntry, FieldsFromUiJson) {
    CarEntry full = car_entry_from_ui(
        "rss", ui(R"({"name":"","brand":"Lotus","description":"fast","class":"GT3","year":1998,
                     "specs":{"bhp":"510 bhp","torque":"470 Nm","weight":"1,250 kg"}})"));
    // A name that is present but empty is kept; "Unknown" stands in only when there is no string
    // at all, as in the bare entry below.
    EXPECT_EQ(full.id, "rss");
    EXPECT_EQ(full.name, "");
    EXPECT_EQ(full.brand, "Lotus");
    EXPECT_EQ(full.car_class, "GT3");
    EXPECT_EQ(full.year, 1998);
    EXPECT_EQ(full.power, 510.0f);
    EXPECT_EQ(full.torque_text, "470 Nm");
    // The comma counts as a thousands separator: "1,250 kg" gives 1250, not 1.
    EXPECT_EQ(full.weight, 1250.0f);

    // A value of the wrong type (a number, null) is treated like a missing one, and the absent
    // class, specs and weight get their defaults too.
    CarEntry bare = car_entry_from_ui("x", ui(R"({"name":5,"brand":null})"));
    EXPECT_EQ(bare.name, "Unknown");
    EXPECT_EQ(bare.brand, "Unknown");
    EXPECT_EQ(bare.car_class, "street");
    EXPECT_EQ(bare.bhp_text, "0");
    EXPECT_EQ(bare.power, 0.0f);  // "0" is a number; only a text without digits falls back to 100
    EXPECT_EQ(bare.torque_text, "0");
    EXPECT_EQ(bare.weight_text, "1000");
    EXPECT_EQ(bare.weight, 1000.0f);

    EXPECT_EQ(car_entry_from_ui("x", ui(R"({"specs":{"bhp":"lots"}})")).power, 100.0f);
    // Neither specs that aren't an object nor, on the next line, a root that isn't one may break
    // the reading: both give the defaults.
    EXPECT_EQ(car_entry_from_ui("x", ui(R"({"specs":"510"})")).bhp_text, "0");
    EXPECT_EQ(car_entry_from_ui("x", ui("[1,2]")).name, "Unknown");

    // Only a whole-number literal that fits std::int32_t is a year. 2e3 is refused although its
    // value is whole, and -2147483648 is the lowest that still fits.
    const std::pair<const char*, std::optional<std::int32_t>> years[] = {
        {"1998", 1998},
        {"-5", -5},
        {"\"1998\"", {}},
        {"1998.5", {}},
        {"2e3", {}},
        {"4294969294", {}},  // would wrap to 1998
        {"-2147483648", INT32_MIN},
        {"99999999999999999999", {}},
    };
    // The text goes into the JSON as it stands, so the case that carries its own quotes arrives as
    // a string and the others as numbers.
    for (auto [text, want] : years) {
        EXPECT_EQ(car_entry_from_ui("x", ui(std::string("{\"year\":") + text + "}")).year, want) << text;
    }
}

// "GT3", " GT3 " and "gt3" make three, "Street" and "street" two, the last two classes one each.
// In that tie "1.5L Sports" comes first because '1' sorts before 'D'. For the spelling, trimmed
// "GT3" beats "gt3" by two to one, while "Street" and "street" are level and 'S' sorts before 's'.
TEST(Classes, ByCountThenBytes) {
    std::vector<CarEntry> cars(6);
    const char* classes[] = {"GT3", " GT3 ", "Street", "", "street", "Drift", "gt3", "1.5L Sports"};
    cars.resize(std::size(classes));
    for (std::size_t i = 0; i < cars.size(); ++i)
        cars[i].car_class = classes[i];
    // Spelled as most of the class's cars spell it (the first in byte order when as many spell it each way).
    EXPECT_THAT(classes_by_frequency(cars), ElementsAre("GT3", "Street", "1.5L Sports", "Drift"));
    EXPECT_TRUE(classes_by_frequency({}).empty());
}

// A small game: four cars (one read through other letter cases, one packed, one without ui, one linked),
// three circuits (one with two layouts, one broken) and the shader patch.
struct FixtureGame {
    // The constructor fills this folder; single tests then remove or add items through it before
    // they scan.
    TempFolder root;
    FixtureGame() {
        root.write(
            "content/cars/alpha/ui/ui_car.json",
            R"({"name":"Alpha GT","brand":"Alfa","class":"GT3","year":2019,"specs":{"bhp":"500 bhp","weight":"1,250 kg"}})");
        // Loose data files: these two values become alpha's ideal pressures in the dump, and the
        // section names in setup.ini below turn on its wing and brake_bias flags.
        root.write("content/cars/alpha/data/tyres.ini",
                   "[FRONT]\nPRESSURE_IDEAL=26\n[REAR]\nPRESSURE_IDEAL=27.5\n");
        root.write("content/cars/alpha/data/setup.ini", "[WING_1]\nMIN=0\n[FRONT_BIAS]\nMIN=50\n");
        // The livery written first isn't the one expected: the dump wants a_livery's picture, so
        // the order of creation must not decide.
        root.write("content/cars/alpha/skins/b_livery/preview.jpg", "jpg");
        root.write("content/cars/alpha/skins/a_livery/preview.png", "png");
        // An empty file is enough, since the flag depends on the file being there and not on its
        // content.
        root.write("content/cars/alpha/extension/ext_config.ini", "");
        // The tab is a raw control character inside a JSON string, which strict JSON forbids; the
        // scan must accept it all the same. The spaces around the class stay in the car's entry
        // and are trimmed only when classes are counted.
        root.write("content/cars/beta/UI/UI_Car.JSON",
                   "{\"name\":\"Beta\",\"description\":\"raw\ttab\",\"class\":\" gt3 \"}");
        // The year is out of range, so it ends up null while the rest of the entry is kept.
        root.write("content/cars/delta/ui/ui_car.json", R"({"name":"Delta","year":4294969294})");
        root.write(
            "content/cars/delta/data.acd",
            pack_acd("delta", {{"tyres.ini", "[FRONT]\nPRESSURE_IDEAL=30\n[REAR]\nPRESSURE_IDEAL=31\n"},
                               {"setup.ini", "[ARB_FRONT]\nMIN=1\n"}}));
        root.write("content/cars/gamma/data/tyres.ini", "");  // no ui: left out
        root.write("elsewhere/linked/ui/ui_car.json", R"({"name":"Linked"})");
        // Passing an error code keeps a refused link from throwing. With or without the link the
        // tests expect the same three cars, so a linked folder must not be listed.
        std::error_code no_links;  // where the system allows links
        std::filesystem::create_directory_symlink(root / "elsewhere/linked", root / "content/cars/linked",
                                                  no_links);
        root.write("content/cars/stray.txt", "a file, not a car");

        // The length is read with its unit: "5.8 km" becomes 5800 metres. In multi below, "4000"
        // without a unit is taken as metres, and a layout without a length gets 0.
        root.write("content/tracks/mono/ui/ui_track.json",
                   R"({"name":"Mono Ring","country":"Italy","length":"5.8 km"})");
        root.write("content/tracks/mono/ai/fast_lane.ai", fast_lane(400));
        // Each folder under ui/ is a layout and becomes a track entry of its own. The dump expects
        // gp before club, so the entries don't follow the alphabetical order of the layout
        // folders.
        root.write("content/tracks/multi/ui/gp/ui_track.json", R"({"name":"Multi","length":"4000"})");
        root.write("content/tracks/multi/ui/club/ui_track.json", R"({"name":"multi club"})");
        // The file belongs to the circuit, not to a layout, so both entries of multi get the flag.
        root.write("content/tracks/multi/extension/ext_config.ini", "");
        // This doesn't parse, so the circuit must be left out without disturbing the others.
        root.write("content/tracks/broken/ui/ui_track.json", "{no");
        root.write("dwrite.dll", "MZ");
        root.write("extension/config/data_manifest.ini", "[VERSION]\nSHADERS_PATCH_VERSION=0.2.3\n");
    }

    // Lays the bytes out as a 16-byte header, with the point count in its second word, and then 20
    // bytes a point, of which the first 12 hold three floats. All other bytes stay zero. The
    // points fill a grid 20 wide: point 45 is (5, 0, 2) and starts at byte 16 + 900 = 916. With
    // 400 points both axes run from 0 to 19, hence the aspect of 1.0 in the dump.
    static std::string fast_lane(std::uint32_t points) {
        std::string out(16 + 20 * points, '\0');
        std::uint32_t header[2] = {7, points};
        std::memcpy(out.data(), header, sizeof header);
        for (std::uint32_t i = 0; i < points; ++i) {
            float xz[3] = {static_cast<float>(i % 20), 0.0f, static_cast<float>(i / 20)};
            std::memcpy(out.data() + 16 + 20 * i, xz, sizeof xz);
        }
        return out;
    }
};

// The cars in id order, each with its side lists, so the dump does not depend on the listing's order.
Catalogue in_id_order(Catalogue c) {
    // Sorts indices instead of cars, so that one order can be applied to the cars and both of
    // their side lists. Ids delta, alpha, beta give the order 1, 2, 0. Both side lists must be at
    // least as long as the car list.
    std::vector<std::size_t> order(c.cars.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return c.cars[a].id < c.cars[b].id; });
    // Starting from a copy carries over the tracks, classes and patch state untouched, and reading
    // from `c` while writing to `out` keeps an entry from being overwritten before it is needed.
    Catalogue out = c;
    for (std::size_t i = 0; i < order.size(); ++i) {
        out.cars[i] = c.cars[order[i]];
        out.car_previews[i] = c.car_previews[order[i]];
        out.car_patch_config[i] = c.car_patch_config[order[i]];
    }
    return out;
}

TEST(ContentScan, FixtureGameDump) {
    FixtureGame game;
    Catalogue catalogue = scan_game_folder(game.root.path());
    // These sizes have to be right before in_id_order indexes the side lists, so a mismatch stops
    // the test here.
    ASSERT_EQ(catalogue.cars.size(), 3u);
    ASSERT_EQ(catalogue.car_previews.size(), 3u);
    ASSERT_EQ(catalogue.car_patch_config.size(), 3u);
    ASSERT_EQ(catalogue.track_patch_config.size(), catalogue.tracks.size());
    ASSERT_EQ(catalogue.outlines.size(), catalogue.tracks.size());

    std::string dump = catalogue_json(in_id_order(std::move(catalogue)));
    // PREVIEW and ROOT are filled in below, as the folder differs from run to run. Tracks are not
    // reordered by the test, so their order is the scan's own. The classes come out as GT3 with
    // two cars (alpha and beta's " gt3 ") and street with one, delta's default.
    std::string want = R"({
  "cars": [
    {
      "id": "alpha",
      "name": "Alpha GT",
      "brand": "Alfa",
      "description": "",
      "class": "GT3",
      "bhp_text": "500 bhp",
      "torque_text": "0",
      "weight_text": "1,250 kg",
      "year": 2019,
      "ideal_pressures": [
        26.0,
        27.5
      ],
      "power": 500.0,
      "weight": 1250.0,
      "adjustables": {
        "wing": true,
        "arb": false,
        "spring_rate": false,
        "damp": false,
        "diff": false,
        "brake_bias": true,
        "rod_length": false
      }
    },
    {
      "id": "beta",
      "name": "Beta",
      "brand": "Unknown",
      "description": "raw\ttab",
      "class": " gt3 ",
      "bhp_text": "0",
      "torque_text": "0",
      "weight_text": "1000",
      "year": null,
      "ideal_pressures": null,
      "power": 0.0,
      "weight": 1000.0,
      "adjustables": null
    },
    {
      "id": "delta",
      "name": "Delta",
      "brand": "Unknown",
      "description": "",
      "class": "street",
      "bhp_text": "0",
      "torque_text": "0",
      "weight_text": "1000",
      "year": null,
      "ideal_pressures": [
        30.0,
        31.0
      ],
      "power": 0.0,
      "weight": 1000.0,
      "adjustables": {
        "wing": false,
        "arb": true,
        "spring_rate": false,
        "damp": false,
        "diff": false,
        "brake_bias": false,
        "rod_length": false
      }
    }
  ],
  "tracks": [
    {
      "id": "mono",
      "layout": "",
      "name": "Mono Ring",
      "country": "Italy",
      "length_m": 5800,
      "pitboxes": 0
    },
    {
      "id": "multi",
      "layout": "gp",
      "name": "Multi",
      "country": "",
      "length_m": 4000,
      "pitboxes": 0
    },
    {
      "id": "multi",
      "layout": "club",
      "name": "multi club",
      "country": "",
      "length_m": 0,
      "pitboxes": 0
    }
  ],
  "car_previews": [
    "PREVIEW",
    null,
    null
  ],
  "car_patch_config": [
    true,
    false,
    false
  ],
  "track_patch_config": [
    false,
    true,
    true
  ],
  "outlines": [
    {
      "points": 201,
      "aspect": 1.0
    },
    {
      "points": 0,
      "aspect": 1.0
    },
    {
      "points": 0,
      "aspect": 1.0
    }
  ],
  "classes": [
    "GT3",
    "street"
  ],
  "game_folder": "ROOT",
  "patch": {
    "version": "0.2.3",
    "has_loader": true,
    "has_folder": true
  }
})";
    // Doubles each backslash as JSON text needs. Stepping by two skips the pair just made;
    // otherwise the search would find the same backslash again without end. C:\a has one at 2,
    // becomes C:\\a, and the search goes on at 4.
    auto json_text = [](std::string path) {
        for (std::size_t at = 0; (at = path.find('\\', at)) != std::string::npos; at += 2)
            path.insert(at, 1, '\\');
        return path;
    };
    const std::string preview =
        join_names(game.root.path(), {"content", "cars", "alpha", "skins", "a_livery", "preview.png"});
    // The search minds letter case, so it passes over the "car_previews" key and hits the
    // placeholder.
    want.replace(want.find("PREVIEW"), 7, json_text(preview));
    want.replace(want.find("ROOT"), 4, json_text(game.root.path()));
    EXPECT_EQ(dump, want);
}

TEST(ContentScan, GameWithoutCarsStillHasItsTracks) {
    FixtureGame game;
    // Takes away the whole cars folder, not just its contents: a missing folder must leave the car
    // lists empty without ending the scan of tracks and patch.
    std::filesystem::remove_all(game.root / "content/cars");
    Catalogue catalogue = scan_game_folder(game.root.path());
    EXPECT_TRUE(catalogue.cars.empty());
    EXPECT_TRUE(catalogue.car_previews.empty());
    EXPECT_TRUE(catalogue.car_patch_config.empty());
    EXPECT_EQ(catalogue.tracks.size(), 3u);
    EXPECT_EQ(catalogue.outlines.size(), 3u);
    EXPECT_TRUE(catalogue.patch.has_loader);
}

// What an install keeps beside an item while it copies, or sets aside while it swaps, is no item.
TEST(ContentScan, HiddenFoldersAreNeverContent) {
    FixtureGame game;
    for (std::string_view hidden :
         {"content/cars/.alpha.replaced", "content/cars/.alpha.installing", "content/tracks/.mono.replaced",
          "content/cars/alpha/skins/.a.installing"}) {
        // Each hidden folder gets everything a car, a circuit or a livery would need, so only its
        // leading dot can be the reason for leaving it out.
        game.root.write(std::string(hidden) + "/ui/ui_car.json", R"({"name":"Half"})");
        game.root.write(std::string(hidden) + "/ui/ui_track.json", R"({"name":"Half"})");
        game.root.write(std::string(hidden) + "/preview.jpg", "jpg");
    }
    Catalogue catalogue = in_id_order(scan_game_folder(game.root.path()));
    std::vector<std::string> cars, tracks;
    for (const CarEntry& car : catalogue.cars)
        cars.push_back(car.id);
    for (const TrackEntry& track : catalogue.tracks)
        tracks.push_back(track.id);
    EXPECT_EQ(cars, (std::vector<std::string>{"alpha", "beta", "delta"}));
    EXPECT_EQ(tracks, (std::vector<std::string>{"mono", "multi", "multi"}));
    ASSERT_TRUE(catalogue.car_previews[0]);
    // The hidden livery's name sorts before a_livery and its picture is a .jpg, so the ending
    // tells whether the visible one was chosen.
    EXPECT_TRUE(catalogue.car_previews[0]->ends_with("preview.png"));
}

// Enough circuits for the helper threads to start, each flag its own: every one must come back as it is
// on disk, scan after scan.
TEST(ContentScan, EveryTrackKeepsItsOwnPatchConfigFlag) {
    TempFolder root;
    constexpr int k_tracks = 128;
    // Neighbouring elements of a std::vector<bool> can share a byte, so threads that wrote such
    // flags side by side could lose each other's updates. `want` is filled by this thread alone.
    std::vector<bool> want;
    for (int i = 0; i < k_tracks; ++i) {
        // Three digits with leading zeros make name order equal number order (t002 before t010),
        // so entry i can be compared with folder i.
        const std::string id = fmt::format("t{:03}", i);
        root.write("content/tracks/" + id + "/ui/ui_track.json", "{\"name\":\"" + id + "\"}");
        // Circuits 3, 8, 13 and so on go without the file, which puts a clear flag among set ones
        // all along the list.
        if (i % 5 != 3) root.write("content/tracks/" + id + "/extension/ext_config.ini", "");
        want.push_back(i % 5 != 3);
    }
    // A race between threads may not show in a single scan, so the same folder is read several
    // times.
    for (int scan = 0; scan < 3; ++scan) {
        Catalogue catalogue = scan_game_folder(root.path());
        ASSERT_EQ(catalogue.tracks.size(), want.size());
        ASSERT_EQ(catalogue.track_patch_config.size(), want.size());
        int wrong = 0;
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(catalogue.tracks[i].id, fmt::format("t{:03}", i));
            wrong += catalogue.track_patch_config[i] != want[i];
        }
        EXPECT_EQ(wrong, 0) << "scan " << scan;
    }
}

// A name the system gives in another encoding is shown with U+FFFD but read through its own bytes.
TEST(ContentScan, FoldersNamedInAnotherEncodingAreScanned) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names are always Unicode";
#endif
    TempFolder root;
    // A lone E9 byte is no valid UTF-8. A hex escape swallows every hex digit after it, so the
    // character that follows must not be one; '_' here and 't' or 'r' below end it.
    root.write("content/cars/caf\xE9_gt/ui/ui_car.json", R"({"name":"Cafe GT"})");
    root.write("content/cars/caf\xE9_gt/data/tyres.ini",
               "[FRONT]\nPRESSURE_IDEAL=26\n[REAR]\nPRESSURE_IDEAL=27\n");
    root.write("content/cars/caf\xE9_gt/skins/r\xF6t/preview.jpg", "jpg");
    root.write("content/cars/caf\xE9_gt/extension/ext_config.ini", "");
    root.write("content/tracks/pist\xE9/ui/n\xF6rd/ui_track.json", R"({"name":"Piste"})");
    Catalogue catalogue = scan_game_folder(root.path());
    ASSERT_EQ(catalogue.cars.size(), 1u);
    // The one bad byte is shown as U+FFFD, which is the three bytes EF BF BD in UTF-8.
    EXPECT_EQ(catalogue.cars[0].id, "caf\xEF\xBF\xBD_gt");
    EXPECT_EQ(catalogue.cars[0].name, "Cafe GT");
    ASSERT_TRUE(catalogue.cars[0].ideal_pressures);
    EXPECT_EQ(catalogue.cars[0].ideal_pressures->rear, 27.0f);
    ASSERT_TRUE(catalogue.car_previews[0]);
    // The preview path must lead to the real file, so it can't be built from the id or livery name
    // as shown: no folder has U+FFFD in its name.
    EXPECT_EQ(platform::file_kind(*catalogue.car_previews[0]), platform::FileKind::File);
    EXPECT_TRUE(catalogue.car_patch_config[0]);
    ASSERT_EQ(catalogue.tracks.size(), 1u);
    EXPECT_EQ(catalogue.tracks[0].id, "pist\xEF\xBF\xBD");
    EXPECT_EQ(catalogue.tracks[0].layout, "n\xEF\xBF\xBDrd");
}

// A pipe where a file should be would hold the scan forever; it is skipped like a missing file.
// Loose files come first; what data/ lacks, or the car lacks with no data/ at all, comes from data.acd.
TEST(ContentScan, ADataFileMissingLooseIsTakenFromThePackedFile) {
    TempFolder root;
    for (const char* car : {"a_mixed", "b_packed"}) {
        root.write(fmt::format("content/cars/{}/ui/ui_car.json", car), R"({"name":"X"})");
        root.write(fmt::format("content/cars/{}/data.acd", car),
                   pack_acd(car, {{"tyres.ini", "[FRONT]\nPRESSURE_IDEAL=30\n[REAR]\nPRESSURE_IDEAL=31\n"},
                                  {"setup.ini", "[ARB_FRONT]\nMIN=1\n"}}));
    }
    // Only a_mixed gets a loose file, and only setup.ini. Its tyres.ini must still come from the
    // pack, so the source is chosen for each file and not once for the car.
    root.write("content/cars/a_mixed/data/setup.ini", "[WING_1]\nMIN=0\n");
    Catalogue catalogue = in_id_order(scan_game_folder(root.path()));
    ASSERT_EQ(catalogue.cars.size(), 2u);
    for (const CarEntry& car : catalogue.cars) {
        ASSERT_TRUE(car.ideal_pressures) << car.id;
        EXPECT_EQ(car.ideal_pressures->front, 30.0f) << car.id;
        ASSERT_TRUE(car.adjustables) << car.id;
    }
    // The packed setup.ini has no wing section, so a true flag can only come from the loose file.
    EXPECT_TRUE(catalogue.cars[0].adjustables->wing);   // the loose setup.ini
    EXPECT_FALSE(catalogue.cars[1].adjustables->wing);  // the packed one
}

TEST(ContentScan, ThreadsFollowTheFreeCoresWithinTheCoresItMayUse) {
    struct Case {
        std::size_t usable, free, threads;
    };
    // One free core of 8 is raised to 4, and 12 free of 16 are cut to 8. With 2 usable cores the
    // minimum of 4 gives way, so the limit of usable cores has the last word.
    for (const Case c :
         {Case{8, 1, 4}, Case{8, 6, 6}, Case{16, 12, 8}, Case{2, 1, 2}, Case{2, 2, 2}, Case{1, 1, 1}})
        EXPECT_EQ(scan_threads(c.usable, c.free), c.threads) << c.usable << ' ' << c.free;
}

TEST(ContentScan, PipesInPlaceOfFilesAreSkipped) {
    TempFolder root;
    // This first pipe also tests whether the system can make them, so the results of the later
    // calls are not looked at.
    if (!root.make_pipe("content/cars/a_pipe_ui/ui/ui_car.json")) GTEST_SKIP() << "no named pipes here";
    root.write("content/cars/b_pipe_acd/ui/ui_car.json", R"({"name":"B"})");
    root.make_pipe("content/cars/b_pipe_acd/data.acd");
    // One unreadable data file must not cost the car its others: the pressures stay empty while
    // the wing from setup.ini is still found.
    root.write("content/cars/c_pipe_tyres/ui/ui_car.json", R"({"name":"C"})");
    root.make_pipe("content/cars/c_pipe_tyres/data/tyres.ini");
    root.write("content/cars/c_pipe_tyres/data/setup.ini", "[WING_1]\nMIN=0\n");
    root.write("content/cars/d_good/ui/ui_car.json", R"({"name":"D"})");
    root.make_pipe("content/tracks/piped/ui/ui_track.json");
    root.write("content/tracks/good/ui/ui_track.json", R"({"name":"Good"})");
    Catalogue catalogue = in_id_order(scan_game_folder(root.path()));
    std::vector<std::string> ids;
    for (const CarEntry& car : catalogue.cars)
        ids.push_back(car.id);
    // The first car is gone because its ui file is the pipe; a pipe among the data files costs
    // only the data. d_good comes last in name order and must still be found.
    EXPECT_THAT(ids, ElementsAre("b_pipe_acd", "c_pipe_tyres", "d_good"));
    EXPECT_FALSE(catalogue.cars[0].ideal_pressures);
    EXPECT_FALSE(catalogue.cars[1].ideal_pressures);
    ASSERT_TRUE(catalogue.cars[1].adjustables);
    EXPECT_TRUE(catalogue.cars[1].adjustables->wing);
    ASSERT_EQ(catalogue.tracks.size(), 1u);
    EXPECT_EQ(catalogue.tracks[0].id, "good");
}

TEST(ContentScan, WorkerSendsOnceThenCloses) {
    FixtureGame game;
    static FakeOs* os = new FakeOs;  // outlives every worker of this program
    Receiver<Catalogue> receiver = start_content_scan(*os, game.root.path());
    auto catalogue = receiver.receive();
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->game_folder, game.root.path());
    EXPECT_EQ(catalogue->cars.size(), 3u);
    EXPECT_FALSE(receiver.receive());  // closed once the worker is gone

    // No game anywhere: one empty catalogue.
    receiver = start_content_scan(*os, game.root / "missing");
    // A folder that doesn't exist still gets an answer, so whoever waits can tell "no game" from a
    // scan that never started, where the channel closes with nothing sent.
    catalogue = receiver.receive();
    ASSERT_TRUE(catalogue);
    EXPECT_FALSE(catalogue->game_folder);
    EXPECT_TRUE(catalogue->cars.empty() && catalogue->tracks.empty() && catalogue->classes.empty());
    EXPECT_EQ(catalogue->patch, ShaderPatchState{});
    EXPECT_FALSE(receiver.receive());
}

// A scan nobody waits for any more is not made: its folder is never read.
TEST(ContentScan, ReceiverGoneBeforeTheSend) {
    FixtureGame game;
    FakeOs os;
    // FolderScan is a plain function pointer, so the lambda can't capture anything; a static needs
    // no capture. It keeps its content when the test is repeated in one process, hence the clear.
    static std::vector<std::string> scanned;
    scanned.clear();
    const FolderScan noting = [](std::string_view folder) {
        scanned.emplace_back(folder);
        return Catalogue{};
    };
    {
        // Moving the receiver into `gone` destroys it at the inner brace, while the sender lives
        // on for the call.
        auto [sender, receiver] = channel<Catalogue>();
        { auto gone = std::move(receiver); }
        scan_game(sender, os, game.root.path(), noting);  // ends quietly, nothing to send to
    }
    EXPECT_THAT(scanned, ElementsAre());

    // The same call with a living receiver shows that the empty list above came from the missing
    // receiver and not from a scan function that was never used.
    auto [sender, receiver] = channel<Catalogue>();
    scan_game(sender, os, game.root.path(), noting);
    EXPECT_THAT(scanned, ElementsAre(game.root.path()));
    // scan_game ran on this thread, so the answer is already in the channel and there is nothing
    // to wait for.
    EXPECT_TRUE(receiver.try_receive());
}

}  // namespace
}  // namespace vd::ac
