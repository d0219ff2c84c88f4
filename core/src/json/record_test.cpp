/*
 * Pins down how structs map to JSON and back: the exact text written, the input accepted or
 * refused, and the values that absent keys take. The fixtures come first, each struct tied to its
 * keys by a constexpr free function, and one type instead has hand-written read and write code.
 * The tests then pass literal text to read and compare the result, or write a value and compare
 * the text. Several tests do both, so that a change on one side that the other does not follow
 * shows up.
 */
#include "json/record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace testrec {

enum class Corners { Square, Soft, Round };
// The parameter is unnamed, so no object is needed: the pointer's type alone selects the overload
// for Corners.
constexpr auto json_enum(const Corners*) {
    using enum Corners;
    return vd::json::names<Corners>({{Square, "Square"}, {Soft, "Soft"}, {Round, "Round"}});
}

// The defaults are not zero, so a member that was never read (4 and 10.0) can be told from one
// read as 0.
struct Inner {
    std::uint8_t lines = 4;
    float hz = 10.0f;
    bool operator==(const Inner&) const = default;
};
constexpr auto json_mapping(const Inner*) {
    using namespace vd::json;
    return record<Inner>("Inner", field("lines", &Inner::lines), field("hz", &Inner::hz));
}

// Holds one member for each kind of field under test. The defaulted comparison covers them all, so
// a member added here is compared by the round trip without further code.
struct Everything {
    std::string name;
    std::string folder;
    std::uint32_t version = 2;
    std::uint64_t big = 0;
    std::int64_t offset = -3;
    double precise = 0.25;
    bool on = true;
    Corners corners = Corners::Soft;
    std::optional<std::string> at;
    std::optional<std::uint32_t> hour;
    std::vector<std::string> recent;
    std::vector<Inner> inners;
    Inner inner;
    bool operator==(const Everything&) const = default;
};
// Absent keys read differently from the struct's defaults.
Everything everything_when_absent() {
    // Differs from a plain Everything in version alone, 1 against 2, which lets a test see which
    // of the two a read started from.
    Everything e;
    e.version = 1;
    return e;
}
constexpr auto json_mapping(const Everything*) {
    using namespace vd::json;
    // The order of the fields matters twice: it is the order of the keys in written text, and the
    // position of each element in the array form. Only name is required, so ["n"] is a complete
    // Everything.
    return record<Everything>("Everything", field("name", &Everything::name, required),
                              field("folder", &Everything::folder, path),
                              field("version", &Everything::version), field("big", &Everything::big),
                              field("offset", &Everything::offset), field("precise", &Everything::precise),
                              field("on", &Everything::on), field("corners", &Everything::corners),
                              field("at", &Everything::at, path), field("hour", &Everything::hour),
                              field("recent", &Everything::recent), field("inners", &Everything::inners),
                              field("inner", &Everything::inner))
        .when_absent(&everything_when_absent);
}

struct Pair {
    std::string name;
    std::string path;
    float delay = 0.0f;
};
constexpr auto json_mapping(const Pair*) {
    using namespace vd::json;
    // Flags combine with |, so path is both required and held to the stricter UTF-8 rule. As delay
    // is last and optional, the array form may have two elements or three.
    return record<Pair>("Pair", field("name", &Pair::name, vd::json::required),
                        field("path", &Pair::path, vd::json::required | vd::json::path),
                        field("delay", &Pair::delay));
}

// A type with a form of its own: a colour kept as "#rrggbb".
struct Rgb {
    // Red is in the highest of the three low bytes, as in the text: "#1a2b3c" is 0x1a2b3c.
    std::uint32_t value = 0;
    bool operator==(const Rgb&) const = default;
};

struct Swatch {
    std::string name;
    Rgb colour;
    std::vector<Rgb> more;
};
constexpr auto json_mapping(const Swatch*) {
    using namespace vd::json;
    return record<Swatch>("Swatch", field("name", &Swatch::name), field("colour", &Swatch::colour),
                          field("more", &Swatch::more));
}

}  // namespace testrec

