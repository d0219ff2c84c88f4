#include <gtest/gtest.h>

#include <string>

#include "http_stand_in.h"
#include "platform/fake/temp_folder.h"
#include "platform/hash.h"
#include "platform/platform.h"
#include "update/check.h"
#include "update/install.h"

namespace vd::update {
namespace {

using platform::TempFolder;
using test::HttpStandIn;

// Differs from the old launcher's script in `Install`, so reading the file back tells which of the
// two builds is in place.
const std::string k_build = "#!/bin/sh\necho new\n";

std::string digest_of(std::string_view bytes) {
    return platform::sha256_hex(bytes).value();
}

// The answer is taken without waiting, so `check_for_update` has to send its message and ask for
// its one repaint before it returns. Any message other than `Looked` makes `std::get` throw, which
// fails the test.
Looked look_at(const std::string& address) {
    auto [sender, receiver] = channel<UpdateMessage>();
    int repaints = 0;
    check_for_update(address, sender, [&] { ++repaints; });
    EXPECT_EQ(repaints, 1);
    auto got = receiver.try_receive();
    EXPECT_TRUE(got);
    return std::get<Looked>(got.value());
}

TEST(UpdateCheck, ReadsTheManifestOrSaysWhyNot) {
    HttpStandIn server;
    server.serve("/m.json", 200,
                 R"({"version": "0.5.6", "windows": {"url": "https://a/b", "sha256": "00"}})");
    // The same key twice: the manifest is refused as a whole instead of one of the two versions
    // being picked.
    server.serve("/broken.json", 200, R"({"version": "0.5.6", "version": "0.5.7"})");

    const Looked found = look_at(server.address("/m.json"));
    ASSERT_TRUE(found.manifest) << found.manifest.error();
    EXPECT_EQ(found.manifest->version, "0.5.6");
    EXPECT_EQ(server.requests().at(0).header("User-Agent"), "Velodeck/0.5.5");

    // Moved, as web servers say it: a redirect with a short page of its own.
    server.redirect("/moved.json", server.address("/m.json"), 302, {}, std::string(test::k_moved_page));
    const Looked moved = look_at(server.address("/moved.json"));
    ASSERT_TRUE(moved.manifest) << moved.manifest.error();
    EXPECT_EQ(moved.manifest->version, "0.5.6");

    EXPECT_EQ(look_at(server.address("/none.json")).manifest.error(), "the site answered 404 Not Found");
    EXPECT_TRUE(look_at(server.address("/broken.json"))
                    .manifest.error()
                    .starts_with("the update manifest is not readable: "));

    // The host named is the one asked, here the override's.
    const std::uint16_t closed = [] {
        HttpStandIn gone;
        return gone.port();
    }();
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(closed) + "/m.json";
    EXPECT_TRUE(look_at(nowhere).manifest.error().starts_with("could not reach 127.0.0.1: "))
        << look_at(nowhere).manifest.error();
}

// `launcher` is built from `temp`, so `temp` has to stay declared above it.
struct Install {
    TempFolder temp;
    HttpStandIn server;
    std::string launcher = temp / "velodeck";

    Install() { temp.write("velodeck", "#!/bin/sh\necho old\n"); }

    // Reads `launcher` at the call, so a test can point it elsewhere first. The result is the
    // launcher's path, or the error text.
    std::expected<std::string, std::string> run(std::string url, std::string sha256) {
        return install_build(Download{std::move(url), std::move(sha256), 0}, InstallTarget{launcher, {}});
    }
    // Holds when the old bytes are still there and neither a partial download nor a backup lies
    // beside them. The names are fixed, so it says nothing about a test that moved `launcher`.
    bool untouched() const {
        return platform::read_file(launcher).value() == "#!/bin/sh\necho old\n" &&
               platform::file_kind(temp / "velodeck.downloading") == platform::FileKind::Missing &&
               platform::file_kind(temp / "velodeck.previous") == platform::FileKind::Missing;
    }
};

TEST(UpdateInstall, AMatchingBuildTakesTheLaunchersPlace) {
    // A checksum in capitals, or with a line break after it as in the second case, still has to
    // match.
    std::string upper = digest_of(k_build);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Straight, or through a redirect with a page of its own as web servers send one.
    for (const auto& [written, path] :
         {std::pair{upper, "/b"}, std::pair{digest_of(k_build) + "\n", "/latest"}}) {
        Install in;
        // A backup from an earlier update is already there; the launcher being replaced now must
        // take its place.
        in.temp.write("velodeck.previous", "an older build");
        in.server.serve("/b", 200, k_build);
        in.server.redirect("/latest", in.server.address("/b"), 302, {}, std::string(test::k_moved_page));
        auto done = in.run(in.server.address(path), written);
        ASSERT_TRUE(done) << done.error();
        EXPECT_EQ(*done, in.launcher);
        EXPECT_EQ(platform::read_file(in.launcher).value(), k_build);
        EXPECT_EQ(platform::read_file(in.temp / "velodeck.previous").value(), "#!/bin/sh\necho old\n");
        EXPECT_EQ(platform::file_kind(in.temp / "velodeck.downloading"), platform::FileKind::Missing);
    }
}

TEST(UpdateInstall, AWrongChecksumWritesNothing) {
    Install in;
    in.server.serve("/b", 200, k_build);
    // Dropping the first digit leaves 63 of the 64, which no digest can equal. The message quotes
    // it as given.
    const std::string short_one = digest_of(k_build).substr(1);
    EXPECT_EQ(
        in.run(in.server.address("/b"), short_one).error(),
        "the download does not match its checksum — expected " + short_one + ", got " + digest_of(k_build));
    EXPECT_TRUE(in.untouched());
}

TEST(UpdateInstall, RefusesWhatItMustNotFetch) {
    Install in;
    // Another loopback address: plain HTTP is accepted from the fixture's own server but refused
    // from this one.
    HttpStandIn elsewhere("127.0.0.2");
    elsewhere.serve("/b", 200, k_build);
    const std::string foreign = elsewhere.address("/b");
    EXPECT_EQ(in.run(foreign, digest_of(k_build)).error(),
              "refusing a download that is not HTTPS: " + foreign);

    in.server.redirect("/moved", foreign);
    EXPECT_TRUE(in.run(in.server.address("/moved"), digest_of(k_build))
                    .error()
                    .starts_with("could not reach the download: "));
    // Covers both attempts above: neither the direct address nor the redirect led to a request
    // there.
    EXPECT_TRUE(elsewhere.requests().empty());

    EXPECT_EQ(in.run(in.server.address("/none"), digest_of(k_build)).error(),
              "the download answered 404 Not Found");
    EXPECT_EQ(InstallTarget{}.launcher, std::nullopt);
    EXPECT_EQ(install_build(Download{in.server.address("/b"), "", 0}, InstallTarget{}).error(),
              "cannot tell where the launcher is");
    EXPECT_TRUE(in.untouched());
}

TEST(UpdateInstall, ABuildPastTheCapStopsPartWay) {
    Install in;
    // One byte over the limit, the smallest build that has to be refused. The error is the cut-off
    // one, not the checksum one, so the cap acts during the download.
    in.server.serve("/huge", 200, std::string(k_build_limit + 1, 'x'));
    auto done = in.run(in.server.address("/huge"), std::string(64, '0'));
    ASSERT_FALSE(done);
    EXPECT_TRUE(done.error().starts_with("the download stopped part way: ")) << done.error();
    EXPECT_TRUE(in.untouched());
}

TEST(UpdateInstall, AFailedLastStepLeavesTheOldLauncher) {
    Install in;
    in.server.serve("/b", 200, k_build);
    const std::string folder = in.temp / "launcher-folder";
    in.temp.write("launcher-folder/inside", "x");
    // The launcher's path now names a folder with a file in it, which a file cannot be renamed
    // over. Download and checksum succeed and the last step alone fails.
    in.launcher = folder;
    auto done = in.run(in.server.address("/b"), digest_of(k_build));
    ASSERT_FALSE(done);
    EXPECT_TRUE(done.error().starts_with("could not put the new build in place: ")) << done.error();
    EXPECT_EQ(platform::read_file(folder + "/inside").value(), "x");
    EXPECT_EQ(platform::file_kind(in.temp / "launcher-folder.downloading"), platform::FileKind::Missing);
}

}  // namespace
}  // namespace vd::update
