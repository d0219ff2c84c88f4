#pragma once

// What the app's tests share: a machine that outlives them and a small catalogue.

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/intake.h"
#include "games/assetto_corsa/content/catalogue.h"
#include "platform/fake/fake_os.h"

namespace vd::app {

// The workers a test starts (content scan, machine check) are not waited for, as in the launcher, so the
// machine they ask must outlive the test the way the real one outlives the window.
inline platform::FakeOs& lasting_fake_os() {
    static auto* machines = new std::vector<std::unique_ptr<platform::FakeOs>>;
    static std::mutex lock;
    std::lock_guard hold(lock);
    return *machines->emplace_back(std::make_unique<platform::FakeOs>());
}

// Takes the drops' answers, as frames would, until every dropped path has been read; false if that took
// more than a minute.
inline bool take_every_drop(DroppedContent& dropped) {
    for (int i = 0; i < 6000 && !dropped.scans.empty(); ++i) {
        take_install_answers(dropped);
        if (!dropped.scans.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return dropped.scans.empty();
}

// Two cars and two layouts, the second of a circuit with named layouts, in a game folder never read.
inline ac::Catalogue two_cars_two_layouts() {
    ac::Catalogue c;
    c.cars.resize(2);
    c.cars[0].id = "abarth500";
    c.cars[1].id = "ks_mazda_mx5";
    c.tracks.resize(2);
    c.tracks[0].id = "magione";
    c.tracks[1].id = "spa";
    c.tracks[1].layout = "gp";
    c.game_folder = "/games/ac";
    return c;
}

}  // namespace vd::app
