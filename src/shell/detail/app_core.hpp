#pragma once

#include "shell/context.hpp"
#include "shell/plugin.hpp"
#include "shell/result.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace shell::detail {

/// The one way to the UI thread: hands tasks to its event loop until the
/// loop ends. Thread-safe.
class Dispatcher {
public:
    /// Fails with kind loop_ended, dropping `task`, once the loop has ended.
    Result<void> post(std::function<void()> task);
    /// Called on the UI thread once its loop has ended: later posts fail.
    void close();

private:
    std::mutex m_mutex;
    bool m_open = true;
};

/// What every AppHandle shares: immutable after the build, but the
/// dispatcher.
struct AppCore {
    Context context;
    std::vector<std::unique_ptr<Plugin>> plugins;
    Dispatcher dispatcher;
};

} // namespace shell::detail
