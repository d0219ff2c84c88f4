/*
 * Forges archives in memory, well-formed or lying in chosen fields, and checks what the reader
 * makes of them. The name tests call the free functions directly; the archive tests open a buffer
 * or a file, look at the entries and then drain them through `read_all`. That helper turns both
 * contents and failures into one string, so a single comparison covers either outcome. Bytes given
 * to `open_buffer` are not copied, so a test keeps its string alive as long as the archive.
 */
#include "zip/archive.h"

#include <gtest/gtest.h>

#include "platform/fake/temp_folder.h"
#include "zip/zip_forge.h"

namespace vd::zip {
namespace {

using Parts = std::optional<std::vector<std::string>>;

// Compares the whole component list, so a name that is refused (none) stays distinct from one that
// leads to the top itself: "" gives an empty list. In "a/../b" the ".." takes back "a" and leaves
// "b"; in "a/../../b" the second ".." has nothing left to take back. "console" passes because only
// the complete word "con" is a device. The name with a NUL needs its explicit length of 3, or the
// view would stop at "a".
TEST(ZipNames, SafeRelativePaths) {
    const struct {
        std::string_view name;
        Parts want;
    } cases[] = {
        {"abc/ui/ui_car.json", std::vector<std::string>{"abc", "ui", "ui_car.json"}},
        {"abc\\data.acd", std::vector<std::string>{"abc", "data.acd"}},
        {"a//./b/", std::vector<std::string>{"a", "b"}},
        {"a/../b", std::vector<std::string>{"b"}},
        {"a/../../b", std::nullopt},
        {"../evil", std::nullopt},
        {"..\\evil", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"\\\\server\\share\\x", std::nullopt},
        {"C:/Windows/x.dll", std::nullopt},
        {"c:x", std::nullopt},
        {"file.txt:stream", std::nullopt},
        {std::string_view("a\0b", 3), std::nullopt},
        {"skins/CON/x.dds", std::nullopt},
        {"nul.txt", std::nullopt},
        {"com7", std::nullopt},
        {"console/x", std::vector<std::string>{"console", "x"}},
        {".../x", std::nullopt},
        {"a. /x", std::nullopt},
        {"", std::vector<std::string>{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safe_relative_path(c.name), c.want) << c.name;
}

TEST(ZipNames, Utf8ElseCodePage437) {
    EXPECT_EQ(decode_entry_name("caf\xC3\xA9/x"), "caf\xC3\xA9/x");
    // 0x82 is é and 0xE1 is ß in the old DOS code page.
    EXPECT_EQ(decode_entry_name("caf\x82/gro\xE1"), "caf\xC3\xA9/gro\xC3\x9F");
    // A lone 0xFF is never valid UTF-8; in code page 437 it is the no-break space, U+00A0, which
    // is C2 A0 in UTF-8.
    EXPECT_EQ(decode_entry_name("\xFF"), "\xC2\xA0");
}

// Drains one entry in pieces of at most `chunk` bytes. Failures come back as text, "open: " or
// "error: " in front, and the bytes read before an error are dropped. A read of 0 is the only good
// end, so content is returned only after the size and checksum have been checked.
std::string read_all(const Archive& archive, std::size_t index, std::size_t chunk = 8192) {
    auto reader = archive.open(index);
    if (!reader) return "open: " + reader.error().text;
    std::string out;
    std::string buffer(chunk, '\0');
    for (;;) {
        auto got = reader->read(buffer);
        if (!got) return "error: " + got.error().text;
        if (*got == 0) return out;
        out.append(buffer.data(), *got);
    }
}

TEST(ZipArchive, ReadsEntriesAndTheirFacts) {
    std::string big(100000, 'x');
    // Every seventh byte gets a letter (a, h, o, …), a pattern that repeats only after 182 bytes,
    // so a lost or misplaced piece shows up in the comparison.
    for (std::size_t i = 0; i < big.size(); i += 7)
        big[i] = static_cast<char>('a' + i % 26);
    std::string bytes = forge::archive({
        {.name = "Abc/"},
        {.name = "Abc/ui/ui_car.json", .data = "{\"name\":\"A\"}"},
        {.name = "Abc/big.kn5", .data = big, .deflate = true},
        {.name = "Abc/link", .data = "../../etc", .symlink = true},
    });
    auto archive = Archive::open_buffer(bytes);
    ASSERT_TRUE(archive) << archive.error().text;
    ASSERT_EQ(archive->size(), 4u);
    EXPECT_TRUE(archive->entry(0).is_folder);
    EXPECT_EQ(archive->entry(1).name, "Abc/ui/ui_car.json");
    EXPECT_EQ(archive->entry(2).size, big.size());
    EXPECT_FALSE(archive->entry(2).is_link);
    EXPECT_TRUE(archive->entry(3).is_link);
    EXPECT_EQ(read_all(*archive, 1), "{\"name\":\"A\"}");
    EXPECT_EQ(read_all(*archive, 2), big);
    // A new reader starts the same entry over. 100,000 is not a multiple of 3, so the content also
    // ends on a partly filled buffer.
    EXPECT_EQ(read_all(*archive, 2, 3), big);
}

TEST(ZipArchive, EntriesThatLieAboutThemselvesFail) {
    std::string data(20000, 'q');
    // Each entry lies about one thing only: the last two keep the true CRC-32 of their 20,000
    // bytes, so just the declared size is wrong.
    std::string bytes = forge::archive({
        {.name = "bad-crc", .data = "hello", .crc = 1234u},
        {.name = "bad-crc-deflated", .data = data, .deflate = true, .crc = 99u},
        {.name = "longer", .data = data, .deflate = true, .declared_size = 100u},
        {.name = "shorter", .data = data, .deflate = true, .declared_size = 30000u},
    });
    auto archive = Archive::open_buffer(bytes);
    ASSERT_TRUE(archive) << archive.error().text;
    EXPECT_EQ(read_all(*archive, 0), "error: Invalid checksum");
    EXPECT_EQ(read_all(*archive, 1), "error: Invalid checksum");
    // A deflated entry that unpacks beyond its size: its stream is damaged.
    EXPECT_EQ(read_all(*archive, 2),
              "error: its compressed data is damaged, so the archive cannot be installed");
    EXPECT_EQ(read_all(*archive, 3), "error: File is smaller than its declared uncompressed size");
    // The entry declares 30,000 bytes, over the limit of 100.
    EXPECT_FALSE(archive->read_whole(3, 100));
}

TEST(ZipArchive, OpensFilesAndRefusesWhatIsNoArchive) {
    platform::TempFolder temp;
    std::string good = temp.write("pack.zip", forge::archive({{.name = "a.txt", .data = "a"}}));
    auto archive = Archive::open_file(good);
    ASSERT_TRUE(archive) << archive.error().text;
    // A failed read becomes "?", which cannot equal the expected "a".
    EXPECT_EQ(archive->read_whole(0, 10).value_or("?"), "a");

    std::string text = temp.write("notes.zip", "just some words, no archive at all");
    auto refused = Archive::open_file(text);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().text.starts_with(text + ": ")) << refused.error().text;
    EXPECT_FALSE(Archive::open_file(temp / "missing.zip"));
    std::string whole = forge::archive({{.name = "a.txt", .data = std::string(5000, 'a')}});
    // The directory and the end record stand last. Of these 5,108 bytes the first half stops
    // inside the entry's stored data, so neither is there.
    EXPECT_FALSE(Archive::open_buffer(std::string_view(whole).substr(0, whole.size() / 2)));
}

// The names come straight from the directory, up to the limit, whatever the archive declares beyond it.
TEST(ZipNames, TheFirstNamesOfTheDirectoryAndTheCountDeclared) {
    // From 65,535 entries on, the forge puts the real count in a zip64 record and 0xFFFF in the
    // plain end record, so 100,000 can only have come from the zip64 one.
    std::vector<forge::Entry> many(100'000);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i].name = "f/" + std::to_string(i);
    // 0xE9 followed by nothing is not valid UTF-8, so it is read as code page 437's Θ, U+0398. The
    // stub case below puts 18 bytes in front, which leaves each stored offset 18 too small.
    const std::string small = forge::archive({{.name = "a.txt", .data = "a"}, {.name = "b/\xE9"}});
    const struct {
        std::string_view what;
        std::string bytes;
        std::size_t limit;
        std::vector<std::string> names;
        std::uint64_t declared;
    } cases[] = {
        {"plain", small, 10, {"a.txt", "b/\u0398"}, 2},
        {"behind a stub", "MZ a program first" + small, 10, {"a.txt", "b/\u0398"}, 2},
        {"cut at the limit", small, 1, {"a.txt"}, 2},
        {"zip64's count", forge::archive(many), 3, {"f/0", "f/1", "f/2"}, 100'000},
    };
    for (const auto& c : cases) {
        auto names = read_entry_names_of_buffer(c.bytes, c.limit);
        ASSERT_TRUE(names) << c.what << ": " << names.error().text;
        EXPECT_EQ(names->names, c.names) << c.what;
        EXPECT_EQ(names->declared, c.declared) << c.what;
    }
    // Nothing at all, plain text, a start without a directory, and the 22-byte end record alone,
    // pointing to a directory that is not there. All give the same text, with no path since these
    // are buffers.
    for (std::string_view broken :
         {std::string_view(), std::string_view("no archive at all"), std::string_view(small).substr(0, 40),
          std::string_view(small).substr(small.size() - 22)})
        EXPECT_EQ(read_entry_names_of_buffer(broken, 10), fail("Not a zip archive")) << broken.size();

    platform::TempFolder temp;
    auto from_file = read_entry_names(temp.write("pack.zip", small), 10);
    ASSERT_TRUE(from_file) << from_file.error().text;
    EXPECT_EQ(from_file->names.size(), 2u);
    EXPECT_TRUE(read_entry_names(temp / "missing.zip", 10).error().text.starts_with(temp / "missing.zip: "));
}

}  // namespace
}  // namespace vd::zip
