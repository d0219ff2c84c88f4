/*
 * Tests the self-update's frame decision by handing `step_update` made-up news and times, so no
 * worker thread, network or real clock takes part. `Driver::step` stands in for `drive_update`: it
 * runs the step, then fills the worker slot when a check or a fetch was ordered, so that the next
 * step finds a worker running. Tests that need an answer therefore begin with an empty step at
 * `t0`, which starts a check, and then feed the answer in. The card tests at the end need no
 * driver and check the words and geometry for a given state.
 */
#include <gtest/gtest.h>

#include "update/driver.h"

namespace vd::update {
namespace {

using namespace std::chrono_literals;

// Both systems get the same build, so the tests read alike on Windows and Linux. Without a build
// neither field is set.
Manifest offering(std::string version, bool with_build = true) {
    Manifest m;
    m.version = std::move(version);
    if (with_build) {
        const Download build{"https://velodeck.app/b", "00", 1};
        m.windows = build;
        m.linux = build;
    }
    return m;
}

WorkerNews looked(Manifest m) {
    return UpdateMessage{Looked{std::move(m)}};
}

// A driver that has started its first check at `t0` and waits for it.
struct Driver {
    SelfUpdate self;
    UpdateSettings settings;
    SteadyTime t0 = SteadyTime{} + 1h;
    // Holds the sender's end while `self.update_worker` holds the receiver. Nothing is sent
    // through it, as the news goes straight into `step`.
    Channel<UpdateMessage> pipe = channel<UpdateMessage>();

