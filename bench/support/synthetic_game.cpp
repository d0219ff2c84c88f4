/*
 * Writes a made-up game folder to disk: cars with their data and liveries, circuits with one
 * layout or three, and the files of a shader patch. Contents come from the car, livery or circuit
 * number through remainders, with no random source, so a given number gets the same texts on each
 * run. Small functions compose the texts, and one writer creates the folders, writes the files and
 * keeps the totals. The first failure ends the run and is returned, leaving on disk what was
 * written before it.
 */
#include "support/synthetic_game.h"

#include <fmt/format.h>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "games/assetto_corsa/formats/acd_writer.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::bench {

namespace {

// Brand and class are both picked by n % 6, so they move in step: a Ferrari here is always a GT3.
// Changing the length of one list breaks that pairing.
constexpr std::array<std::string_view, 6> k_brands = {"Ferrari", "Porsche", "Lotus", "BMW", "Mazda", "Audi"};
// Mixed case and the spaces around one entry are part of the data and reach both the class and the
// first tag unchanged.
constexpr std::array<std::string_view, 6> k_classes = {"GT3", "street",      "race",
                                                       "GT2", " Prototype ", "Drift"};
constexpr std::array<std::string_view, 5> k_countries = {"Italy", "Germany", "Japan", "Belgium",
                                                         "Great Britain"};
constexpr std::array<std::string_view, 5> k_livery_names = {"red_bull-racing", "team-blue", "livery_2",
                                                            "official", "night_run"};

// Writes files below one root and counts those that succeeded, so the totals describe what this
// run put on disk.
class Writer {
  public:
    explicit Writer(std::string root) : root_(std::move(root)) {}

    // Creates the parent folders first, so callers may write in any order. The totals grow after a
    // successful write; a path written twice would count twice.
    Result<void> file(std::string_view relative, std::string_view bytes) {
        std::string path = platform::join(root_, relative);
        if (auto made = platform::create_folders(platform::parent_folder(path)); !made) return made;
        if (auto written = platform::write_file(path, bytes); !written) return written;
        ++game_.files;
        game_.bytes += bytes.size();
        return {};
    }

    const SyntheticGame& game() const { return game_; }

