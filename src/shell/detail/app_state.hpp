#pragma once

#include "shell/bridge/command_table.hpp"
#include "shell/bridge/events.hpp"
#include "shell/detail/platform.hpp"
#include "shell/result.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace shell {
class App;
class Window;
} // namespace shell

namespace shell::detail {

/// The UI thread's side of the application.
struct AppState {
    AppState();
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    std::thread::id ui_thread = std::this_thread::get_id();
    std::function<Result<void>(App&)> setup;
    /// Another process runs the application: this one builds no window and
    /// ends quietly.
    bool forwarded = false;
    bridge::CommandTable commands;
    bridge::EventHub events;
    NativeAppPtr native;
    // After the backend, so that windows go before what they live in.
    std::map<std::string, std::unique_ptr<Window>, std::less<>> windows;
    /// How many windows pages have opened so far; numbers their labels.
    std::uint64_t popups_opened = 0;

    bool on_ui_thread() const { return std::this_thread::get_id() == ui_thread; }
    Window* find_window(std::string_view label) const;
    /// A label for the next window a page opens: "popup-N", never "main" nor
    /// one in use, so no grant meant for the program's windows matches it.
    std::string next_popup_label();
    /// The window to bring back when the program is started again: one that
    /// the program opened, or nullptr while there is none.
    Window* window_to_present() const;
    /// The windows that pages opened and that are still open.
    std::size_t open_popups() const;
    /// Forgets a window that closed. The loop ends once no window that the
    /// program opened is left: those that pages opened go with it.
    void window_closed(std::string_view label);
};

} // namespace shell::detail
