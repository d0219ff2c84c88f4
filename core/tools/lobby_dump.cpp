// lobby-dump <host[:port]>      asks that lobby host as the launcher does (no Steam account) and prints
//                               the servers it would list
// lobby-dump --body <file>      reads a saved answer instead
//
// The output is JSON: the count, the failure line (or null), the seconds taken, and the listings.

#include <chrono>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "json/writer.h"
#include "peers/lobby.h"
#include "platform/platform.h"

namespace {

void write_texts(vd::json::Writer& w, std::span<const vd::SharedText> texts) {
    w.begin_array();
    for (const auto& t : texts)
        w.string(t);
    w.end_array();
}

// Writes one server as an object, each key directly followed by its value. The braces around the
// unsigned fields make the compiler reject a field that could be negative; `timeleft` goes out as
// signed, so a value below zero keeps its sign.
void write_listing(vd::json::Writer& w, const vd::ac::Listing& l) {
    w.begin_object();
    w.key("ip");
    w.string(l.ip);
    w.key("port");
    w.integer(std::uint64_t{l.port});
    w.key("cport");
    w.integer(std::uint64_t{l.cport});
    w.key("tport");
    w.integer(std::uint64_t{l.tport});
    w.key("name");
    w.string(l.name);
    w.key("clients");
    w.integer(std::uint64_t{l.clients});
    w.key("maxclients");
    w.integer(std::uint64_t{l.maxclients});
    w.key("track");
    w.string(l.track);
    w.key("cars");
    write_texts(w, l.cars);
    w.key("session");
    w.integer(std::uint64_t{l.session});
    w.key("sessiontypes");
    w.begin_array();
    for (auto s : l.sessiontypes)
        w.integer(std::uint64_t{s});
    w.end_array();
    w.key("timeleft");
    w.integer(std::int64_t{l.timeleft});
    w.key("country");
    write_texts(w, l.country);
    w.key("pass");
    w.boolean(l.pass);
    w.key("pickup");
    w.boolean(l.pickup);
    w.end_object();
}

}  // namespace

int main(int argc, char** argv) {
    std::string_view first = argc > 1 ? argv[1] : "";
    bool from_file = first == "--body";
    // Takes one argument that does not start with "-", or "--body" with a file. "--body" alone
    // fails both tests and gets the usage line.
    if (!(argc == 2 && !first.starts_with("-")) && !(argc == 3 && from_file)) {
        std::fprintf(stderr, "usage: lobby-dump <host[:port]> | lobby-dump --body <file>\n");
        return 2;
    }

    auto started = std::chrono::steady_clock::now();
    vd::ac::LobbyResult result;
    if (from_file) {
        // Reads at most 64 MiB (64 << 20 bytes). A file that cannot be read ends the run with a
        // line on stderr and no JSON.
        auto body = vd::platform::read_file(argv[2], std::size_t{64} << 20);
        if (!body) {
            std::fprintf(stderr, "%s\n", body.error().text.c_str());
            return 1;
        }
        // Starts the clock again, so the seconds leave out reading the file and cover only making
        // sense of its content.
        started = std::chrono::steady_clock::now();
        auto servers = vd::ac::read_lobby_body(*body);
        // An answer without servers counts as a failure, so it gets a failure line in the JSON and
        // exit status 1.
        if (servers.servers.empty()) {
            result = vd::fail(vd::ac::no_servers_text(argv[2], *body, false));
        } else {
            result = std::move(servers);
        }
    } else {
        vd::ac::LobbyFetch fetch;
        fetch.hosts = {argv[1]};
        result = vd::ac::fetch_lobby(fetch);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    vd::json::Writer w;
    w.begin_object();
    w.key("count");
    // A failed result holds no servers to look at, so each use tests it first. The keys stay the
    // same either way: a failure prints count 0, cut false and an empty list.
    w.integer(std::uint64_t{result ? result->servers.size() : 0});
    w.key("cut");
    w.boolean(result && result->cut);
    w.key("failure");
    if (result) {
        w.null();
    } else {
        w.string(result.error().text);
    }
    w.key("seconds");
    w.number(seconds);
    w.key("servers");
    w.begin_array();
    if (result) {
        for (const auto& l : result->servers)
            write_listing(w, l);
    }
    w.end_array();
    w.end_object();
    // The text is complete only here, and nothing has reached stdout before, so a writer failure
    // leaves stdout empty.
    auto text = w.finish();
    if (!text) {
        std::fprintf(stderr, "%s\n", text.error().text.c_str());
        return 1;
    }
    std::fwrite(text->data(), 1, text->size(), stdout);
    std::fputc('\n', stdout);
    // A failed lobby answer still prints its JSON and then exits with 1; 2 is kept for wrong
    // arguments.
    return result ? 0 : 1;
}
