/*
 * Checks the field's size, models, liveries and names against a small game folder made on disk.
 * OpponentGarage pairs the car entries with their skins folders, race() sets up a session, and
 * build() runs the whole path from both. The limit and the maker are also tested alone, for inputs
 * such as a stale track index or a missing livery list.
 */
#include "session/opponents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fake/temp_folder.h"
#include "support/content_entries.h"

namespace vd::session {
namespace {

using platform::TempFolder;
using ::testing::ElementsAre;

ac::TrackEntry circuit(std::uint32_t pitboxes) {
    ac::TrackEntry entry;
    entry.id = "vd_ring";
    entry.pitboxes = pitboxes;
    return entry;
}

// vd_gt wears b, a and c (made in that order); vd_rival one livery; vd_lonely none; vd_solo is alone in
// its class.
struct OpponentGarage {
    TempFolder game;
    // Tests choose the player's car by its index here, so the order matters. The class is spelled
    // GT3, gt3 and Gt3 to show that case is ignored.
    std::vector<ac::CarEntry> cars = {ac::test_car("vd_gt", {}, "GT3"), ac::test_car("vd_lonely", {}, "gt3"),
                                      ac::test_car("vd_solo", {}, "Kart"),
                                      ac::test_car("vd_rival", {}, "Gt3"),
                                      ac::test_car("vd_street", {}, "street")};
    OpponentGarage() {
        for (const char* skin : {"b", "a", "c"})
            game.make_folder(std::string("content/cars/vd_gt/skins/") + skin);
        // A plain file among the livery folders, which must not be taken for a livery.
        game.write("content/cars/vd_gt/skins/not_a_livery.txt", "x");
        game.make_folder("content/cars/vd_rival/skins/only");
        game.make_folder("content/cars/vd_solo/skins/kart_one");
        // Has no skins folder at all, so its livery list comes back empty.
        game.make_folder("content/cars/vd_lonely");
    }
    std::vector<Opponent> build(const Session& s, std::size_t chosen, const ac::TrackEntry* track = nullptr) {
        return build_opponents(s, cars[chosen], cars, track, game.path());
    }
};

// By default the player wears a, which leaves b and c to opponents in vd_gt.
Session race(std::uint32_t count, std::string skin = "a") {
    Session s;
    s.kind = kept::SessionKind::Race;
    s.opponent_count = count;
    s.skin = std::move(skin);
    return s;
}

std::vector<std::string> skins_of(const std::vector<Opponent>& opponents) {
    std::vector<std::string> skins;
    for (const Opponent& o : opponents)
        skins.push_back(o.skin);
    return skins;
}

std::vector<std::string> models_of(const std::vector<Opponent>& opponents) {
    std::vector<std::string> models;
    for (const Opponent& o : opponents)
        models.push_back(o.model);
    return models;
}

TEST(Opponents, TheLimitFollowsThePitBoxes) {
    struct Case {
        std::uint32_t pitboxes;
        std::uint32_t limit;
    };
    // One box reaches 1 through the lower bound, two through the subtraction; 24 is the smallest
    // known count that gives the full 23.
    for (Case c :
         {Case{0, 23}, Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{12, 11}, Case{24, 23}, Case{90, 23}}) {
        const ac::TrackEntry track = circuit(c.pitboxes);
        EXPECT_EQ(opponent_limit(&track), c.limit) << c.pitboxes;
    }
    EXPECT_EQ(opponent_limit(nullptr), 23u);

    ac::Catalogue catalogue;
    // With a single track, index 1 is just past the end.
    catalogue.tracks = {circuit(12)};
    EXPECT_EQ(opponent_limit(&catalogue, 0), 11u);
    EXPECT_EQ(opponent_limit(&catalogue, 1), 23u);  // an index the lists no longer hold
    EXPECT_EQ(opponent_limit(&catalogue, std::nullopt), 23u);
    EXPECT_EQ(opponent_limit(nullptr, 0), 23u);
}

TEST(Opponents, AskingForThirtyGetsWhatTheCircuitTakes) {
    OpponentGarage g;
    struct Case {
        std::uint32_t pitboxes;
        std::size_t made;
    };
    for (Case c : {Case{0, 23}, Case{1, 1}, Case{12, 11}}) {
        const ac::TrackEntry track = circuit(c.pitboxes);
        // Thirty is above every limit here, so the circuit alone decides the size.
        auto opponents = g.build(race(30), 0, &track);
        ASSERT_EQ(opponents.size(), c.made) << c.pitboxes;
        for (std::size_t i = 0; i < opponents.size(); ++i)
            EXPECT_EQ(opponents[i].driver_name, k_opponent_names[i % 24]);
    }
    EXPECT_EQ(g.build(race(30), 0).size(), 23u);
}

TEST(Opponents, LiveriesRotateInByteOrderAndSkipThePlayers) {
    OpponentGarage g;
    // Without a the list is b, c; the third opponent starts again at b.
    EXPECT_THAT(skins_of(g.build(race(3), 0)), ElementsAre("b", "c", "b"));
    // A skin that is not in the list removes nothing, so the rotation starts at a.
    EXPECT_THAT(skins_of(g.build(race(2, "z"), 0)), ElementsAre("a", "b"));  // a livery not installed
    EXPECT_THAT(skins_of(g.build(race(2, ""), 0)), ElementsAre("a", "b"));

    // A car with one livery lends it to its opponents even when the player wears it.
    EXPECT_THAT(skins_of(g.build(race(2, "only"), 3)), ElementsAre("only", "only"));
    // A car whose liveries cannot be listed sends its opponents out without one.
    EXPECT_THAT(skins_of(g.build(race(2, ""), 1)), ElementsAre("", ""));
}

#ifndef _WIN32
// Linux names are bytes; one that is not UTF-8 cannot be spelled back, so no opponent may wear it.
TEST(Opponents, ALiveryNamedInNoTextIsLeftOut) {
    OpponentGarage g;
    g.game.make_folder("content/cars/vd_gt/skins/d\xff");
    g.game.make_folder("content/cars/vd_gt/skins/e\xEF\xBF\xBD");  // the replacement character itself
    // d\xff is dropped, but the encoded replacement character is valid UTF-8 and stays: the name's
    // bytes are tested, not what they look like.
    EXPECT_THAT(livery_folder_names(g.game.path(), "vd_gt"), ElementsAre("a", "b", "c", "e\xEF\xBF\xBD"));
}
#endif

TEST(Opponents, TheClassTakesTurnsFromThePlayersCar) {
    OpponentGarage g;
    EXPECT_THAT(same_class_cars(g.cars[0], g.cars), ElementsAre("vd_gt", "vd_lonely", "vd_rival"));
    EXPECT_THAT(same_class_cars(g.cars[2], g.cars), ElementsAre("vd_solo"));

    Session s = race(5);
    s.field = kept::Field::SameClass;
    const auto opponents = g.build(s, 0);
    // Positions 0 to 4 modulo three cars give 0, 1, 2, 0, 1. The second vd_gt wears c because each
    // car counts its own liveries, whatever the others took in between.
    EXPECT_THAT(models_of(opponents), ElementsAre("vd_gt", "vd_lonely", "vd_rival", "vd_gt", "vd_lonely"));
    // Each car wears its own liveries in turn.
    EXPECT_THAT(skins_of(opponents), ElementsAre("b", "", "only", "c", ""));

    // A class of one still fills the grid, each opponent in the player's own model.
    Session alone = race(3, "kart_one");
    alone.field = kept::Field::SameClass;
    EXPECT_THAT(models_of(g.build(alone, 2)), ElementsAre("vd_solo", "vd_solo", "vd_solo"));
}

TEST(Opponents, OnlyRacesWeekendsAndTrackDaysHaveThem) {
    OpponentGarage g;
    for (auto kind : {kept::SessionKind::Practice, kept::SessionKind::Hotlap, kept::SessionKind::TimeAttack,
                      kept::SessionKind::Drift}) {
        // Three are asked for, so an empty result comes from the kind and not from the count.
        Session s = race(3);
        s.kind = kind;
        EXPECT_TRUE(g.build(s, 0).empty());
    }
    for (auto kind : {kept::SessionKind::Weekend, kept::SessionKind::TrackDay}) {
        Session s = race(3);
        s.kind = kind;
        EXPECT_EQ(g.build(s, 0).size(), 3u);
    }
    EXPECT_TRUE(g.build(race(0), 0).empty());
}

TEST(Opponents, TheMakerSkipsAPositionWithoutLiveries) {
    // Two cars but one livery list, so y, at index 1, has none.
    OpponentMaker maker({"x", "y"}, {{"1"}});
    EXPECT_EQ(maker.next_opponent(0), (Opponent{"x", "1", std::string(k_opponent_names[0])}));
    EXPECT_FALSE(maker.next_opponent(1));
    // 24 is even, so x again; its second turn wraps to its only livery, and the 24 names start
    // over at the first.
    EXPECT_EQ(maker.next_opponent(24), (Opponent{"x", "1", std::string(k_opponent_names[0])}));
}

}  // namespace
}  // namespace vd::session
