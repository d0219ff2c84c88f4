/*
 * Checks the filtering, the memo, the layout split and the missing-content report on small
 * catalogues built in memory. The filter tests expect positions in the catalogue, not ids, so
 * adding or reordering fixture entries changes the expected lists. They copy each answer out of
 * the memo before asking again, because the next call may overwrite it. The split and the report
 * are checked by tables of cases.
 */
#include "games/assetto_corsa/content/content_lists.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vd::ac {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

CarEntry car(std::string id, std::string name, std::string brand = "Brand", float power = 100.0f,
             std::string car_class = "street") {
    CarEntry c;
    c.id = std::move(id);
    c.name = std::move(name);
    c.brand = std::move(brand);
    c.power = power;
    c.car_class = std::move(car_class);
    // The same for every car, so a search for "secret" would find them all if descriptions were
    // searched.
    c.description = "secret words";
    return c;
}

// The country is last here so that it can be left out, but it comes before the length in
// TrackEntry, which is filled by position.
TrackEntry track(std::string id, std::string layout, std::string name, std::uint32_t length,
                 std::string country = {}) {
    return TrackEntry{std::move(id), std::move(layout), std::move(name), std::move(country), length, 0};
}

// Returns a copy, since the span would change with the memo. The starred list may end with this
// call because the memo keeps its own.
std::vector<std::uint32_t> cars_of(FilteredList& memo, const Catalogue& c, std::string_view search,
                                   CarSort sort, std::vector<std::string> starred = {}) {
    auto got = filter_cars(memo, c, search, sort, starred);
    return {got.begin(), got.end()};
}

// Cars 1 and 2 share a lower-cased name and a class and nearly a power, so ties between them reach
// the later fields of the key. The brand of car 4 begins with that of car 1.
Catalogue garage() {
    Catalogue c;
    c.cars = {car("zonda", "Zonda R", "Pagani", 740.0f, "GT"), car("a", "alpha", "Lotus", 300.009f, "race"),
              car("b", "Alpha", "Mazda", 300.004f, "race"), car("c", "Cobra", "AC", 350.0f, "street"),
              car("d", "delta", "lotus cars", 120.0f, "Drift")};
    return c;
}

TEST(FilterCars, SearchSortAndStars) {
    Catalogue c = garage();
    FilteredList memo;
    // Equal lower-cased names keep the catalogue's order; starred cars lead.
    EXPECT_THAT(cars_of(memo, c, "", CarSort::Name), ElementsAre(1, 2, 3, 4, 0));
    // Two blanks are trimmed to an empty search, which matches every car. The starred pair is
    // sorted by name as well: "delta", then "zonda r".
    EXPECT_THAT(cars_of(memo, c, "  ", CarSort::Name, {"d", "zonda"}), ElementsAre(4, 0, 1, 2, 3));
    EXPECT_THAT(cars_of(memo, c, " LOTUS ", CarSort::Brand),
                ElementsAre(1, 4));                                        // brand "lotus" < "lotus cars"
    EXPECT_TRUE(cars_of(memo, c, "secret", CarSort::Name).empty());        // descriptions are not searched
    EXPECT_THAT(cars_of(memo, c, "zond", CarSort::Name), ElementsAre(0));  // by id or name
    // 300.009 and 300.004 are one hundredth apart at most: equal, then by name.
    EXPECT_THAT(cars_of(memo, c, "", CarSort::Power), ElementsAre(0, 3, 1, 2, 4));
    // The order is drift, gt, race, race, street; the two race cars also share a name, so their
    // positions decide.
    EXPECT_THAT(cars_of(memo, c, "", CarSort::Class), ElementsAre(4, 0, 1, 2, 3));
    EXPECT_EQ(sort_label(CarSort::Power), "power");
    EXPECT_EQ(sort_label(TrackSort::Country), "country");
}

TEST(FilterCars, MemoKeyedOnTheCatalogueNotItsStorage) {
    Catalogue c = garage();
    FilteredList memo;
    // Fills the memo that the next question, asked with identical inputs, must be answered from.
    auto first = cars_of(memo, c, "Alpha", CarSort::Name);
    EXPECT_THAT(first, ElementsAre(1, 2));

    // The same question is answered from the memo: a change made behind its back does not show.
    c.cars[3].name = "Alpha three";
    EXPECT_THAT(cars_of(memo, c, "Alpha", CarSort::Name), ElementsAre(1, 2));
    // A search differing only in case is a new question, with the same kind of answer.
    EXPECT_THAT(cars_of(memo, c, "alpha", CarSort::Name), ElementsAre(1, 2, 3));

    // A new catalogue copied into the old one's storage, with as many cars, is not mistaken for it.
    Catalogue fresh = garage();
    // Gives the new catalogue a different right answer from the one in the memo, so a stale reply
    // would show.
    fresh.cars[0].name = "Alpha zero";
    const CarEntry* storage = c.cars.data();
    // The copy must bring the generation of `fresh` along; with equal counts and the same search,
    // sort and stars, nothing else tells the two catalogues apart.
    c = fresh;
    // Without reused storage the check below would pass without testing what it is for.
    ASSERT_EQ(c.cars.data(), storage);
    // The memo held 1, 2, 3. Car 3 is "Cobra" again and no longer matches, while "alpha zero"
    // sorts after the two plain "alpha" cars.
    EXPECT_THAT(cars_of(memo, c, "alpha", CarSort::Name), ElementsAre(1, 2, 0));
}