// Must stand before anything reads or writes a Swatch, because a specialisation may not follow the
// first use that would instantiate the general template.
template <>
struct vd::json::Codec<testrec::Rgb> {
    static vd::Result<void> read(Reader& r, testrec::Rgb& out) {
        auto s = r.string();
        if (!s) return std::unexpected(s.error());
        // The length is tested first, so an empty string never reaches the index. Seven is '#' and
        // six digits; "blue" has four characters and is refused here.
        if (s->size() != 7 || (*s)[0] != '#') return r.error("expected #rrggbb");
        out.value = static_cast<std::uint32_t>(std::stoul(std::string(s->substr(1)), nullptr, 16));
        return {};
    }
    static void write(Writer& w, const testrec::Rgb& c) {
        // Room for '#', six digits and the closing NUL. The format pads with zeros, so 1 becomes
        // "#000001" and has the length that read asks for.
        char buf[8];
        std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(c.value));
        w.string(buf);
    }
};

namespace vd::json {
namespace {

using testrec::Corners;
using testrec::Everything;
using testrec::Inner;
using testrec::Pair;

TEST(JsonRecord, RoundTripsEveryFieldKindInBothLayouts) {
    Everything e;
    // Quote, backslash and tab must be escaped on the way out and restored on the way in; the two
    // bytes of the accented letter pass through unchanged.
    e.name = "quote \" backslash \\ tab \t caf\xC3\xA9";
    e.folder = "C:\\Games\\AC";
    // The integers sit at the ends of their ranges, where a detour through double or a narrower
    // type would change them.
    e.version = 4294967295u;
    e.big = UINT64_MAX;
    e.offset = INT64_MIN;
    // 0.1 has no exact binary form, so equality holds only if the text has enough digits to find
    // the same double again.
    e.precise = 0.1;
    e.on = false;
    e.corners = Corners::Round;
    e.at = "/home/x";
    e.recent = {"a", "", "b"};
    // Both ends of uint8_t, a negative zero and the largest finite float.
    e.inners = {Inner{0, -0.0f}, Inner{255, 3.4028235e38f}};
    e.inner = Inner{7, 1e-7f};
    for (Style style : {Style::Pretty, Style::Compact}) {
        auto text = write(e, style);
        ASSERT_TRUE(text);
        auto back = read<Everything>(*text);
        ASSERT_TRUE(back) << back.error().text << "\n" << *text;
        EXPECT_EQ(*back, e);
        // -0.0f equals 0.0f, so the comparison above would pass with the sign lost; signbit is
        // what notices it.
        EXPECT_TRUE(std::signbit(back->inners[0].hz));
    }
}

TEST(JsonRecord, WritesEveryKeyInDeclaredOrder) {
    Pair p{"engineer", "/opt/e", 5.0f};
    // No style is given, and the pretty layout is expected. The whole number 5 keeps its ".0".
    EXPECT_EQ(*write(p), "{\n  \"name\": \"engineer\",\n  \"path\": \"/opt/e\",\n  \"delay\": 5.0\n}");
    Everything e;
    // Members that still have their defaults are written as well: an empty optional as null, an
    // empty vector as [].
    EXPECT_EQ(
        *write(e, Style::Compact),
        R"({"name":"","folder":"","version":2,"big":0,"offset":-3,"precise":0.25,"on":true,)"
        R"("corners":"Soft","at":null,"hour":null,"recent":[],"inners":[],"inner":{"lines":4,"hz":10.0}})");
}

TEST(JsonRecord, AbsentKeysTakeTheWhenAbsentRecord) {
    // The same content as an object and as an array; what is left out must be filled in alike for
    // both.
    for (const char* text : {R"({"name":"n"})", R"(["n"])"}) {
        auto e = read<Everything>(text);
        ASSERT_TRUE(e) << text;
        // The 1 comes from everything_when_absent; the struct's own default would give 2.
        EXPECT_EQ(e->version, 1u);
        EXPECT_EQ(e->inner, Inner{});
        EXPECT_EQ(e->corners, Corners::Soft);
    }
    // A caller may give the absent values itself.
    Everything absent;
    absent.folder = "looked up now";
    auto e = read<Everything>(R"({"name":"n"})", absent);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->folder, "looked up now");
    // Here 2 is right: the caller's record is a plain Everything and takes the place of the
    // when_absent one, which would give 1.
    EXPECT_EQ(e->version, 2u);
    // A nested record starts from its own defaults, not the outer record's value.
    auto nested = read<Everything>(R"({"name":"n","inner":{"hz":2}})");
    // Only hz is in the text, so lines keeps Inner's 4. The 2 has no decimal point and still reads
    // as a float.
    EXPECT_EQ(nested->inner, (Inner{4, 2.0f}));
}

TEST(JsonRecord, ObjectAndArrayForms) {
    auto byPosition = read<Pair>(R"(["a","b",2.5])");
    ASSERT_TRUE(byPosition);
    EXPECT_EQ(byPosition->path, "b");
    EXPECT_EQ(byPosition->delay, 2.5f);
    // Trailing optional fields may be missing, so delay keeps its default.
    EXPECT_TRUE(read<Pair>(R"(["a","b"])"));
    EXPECT_FALSE(read<Pair>(R"(["a","b",1,2])"));  // surplus element
    EXPECT_FALSE(read<Pair>(R"(["a","b",])"));

    // The first declared required key is the one named.
    auto none = read<Pair>("{}");
    ASSERT_FALSE(none);
    // Both name and path are missing from {}, and the error must name the one declared first.
    EXPECT_NE(none.error().text.find("`name`"), std::string::npos) << none.error().text;
    auto short_array = read<Pair>(R"(["a"])");
    ASSERT_FALSE(short_array);
    // The one element fills name, which leaves path as the first required field without a value.
    EXPECT_NE(short_array.error().text.find("`path`"), std::string::npos) << short_array.error().text;

    // Unknown keys are skipped, even nested ones, but must be well-formed; case matters.
    EXPECT_TRUE(read<Pair>(R"({"Delay":"x","name":"a","more":{"deep":[1,[2]]},"path":"b"})"));
    EXPECT_FALSE(read<Pair>(R"({"name":"a","path":"b","more":[1,}})"));
    // An unknown key may repeat; a known one may not, even with the same value.
    EXPECT_TRUE(read<Pair>(R"({"x":1,"x":2,"name":"a","path":"b"})"));
    EXPECT_FALSE(read<Pair>(R"({"name":"a","path":"b","name":"a"})"));
}

TEST(JsonRecord, ScalarRules) {
    struct Case {
        std::string text;
        bool ok;
    };
    // Supplies the one required key beside the key under test, so a missing name cannot be what
    // fails a case.
    auto with = [](std::string key, std::string value) {
        return "{\"name\":\"n\",\"" + key + "\":" + value + "}";
    };
    // Integers must fit their type and have no fraction or exponent: 4294967296 is one more than
    // uint32_t holds, and 1e2 is refused although it is whole. "-0" is accepted for a signed field
    // and refused for an unsigned one. An enum is its exact name or an object with that name as
    // its single key and null as the value. Null suits optionals only. After the document a line
    // feed may follow, but no further text, and a byte-order mark before it is refused.
    const Case cases[] = {
        {with("version", "4294967295"), true},
        {with("version", "4294967296"), false},
        {with("version", "-0"), false},
        {with("version", "-1"), false},
        {with("version", "11.0"), false},
        {with("version", "1e2"), false},
        {with("version", "\"11\""), false},
        {with("version", "null"), false},
        {with("big", "18446744073709551615"), true},
        {with("offset", "-9223372036854775808"), true},
        {with("offset", "-0"), true},
        {with("offset", "1.5"), false},
        {with("inner", R"({"lines":255})"), true},
        {with("inner", R"({"lines":256})"), false},
        {with("inner", R"({"lines":4.0})"), false},
        {with("inner", R"({"lines":-1})"), false},
        {with("inner", R"({"hz":null})"), false},
        {with("inner", R"({"hz":"1"})"), false},
        {with("inner", "null"), false},
        {with("inner", "5"), false},
        {with("on", "1"), false},
        {with("on", "null"), false},
        {with("name", "null"), false},
        {with("folder", "\"\""), true},
        {with("corners", "\"Round\""), true},
        {with("corners", R"({"Round":null})"), true},
        {with("corners", "\"round\""), false},
        {with("corners", R"({"Round":1})"), false},
        {with("corners", R"({"Round":null,"Soft":null})"), false},
        {with("corners", "{}"), false},
        {with("corners", "0"), false},
        {with("at", "null"), true},
        {with("hour", "null"), true},
        {with("hour", "1.0"), false},
        {with("recent", "null"), false},
        {with("recent", "[1]"), false},
        {with("inners", "[[1,2.5],{\"lines\":3}]"), true},
        {with("inners", "[[1,2.5,3]]"), false},
        {"null", false},
        {"\"text\"", false},
        {"{\"name\":\"n\"}\n", true},
        {"{\"name\":\"n\"} x", false},
        {"\xEF\xBB\xBF{\"name\":\"n\"}", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read<Everything>(c.text).has_value(), c.ok) << c.text;
}

TEST(JsonRecord, FloatsReadAsF64ThenNearestF32) {
    // Dereferences the result without a test, so each number given here must be one that reads.
    auto hz = [](std::string number) { return read<Inner>("{\"hz\":" + number + "}")->hz; };
    EXPECT_EQ(hz("1"), 1.0f);
    // 1e39 fits a double but is beyond the largest float, about 3.4e38, so the step down to float
    // gives infinity and no error.
    EXPECT_EQ(hz("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(hz("-1e39"), -std::numeric_limits<float>::infinity());
    // Too large even for a double, and still read as infinity.
    EXPECT_EQ(hz("1e400"), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::signbit(hz("-0")));
    EXPECT_EQ(hz("0.1"), 0.1f);
    // An infinity has no JSON form: it is written as null, which does not read back.
    auto text = write(Inner{1, std::numeric_limits<float>::infinity()}, Style::Compact);
    EXPECT_EQ(*text, R"({"lines":1,"hz":null})");
    EXPECT_FALSE(read<Inner>(*text));
}

TEST(JsonRecord, RecordNameAppearsWhenTheTypeIsWrong) {
    // A boolean is neither the object nor the array form, so no field is reached and the error
    // names the record as a whole.
    auto e = read<Everything>("true");
    ASSERT_FALSE(e);
    EXPECT_NE(e.error().text.find("struct Everything"), std::string::npos) << e.error().text;
}

TEST(JsonRecord, InvalidPathFailsTheWriteOtherTextIsMadeLossy) {
    Pair p{"name \xFF", "/ok", 0.0f};
    // 0xFF cannot occur in UTF-8. In an ordinary string it is replaced by U+FFFD, the bytes EF BF
    // BD, and the write succeeds.
    EXPECT_EQ(*write(p, Style::Compact), "{\"name\":\"name \xEF\xBF\xBD\",\"path\":\"/ok\",\"delay\":0.0}");
    p.path = "/bad\xFF";
    EXPECT_EQ(write(p).error().text, "path contains invalid UTF-8 characters");
    Everything e;
    // 0xC3 begins a two-byte sequence that is cut off here. The path flag holds for an optional
    // string as it does for a plain one.
    e.at = "\xC3";
    EXPECT_EQ(write(e).error().text, "path contains invalid UTF-8 characters");
}

TEST(JsonRecord, TypesWithACodecOfTheirOwn) {
    // The codec serves the single field and the vector's elements alike.
    auto s = read<testrec::Swatch>(R"({"name":"dusk","colour":"#1a2b3c","more":["#000001"]})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->colour.value, 0x1a2b3cu);
    EXPECT_EQ(*write(*s, Style::Compact), R"({"name":"dusk","colour":"#1a2b3c","more":["#000001"]})");
    // Name is absent but not required, so the refusal can only come from the colour.
    EXPECT_FALSE(read<testrec::Swatch>(R"({"colour":"blue"})"));
}

TEST(JsonRecord, ListsAndTrees) {
    // Each element chooses its own form, so objects and arrays may be mixed in one list.
    auto list = read<std::vector<Pair>>(R"([{"name":"a","path":"b"},["c","d",1]])");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 2u);
    // The second element has no path, and one bad element fails the whole list.
    EXPECT_FALSE(read<std::vector<Pair>>(R"([{"name":"a","path":"b"},{"name":"c"}])"));

    auto tree = to_value(Pair{"a", "b", 1.5f});
    ASSERT_TRUE(tree);
    // The tree keeps a number as text, so the float is compared here in its written form.
    EXPECT_EQ(tree->find("delay")->number_text(), "1.5");
    auto back = from_value<Pair>(*tree);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "a");
}

}  // namespace
}  // namespace vd::json
