#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace shell {

/// Tasks handed over from any thread, run in order by the one thread that
/// drains the queue. Thread-safe.
class TaskQueue {
public:
    void push(std::function<void()> task);
    /// Runs what is queued, and what those tasks queue, one at a time, so a
    /// task may push another without a deadlock. Returns how many ran.
    std::size_t run_all();

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_tasks;
};

} // namespace shell
