// Feeds any bytes to the JSON reader, as a tree and as records. It must never crash, and whatever it
// accepts must read back the same after being written in either layout.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.h"

namespace fuzzrec {

enum class Mode { Off, Share, OnAir };
constexpr auto json_enum(const Mode*) {
    using enum Mode;
    return vd::json::names<Mode>({{Off, "Off"}, {Share, "Share"}, {OnAir, "OnAir"}});
}

struct Leaf {
    std::uint8_t lines = 4;
    float hz = 10.0f;
    Mode mode = Mode::Off;
    bool operator==(const Leaf&) const = default;
};
constexpr auto json_mapping(const Leaf*) {
    using namespace vd::json;
    return record<Leaf>("Leaf", field("lines", &Leaf::lines), field("hz", &Leaf::hz),
                        field("mode", &Leaf::mode));
}

struct Root {
    std::string name;
    std::uint32_t version = 2;
    std::uint64_t big = 0;
    std::int64_t offset = 0;
    double precise = 0.0;
    bool on = true;
    std::optional<std::string> at;
    std::vector<Leaf> leaves;
    std::vector<std::uint32_t> numbers;
    Leaf leaf;
    vd::json::Value anything;
    bool operator==(const Root&) const = default;
};
constexpr auto json_mapping(const Root*) {
    using namespace vd::json;
    return record<Root>(
        "Root", field("name", &Root::name, required), field("version", &Root::version),
        field("big", &Root::big), field("offset", &Root::offset), field("precise", &Root::precise),
        field("on", &Root::on), field("at", &Root::at, path), field("leaves", &Root::leaves),
        field("numbers", &Root::numbers), field("leaf", &Root::leaf), field("anything", &Root::anything));
}

// An infinity (a number too large for its type) is written as null, which the reader refuses: such a
// record cannot come back, by the format's own rules.
bool all_finite(const Root& r) {
    if (!std::isfinite(r.precise) || !std::isfinite(r.leaf.hz)) return false;
    for (const auto& l : r.leaves)
        if (!std::isfinite(l.hz)) return false;
    return true;
}

}  // namespace fuzzrec

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void round_trip_tree(std::string_view text) {
    auto tree = vd::json::parse(text);
    if (!tree) return;
    for (auto style : {vd::json::Style::Pretty, vd::json::Style::Compact}) {
        vd::json::Writer w(style);
        w.value(*tree);
        auto written = w.finish();
        check(written.has_value());
        auto again = vd::json::parse(*written);
        check(again.has_value() && *again == *tree);
    }
}

template <class T>
void round_trip_record(std::string_view text, bool (*finite)(const T&)) {
    auto rec = vd::json::read<T>(text);
    if (!rec || !finite(*rec)) return;
    for (auto style : {vd::json::Style::Pretty, vd::json::Style::Compact}) {
        auto written = vd::json::write(*rec, style);
        check(written.has_value());  // read text is valid UTF-8, so even the path writes
        auto again = vd::json::read<T>(*written);
        check(again.has_value() && *again == *rec);
    }
}

bool list_finite(const std::vector<fuzzrec::Root>& list) {
    for (const auto& r : list)
        if (!fuzzrec::all_finite(r)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    round_trip_tree(text);
    round_trip_record<fuzzrec::Root>(text, &fuzzrec::all_finite);
    round_trip_record<std::vector<fuzzrec::Root>>(text, &list_finite);
    return 0;
}
