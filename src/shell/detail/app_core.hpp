#pragma once

#include "shell/context.hpp"
#include "shell/plugin.hpp"
#include "shell/result.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace shell::detail {

struct NativeApp;

/// The one way to the UI thread: hands tasks to the loop of the application
/// it is attached to, until the loop ends. Thread-safe.
class Dispatcher {
public:
    /// Called on the UI thread once connected: posts go to `app`'s loop.
    void attach(NativeApp& app);
    /// Fails with kind loop_ended, dropping `task`, unless attached and the
    /// loop has not ended.
    Result<void> post(std::function<void()> task);
    /// Called on the UI thread once its loop has ended: later posts fail.
    void close();

private:
    std::mutex m_mutex;
    NativeApp* m_target = nullptr;
};

/// What every AppHandle shares: immutable after the build, but the
/// dispatcher.
struct AppCore {
    Context context;
    std::vector<std::unique_ptr<Plugin>> plugins;
    Dispatcher dispatcher;
    /// The backend's application, once connected; it lives as long as the
    /// App. The facilities show and open through it.
    NativeApp* native = nullptr;
};

} // namespace shell::detail