TEST(FilterTracks, LengthStarsAndCountry) {
    Catalogue c;
    c.tracks = {track("spa", "", "Spa", 7004, "Belgium"), track("ks-nord", "gp", "Nord GP", 5148, "Germany"),
                track("ks-nord", "short", "Nord Club", 3000, "Germany"),
                track("imola", "", "Imola", 4909, "Italy")};
    FilteredList memo;
    // All the questions below share one memo, so each must differ from the one before it to be
    // worked out anew.
    auto run = [&](std::string_view search, TrackSort sort, std::vector<std::string> starred) {
        auto got = filter_tracks(memo, c, search, sort, starred);
        return std::vector<std::uint32_t>(got.begin(), got.end());
    };
    EXPECT_THAT(run("", TrackSort::Length, {}), ElementsAre(0, 1, 3, 2));
    // The starred layouts lead, "nord club" before "spa"; the rest follow as "imola" and "nord
    // gp".
    EXPECT_THAT(run("", TrackSort::Name, {"ks-nord/short", "spa"}), ElementsAre(2, 0, 3, 1));
    EXPECT_THAT(run("", TrackSort::Name, {"ks-nord"}),
                ElementsAre(3, 2, 1, 0));  // the id alone names no layout
    // Both German layouts tie on country, so the name puts "nord club" before "nord gp".
    EXPECT_THAT(run("GERM", TrackSort::Country, {}), ElementsAre(2, 1));
    EXPECT_THAT(run("", TrackSort::Country, {}), ElementsAre(0, 2, 1, 3));
    EXPECT_TRUE(run("short", TrackSort::Name, {}).empty());  // the layout itself is not searched
    // Trimmed to "gp", which is found in the name "Nord GP" and not through the layout of the same
    // text.
    EXPECT_TRUE(run("gp ", TrackSort::Name, {}).size() == 1);
    EXPECT_EQ(track_star_key(c.tracks[1]), "ks-nord/gp");
    EXPECT_EQ(track_star_key(c.tracks[0]), "spa");
}

TEST(SplitTrackLayout, KnownIdsThenFirstDash) {
    // One id is the start of another, so a text such as "ks-nord-gp-short" fits both.
    const std::vector<std::string> known = {"ks-nord", "ks-nord-gp", "spa"};
    struct Case {
        std::string text;
        // Kept per case so that one text can be split both ways: "ks-nord-club" gives "ks-nord"
        // and "club" with the ids known, "ks" and "nord-club" without.
        std::vector<std::string> known;
        std::string id, layout;
    };
    const Case cases[] = {
        {"ks-nord-gp-short", known, "ks-nord-gp", "short"},  // the longer id wins
        {"ks-nord-club", known, "ks-nord", "club"},
        {"ks-nord", known, "ks-nord", ""},
        {"KS-NORD-club", known, "KS", "NORD-club"},  // ids compare by bytes
        {"monza-gp", known, "monza", "gp"},
        {"ks-nord-club", {}, "ks", "nord-club"},
        {"monza", {}, "monza", ""},
        {"", {}, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(split_track_layout(c.text, c.known), std::pair(c.id, c.layout)) << c.text;
    }
}

TEST(MatchName, ReportsWhatIsMissing) {
    // The ids mix capitals and small letters so that the cases below match only when case is
    // ignored. The zero lengths do not matter, as match_name reads only the ids.
    const std::vector<TrackEntry> tracks = {track("ks-nordschleife", "gp", "Nord", 0),
                                            track("Monza", "", "Monza", 0)};
    const std::vector<CarEntry> cars = {car("ks_bmw_m3", "M3"), car("Lotus_49", "49")};
    struct Case {
        std::string track;
        std::vector<SharedText> cars;
        std::vector<std::string> missing;
    };
    // "monza-junior" lacks nothing although no such layout is listed, because its circuit is
    // installed. "monzagp" has no "-" after the id, so it is reported whole.
    const Case cases[] = {
        {"monza", {"KS_BMW_M3", "lotus_49"}, {}},
        {"monza-junior", {}, {}},
        {"ks-nordschleife-tourist", {}, {}},  // an id holding "-" is found with its layout
        {"KS-Nordschleife", {}, {}},
        {"spa-gp", {"ferrari_458", "ks_bmw_m3", "ferrari_458"}, {"spa", "ferrari_458", "ferrari_458"}},
        {"ks-nordschleif-gp", {}, {"ks"}},
        {"monzagp", {}, {"monzagp"}},
    };
    for (const Case& c : cases) {
        // Compares in order, so the missing circuit has to come before the cars.
        EXPECT_THAT(match_name(c.track, c.cars, tracks, cars), ElementsAreArray(c.missing)) << c.track;
    }
    // With no cars installed, a car the server lists twice is reported twice.
    EXPECT_THAT(match_name("monza", std::vector<SharedText>{"a", "a"}, tracks, {}), ElementsAre("a", "a"));
}

}  // namespace
}  // namespace vd::ac
