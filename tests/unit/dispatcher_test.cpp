#include "main/build_context.hpp"

#include "shell/builder.hpp"
#include "shell/detail/app_core.hpp"
#include "shell/null/null.app.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// Workers post while the loop runs and then ends: what was accepted runs
// once, on the loop's thread; what came after the end is refused and freed.
TEST(Dispatcher, RunsWhatWorkersPostedUntilTheLoopEndsAndRefusesTheRest) {
    constexpr std::size_t workers = 4;
    constexpr std::size_t posts_each = 500;
    auto context = orvela::build_context();
    ASSERT_TRUE(context.ok());
    auto built = shell::Builder().build(std::move(context).value());
    ASSERT_TRUE(built.ok());
    // The headless backend's queue, which this thread drains in place of the
    // UI thread's loop.
    shell::detail::NativeApp& app = shell::null::native_app(built.value());
    shell::detail::Dispatcher dispatcher;
    dispatcher.attach(app);
    std::vector<int> runs(workers * posts_each, 0); // touched on this thread only
    std::atomic<int> accepted = 0;
    std::atomic<std::size_t> started = 0;
    const auto loop_thread = std::this_thread::get_id();
    std::atomic<bool> ran_elsewhere = false;

    std::vector<std::thread> posters;
    for (std::size_t w = 0; w < workers; ++w) {
        posters.emplace_back([&, w]() {
            ++started;
            for (std::size_t i = 0; i < posts_each; ++i) {
                std::size_t index = w * posts_each + i;
                auto posted = dispatcher.post([&, index]() {
                    if (std::this_thread::get_id() != loop_thread) ran_elsewhere = true;
                    ++runs[index];
                });
                if (posted.ok()) ++accepted;
            }
        });
    }
    // The loop runs while the workers post, and ends in their midst.
    while (started < workers)
        std::this_thread::yield();
    app.tasks.run_all();
    dispatcher.close();
    for (auto& poster : posters)
        poster.join();
    app.tasks.run_all();

    int total = 0;
    for (int count : runs) {
        EXPECT_LE(count, 1);
        total += count;
    }
    EXPECT_EQ(total, accepted.load());
    EXPECT_FALSE(ran_elsewhere);

    auto held = std::make_shared<int>(0);
    auto refused = dispatcher.post([held]() { ++*held; });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, shell::ErrorKind::loop_ended);
    EXPECT_EQ(held.use_count(), 1) << "a refused task is dropped, not kept";
    EXPECT_EQ(app.tasks.run_all(), 0u);
}

// Until the application is connected there is no loop to run a task.
TEST(Dispatcher, RefusesTasksBeforeItIsAttached) {
    shell::detail::Dispatcher dispatcher;
    auto refused = dispatcher.post([]() {});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, shell::ErrorKind::loop_ended);
}
