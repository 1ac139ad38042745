#include "shell/thread.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <thread>

namespace {

int nice_of_this_thread() { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }

} // namespace

// The UI thread must keep its priority when a worker gives its own away,
// and what the worker starts (the HTTP library's resolver) must not get it back.
TEST(BackgroundPriority, LowersTheCallingThreadAndItsLaterThreadsOnly) {
    const int before = nice_of_this_thread();
    int worker_nice = 0;
    int child_nice = 0;
    std::thread worker([&]() {
        shell::yield_cpu_to_foreground();
        worker_nice = nice_of_this_thread();
        std::thread child([&]() { child_nice = nice_of_this_thread(); });
        child.join();
    });
    worker.join();
    EXPECT_EQ(worker_nice, 19);
    EXPECT_EQ(child_nice, 19);
    EXPECT_EQ(nice_of_this_thread(), before);
}
