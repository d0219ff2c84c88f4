/*
 * Builds the JSON text of a made-up lobby answer and, beside it, the names a reader of that text
 * should end up with. A single seeded generator stands behind each choice, so adding or removing a
 * draw changes what is generated after it. The car lists to be shared are drawn first, then the
 * servers one by one, each handing back its text, its name and whether it was spoiled on purpose.
 * Names are handled in their JSON spelling and decoded just for the list of expected ones.
 */
#include "support/lobby_list.h"

#include <array>
#include <random>
#include <string_view>
#include <utility>

namespace vd::bench {

namespace {

constexpr std::array<std::string_view, 8> k_tracks = {"ks_nurburgring-layout_gp_a",
                                                      "spa",
                                                      "ks_brands_hatch-indy",
                                                      "monza",
                                                      "imola",
                                                      "ks_nordschleife-touristenfahrten",
                                                      "rt_suzuka",
                                                      "ks_red_bull_ring-layout_national"};
// Fewer ids than a long list has room for would not matter: draws are made with replacement, so a
// list of up to 20 cars may repeat an id.
constexpr std::array<std::string_view, 24> k_cars = {"ks_porsche_911_gt3_r_2016",
                                                     "bmw_m3_e30",
                                                     "ks_mazda_mx5_cup",
                                                     "tatuusfa1",
                                                     "ks_ferrari_488_gt3",
                                                     "ks_audi_r8_lms_2016",
                                                     "lotus_exos_125",
                                                     "ks_mclaren_650_gt3",
                                                     "ks_lamborghini_huracan_gt3",
                                                     "rss_formula_hybrid_2021",
                                                     "ks_toyota_ae86_drift",
                                                     "ks_nissan_skyline_r34",
                                                     "abarth500",
                                                     "ks_bmw_m4_akrapovic",
                                                     "ks_mercedes_amg_gt3",
                                                     "ks_ford_gt40",
                                                     "ks_lotus_72d",
                                                     "bmw_1m",
                                                     "VRC_Formula_Alpha_2022",
                                                     "ACFL_Touring_Sprint",
                                                     "tc_Kia_Ceed_TCR",
                                                     "ks_ruf_yellowbird",
                                                     "ks_audi_sport_quattro",
                                                     "pm3dm_honda_civic_eg6"};
// Car lists as servers repeat them: a pack or a league's single car on many servers, one host's servers
// alike. Four in five servers take one of these sets, the popular ones far more often; the rest a list of
// their own.
constexpr int k_car_sets = 400;
constexpr int k_own_car_list_percent = 20;
// Two are drawn for each server independently, so the same country can appear twice in one entry.
constexpr std::array<std::string_view, 6> k_countries = {"Germany", "Italy",          "Brazil",
                                                         "Japan",   "United Kingdom", "Česko"};
// Names as server owners write them: plain, accented, other scripts, symbols, emoji, flags, escapes.
constexpr std::array<std::string_view, 12> k_names = {
    "Sunday League | GT3 Sprint",   "Ñürburgring Freunde – öffentlich",
    "日本 ドリフト サーバー",       "Гонки без правил",
    "\\\"Quoted\\\" \\\\ Slash",    "🏁 Hotlap Heaven 🏁",
    "Club\\tRacing\\u00e9",         "Trackday #",
    "GT3 Drift Fun ℹ9638",          "✅ 🔥 Ⓜ ★ Touge Night 🇩🇪🇯🇵",
    "Ωmega Ü Λ 🇧🇷 Interlagos ☆ ⚡", "🚗💨 Traffic ♛ ① ② ③ 🏆"};

class Maker {
  public:
    // Draws the shared lists before any server is made. A change to k_car_sets therefore alters
    // the servers too, as they start from a later point of the random sequence.
    explicit Maker(std::uint32_t seed) : rng_(seed) {
        for (int i = 0; i < k_car_sets; ++i)
            car_sets_.push_back(car_list());
    }

