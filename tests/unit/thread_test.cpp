#include "shell/thread.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>

#ifdef _WIN32
#include "shell/utf16.hpp"

#include <windows.h>
#else
#include <pthread.h>
#endif

namespace {

constexpr std::size_t mib = std::size_t{1024} * 1024;

// Larger than a default thread's stack on Linux (8 MiB) and Windows (1 or 2 MiB).
constexpr std::size_t locals_size = 12 * mib;

int fill_locals() {
    volatile char locals[locals_size];
    locals[0] = 1;
    locals[locals_size - 1] = 1;
    return locals[0] + locals[locals_size - 1];
}

std::string name_of_this_thread() {
#ifdef _WIN32
    using Read = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    auto read = reinterpret_cast<Read>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    PWSTR name = nullptr;
    if (!read || FAILED(read(GetCurrentThread(), &name))) return "(unreadable)";
    std::string narrowed = shell::narrow(name);
    LocalFree(name);
    return narrowed;
#else
    char name[16] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return "(unreadable)";
    return name;
#endif
}

} // namespace

TEST(ThreadName, IsWhatTheSystemShowsOfTheCallingThread) {
    struct Case {
        const char* name;
        const char* shown;
    };
#ifdef _WIN32
    const Case cases[] = {{"update-check", "update-check"}, {"a-name-of-25-bytes-in-all", "a-name-of-25-bytes-in-all"}};
#else
    // Linux keeps 15 bytes; a longer name is cut rather than refused.
    const Case cases[] = {{"update-check", "update-check"}, {"a-name-of-25-bytes-in-all", "a-name-of-25-by"}};
#endif
    for (const auto& [name, shown] : cases) {
        std::string seen;
        std::thread([&, name = name] {
            shell::name_this_thread(name);
            seen = name_of_this_thread();
        }).join();
        EXPECT_EQ(seen, shown) << name;
    }
}

TEST(ThreadWithStack, RunsTheTaskOnAThreadOfItsOwnAndWaitsForIt) {
    const auto caller = std::this_thread::get_id();
    std::thread::id ran_on;
    int filled = 0;
    auto started = shell::run_on_thread_with_stack(16 * mib, [&]() noexcept {
        ran_on = std::this_thread::get_id();
        // A stack of the size asked for, not the system's default.
        filled = fill_locals();
    });
    ASSERT_TRUE(started.ok()) << started.error().message;
    EXPECT_EQ(filled, 2);
    EXPECT_NE(ran_on, caller);
}