  private:
    std::string root_;
    SyntheticGame game_;
};

std::string ui_car(std::size_t n) {
    // Every tenth file has a raw tab and line break in its description, as files written by hand do.
    std::string description = n % 10 == 0 ? "Built for the track.\tLight\nand fast." : "Built for the track.";
    // Doubled braces are fmt's way to print one. Car 7 becomes "Porsche Model 7", class street,
    // 157 bhp, 207 Nm, "2,007 kg", 227 km/h, "4.7 kg/hp", 1967, Japan. The figures are independent
    // of each other: the ratio is not worked out from weight and power.
    return fmt::format(
        "{{\n  \"name\": \"{} Model {}\",\n  \"brand\": \"{}\",\n  \"description\": \"{}\",\n  \"tags\": "
        "[\"#{}\", "
        "\"rwd\", \"manual\"],\n  \"class\": \"{}\",\n  \"specs\": {{\n    \"bhp\": \"{} bhp\",\n    "
        "\"torque\": "
        "\"{} Nm\",\n    \"weight\": \"{},{:03} kg\",\n    \"topspeed\": \"{} km/h\",\n    \"pwratio\": "
        "\"{}.{} "
        "kg/hp\"\n  }},\n  \"year\": {},\n  \"country\": \"{}\",\n  \"author\": \"Synthetic\",\n  "
        "\"version\": "
        "\"1.0\"\n}}\n",
        k_brands[n % k_brands.size()], n, k_brands[n % k_brands.size()], description,
        k_classes[n % k_classes.size()], k_classes[n % k_classes.size()], 150 + n % 700, 200 + n % 600,
        1 + n % 2, n % 1000, 220 + n % 150, 2 + n % 5, n % 10, 1960 + n % 65,
        k_countries[n % k_countries.size()]);
}

// Both axles get the same values; across cars just the ideal pressure changes, from 26 to 31. The
// notes after the semicolons are there for the reader of the file to cut off.
std::string tyres_ini(std::size_t n) {
    std::string out = "[HEADER]\nVERSION=10\n\n[COMPOUND_DEFAULT]\nINDEX=0\n\n";
    for (std::string_view axle : {"FRONT", "REAR"}) {
        out += fmt::format(
            "[{}]\nNAME=Semislicks\nSHORT_NAME=SM\nWIDTH=0.245\nRADIUS=0.3126\nRIM_RADIUS=0.2413\n"
            "ANGULAR_INERTIA=1.2\nDAMP=500\nRATE=314000\nDY0=1.2531\nDY1=-0.047\nDX0=1.2837\nDX1=-0.044\n"
            "WEAR_CURVE=tyres_wear_curve_front_sm.lut\nSPEED_SENSITIVITY=0.003\nPRESSURE_STATIC=21 ; cold\n"
            "PRESSURE_IDEAL={} ; hot\nPRESSURE_SPREAD_GAIN=0.004\n\n",
            axle, 26 + n % 6);
    }
    return out;
}

std::string setup_ini(std::size_t n) {
    std::string out = "[DISPLAY_METHOD]\nSHOW_CLICKS=0\n\n";
    const std::array<std::string_view, 7> sections = {
        "WING_1", "ARB_FRONT", "SPRING_RATE_LF", "DAMP_BUMP_LF", "DIFF_POWER", "FRONT_BIAS", "ROD_LENGTH_LF"};
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // Leaves out about a third of the sections, a different third as n changes: car 0 loses
        // entries 0, 3 and 6 and keeps four, car 1 loses 2 and 5 and keeps five. POS_Y keeps the
        // original index, so it has gaps.
        if ((n + i) % 3 == 0) continue;
        out += fmt::format(
            "[{}]\nSHOW_CLICKS=1\nTAB=GENERIC\nNAME={}\nMIN=0\nMAX=20\nSTEP=1\nPOS_X=0.5\nPOS_Y={}\n\n",
            sections[i], sections[i], i);
    }
    return out;
}

// Odd liveries get a name of two spaces, and each third one the number "0". Car 12 with livery 2
// gives "Livery 2", "Team 12" and the number 2 * 7 + 12 = 26.
std::string ui_skin(std::size_t car, std::size_t livery) {
    return fmt::format(
        "{{\n  \"skinname\": \"{}\",\n  \"drivername\": \"Driver {}\",\n  \"country\": \"Italy\",\n  "
        "\"team\": "
        "\"Team {}\",\n  \"number\": \"{}\",\n  \"priority\": 1\n}}\n",
        livery % 2 == 0 ? std::string("Livery ") + std::to_string(livery) : std::string("  "), car, car % 40,
        livery % 3 == 0 ? std::string("0") : std::to_string(livery * 7 + car % 50));
}

// Each seventh circuit leaves the layout out of its name, so its layouts would all be called the
// same. Length comes in two spellings: circuit 8 has "5.8 km", circuit 3 a bare "2021".
std::string ui_track(std::size_t n, std::string_view layout) {
    return fmt::format(
        "{{\n  \"name\": \"Circuit {}{}\",\n  \"description\": \"A synthetic circuit.\",\n  \"tags\": "
        "[\"circuit\", \"original\"],\n  \"geotags\": [\"45.6\", \"9.28\"],\n  \"country\": \"{}\",\n  "
        "\"city\": "
        "\"Town\",\n  \"length\": \"{}\",\n  \"width\": \"12 m\",\n  \"pitboxes\": \"{}\",\n  \"run\": "
        "\"clockwise\"\n}}\n",
        n, n % 7 == 0 ? "" : std::string(" ") + std::string(layout), k_countries[n % k_countries.size()],
        n % 2 == 0 ? fmt::format("{}.{} km", 2 + n % 5, n % 10) : std::to_string(2000 + n * 7 % 5000),
        10 + n % 30);
}