    // Gives 0 to n - 1; n must be above zero because it is the divisor. The remainder is taken
    // from the raw mt19937 output, whose sequence the C++ standard fixes, unlike the results of
    // its distributions.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    // pick(100) gives 0 to 99, so chance(8) holds for 0 to 7, which is 8 in 100; 0 never holds and
    // 100 always does.
    bool chance(int percent) { return pick(100) < percent; }

    // An integer field, quoted one time in twelve as the lobby sometimes does.
    std::string integer(long long v) {
        std::string digits = std::to_string(v);
        return chance(8) ? "\"" + digits + "\"" : digits;
    }

    // A JSON array of `count` draws from the pool, repeats allowed; a count of 0 gives []. Entries
    // are pasted between quotes as they are, so a pool must hold text already valid inside a JSON
    // string.
    std::string texts(const auto& pool, int count) {
        std::string out = "[";
        for (int i = 0; i < count; ++i) {
            if (i) out += ',';
            out += '"';
            out += pool[static_cast<std::size_t>(pick(static_cast<int>(pool.size())))];
            out += '"';
        }
        return out + "]";
    }

    // One to twenty cars drawn from all ids, a few of them more than once as some servers list them.
    std::string car_list() { return texts(k_cars, 1 + pick(20)); }

    // A shared set, the first ones far more often than the last.
    const std::string& shared_car_list() {
        // x lies in [0, 1), and squaring it leans towards the front: x = 0.5 gives set 100, so
        // half the draws land in the first 100 of 400 sets. The largest x, 65535/65536, gives
        // 399.98 and so index 399, still inside the vector.
        const double x = static_cast<double>(pick(1 << 16)) / (1 << 16);
        return car_sets_[static_cast<std::size_t>(x * x * k_car_sets)];
    }

    std::string cars() { return chance(k_own_car_list_percent) ? car_list() : shared_car_list(); }

    // Values for keys the launcher does not read, chosen to make skipping them hard: nested
    // objects and arrays, exponents, a 30-digit number, escaped text and a bare literal. Each must
    // stay valid JSON, or the whole answer would fail to parse.
    std::string unknown_value() {
        switch (pick(5)) {
            case 0:
                return "{\"weather\":[{\"graphics\":\"3_clear\",\"ambient\":26.5,\"road\":[1e3,-2.5E-2]}],"
                       "\"x\":null}";
            case 1:
                return "[600,3600,\"\",false,{\"a\":{\"b\":[]}}]";
            case 2:
                return "123456789012345678901234567890e-5";
            case 3:
                return "\"a text the launcher does not read, with a \\u2603 snowman\"";
            default:
                return "true";
        }
    }

