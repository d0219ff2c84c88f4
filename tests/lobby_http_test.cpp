// The lobby client against a loopback stand-in: what it asks, in which order, and how each kind of answer,
// good, refused, hostile or endless, ends up as servers or one line.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/startup.h"
#include "peers/lobby.h"
#include "scripted_server.h"
#include "support/lobby_list.h"

namespace vd::ac {
namespace {

using namespace std::chrono_literals;
using test::ScriptedServer;
using test::StandInReply;

const std::string k_one_server = R"([{"ip":"1.2.3.4","cport":8081,"name":"One"}])";
const std::string k_remark =
    " answered with no servers \xE2\x80\x94 it lists them only for a signed-in Steam account, and none was "
    "found "
    "here";

LobbyFetch fetch_from(std::vector<std::string> hosts, std::optional<std::string> steam_id = std::nullopt) {
    LobbyFetch f;
    f.hosts = std::move(hosts);
    if (steam_id) {
        f.steam_account = [id = *steam_id]() -> std::optional<SteamUser> {
            return SteamUser{id, "racer", "Racer"};
        };
    }
    // Generous for a loaded machine, short enough that a fault shows within a minute.
    f.http.head_timeout = 30s;
    f.http.body_timeout = 30s;
    f.http.total_timeout = 60s;
    return f;
}

std::string refused_host() {
    return "127.0.0.1:" + std::to_string(test::closed_port());
}

TEST(LobbyFetch, AsksTheHostsInOrderUntilOneHasServers) {
    ScriptedServer first, second;
    second.answer({.body = k_one_server});

    // The first refuses the connection: the second's servers, no failure.
    auto got = fetch_lobby(fetch_from({refused_host(), second.host()}));
    ASSERT_TRUE(got) << got.error().text;
    ASSERT_EQ(got->servers.size(), 1u);
    EXPECT_EQ(got->servers[0].name, "One");

    // A good first host: the second is never asked.
    first.answer({.body = k_one_server});
    std::size_t asked = second.request_count();
    EXPECT_TRUE(fetch_lobby(fetch_from({first.host(), second.host()})));
    EXPECT_EQ(second.request_count(), asked);

    // A first host without usable servers counts as failed too.
    first.answer({.body = R"([{"ip":"","cport":1}])"});
    EXPECT_TRUE(fetch_lobby(fetch_from({first.host(), second.host()})));
    EXPECT_EQ(second.request_count(), asked + 1);

    // Both fail: only the last host's line.
    second.answer({.status = 503, .body = "busy"});
    got = fetch_lobby(fetch_from({refused_host(), second.host()}));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text, second.host() + ": 503 Service Unavailable");

    auto refused = refused_host();
    got = fetch_lobby(fetch_from({second.host(), refused}));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text, refused + ": could not connect");
}

