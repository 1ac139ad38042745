#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace shell {

/// One thread of its own that runs posted tasks in order. The thread starts
/// with the first task; the destructor runs what is queued, then joins.
/// post is thread-safe.
class SerialWorker {
public:
    SerialWorker() = default;
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;
    ~SerialWorker();

    /// Runs `task` on the worker's thread, or on the caller's when no thread
    /// can be started: that it runs matters more than where. An exception
    /// escaping the task is dropped.
    void post(std::function<void()> task);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace shell
