/*
 * Checks that shell::SerialWorker runs posted tasks one by one on a single thread of its own. Each
 * test ends the worker's scope before it looks at the results, because the destructor finishes the
 * queue and joins.
 */
#include "shell/serial_worker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(SerialWorker, RunsEveryTaskOnceInOrderOffTheCallersThread) {
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    {
        shell::SerialWorker worker;
        for (int i = 0; i < 100; ++i) {
            // The index is copied, as the loop moves on before the task runs; the rest outlives
            // the worker.
            worker.post([&, i]() {
                std::lock_guard lock(mutex);
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        }
        // The destructor runs what is still queued before it joins.
    }
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    for (auto id : threads) {
        EXPECT_NE(id, std::this_thread::get_id());
        EXPECT_EQ(id, threads.front()) << "one thread serves every task";
    }
}

TEST(SerialWorker, TakesTasksFromManyThreadsAndOutlivesAThrowingOne) {
    std::atomic<int> runs = 0;
    {
        shell::SerialWorker worker;
        // Posted first, so the tasks after it prove that the thread survived.
        worker.post([]() { throw std::runtime_error("a task's failure has nowhere to go"); });
        std::vector<std::thread> posters;
        posters.reserve(4);
        for (int t = 0; t < 4; ++t) {
            posters.emplace_back([&]() {
                for (int i = 0; i < 50; ++i)
                    worker.post([&]() { ++runs; });
            });
        }
        for (auto& poster : posters)
            poster.join();
    }
    // 4 threads x 50 tasks; the throwing one adds nothing.
    EXPECT_EQ(runs, 200);
}
