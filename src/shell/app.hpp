#pragma once

#include "shell/context.hpp"
#include "shell/plugin.hpp"
#include "shell/result.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace shell {

class App;
class AppHandle;
class Window;

namespace detail {
struct AppCore;
struct AppState;
struct NativeApp;
/// The backend's application, through which the facilities show and open.
NativeApp& native_of(const AppHandle& app);
} // namespace detail

/// A cheap, copyable reference to the running application. Every member is
/// safe to call from any thread.
class AppHandle {
public:
    /// Queues `task` to run on the UI thread. Once the event loop has ended
    /// the task is dropped and an error of kind loop_ended is returned. An
    /// exception escaping the task ends the process with status 101.
    Result<void> post(std::function<void()> task) const;

    /// The registered plugin of type T, or nullptr.
    template <typename T>
    T* plugin() const {
        for (const auto& p : plugins()) {
            if (auto* typed = dynamic_cast<T*>(p.get())) return typed;
        }
        return nullptr;
    }

    const Context& context() const;

private:
    friend class App;
    friend detail::NativeApp& detail::native_of(const AppHandle& app);
    explicit AppHandle(std::shared_ptr<detail::AppCore> core) : m_core(std::move(core)) {}
    const std::vector<std::unique_ptr<Plugin>>& plugins() const;

    std::shared_ptr<detail::AppCore> m_core;
};

using SetupHook = std::function<Result<void>(App&)>;

/// The application: owns the windows and the event loop. UI thread only.
class App {
public:
    App(App&&) noexcept;
    App& operator=(App&&) noexcept;
    ~App();

    AppHandle handle() const;
    const Context& context() const;

    /// Runs the event loop on the calling thread, which must be the one that
    /// built the application. Calls the setup hook once when the loop is
    /// ready; an error from it (or an exception) is reported on standard
    /// error and ends the process with status 101. Then calls the later-start
    /// hook once for each start that another process hands over; an error
    /// from it is reported on standard error and the loop goes on. Ends the
    /// process with status 0 when the last window that the program opened has
    /// closed, or at once, without either hook, when this start was handed
    /// over to another process.
    [[noreturn]] void run();

private:
    friend class Builder;
    friend class WindowBuilder;
    App(std::shared_ptr<detail::AppCore> core, std::unique_ptr<detail::AppState> state);
    /// Fills the bridge's command table: the shell's facilities, the
    /// backend's, then the plugins'.
    void add_commands();
    void run_setup();
    void run_later_start();

    std::shared_ptr<detail::AppCore> m_core;
    std::unique_ptr<detail::AppState> m_state;
};

} // namespace shell
