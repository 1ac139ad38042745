#pragma once

#include "shell/context.hpp"
#include "shell/plugin.hpp"
#include "shell/result.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace shell::detail {

/// Hands tasks to the UI thread until the event loop ends. Thread-safe.
class Dispatcher {
public:
    Result<void> post(std::function<void()> task);
    /// Called on the UI thread once its loop has ended: later posts fail.
    void close();

private:
    std::mutex m_mutex;
    bool m_open = true;
};

/// Queues a task on the UI thread's event loop; implemented by the backend.
void enqueue_on_ui_thread(std::function<void()> task);

/// What every AppHandle shares: immutable after the build, but the
/// dispatcher.
struct AppCore {
    Context context;
    std::vector<std::unique_ptr<Plugin>> plugins;
    Dispatcher dispatcher;
};

} // namespace shell::detail
