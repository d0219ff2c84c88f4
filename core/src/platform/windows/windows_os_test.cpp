/*
 * Exercises the real Windows platform layer against the live registry, environment, file system
 * and process table. The same executable also serves as the program being started: a
 * namespace-scope initializer reads VD_TEST_CHILD before main and, when it is set, plays that part
 * and ends the process, so a child never reaches the tests. Parent and child share no memory, so
 * the tests learn what happened from a report file, the process snapshot or the child's
 * disappearance.
 */
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/windows/process.h"
#include "platform/windows/wide.h"

namespace vd::platform {
namespace {

using namespace std::chrono_literals;

// The test program doubles as the program the tests start: with VD_TEST_CHILD set it plays a part and
// ends before any test runs.
//  - "report:<file>": writes its arguments, VD_TEST_VALUE and its working folder to <file>.
//  - "window": shows a window and ends when it is asked to close.
LRESULT CALLBACK child_window(HWND window, UINT message, WPARAM w, LPARAM l) {
    // A close request reaches DefWindowProcW, which destroys the window and so brings WM_DESTROY
    // here. Without the quit message the loop in play_window would wait on and the process would
    // outlive its window.
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, w, l);
}

[[noreturn]] void play_window() {
    WNDCLASSW type{};
    type.lpfnWndProc = child_window;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"velodeck-test-child";
    RegisterClassW(&type);
    // The style lacks WS_VISIBLE and nothing shows the window later, so it takes messages without
    // appearing on the desktop.
    if (!CreateWindowExW(0, type.lpszClassName, L"child", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                         type.hInstance, nullptr))
        ExitProcess(3);
    MSG message;
    // GetMessageW returns 0 for the quit message and -1 on an error; comparing with > 0 ends the
    // loop on both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    ExitProcess(0);
}

[[noreturn]] void play_report(const std::string& file) {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::string text;
    // Starts at 1 to leave out the program name. The brackets keep empty arguments and boundaries
    // visible: "a b" and "" become [a b][].
    for (int i = 1; i < count; ++i)
        text.append("[").append(win::narrow(argv[i])).append("]");
    text.append("|").append(real_os().env("VD_TEST_VALUE").value_or("<none>"));
    text.append("|").append(real_os().working_folder());
    ExitProcess(write_file(file, text) ? 0 : 4);
}

// Runs during static initialization. "report:" has 7 characters, hence substr(7). An unknown part
// exits with 5 instead of falling through, since a child that ran the tests would start children
// of its own.
const bool g_child_played = [] {
    auto part = real_os().env("VD_TEST_CHILD");
    if (!part) return false;
    if (*part == "window") play_window();
    if (part->starts_with("report:")) play_report(part->substr(7));
    ExitProcess(5);
}();

// Sets a registry string for one test and puts back what was there before.
class RegistryValue {
  public:
    RegistryValue(std::wstring key, std::wstring name, std::wstring text)
        : key_(std::move(key)), name_(std::move(name)) {
        DWORD size = 0;
        // With no buffer this only asks for the size in bytes. It fails when the value is absent
        // or not REG_SZ, which leaves saved_ empty.
        if (RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                         &size) == ERROR_SUCCESS) {
            // One spare character beyond the reported size: 8 bytes give 5 characters, so the
            // second call is offered 10 bytes. The padding is cut at the first null afterwards.
            std::wstring old(size / sizeof(wchar_t) + 1, L'\0');
            size = static_cast<DWORD>(old.size() * sizeof(wchar_t));
            RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str(), RRF_RT_REG_SZ, nullptr, old.data(),
                         &size);
            old.resize(old.find(L'\0'));
            saved_ = old;
        }
        set(text);
    }
    ~RegistryValue() {
        if (saved_) {
            set(*saved_);
        } else {
            // Nothing was saved, so the value is removed; the key that set may have created stays.
            RegDeleteKeyValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str());
        }
    }
    // A copy would restore the same value a second time, perhaps over a newer one.
    RegistryValue(const RegistryValue&) = delete;
    RegistryValue& operator=(const RegistryValue&) = delete;

  private:
    void set(const std::wstring& text) {
        // The size is in bytes and counts the terminator: "abc" is (3 + 1) * 2 = 8. A missing key
        // is created by this call.
        LSTATUS status = RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str(), REG_SZ, text.c_str(),
                                         static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        // ADD_FAILURE records the failure without returning, so it can be used from a constructor
        // and a destructor.
        if (status != ERROR_SUCCESS)
            ADD_FAILURE() << "cannot write the registry: " << win::error_text(status);
    }

    std::wstring key_;
    std::wstring name_;
    std::optional<std::wstring> saved_;
};