TEST(LobbyFetch, BodyWithoutServersBecomesOneLineInBothWordings) {
    ScriptedServer lobby;
    const std::string h = lobby.host();
    struct Case {
        StandInReply reply;
        std::string with_account, without;
    };
    const std::vector<Case> cases = {
        {{.body = "ERROR,no,servers", .content_type = "text/plain"},
         h + ": no \xE2\x80\x94 servers",
         h + ": no \xE2\x80\x94 servers"},
        {{.body = "ERROR,"}, h + ": ", h + ": "},
        {{.body = "[]"}, h + " answered with no servers", h + k_remark},
        {{.body = R"([{"ip":"a"},{"cport":5}])"}, h + " answered with no servers", h + k_remark},
        {{.body = "[ nope"}, h + " answered with no servers", h + k_remark},
        {{.body = k_one_server + " trailing"}, h + " answered with no servers", h + k_remark},
        {{.body = std::string(201, 'x')}, h + " answered with no servers", h + k_remark},
        {{.body = std::string(100'000, '[')}, h + " answered with no servers", h + k_remark},
        {{.status = 404, .body = k_one_server}, h + ": 404 Not Found", h + ": 404 Not Found"},
        {{.status = 599, .body = k_one_server},
         h + ": 599 <unknown status code>",
         h + ": 599 <unknown status code>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.body.substr(0, 40));
        lobby.answer(c.reply);
        auto with = fetch_lobby(fetch_from({h}, "76561198000000001"));
        ASSERT_FALSE(with);
        EXPECT_EQ(with.error().text, c.with_account);
        auto without = fetch_lobby(fetch_from({h}));
        ASSERT_FALSE(without);
        EXPECT_EQ(without.error().text, c.without);
    }

    // Only a 2xx answer is read; a redirect is not followed but told by its status.
    lobby.answer({.status = 302, .body = k_one_server});
    auto redirected = fetch_lobby(fetch_from({h}));
    ASSERT_FALSE(redirected);
    EXPECT_EQ(redirected.error().text, h + ": 302 Found");
}

TEST(LobbyFetch, RequestCarriesThePathTheAgentAndOnlyAPlainSteamId) {
    ScriptedServer lobby;
    lobby.answer({.body = k_one_server});
    ASSERT_TRUE(fetch_lobby(fetch_from({lobby.host()}, "76561198000000001")));
    ASSERT_TRUE(fetch_lobby(fetch_from({lobby.host()})));
    ASSERT_TRUE(fetch_lobby(fetch_from({lobby.host()}, "7656&admin=1")));
    auto seen = lobby.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].target, "/lobby.ashx/list?guid=76561198000000001");
    EXPECT_EQ(seen[1].target, "/lobby.ashx/list");
    EXPECT_EQ(seen[2].target, "/lobby.ashx/list");
    EXPECT_EQ(seen[0].user_agent, "Zuzidav Edoda Zedoraze");
    EXPECT_THAT(seen[0].accept_encoding, testing::HasSubstr("gzip"));
}

TEST(LobbyFetch, NineThousandServersArriveGzippedWholeAndInOrder) {
    auto list = bench::make_lobby_list(9000, 3);
    ScriptedServer lobby;
    lobby.answer({.body = list.body, .gzip = true});
    auto got = fetch_lobby(fetch_from({lobby.host()}));
    ASSERT_TRUE(got) << got.error().text;
    ASSERT_EQ(got->servers.size(), list.kept_names.size());
    for (std::size_t i = 0; i < got->servers.size(); ++i)
        ASSERT_EQ(got->servers[i].name, list.kept_names[i]) << i;
    EXPECT_GT(list.kept_names.size(), 8000u);
}

TEST(LobbyFetch, MillionsOfListingsInASmallGzipStayWithinTheBounds) {
    // About 63 MB of the smallest usable listings, under the 64 MiB body limit, gzipped to a few hundred KB.
    const std::string one = R"({"ip":"a","cport":1},)";
    std::string body = "[";
    body.reserve(3'000'000 * one.size() + 32);
    for (int i = 0; i < 3'000'000; ++i)
        body += one;
    body += R"({"ip":"a","cport":1}])";
    ScriptedServer lobby;
    lobby.answer({.body = std::move(body), .gzip = true});
    // The server compresses all of it before its answer's head, and the reading takes seconds too: on a
    // busy machine either may take many times what it takes on an idle one, so only a hang meets a limit.
    auto fetch = fetch_from({lobby.host()});
    fetch.http.head_timeout = fetch.http.body_timeout = 300s;
    fetch.http.total_timeout = 600s;
    auto got = fetch_lobby(fetch);
    ASSERT_TRUE(got) << got.error().text;
    EXPECT_EQ(got->servers.size(), k_lobby_max_servers);
    EXPECT_TRUE(got->cut);
    EXPECT_LE(got->bytes, k_lobby_max_bytes);
}

TEST(LobbyFetch, LeavingEndsAFetchInTheMiddleOfItsAnswer) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The whole leaving, in a process of its own: the program's workers are asked to end while a fetch
    // is reading a never-ending answer, and the process then exits as the launcher does. A worker left
    // running into the exit would be a failure of the sanitizers, or the wait's.
    EXPECT_EXIT(
        {
            bool ended = false;
            {
                ScriptedServer lobby;
                lobby.answer({.drip_every = 20ms, .drip_forever = true});
                std::optional<Receiver<LobbyResult>> slot;
                start_lobby_fetch(slot, fetch_from({lobby.host()}));
                const auto started = std::chrono::steady_clock::now();
                while (lobby.request_count() == 0 && std::chrono::steady_clock::now() - started < 10s)
                    std::this_thread::sleep_for(5ms);
                slot.reset();  // the page is gone with the window
                ended = app::end_workers();
            }
            std::exit(ended ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

TEST(LobbyFetch, HostileAnswersEndInOneLineEach) {
    ScriptedServer lobby;
    const std::string h = lobby.host();
    auto small_cap = fetch_from({h});
    small_cap.http.body_limit = std::uint64_t{1} << 20;

    // Larger than the cap, plain and as a gzip bomb.
    lobby.answer({.body = std::string((std::size_t{1} << 20) + 1, ' ')});
    auto got = fetch_lobby(small_cap);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text, h + ": the answer is larger than the 1048576 bytes allowed");
    lobby.answer({.body = "[" + std::string(std::size_t{32} << 20, ' ') + "]", .gzip = true});
    got = fetch_lobby(small_cap);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text, h + ": the answer is larger than the 1048576 bytes allowed");

    // A declared length above the cap fails before the body; one the body falls short of is cut short.
    lobby.answer({.body = k_one_server, .declared_length = std::size_t{1} << 40});
    got = fetch_lobby(fetch_from({h}));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text, h + ": the answer is larger than the 67108864 bytes allowed");
    lobby.answer({.body = k_one_server, .declared_length = k_one_server.size() + 100});
    got = fetch_lobby(fetch_from({h}));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text, h + ": the answer was cut short");

    // Bytes that keep coming, slowly enough never to stall: the deadline ends it.
    lobby.answer({.drip_every = 20ms, .drip_forever = true});
    auto short_deadline = fetch_from({h});
    short_deadline.http.total_timeout = 300ms;
    auto started = std::chrono::steady_clock::now();
    got = fetch_lobby(short_deadline);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text, h + ": the request took longer than 300 ms");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);

    // A slow but finished drip is an answer.
    lobby.answer({.body = k_one_server, .drip_every = 2ms, .drip_bytes = 4});
    EXPECT_TRUE(fetch_lobby(fetch_from({h})));
}

