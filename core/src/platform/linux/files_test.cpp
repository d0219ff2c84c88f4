/*
 * Exercises the file functions on real files in temporary folders, with the states a Linux system
 * can put them in: links, pipes, read-only files, size limits and killed processes. Many tests
 * list the folder afterwards, so a forgotten temporary file shows up as an extra entry.
 * Hard-to-reach states are made on purpose: a child gives up root, a file size limit acts as a
 * full disk, and forked children supply dead process ids and interrupted saves. The size limit
 * holds for the whole process, so it is put back before an assertion can leave the test.
 */
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "platform/fake/temp_folder.h"
#include "platform/mapped_file.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::platform {
namespace {

// Searches by the display name, since a listing comes in no fixed order. The pointer leads into
// `entries` and is good only while that vector stays alive and unchanged.
const FolderEntry* find(const std::vector<FolderEntry>& entries, std::string_view name) {
    auto it =
        std::find_if(entries.begin(), entries.end(), [&](const FolderEntry& e) { return e.name == name; });
    return it == entries.end() ? nullptr : &*it;
}

// Runs `check` as an ordinary user, in a child process that gives up root for the unprivileged "nobody"
// (root passes every permission check). Gives what `check` says went wrong ("" for nothing), or nothing
// when no such process can be had.
std::optional<std::string> as_ordinary_user(const std::function<std::string()>& check) {
    if (::geteuid() != 0) return check();
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        // The user id goes last: once it is given up, the process may no longer change its groups.
        // Exit code 77 tells the parent that the check could not be made.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(77);
        // The check works on the child's copy of memory, so nothing it sets reaches the parent;
        // only its text does, through the pipe.
        const std::string said = check();
        if (said == "skip") ::_exit(77);
        (void)!::write(pipe_ends[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    // The parent has closed its own write end, so reading ends when the child does. Reading comes
    // before waiting, or a child with more text than the pipe holds would block forever.
    std::string said;
    char buffer[256];
    for (ssize_t n; child > 0 && (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return std::nullopt;
    // A child ended by a signal is a failed check, not a missing one, so it must not turn into a
    // skip.
    if (!WIFEXITED(status)) return "the check stopped abnormally";
    if (WEXITSTATUS(status) == 77) return std::nullopt;
    return said;
}

TEST(Files, ListingTellsOwnKindFromFollowedKind) {
    TempFolder temp;
    temp.write("real/inside.txt", "x");
    temp.write("file.txt", "12345");
    ASSERT_EQ(::symlink((temp / "real").c_str(), (temp / "linked").c_str()), 0);
    ASSERT_EQ(::symlink((temp / "file.txt").c_str(), (temp / "file-link").c_str()), 0);
    // The target is never made: the link itself is found, but following it fails, which gives
    // Other as its own kind and Missing as the followed one.
    ASSERT_EQ(::symlink((temp / "nowhere").c_str(), (temp / "dangling").c_str()), 0);

    auto entries = list_folder(temp.path());
    ASSERT_TRUE(entries) << entries.error().text;
    ASSERT_EQ(entries->size(), 5u);
    // The lighter listing takes a plain entry's kind from the directory record and looks further
    // only at links and unknown types. Both ways have to agree on every kind in the table below.
    auto kinds = list_folder(temp.path(), Listing::Kinds);
    ASSERT_TRUE(kinds);
    ASSERT_EQ(kinds->size(), 5u);

    struct Want {
        const char* name;
        FileKind own;
        FileKind followed;
        bool link;
    };
    for (const Want& want : {Want{"real", FileKind::Folder, FileKind::Folder, false},
                             Want{"file.txt", FileKind::File, FileKind::File, false},
                             Want{"linked", FileKind::Other, FileKind::Folder, true},
                             Want{"file-link", FileKind::Other, FileKind::File, true},
                             Want{"dangling", FileKind::Other, FileKind::Missing, true}}) {
        const FolderEntry* e = find(*entries, want.name);
        ASSERT_NE(e, nullptr) << want.name;
        EXPECT_EQ(e->own_kind, want.own) << want.name;
        EXPECT_EQ(e->kind, want.followed) << want.name;
        EXPECT_EQ(e->is_link, want.link) << want.name;
        const FolderEntry* light = find(*kinds, want.name);
        ASSERT_NE(light, nullptr) << want.name;
        EXPECT_EQ(light->own_kind, want.own) << want.name;
        EXPECT_EQ(light->kind, want.followed) << want.name;
        // The single-path functions answer the same two questions, one without following a link
        // and one following it, so they are held to the same table.
        EXPECT_EQ(own_file_kind(temp / want.name), want.own) << want.name;
        EXPECT_EQ(file_kind(temp / want.name), want.followed) << want.name;
    }

    // A scan that walks real folders only must not be led into a linked one.
    std::vector<std::string> own_folders;
    for (const auto& e : *entries) {
        if (e.own_kind == FileKind::Folder) own_folders.push_back(e.name);
    }
    EXPECT_EQ(own_folders, std::vector<std::string>{"real"});

    const FolderEntry* file = find(*entries, "file.txt");
    EXPECT_EQ(file->size, 5u);
    struct stat st;
    ASSERT_EQ(::stat((temp / "file.txt").c_str(), &st), 0);
    // Whole seconds are scaled to nanoseconds before the rest is added: 2 s and 5 ns make
    // 2,000,000,005.
    EXPECT_EQ(file->modified_ns, st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec);
    // A link that can be followed reports its target's size, here the 5 bytes of file.txt, not the
    // length of the path stored in the link.
    EXPECT_EQ(find(*entries, "file-link")->size, 5u);
}

TEST(Files, NamesThatAreNotUtf8ComeBackWithReplacementCharacters) {
    TempFolder temp;
    // The byte E9 opens a three-byte UTF-8 sequence, but a dot follows, so it stands alone as
    // invalid and is shown as U+FFFD, which is EF BF BD in UTF-8.
    temp.write("caf\xE9.txt", "");
    auto entries = list_folder(temp.path());
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].name, "caf\xEF\xBF\xBD.txt");
    // The name as the system spells it still leads to the file.
    EXPECT_EQ((*entries)[0].raw_name, "caf\xE9.txt");
    // The display name would lead to a different file that does not exist, so paths are built from
    // raw_name.
    EXPECT_TRUE(read_file(join(temp.path(), (*entries)[0].raw_name)));
    EXPECT_EQ(file_info(temp / "caf\xE9.txt")->raw_name, "caf\xE9.txt");
}

// Opening a pipe waits for a writer that may never come: it is opened without waiting and, like a device,
// never read.
TEST(Files, PipesAndDevicesAreNeverRead) {
    TempFolder temp;
    ASSERT_TRUE(temp.make_pipe("data.acd"));
    const std::string pipe = temp / "data.acd";
    // The pipe has no writer. The non-blocking open returns at once, and the kind is then checked
    // on the open descriptor before a byte is read.
    EXPECT_EQ(read_file(pipe).error().text, pipe + ": not a plain file");
    EXPECT_EQ(read_file("/dev/zero").error().text, "/dev/zero: not a plain file");
    EXPECT_FALSE(copy_file(pipe, temp / "copy"));
    // The source is checked before the target is opened, so a refused copy does not even leave an
    // empty file.
    EXPECT_EQ(file_kind(temp / "copy"), FileKind::Missing);
    EXPECT_EQ(file_kind(pipe), FileKind::Other);
}

TEST(Files, FailuresNameThePathAndTheSystemReason) {
    TempFolder temp;
    const std::string missing = temp / "missing";
    EXPECT_EQ(read_file(missing).error().text, missing + ": No such file or directory");
    EXPECT_EQ(list_folder(missing).error().text, missing + ": No such file or directory");
    // Linux lets a folder be opened for reading, so this refusal comes from the check of its kind
    // after the open.
    EXPECT_FALSE(read_file(temp.path()));
    EXPECT_FALSE(file_info(missing));
    EXPECT_EQ(file_kind(""), FileKind::Missing);
    // The explicit length keeps the NUL inside the string. Passed on as a C string it would end
    // after "a" and write a file of that name.
    EXPECT_FALSE(write_file(std::string("a\0b", 3), "x"));
}

TEST(Files, ReadStopsAtTheLimit) {
    TempFolder temp;
    const std::string path = temp.write("ten", "0123456789");
    // The limit is inclusive: ten bytes pass at 10, while at 9 the size alone is enough to refuse
    // before reading.
    EXPECT_EQ(read_file(path, 10).value(), "0123456789");
    EXPECT_FALSE(read_file(path, 9));
    // Files whose size the system does not know in advance are bounded while reading.
    EXPECT_FALSE(read_file("/proc/self/maps", 16));
}

TEST(Files, ReplaceSwapsTheWholeFileAndKeepsItsMode) {
    TempFolder temp;
    const std::string path = temp.write("settings.json", "old");
    // The replacement is a new file, whose mode would otherwise come from 0666 and the umask.
    // Starting from 0600 shows that the old mode is carried over.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(replace_file(path, "new content"));
    EXPECT_EQ(read_file(path).value(), "new content");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(list_folder(temp.path())->size(), 1u);
    // A file that is not there yet is simply made.
    ASSERT_TRUE(replace_file(temp / "fresh", "x"));
    EXPECT_EQ(read_file(temp / "fresh").value(), "x");
}

TEST(Files, ReplaceLeavesTheOldFileWholeWhenTheWriteFails) {
    TempFolder temp;
    const std::string path = temp.write("settings.json", "the old, complete settings");
    // A size limit on files this process writes: the new content cannot be written past 8 bytes, as on a
    // full disk.
    ::signal(SIGXFSZ, SIG_IGN);
    // Passing the limit normally ends the process with SIGXFSZ; with that ignored, the write fails
    // with EFBIG instead. Only the soft limit is lowered, so it can be raised again.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The first write stores 8 bytes, the next one, with 4088 left, fails, and the temporary file
    // is removed before the error is returned.
    auto result = replace_file(path, std::string(4096, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);

    ASSERT_FALSE(result);
    // The file being saved is named, not the temporary one.
    EXPECT_EQ(result.error().text, path + ": File too large");
    EXPECT_EQ(read_file(path).value(), "the old, complete settings");
    auto entries = list_folder(temp.path());
    ASSERT_EQ(entries->size(), 1u) << "the half-written file was left behind";
}

TEST(Files, ReplaceRefusesAFileThisUserMayNotWrite) {
    TempFolder temp;
    // The check may run as another user, who has to be able to create files in this folder.
    ASSERT_EQ(::chmod(temp.path().c_str(), 0777), 0);
    const std::string path = temp / "video.ini";
    auto failure = as_ordinary_user([&]() -> std::string {
        if (!write_file(path, "[VIDEO]\nFULLSCREEN=1\n")) return "skip";  // the folder is out of reach
        if (::chmod(path.c_str(), 0444) != 0) return "no chmod";
        // A rename needs write access to the folder only, which this user has, so it would succeed
        // here. The refusal has to come from asking about the file itself first.
        auto refused = replace_file(path, "changed");
        if (refused) return "a read-only file was replaced";
        if (refused.error().text != path + ": Permission denied") return "said " + refused.error().text;
        if (read_file(path).value_or("") != "[VIDEO]\nFULLSCREEN=1\n") return "the file changed";
        if (list_folder(temp.path())->size() != 1) return "a file was left behind";
        // The same user and path succeed once the write bit is back, which pins the earlier
        // refusal on the file's mode.
        if (::chmod(path.c_str(), 0644) != 0) return "no chmod";
        if (!replace_file(path, "changed")) return "a writable file was refused";
        return "";
    });
    if (!failure) GTEST_SKIP() << "no ordinary user to run as";
    EXPECT_EQ(*failure, "");
}

TEST(Files, ASaveRemovesWhatSavesByGoneProcessesLeftBehind) {
    TempFolder temp;
    const std::string path = temp.write("config.json", "old");
    // A process id that is surely gone: a child that has ended and been waited for.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    // An ended child keeps its process id until it is waited for, and would still count as alive
    // when probed.
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone);
    // The parent process is alive and is not this one, so its file is spared by the probe for a
    // live owner and not by the comparison with our own id.
    const std::string live = std::to_string(::getppid());
    // Only the first two may go: both name config.json and a dead owner, with and without the
    // leading dot. The others have a live owner, belong to another file, or end in "x" where a
    // number is due.
    for (std::string name : {".config.json.new-" + dead + "-3", "config.json.new-" + dead + "-0",
                             ".config.json.new-" + live + "-1", ".other.json.new-" + dead + "-1",
                             ".config.json.new-" + dead + "-x"})
        temp.write(name, "half");

    ASSERT_TRUE(replace_file(path, "new"));
    EXPECT_EQ(read_file(path).value(), "new");
    const auto entries = list_folder(temp.path());
    ASSERT_TRUE(entries);
    std::vector<std::string> names;
    for (const FolderEntry& e : *entries)
        names.push_back(e.name);
    std::sort(names.begin(), names.end());
    std::vector<std::string> kept = {".config.json.new-" + dead + "-x", ".config.json.new-" + live + "-1",
                                     ".other.json.new-" + dead + "-1", "config.json"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(names, kept);
}

// A saving process killed at any moment leaves the file whole, the old content or the new, and what it
// left behind goes at the next save.
TEST(Files, SavesKilledAtAnyMomentLeaveTheFileWholeAndTheirLeftoversGo) {
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "a child forked under ThreadSanitizer, which keeps a thread of its own, saves nothing";
#endif
    TempFolder temp;
    // Half a megabyte makes each save long enough for a kill to land in the middle of it.
    constexpr std::size_t k_size = 512 << 10;
    // Each save is filled with a single letter, chosen by its number: 1 and 27 both give "b".
    // Neighbouring saves therefore differ in every filler byte.
    const auto content = [](int n) { return std::string(k_size, static_cast<char>('a' + n % 26)) + "#end"; };
    // The length catches a cut file, the end mark a missing tail, and the search a mixture of two
    // saves: the first byte unlike text[0] must be the "#" at k_size.
    const auto whole = [&](const std::string& text) {
        return text.size() == k_size + 4 && text.ends_with("#end") &&
               text.find_first_not_of(text[0], 0) == k_size;
    };
    const std::string path = temp.write("config.json", content(0));
    int caught = 0;
    // Rounds go on until a few saves were caught in the middle: a loaded machine may need many more.
    for (int round = 0; round < 400 && caught < 5; ++round) {
        // The parent waits on this pipe until the child's first save is done, so the kill cannot
        // come before saving has begun.
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t saver = ::fork();
        if (saver == 0) {
            ::close(started[0]);
            for (int n = 1; n < 100'000; ++n) {
                (void)replace_file(path, content(n));
                if (n == 1) (void)!::write(started[1], "s", 1);  // saving in earnest now
            }
            ::_exit(0);
        }
        ASSERT_GT(saver, 0);
        ::close(started[1]);
        char said = 0;
        (void)!::read(started[0], &said, 1);
        ::close(started[0]);
        ::usleep(static_cast<useconds_t>(round * 977 % 5000));  // a different moment of a save each time
        ::kill(saver, SIGKILL);
        // Besides collecting the child, this frees its process id, so that a later save sees the
        // owner of the leftover as gone.
        ASSERT_EQ(::waitpid(saver, nullptr, 0), saver);
        auto text = read_file(path);
        ASSERT_TRUE(text) << text.error().text;
        ASSERT_TRUE(whole(*text)) << "round " << round << ": " << text->size() << " bytes";
        // A later save removes this one's leftovers, so they are counted now.
        const auto entries = list_folder(temp.path());
        ASSERT_TRUE(entries);
        // One entry is config.json itself; a second one is a temporary file whose save was killed
        // before its rename.
        caught += entries->size() > 1;
    }
    EXPECT_GT(caught, 0) << "no save was caught in the middle";

    // The last round's leftover has had no later save to remove it, so this one must, and
    // config.json has to be alone afterwards.
    ASSERT_TRUE(replace_file(path, "saved"));
    const auto entries = list_folder(temp.path());
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].name, "config.json");
    EXPECT_EQ(read_file(path).value(), "saved");
}

TEST(Files, NewFileThatCannotBeWrittenWholeIsRemoved) {
    TempFolder temp;
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // A new file is written directly under its final name, so without the removal an 8-byte
    // new.ini would stay behind. Here the folder must end up empty, not with one entry.
    auto result = create_new_file(temp / "new.ini", std::string(4096, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);

    ASSERT_FALSE(result);
    EXPECT_NE(result.error().text.find("File too large"), std::string::npos) << result.error().text;
    EXPECT_TRUE(list_folder(temp.path())->empty()) << "the half-written file was left behind";
}

TEST(Files, ReplaceOverAFolderFailsAndLeavesNothingBehind) {
    TempFolder temp;
    temp.write("target/keep.txt", "k");
    // A folder does not count as an old file to check, so the new content is written out in full
    // and only the rename fails. The temporary file must still be removed.
    EXPECT_FALSE(replace_file(temp / "target", "x"));
    EXPECT_EQ(list_folder(temp.path())->size(), 1u);
    EXPECT_EQ(read_file(temp / "target/keep.txt").value(), "k");
}

TEST(Files, CopyOntoItselfKeepsTheContent) {
    TempFolder temp;
    const std::string path = temp.write("a.ini", "content");
    ASSERT_EQ(::symlink(path.c_str(), (temp / "alias.ini").c_str()), 0);
    // The target is compared with the source by device and inode before it is emptied. Comparing
    // the path texts would miss the link, and emptying first would lose the content.
    EXPECT_FALSE(copy_file(path, path));
    EXPECT_FALSE(copy_file(path, temp / "alias.ini"));
    EXPECT_EQ(read_file(path).value(), "content");
    ASSERT_TRUE(copy_file(path, temp / "b.ini"));
    EXPECT_EQ(read_file(temp / "b.ini").value(), "content");
}

TEST(Files, FoldersRenamesAndRemoval) {
    TempFolder temp;
    ASSERT_TRUE(create_folders(temp / "a/b/c"));
    ASSERT_TRUE(create_folders(temp / "a/b/c"));  // already there is fine
    EXPECT_EQ(file_kind(temp / "a/b/c"), FileKind::Folder);
    temp.write("plain", "");
    // "plain" already exists, which creating folders passes over at that level; the next level
    // then fails because its parent is not a folder.
    EXPECT_FALSE(create_folders(temp / "plain/sub"));

    const std::string from = temp.write("from", "1");
    const std::string to = temp.write("to", "2");
    ASSERT_TRUE(rename_replacing(from, to));
    EXPECT_EQ(read_file(to).value(), "1");
    EXPECT_EQ(file_kind(from), FileKind::Missing);
    ASSERT_TRUE(remove_file(to));
    // Removing a file that is already gone is reported as a failure, not taken as done.
    EXPECT_FALSE(remove_file(to));
}

TEST(LinuxFiles, AMappedFileKeepsItsBytesWhenReplacedAndTellsWhenWrittenInPlace) {
    TempFolder temp;
    const std::string path = temp.write("face.ttf", "the face's bytes");
    auto mapped = MappedFile::open(path, 1024);
    ASSERT_TRUE(mapped) << mapped.error().text;
    EXPECT_EQ(mapped->view(), "the face's bytes");
    EXPECT_FALSE(mapped->changed());
    mapped->let_go_of_pages();  // read again when touched
    EXPECT_EQ(mapped->view(), "the face's bytes");

    // Replaced by a rename, as packages are updated: the old file's bytes stay mapped.
    ASSERT_TRUE(replace_file(path, "another face"));
    // The rename gives the name to another file, while the mapping holds on to the one it was
    // opened with. So nothing has changed as far as this mapping is concerned.
    EXPECT_EQ(mapped->view(), "the face's bytes");
    EXPECT_FALSE(mapped->changed());

    // Shortened in place: said, so that nothing reads past the new end.
    auto in_place = MappedFile::open(path, 1024);
    ASSERT_TRUE(in_place);
    // write_file empties and refills the very file that is mapped: 12 bytes become 5, and the
    // length taken at opening no longer holds.
    ASSERT_TRUE(write_file(path, "short"));
    EXPECT_TRUE(in_place->changed());

    MappedFile moved = std::move(*mapped);
    EXPECT_EQ(moved.view(), "the face's bytes");
    // The move hands the mapping over, so the source must be left empty and not refer to the same
    // bytes.
    EXPECT_TRUE(mapped->empty());

    temp.write("empty.ttf", "");
    temp.make_folder("folder");
    ASSERT_TRUE(temp.make_pipe("pipe.ttf"));
    // Four paths with no bytes to map: nothing there, a file of length zero, a folder and a pipe
    // without a writer, on which opening must not wait. The error has to start with the path in
    // each case.
    for (const std::string& bad :
         {temp / "missing.ttf", temp / "empty.ttf", temp / "folder", temp / "pipe.ttf"}) {
        auto refused = MappedFile::open(bad, 1024);
        ASSERT_FALSE(refused) << bad;
        EXPECT_TRUE(refused.error().text.starts_with(bad + ": ")) << refused.error().text;
    }
    // The file now holds the 5 bytes of "short", one more than allowed.
    EXPECT_FALSE(MappedFile::open(path, 4));  // larger than the limit
}

}  // namespace
}  // namespace vd::platform
