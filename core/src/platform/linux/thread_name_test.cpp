/*
 * Reads names back from the system to check where long ones are cut.
 */
#include <pthread.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/platform.h"

namespace vd::platform {
namespace {

// A short-lived thread takes the name, so the test runner's own stays as it was. The join comes
// before `seen` is read, so the two threads never touch it at once.
std::string name_set_on_a_thread(std::string_view name) {
    std::string seen;
    std::thread([&] {
        set_thread_name(name);
        char buf[64] = {};
        pthread_getname_np(pthread_self(), buf, sizeof buf);
        seen = buf;
    }).join();
    return seen;
}

TEST(ThreadName, LinuxKeepsFifteenBytesAndNeverSplitsACharacter) {
    EXPECT_EQ(name_set_on_a_thread("ask-the-machine"), "ask-the-machine");  // exactly 15
    EXPECT_EQ(name_set_on_a_thread("start-companions"), "start-companion");
    // "é" would straddle the 15th byte: cut before it.
    EXPECT_EQ(name_set_on_a_thread("abcdefghijklmn\xC3\xA9"), "abcdefghijklmn");
}

}  // namespace
}  // namespace vd::platform