TEST(WindowsOs, RegistryGivesSteamsFolder) {
    TempFolder temp;
    // The accented letter makes the path differ between UTF-8 and UTF-16, so a wrong conversion
    // shows in the comparisons.
    const std::string steam = temp.make_folder("Program Files (x86)/Stéam");
    RegistryValue value(L"Software\\Valve\\Steam", L"SteamPath", win::widen(steam));
    RegistryValue number_as_text(L"Software\\Velodeck-test", L"Empty", L"");

    Os& os = real_os();
    EXPECT_EQ(os.registry_text("HKCU\\Software\\Valve\\Steam", "SteamPath"), steam);
    EXPECT_EQ(os.registry_text("HKEY_CURRENT_USER\\Software\\Valve\\Steam", "SteamPath"), steam);
    EXPECT_EQ(os.steam_folder(), steam);
    EXPECT_FALSE(os.registry_text("HKCU\\Software\\Valve\\Steam", "NoSuchValue"));
    // A value that exists but holds empty text is reported like an absent one.
    EXPECT_FALSE(os.registry_text("HKCU\\Software\\Velodeck-test", "Empty"));
    EXPECT_FALSE(os.registry_text("HKCR\\Software\\Valve\\Steam", "SteamPath"));
    EXPECT_FALSE(os.registry_text("nonsense", "SteamPath"));
    // Only text values: a number is no path.
    DWORD number = 7;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Velodeck-test", L"Number", REG_DWORD, &number,
                              sizeof number),
              ERROR_SUCCESS);
    EXPECT_FALSE(os.registry_text("HKCU\\Software\\Velodeck-test", "Number"));
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Velodeck-test");
}

TEST(WindowsOs, KnownFoldersAndMachineFacts) {
    Os& os = real_os();
    auto roaming = os.known_folder(KnownFolder::RoamingData);
    auto local = os.known_folder(KnownFolder::LocalData);
    auto documents = os.known_folder(KnownFolder::Documents);
    ASSERT_TRUE(roaming && local && documents);
    EXPECT_EQ(roaming, os.env("APPDATA"));
    EXPECT_EQ(local, os.env("LOCALAPPDATA"));
    EXPECT_NE(documents, roaming);
    EXPECT_EQ(file_kind(*documents), FileKind::Folder);

    EXPECT_TRUE(os.own_executable().ends_with("\\core_tests.exe")) << os.own_executable();
    EXPECT_EQ(file_kind(os.own_executable()), FileKind::File);
    EXPECT_EQ(os.process_id(), GetCurrentProcessId());
    // Bit 0 stands for A, so C is 1 << 2 = 4.
    EXPECT_NE(os.drive_mask() & (1u << ('C' - 'A')), 0u);

    TempFolder temp;
    std::wstring saved(MAX_PATH, L'\0');
    saved.resize(GetCurrentDirectoryW(MAX_PATH, saved.data()));
    ASSERT_TRUE(SetCurrentDirectoryW(win::widen(temp.path()).c_str()));
    EXPECT_EQ(os.working_folder(), temp.path());
    // The current folder belongs to the whole process, and Windows does not delete a folder in
    // such use, so it is put back before temp goes out of scope.
    SetCurrentDirectoryW(saved.c_str());

    SetEnvironmentVariableW(L"VD_TEST_TEXT", L"gr\u00fc\u00dfe");
    SetEnvironmentVariableW(L"VD_TEST_EMPTY", L"");
    // The literal is split because a hex escape takes in every hex digit that follows, and "e" is
    // one.
    EXPECT_EQ(os.env("VD_TEST_TEXT"),
              "gr\xC3\xBC\xC3\x9F"
              "e");
    EXPECT_EQ(os.env("vd_test_text"),
              "gr\xC3\xBC\xC3\x9F"
              "e");
    // Set but empty must stay distinct from never set, which gives no value at all.
    EXPECT_EQ(os.env("VD_TEST_EMPTY"), "");
    EXPECT_FALSE(os.env("VD_TEST_NEVER_SET"));
    SetEnvironmentVariableW(L"VD_TEST_TEXT", nullptr);
    SetEnvironmentVariableW(L"VD_TEST_EMPTY", nullptr);
}

