#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "http_stand_in.h"
#include "net/http.h"

namespace vd::net {
namespace {

using std::chrono::milliseconds;
using test::HttpStandIn;

// A client with the launcher's own limits unless the test sets others: an answer that comes is never cut
// short by a busy machine, and a test of a limit sets a short one where the server never answers in time.
HttpClient quick_client(HttpSettings settings = {}) {
    auto client = make_http_client(std::move(settings));
    EXPECT_TRUE(client) << client.error().text;
    return *client;
}

TEST(Http, LauncherClientNamesItselfAndReadsTheAnswer) {
    HttpStandIn server;
    server.serve("/m.json", 200, "{\"version\":\"0.5.6\"}", {{"X-Thing", "yes"}});
    auto client = build_http_client();
    ASSERT_TRUE(client) << client.error().text;
    auto answer = client->get(server.address("/m.json"));
    ASSERT_TRUE(answer) << answer.error().text;
    EXPECT_EQ(answer->head.status, 200);
    EXPECT_TRUE(answer->head.ok());
    EXPECT_EQ(answer->body, "{\"version\":\"0.5.6\"}");
    EXPECT_EQ(answer->head.header("x-thing"), "yes");
    EXPECT_EQ(answer->head.address, server.address("/m.json"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("User-Agent"), "Velodeck/0.5.5");

    // A client without a name of its own sends no User-Agent at all.
    auto plain = quick_client().get(server.address("/m.json"));
    ASSERT_TRUE(plain) << plain.error().text;
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].header("User-Agent"), std::nullopt);
}

TEST(Http, StatusTexts) {
    EXPECT_EQ(status_text(404), "404 Not Found");
    EXPECT_EQ(status_text(200), "200 OK");
    EXPECT_EQ(status_text(403), "403 Forbidden");
    EXPECT_EQ(status_text(599), "599 <unknown status code>");

    HttpStandIn server;
    auto answer = quick_client().get(server.address("/nothing-here"));
    ASSERT_TRUE(answer) << answer.error().text;
    EXPECT_EQ(status_text(answer->head.status), "404 Not Found");
}

TEST(Http, TimeLimitsOnTheHeadAndTheBody) {
    HttpStandIn server;
    server.serve_silent("/silent");
    server.serve_stalling("/stall", std::string(1000, 'x'), 100'000);
    server.serve_slowly("/slow", std::string(8, 'y'), 1, milliseconds(100));

    HttpSettings impatient;
    impatient.head_timeout = milliseconds(400);
    auto silent = quick_client(impatient).get(server.address("/silent"));
    ASSERT_FALSE(silent);
    EXPECT_EQ(silent.error(), (HttpFailure{HttpStage::Reach, "no answer within 400 ms"}));

    for (BodyClock clock : {BodyClock::FromStart, BodyClock::PerWait}) {
        HttpSettings settings;
        settings.body_clock = clock;
        settings.body_timeout = milliseconds(400);
        auto stalled = quick_client(settings).get(server.address("/stall"));
        ASSERT_FALSE(stalled);
        EXPECT_EQ(stalled.error().stage, HttpStage::Body) << stalled.error().text;
    }

    // A body that keeps coming but takes longer than the limit in all (eight pieces 100 ms apart against
    // 300 ms): fine while each wait is short, too slow when the whole body is bounded.
    HttpSettings per_wait;
    per_wait.body_clock = BodyClock::PerWait;
    auto slow = quick_client(per_wait).get(server.address("/slow"));
    ASSERT_TRUE(slow) << slow.error().text;
    EXPECT_EQ(slow->body, std::string(8, 'y'));
    HttpSettings from_start;
    from_start.body_timeout = milliseconds(300);
    auto whole = quick_client(from_start).get(server.address("/slow"));
    ASSERT_FALSE(whole);
    EXPECT_EQ(whole.error(), (HttpFailure{HttpStage::Body, "the answer took longer than 300 ms to arrive"}));
}

TEST(Http, TheHeadLimitHoldsAcrossRedirects) {
    HttpStandIn server;
    for (int i = 0; i < 4; ++i)
        server.redirect("/late" + std::to_string(i), server.address("/late" + std::to_string(i + 1)), 302,
                        milliseconds(2000));
    server.serve("/late4", 200, "too late");
    // Wide margins both ways, so a busy machine does not decide the outcome: one answer comes 3 s before
    // the limit, and however slow the machine the four together never come within it.
    HttpSettings settings;
    settings.head_timeout = milliseconds(5000);

    // Each answer comes well within the limit, the four together do not.
    auto chain = quick_client(settings).get(server.address("/late0"));
    ASSERT_FALSE(chain);
    EXPECT_EQ(chain.error(), (HttpFailure{HttpStage::Reach, "no answer within 5 s"}));
    EXPECT_LT(server.requests().size(), 4u);

    auto last_hop = quick_client(settings).get(server.address("/late3"));
    ASSERT_TRUE(last_hop) << last_hop.error().text;
    EXPECT_EQ(last_hop->body, "too late");
}

TEST(Http, AHeadLineTooLongToReadIsNamedAsSuch) {
    HttpStandIn server;
    server.serve("/long-head", 200, "x", {{"X-Padding", std::string(200'000, 'a')}});
    auto got = quick_client().get(server.address("/long-head"));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text, "the answer's head has a line too long to read");
}

TEST(Http, FollowsTenRedirectsAndNoMore) {
    HttpStandIn server;
    for (int i = 0; i < 10; ++i)
        server.redirect("/r" + std::to_string(i), server.address("/r" + std::to_string(i + 1)),
                        i % 2 ? 301 : 307);
    server.serve("/r10", 200, "ten");
    server.redirect("/r-1", server.address("/r0"));

    HttpSettings settings;
    auto ten = quick_client(settings).get(server.address("/r0"));
    ASSERT_TRUE(ten) << ten.error().text;
    EXPECT_EQ(ten->body, "ten");
    EXPECT_EQ(ten->head.address, server.address("/r10"));

    auto eleven = quick_client(settings).get(server.address("/r-1"));
    ASSERT_FALSE(eleven);
    EXPECT_EQ(eleven.error().text, "stopped after 10 redirects at " + server.address("/r9"));
}

// Web servers send a short page with a redirect: it is followed all the same, streamed or not, and its
// target still held to the address rule.
TEST(Http, FollowsARedirectThatCarriesAPage) {
    HttpStandIn server;
    HttpStandIn elsewhere("127.0.0.2");
    server.serve("/there", 200, "arrived");
    server.redirect("/moved", server.address("/there"), 302, milliseconds(0),
                    std::string(test::k_moved_page));
    server.redirect("/away", elsewhere.address("/"), 301, milliseconds(0), std::string(test::k_moved_page));

    auto whole = quick_client().get(server.address("/moved"));
    ASSERT_TRUE(whole) << whole.error().text;
    EXPECT_EQ(whole->head.status, 200);
    EXPECT_EQ(whole->body, "arrived");
    EXPECT_EQ(whole->head.address, server.address("/there"));

    std::string streamed;
    BodyStream stream;
    stream.sink = [&](std::string_view piece) -> Result<void> {
        streamed += piece;
        return {};
    };
    auto head = quick_client().get_streamed(server.address("/moved"), stream);
    ASSERT_TRUE(head) << head.error().text;
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(streamed, "arrived");

    auto refused = quick_client().get(server.address("/away"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              (HttpFailure{HttpStage::Reach, "refusing to follow a redirect to " + elsewhere.address("/") +
                                                 ": it is not HTTPS"}));
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST(Http, RefusesAddressesThePolicyForbidsWithoutContactingThem) {
    HttpStandIn server;
    HttpStandIn elsewhere("127.0.0.2");
    elsewhere.serve("/", 200, "not for you");
    const std::string target = "http://127.0.0.2:" + std::to_string(elsewhere.port()) + "/";
    server.redirect("/away", target);

    auto refused = quick_client().get(server.address("/away"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), (HttpFailure{HttpStage::Reach, "refusing to follow a redirect to " + target +
                                                                  ": it is not HTTPS"}));
    EXPECT_TRUE(elsewhere.requests().empty());

    auto first = quick_client().get(target);
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().text, "refusing to fetch " + target + ": it is not HTTPS");
    EXPECT_TRUE(elsewhere.requests().empty());

    // The lobby speaks plain http by design and opts out by name.
    HttpSettings lobby;
    lobby.policy = AddressPolicy::AnyHttp;
    auto followed = quick_client(lobby).get(server.address("/away"));
    ASSERT_TRUE(followed) << followed.error().text;
    EXPECT_EQ(followed->body, "not for you");
    auto other_scheme = quick_client(lobby).get("file:///etc/passwd");
    ASSERT_FALSE(other_scheme);
    EXPECT_EQ(other_scheme.error().text, "refusing to fetch file:///etc/passwd: it is not a web address");

    // An address with user information names its host after the "@": refused under either policy, as the
    // first address and as a redirect.
    const std::string hidden = "http://127.0.0.1:" + std::to_string(server.port()) +
                               "@127.0.0.2:" + std::to_string(elsewhere.port()) + "/";
    server.redirect("/hidden", hidden);
    for (const HttpSettings& settings : {HttpSettings{}, lobby}) {
        EXPECT_FALSE(quick_client(settings).get(hidden));
        EXPECT_FALSE(quick_client(settings).get(server.address("/hidden")));
    }
    EXPECT_EQ(elsewhere.requests().size(), 1u);
}

TEST(Http, StreamsBodiesWithinTheirLimit) {
    HttpStandIn server;
    server.serve("/build.exe", 200, std::string(20'000, 'b'));
    server.serve("/gone", 404, "missing page");

    std::string got;
    std::uint64_t last_progress = 0;
    BodyStream stream;
    stream.sink = [&](std::string_view piece) -> Result<void> {
        got += piece;
        return {};
    };
    stream.progress = [&](std::uint64_t received, std::optional<std::uint64_t> total) {
        last_progress = received;
        EXPECT_EQ(total, 20'000u);
    };
    auto head = quick_client().get_streamed(server.address("/build.exe"), stream);
    ASSERT_TRUE(head) << head.error().text;
    EXPECT_EQ(got, std::string(20'000, 'b'));
    EXPECT_EQ(last_progress, 20'000u);

    // Another answer than 2xx: its head comes back and its body never reaches the sink.
    got.clear();
    auto gone = quick_client().get_streamed(server.address("/gone"), stream);
    ASSERT_TRUE(gone) << gone.error().text;
    EXPECT_EQ(gone->status, 404);
    EXPECT_TRUE(got.empty());

    // A sink that fails, a stop, and a body over the limit all end the request with their reason.
    BodyStream full_disk;
    full_disk.sink = [](std::string_view) -> Result<void> { return fail("the disk is full"); };
    EXPECT_EQ(quick_client().get_streamed(server.address("/build.exe"), full_disk).error(),
              (HttpFailure{HttpStage::Body, "the disk is full"}));
    server.serve_silent("/silent");
    BodyStream stopped;
    stopped.stop = [] { return true; };
    EXPECT_EQ(quick_client().get_streamed(server.address("/silent"), stopped).error().text, "stopped");
    HttpSettings small;
    small.body_limit = 1000;
    auto large = quick_client(small).get(server.address("/build.exe"));
    ASSERT_FALSE(large);
    EXPECT_EQ(large.error(),
              (HttpFailure{HttpStage::Body, "the answer is larger than the 1000 bytes allowed"}));
}

#ifndef _WIN32
TEST(Http, RefusesACertificateNoAuthoritySigned) {
    HttpStandIn server("127.0.0.1", true);
    server.serve("/m.json", 200, "{}");
    auto answer = quick_client().get(server.address("/m.json"));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().stage, HttpStage::Reach);
    EXPECT_TRUE(server.requests().empty());
}
#endif

}  // namespace
}  // namespace vd::net
