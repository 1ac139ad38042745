#include "shell/serial_worker.hpp"

#include <exception>
#include <system_error>

namespace shell {
namespace {

void run_quietly(const std::function<void()>& task) noexcept {
    try {
        task();
    } catch (const std::exception&) {
        // A task's failure has nowhere to go.
    }
}

} // namespace

SerialWorker::~SerialWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
}

void SerialWorker::post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable()) {
            try {
                m_thread = std::thread([this]() { run(); });
            } catch (const std::system_error&) {
                run_quietly(task);
                return;
            }
        }
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void SerialWorker::run() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this]() { return m_stopping || !m_tasks.empty(); });
        if (m_tasks.empty()) return; // stopping, and nothing left to do
        auto task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        run_quietly(task);
        lock.lock();
    }
}

} // namespace shell