    // One server; `kept` says whether the launcher must keep it, `name` what it is called.
    std::string server(std::size_t index, bool& kept, std::string& name) {
        // The index makes each name in a list unique, even though the pool is small. The name
        // keeps its JSON escapes here, since it is pasted into the entry below; the caller decodes
        // it for comparison.
        name = std::string(k_names[static_cast<std::size_t>(pick(static_cast<int>(k_names.size())))]) + " #" +
               std::to_string(index);
        kept = true;
        // The first part runs from 1 to 223 and the others from 0 to 255.
        std::string ip = std::to_string(pick(223) + 1) + "." + std::to_string(pick(256)) + "." +
                         std::to_string(pick(256)) + "." + std::to_string(pick(256));
        int cport = 8081 + pick(200);
        // One in twenty the launcher drops: no address, port 0, or a field of the wrong type.
        int fault = chance(5) ? pick(3) + 1 : 0;
        // Fault 0 is a sound entry. Faults 1, 2 and 3 each spoil a single field below, the
        // address, cport or the client count, so an entry is never dropped for two reasons at
        // once.
        if (fault) kept = false;
        std::string ip_text = fault == 1 ? "\"\"" : "\"" + ip + "\"";
        std::string cport_text = fault == 2 ? "0" : integer(cport);
        std::string clients_text = fault == 3 ? "\"-1\"" : integer(pick(25));
        const std::string car_list = cars();
        std::string track =
            "\"" + std::string(k_tracks[static_cast<std::size_t>(pick(static_cast<int>(k_tracks.size())))]) +
            "\"";

        // Without keys, position alone tells the fields apart. The 15 values must stay in the
        // order of the first 15 members of the object form below, from ip to pickup; the later
        // members have no place here.
        if (chance(3)) {
            // The array form: the fields in their order.
            return "[" + ip_text + "," + integer(9600 + pick(100)) + "," + cport_text + "," +
                   integer(9600 + pick(100)) + ",\"" + name + "\"," + clients_text + "," + integer(24) + "," +
                   track + "," + car_list + "," + integer(pick(8)) + ",[0,1,2,3]," +
                   integer(pick(7200) - 600) + "," + texts(k_countries, 2) + "," +
                   (chance(20) ? "true" : "false") + ",false]";
        }

        // The second of each pair is finished JSON, so texts bring their own quotes while numbers,
        // arrays and literals go in bare. The order written here does not reach the output,
        // because the members are shuffled before they are joined.
        std::vector<std::pair<std::string, std::string>> members = {
            {"ip", ip_text},
            {"port", integer(9600 + pick(100))},
            {"cport", cport_text},
            {"tport", integer(9600 + pick(100))},
            {"name", "\"" + name + "\""},
            {"clients", clients_text},
            {"maxclients", integer(24)},
            {"track", track},
            {"cars", car_list},
            {"session", integer(pick(8))},
            {"sessiontypes", "[0,1,2,3]"},
            {"timeleft", integer(pick(7200) - 600)},
            {"country", texts(k_countries, 2)},
            {"pass", chance(20) ? "true" : "false"},
            {"pickup", "false"},
            {"durations", "[600,1200,1800]"},
            {"timed", "false"},
            {"extra", "true"},
            {"pit", "false"},
            {"timeofday", integer(pick(40) - 20)},
            {"l", "false"},
            {"description",
             "\"Welcome! Be kind at turn one, no ramming, no cutting. Discord link in the "
             "server message. Weather changes every session. Please respect blue flags, have fun!\""},
            {"pickup_info", unknown_value()},
            {"admin_notes", unknown_value()},
        };
        // Any key order.
        for (std::size_t i = members.size() - 1; i > 0; --i)
            std::swap(members[i], members[static_cast<std::size_t>(pick(static_cast<int>(i) + 1))]);
        std::string out = "{";
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i) out += ',';
            out += '"' + members[i].first + "\":" + members[i].second;
        }
        return out + "}";
    }

  private:
    // Shared by all the helpers; even a chance() that fails moves it on by one.
    std::mt19937 rng_;
    // Filled in the constructor and left alone afterwards, which keeps the references handed out
    // by shared_car_list() valid.
    std::vector<std::string> car_sets_;
};

// The decoded text of the escapes the names use.
std::string decoded(std::string_view json) {
    std::string out;
    for (std::size_t i = 0; i < json.size(); ++i) {
        if (json[i] != '\\') {
            out += json[i];
            continue;
        }
        // Steps onto the letter after the backslash, so the text must not end in a lone backslash.
        // Names end in their index, which rules that out.
        char e = json[++i];
        if (e == 't') {
            out += '\t';
        } else if (e == 'u') {
            out += "\xC3\xA9";  // only \u00e9 is used
            // Skips the four hex digits; the loop's own step then moves past the last one. With
            // the backslash at 6, the u is at 7, i becomes 11 and reading resumes at 12.
            i += 4;
        } else {
            out += e;
        }
    }
    return out;
}

}  // namespace

LobbyList make_lobby_list(std::size_t servers, std::uint32_t seed) {
    Maker maker(seed);
    LobbyList list;
    // Slightly more than the usual size of an entry, so the body seldom has to be moved while it
    // grows: 9,000 servers reserve 8.1 MB.
    list.body.reserve(servers * 900);
    list.body += "[";
    for (std::size_t i = 0; i < servers; ++i) {
        if (i) list.body += ",\n";
        bool kept = false;
        std::string name;
        list.body += maker.server(i, kept, name);
        // Spoiled entries are in the body but not in this list, so the list can be shorter than
        // `servers` and its positions do not match the server indexes.
        if (kept) list.kept_names.push_back(decoded(name));
    }
    list.body += "]\n";
    return list;
}

}  // namespace vd::bench