TEST(WindowsOs, CommandLinesHandArgumentsOverUnchanged) {
    struct Case {
        std::vector<std::string> args;
        const wchar_t* line;
    };
    // Backslashes are doubled only before a quote, and a quote within the text gets one more. So
    // c\"d carries three before its quote, a trailing backslash becomes two before the closing
    // quote, and a\\b stays as it is.
    const Case cases[] = {
        {{"plain"}, L"p.exe plain"},
        {{""}, L"p.exe \"\""},
        {{"two words"}, L"p.exe \"two words\""},
        {{"say \"hi\""}, L"p.exe \"say \\\"hi\\\"\""},
        {{"C:\\folder with space\\"}, L"p.exe \"C:\\folder with space\\\\\""},
        {{"a\\\\b", "c\\\"d"}, L"p.exe a\\\\b \"c\\\\\\\"d\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::command_line("p.exe", c.args), c.line);
    EXPECT_EQ(win::command_line("C:\\Program Files\\p.exe", {}), L"\"C:\\Program Files\\p.exe\"");
}

// Waits for a file the child writes.
std::optional<std::string> wait_for_file(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (file_kind(path) == FileKind::File) {
            // The file can exist before its content is complete, so it gets a moment before it is
            // read; a failed read is tried again until the deadline.
            std::this_thread::sleep_for(50ms);
            if (auto text = read_file(path)) return *text;
        }
        std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
}

TEST(WindowsOs, StartsDetachedWithArgumentsEnvironmentAndFolder) {
    TempFolder temp;
    const std::string folder = temp.make_folder("work place");
    const std::string report = temp / "report.txt";
    StartRequest request;
    request.program = real_os().own_executable();
    // Each argument strains the quoting differently: a space, nothing at all, inner quotes, a
    // final backslash and a non-ASCII letter.
    request.args = {"two words", "", "quote \"inside\"", "ends in\\", "\xCF\x80"};
    request.env = {{"VD_TEST_CHILD", "report:" + report}, {"VD_TEST_VALUE", "given"}};
    request.working_folder = folder;
    auto pid = real_os().start_detached(request);
    ASSERT_TRUE(pid) << pid.error().text;
    EXPECT_NE(*pid, 0u);
    EXPECT_EQ(wait_for_file(report), "[two words][][quote \"inside\"][ends in\\][\xCF\x80]|given|" + folder);
}

TEST(WindowsOs, StartFailuresAreReported) {
    TempFolder temp;
    StartRequest missing;
    missing.program = temp / "missing.exe";
    EXPECT_FALSE(real_os().start_detached(missing));

    StartRequest no_folder;
    no_folder.program = real_os().own_executable();
    no_folder.env = {{"VD_TEST_CHILD", "report:" + (temp / "never.txt")}};
    no_folder.working_folder = temp / "missing";
    EXPECT_FALSE(real_os().start_detached(no_folder));

    // Clearing the folder leaves the name with "=" as the only thing wrong; an environment block
    // separates name from value by that sign.
    StartRequest bad_name = no_folder;
    bad_name.working_folder.clear();
    bad_name.env.push_back({"A=B", "x"});
    EXPECT_FALSE(real_os().start_detached(bad_name));
    // A child started by mistake would write never.txt, so it gets time to do so before the file
    // is looked for.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(file_kind(temp / "never.txt"), FileKind::Missing);
}

TEST(WindowsOs, DetachedProgramIsInTheSnapshotAndClosesPolitely) {
    StartRequest request;
    request.program = real_os().own_executable();
    request.env = {{"VD_TEST_CHILD", "window"}};
    auto pid = real_os().start_detached(request);
    ASSERT_TRUE(pid) << pid.error().text;

    auto seen = [&]() -> std::optional<ProcessInfo> {
        for (auto& p : real_os().processes())
            if (p.pid == *pid) return p;
        return std::nullopt;
    };
    auto info = seen();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->exe_name, "core_tests.exe");
    EXPECT_TRUE(paths_equal(info->exe_path, real_os().own_executable())) << info->exe_path;

    // The window comes up a moment after the start (seconds in a fresh Wine prefix on a busy machine);
    // until then there is nothing to ask.
    Result<void> asked = fail("not tried");
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!asked && std::chrono::steady_clock::now() < deadline) {
        asked = real_os().ask_to_close(*pid);
        if (!asked) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(asked) << asked.error().text;
    // Asked is all that is promised; the program then goes in its own time.
    for (int i = 0; i < 600 && seen(); ++i)
        std::this_thread::sleep_for(50ms);
    // The wait above ends after 600 rounds of 50 ms, about 30 seconds, whether or not the program
    // has gone.
    EXPECT_FALSE(seen());
    EXPECT_FALSE(real_os().ask_to_close(*pid));
    EXPECT_FALSE(real_os().ask_to_close(0));
}

TEST(WindowsOs, ShellRefusesWhatIsNotThere) {
    TempFolder temp;
    EXPECT_EQ(real_os().open_in_shell(temp / "missing").error().text, (temp / "missing") + " is not there");
    EXPECT_FALSE(real_os().open_in_shell("http://example.invalid/"));
}

}  // namespace
}  // namespace vd::platform
