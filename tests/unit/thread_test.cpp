#include "shell/thread.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <thread>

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

} // namespace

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