    UpdateOrders step(const WorkerNews& news, SteadyTime at) {
        // "0.5.5" is the launcher's own version, which the versions offered below are measured
        // against.
        UpdateOrders orders = step_update(self, news, settings, at, "0.5.5");
        // What drive_update does with the orders, minus the threads.
        if (orders.start_check || orders.start_fetch) {
            pipe = channel<UpdateMessage>();
            self.update_worker = std::move(pipe.receiver);
        }
        return orders;
    }
};

TEST(UpdateDriver, ChecksOnTheFirstFrameAndThenEverySixHours) {
    Driver d;
    EXPECT_TRUE(d.step({}, d.t0).start_check);
    // The interval counts from the start of the check, not from its answer: the failure at +2 s
    // does not move the due time, so 21,599 s after `t0` is too early and 21,600 s is due.
    EXPECT_EQ(d.self.next_update_check, d.t0 + k_check_every);
    EXPECT_FALSE(d.step({}, d.t0 + 1s).start_check);  // the worker is still out
    d.step(UpdateMessage{Looked{std::unexpected("could not reach x: no")}}, d.t0 + 2s);
    EXPECT_EQ(d.self.update_state, UpdateState{NothingNew{}});  // a failed check shows nothing
    EXPECT_FALSE(d.self.update_worker);
    EXPECT_FALSE(d.step({}, d.t0 + k_check_every - 1s).start_check);
    EXPECT_TRUE(d.step({}, d.t0 + k_check_every).start_check);
}

TEST(UpdateDriver, NeverChecksWhenTurnedOff) {
    Driver d;
    d.settings.check_for_updates = false;
    // 7 h is past one interval of 6 h and 70 h past eleven, so a due check would have shown
    // itself.
    for (auto at : {d.t0, d.t0 + 7h, d.t0 + 70h}) {
        EXPECT_EQ(d.step({}, at), UpdateOrders{});
    }
    EXPECT_FALSE(card_shown(d.self));
}

TEST(UpdateDriver, OffersNothingForTheSameVersionOrWithoutABuild) {
    for (const Manifest& m : {offering("0.5.5"), offering("0.5.5.0"), offering("0.6", false)}) {
        Driver d;
        d.step({}, d.t0);
        EXPECT_EQ(d.step(looked(m), d.t0 + 1s), UpdateOrders{}) << m.version;
        EXPECT_EQ(d.self.update_state, UpdateState{NothingNew{}});
        EXPECT_FALSE(card_shown(d.self));
    }
}

TEST(UpdateDriver, InstallsByItselfOrOffers) {
    Driver by_itself;
    by_itself.step({}, by_itself.t0);
    // The step that takes the answer also moves the state to Downloading, so the card already
    // speaks of the update before the fetch worker has started.
    const UpdateOrders orders = by_itself.step(looked(offering("0.5.6")), by_itself.t0 + 1s);
    EXPECT_EQ(orders.start_fetch, offering("0.5.6"));
    EXPECT_FALSE(orders.start_check);
    EXPECT_EQ(card_title(by_itself.self.update_state), "UPDATING TO 0.5.6");
    EXPECT_EQ(card_body(by_itself.self.update_state, false), "Downloading in the background — carry on.");

    Driver offered;
    offered.settings.update_by_itself = false;
    offered.step({}, offered.t0);
    EXPECT_EQ(offered.step(looked(offering("0.5.6")), offered.t0 + 1s), UpdateOrders{});
    EXPECT_EQ(card_title(offered.self.update_state), "VELODECK 0.5.6 IS OUT");
}

TEST(UpdateDriver, LaterHidesTheCardUntilAHigherVersion) {
    Driver d;
    d.settings.update_by_itself = false;
    d.step({}, d.t0);
    d.step(looked(offering("0.5.6")), d.t0 + 1s);
    ASSERT_TRUE(card_shown(d.self));
    d.self.dismissed_version = "0.5.6";  // "Later"
    EXPECT_FALSE(card_shown(d.self));
    d.step({}, d.t0 + k_check_every);
    // The second check finds the same version, and the dismissal outlives the new answer because
    // it is kept by version, not by check.
    d.step(looked(offering("0.5.6")), d.t0 + k_check_every + 1s);
    EXPECT_FALSE(card_shown(d.self));
    d.step({}, d.t0 + 2 * k_check_every);
    d.step(looked(offering("0.5.7")), d.t0 + 2 * k_check_every + 1s);
    EXPECT_TRUE(card_shown(d.self));
    EXPECT_EQ(card_title(d.self.update_state), "VELODECK 0.5.7 IS OUT");
}

TEST(UpdateDriver, AFailedInstallIsOfferedAgainAtTheNextCheck) {
    Driver d;
    d.settings.update_by_itself = false;
    d.step({}, d.t0);
    // Set by hand, since with `update_by_itself` off no step orders the fetch. The receiver left
    // from the first check plays the fetch worker.
    d.self.update_state = Downloading{offering("0.5.6")};
    d.step(UpdateMessage{Fetched{offering("0.5.6"), std::unexpected("the download answered 404 Not Found")}},
           d.t0 + 1s);
    EXPECT_EQ(d.self.update_state,
              (UpdateState{Failed{offering("0.5.6"), "the download answered 404 Not Found"}}));
    EXPECT_EQ(card_title(d.self.update_state), "COULD NOT UPDATE TO 0.5.6");
    EXPECT_TRUE(d.step({}, d.t0 + k_check_every).start_check);
    d.step(looked(offering("0.5.6")), d.t0 + k_check_every + 1s);
    // The new offer replaces Failed, so the error text goes and the same version can be tried
    // again.
    EXPECT_EQ(d.self.update_state, UpdateState{Available{offering("0.5.6")}});
}

TEST(UpdateDriver, AWorkerGoneWithoutAWordFailsTheDownload) {
    Driver d;
    d.step({}, d.t0);
    d.step(looked(offering("0.5.6")), d.t0 + 1s);
    ASSERT_TRUE(std::holds_alternative<Downloading>(d.self.update_state));
    // Silence counts as a failure only while downloading, where the card would otherwise wait for
    // ever. The slot is emptied in both cases, or no later check could start.
    d.step(WorkerGone{}, d.t0 + 2s);
    EXPECT_EQ(d.self.update_state,
              (UpdateState{Failed{offering("0.5.6"), "the download stopped without saying why"}}));
    EXPECT_FALSE(d.self.update_worker);

    // A silent check leaves the state as it was.
    Driver quiet;
    quiet.step({}, quiet.t0);
    quiet.step(WorkerGone{}, quiet.t0 + 1s);
    EXPECT_EQ(quiet.self.update_state, UpdateState{NothingNew{}});
    EXPECT_FALSE(quiet.self.update_worker);
}

TEST(UpdateDriver, NothingMoreAfterInstalled) {
    Driver d;
    d.step({}, d.t0);
    d.step(looked(offering("0.5.6")), d.t0 + 1s);
    d.step(UpdateMessage{Fetched{offering("0.5.6"), std::string("/opt/velodeck")}}, d.t0 + 2s);
    EXPECT_EQ(d.self.update_state, UpdateState{Installed{offering("0.5.6")}});
    // Installed is an end state: the check is overdue at both times, yet none is ordered.
    for (auto at : {d.t0 + k_check_every, d.t0 + 10 * k_check_every})
        EXPECT_EQ(d.step({}, at), UpdateOrders{});
    EXPECT_EQ(card_body(d.self.update_state, true),
              "It opens as the new version next time — after your drive.");
    EXPECT_EQ(card_body(d.self.update_state, false),
              "It opens as the new version next time, or restart now.");
}

// The card shows the first line of the notes that is not blank, trimmed of spaces and line ends.
// Notes with no such line give the stock sentence.
TEST(UpdateCard, NotesLine) {
    const struct {
        std::string_view notes;
        std::string_view shown;
    } cases[] = {
        {"", "A newer launcher is on the site."},
        {" \n\t\r\n", "A newer launcher is on the site."},
        {"\r\n  Faster scans  \r\nmore", "Faster scans"},
        {"one", "one"},
    };
    for (const auto& c : cases) {
        Manifest m = offering("0.6");
        m.notes = c.notes;
        EXPECT_EQ(card_body(Available{m}, false), c.shown);
    }
}

TEST(UpdateCard, Place) {
    // Left is 1000 - 400 - 16 = 584 and top is 700 - 118 - 16 - 122 = 444.
    const CardBox lifted = card_box(1000, 700, 122, 1, false);
    EXPECT_EQ(lifted, (CardBox{584, 700 - 118 - 16 - 122, 400, 118}));
    // The gap below the card is the 16 margin plus the 122 lift.
    EXPECT_EQ(700 - (lifted.top + lifted.height), 138);
    // At `t` = 0 the card stands 40 further right than at its resting place, 624 against 584, and
    // a failed card is 135 high instead of 118.
    const CardBox failed = card_box(1000, 700, 0, 0, true);
    EXPECT_EQ(failed, (CardBox{624, 700 - 135 - 16, 400, 135}));
}

}  // namespace
}  // namespace vd::update