TEST(LobbyFetch, StopFlagEndsADrippingFetch) {
    ScriptedServer lobby;
    lobby.answer({.drip_every = 20ms, .drip_forever = true});
    std::atomic<bool> stop{false};
    auto fetch = fetch_from({lobby.host()});
    fetch.http.stop = [&stop] { return stop.load(); };
    LobbyResult got;
    auto started = std::chrono::steady_clock::now();
    std::thread worker([&] { got = fetch_lobby(fetch); });
    while (lobby.request_count() == 0 && std::chrono::steady_clock::now() - started < 10s)
        std::this_thread::sleep_for(5ms);
    stop = true;
    worker.join();
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text, lobby.host() + ": stopped");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST(LobbyFetch, StartsOneWorkerPerSlotAndSendsOneResult) {
    ScriptedServer lobby;
    lobby.answer({.body = k_one_server, .delay = 100ms});
    std::optional<Receiver<LobbyResult>> slot;
    start_lobby_fetch(slot, fetch_from({lobby.host()}));
    ASSERT_TRUE(slot);
    start_lobby_fetch(slot, fetch_from({lobby.host()}));  // already fetching: dropped
    auto result = slot->receive();
    ASSERT_TRUE(result);
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->servers.front().ip, "1.2.3.4");
    EXPECT_FALSE(slot->receive());  // one message, then the channel ends
    EXPECT_EQ(lobby.request_count(), 1u);
}

}  // namespace
}  // namespace vd::ac