// Lowest byte first, whatever the byte order of the machine: 7 becomes 07 00 00 00.
void put_u32(std::string& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((v >> shift) & 0xffu);
}

// Copies the bit pattern through memcpy, since reading a float through an integer pointer is
// undefined behaviour.
void put_f32(std::string& out, float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    put_u32(out, bits);
}

// An oval-ish line of `points` records in the game's format (version 7).
std::string fast_lane(std::size_t n, std::size_t points) {
    std::string out;
    // The header is four 32-bit values, 16 bytes, and each point is four floats and an integer, 20
    // bytes. Keep this in step with the writes below.
    out.reserve(16 + points * 20);
    put_u32(out, 7);
    put_u32(out, static_cast<std::uint32_t>(points));
    put_u32(out, 0);
    put_u32(out, 0);
    const float radius_x = 400.0f + static_cast<float>(n % 200);
    const float radius_z = 250.0f + static_cast<float>(n % 120);
    for (std::size_t i = 0; i < points; ++i) {
        // t stops one step short of a full turn, so the last point does not repeat the first. With
        // no points the loop is skipped, the division never happens and the header stands alone.
        float t = 6.2831853f * static_cast<float>(i) / static_cast<float>(points);
        put_f32(out, radius_x * std::cos(t));
        put_f32(out, 3.0f);
        // The sin(3t) term pushes the ellipse in and out by up to 30 three times a lap, so the
        // bends are uneven.
        put_f32(out, radius_z * std::sin(t) + 30.0f * std::sin(3 * t));
        // Grows by 1 a point and is not measured from the coordinates.
        put_f32(out, static_cast<float>(i));
        put_u32(out, static_cast<std::uint32_t>(i));
    }
    return out;
}

}  // namespace

// Zero padding makes text order match number order up to 99999; car 42 is synth_car_00042.
std::string synthetic_car_id(std::size_t n) {
    return fmt::format("synth_car_{:05}", n);
}

std::string synthetic_circuit_id(std::size_t n) {
    return fmt::format("synth-circuit-{:04}", n);
}

