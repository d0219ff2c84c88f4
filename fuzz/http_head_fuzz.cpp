// Feeds any bytes, cut into lines, to the reader of an answer's head. It must never crash; it keeps at
// most its bound of header lines, a status of three digits at most, header names and values without
// surrounding spaces, and ends only a head whose status is 200 or more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/http.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
bool spaced(std::string_view text) {
    return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    vd::net::HeadSoFar head;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
        rest.remove_prefix(line.size());
        const bool was_done = head.done;
        if (!vd::net::take_head_line(head, line)) {
            check(head.headers.size() == vd::net::k_max_head_lines);
            break;
        }
        check(head.headers.size() <= vd::net::k_max_head_lines);
        check(head.status >= 0 && head.status < 1000);
        if (head.done && !was_done) check(head.status >= 200);
        for (const vd::net::HttpHeader& header : head.headers)
            check(!spaced(header.name) && !spaced(header.value) &&
                  header.name.find(':') == std::string::npos);
    }
    return 0;
}