// The folder is not emptied first: files already there stay unless overwritten, and are not
// counted.
Result<SyntheticGame> write_synthetic_game(std::string_view folder, const SyntheticGameOptions& options) {
    Writer w{std::string(folder)};
    // Stands in for picture data by size alone; it is not a readable image. Shorter pieces are cut
    // from it, and substr simply gives less when preview_bytes is below the length asked for.
    const std::string filler(options.preview_bytes, 'p');
    for (std::size_t n = 0; n < options.cars; ++n) {
        const std::string car = "content/cars/" + synthetic_car_id(n) + "/";
        if (auto ok = w.file(car + "ui/ui_car.json", ui_car(n)); !ok) return std::unexpected(ok.error());
        if (auto ok = w.file(car + "ui/badge.png", filler.substr(0, 512)); !ok)
            return std::unexpected(ok.error());
        const std::string tyres = tyres_ini(n);
        const std::string setup = setup_ini(n);
        const std::string car_ini = fmt::format("[HEADER]\nVERSION=1\n[INFO]\nSCREEN_NAME=Model {}\n", n);
        // Zero turns packing off, and testing it first avoids a remainder by zero. With 4, cars 0,
        // 4 and 8 are packed; a packed car has one data file where a loose one has three.
        if (options.packed_every != 0 && n % options.packed_every == 0) {
            std::string packed = ac::pack_acd(
                synthetic_car_id(n), {{"car.ini", car_ini}, {"tyres.ini", tyres}, {"setup.ini", setup}});
            if (auto ok = w.file(car + "data.acd", packed); !ok) return std::unexpected(ok.error());
        } else {
            // The pairs hold references to the texts, so nothing is copied. The first entry names
            // the pair type because the bare braces after it cannot supply one.
            for (auto [name, text] : {std::pair<std::string_view, const std::string&>{"car.ini", car_ini},
                                      {"tyres.ini", tyres},
                                      {"setup.ini", setup}}) {
                if (auto ok = w.file(car + "data/" + std::string(name), text); !ok)
                    return std::unexpected(ok.error());
            }
        }
        for (std::size_t l = 0; l < options.liveries_per_car; ++l) {
            // The number in front keeps folders distinct when the five names come round again:
            // livery 5 is 05_red_bull-racing, beside 00_red_bull-racing.
            const std::string skin =
                car + fmt::format("skins/{:02}_{}/", l, k_livery_names[l % k_livery_names.size()]);
            if (auto ok = w.file(skin + "ui_skin.json", ui_skin(n, l)); !ok)
                return std::unexpected(ok.error());
            if (auto ok = w.file(skin + (l % 4 == 3 ? "preview.png" : "preview.jpg"), filler); !ok)
                return std::unexpected(ok.error());
            if (auto ok = w.file(skin + "livery.png", filler.substr(0, 256)); !ok)
                return std::unexpected(ok.error());
        }
        if (n % 5 == 0) {
            if (auto ok = w.file(car + "extension/ext_config.ini",
                                 "[INCLUDE]\nINCLUDE=common/custom_emissive.ini\n");
                !ok)
                return std::unexpected(ok.error());
        }
    }
    for (std::size_t n = 0; n < options.circuits; ++n) {
        const std::string circuit = "content/tracks/" + synthetic_circuit_id(n) + "/";
        // As with packing, zero means none: each circuit then has a single layout.
        const bool several = options.layouts_every != 0 && n % options.layouts_every == 0;
        if (several) {
            for (std::string_view layout : {"layout_gp", "layout_national_2019", "short"}) {
                const std::string l(layout);
                if (auto ok = w.file(circuit + "ui/" + l + "/ui_track.json", ui_track(n, layout)); !ok)
                    return std::unexpected(ok.error());
                if (auto ok = w.file(circuit + "ui/" + l + "/preview.png", filler); !ok)
                    return std::unexpected(ok.error());
                // The line depends on the circuit and the point count, so the three layouts get
                // identical bytes. Note the folders: the layout sits under ui/ for the
                // descriptions but directly under the circuit for ai/ and data/.
                if (auto ok = w.file(circuit + l + "/ai/fast_lane.ai", fast_lane(n, options.line_points));
                    !ok)
                    return std::unexpected(ok.error());
                if (auto ok = w.file(circuit + l + "/data/surfaces.ini", "[SURFACE_0]\nKEY=ROAD\n"); !ok)
                    return std::unexpected(ok.error());
            }
        } else {
            if (auto ok = w.file(circuit + "ui/ui_track.json", ui_track(n, "")); !ok)
                return std::unexpected(ok.error());
            if (auto ok = w.file(circuit + "ui/preview.png", filler); !ok) return std::unexpected(ok.error());
            if (auto ok = w.file(circuit + "ai/fast_lane.ai", fast_lane(n, options.line_points)); !ok)
                return std::unexpected(ok.error());
            if (auto ok = w.file(circuit + "data/surfaces.ini", "[SURFACE_0]\nKEY=ROAD\n"); !ok)
                return std::unexpected(ok.error());
        }
        if (n % 3 == 0) {
            if (auto ok = w.file(circuit + "extension/ext_config.ini", "[LIGHTING]\nLIT_MULT=1\n"); !ok)
                return std::unexpected(ok.error());
        }
    }
    // These last two are written whatever the options say, so a game of no cars and no circuits
    // still counts two files. The library is just two bytes and cannot be loaded.
    if (auto ok = w.file("dwrite.dll", "MZ"); !ok) return std::unexpected(ok.error());
    if (auto ok = w.file("extension/config/data_manifest.ini", "[VERSION]\nSHADERS_PATCH=0.2.3\n"); !ok)
        return std::unexpected(ok.error());
    return w.game();
}

}  // namespace vd::bench
