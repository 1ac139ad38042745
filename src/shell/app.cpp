#include "shell/app.hpp"

#include "shell/bridge/core_commands.hpp"
#include "shell/detail/app_core.hpp"
#include "shell/detail/app_state.hpp"
#include "shell/exit.hpp"
#include "shell/window.hpp"

#include <algorithm>
#include <cassert>
#include <exception>
#include <string>

namespace shell {

namespace detail {

AppState::AppState() = default;
AppState::~AppState() = default;

Window* AppState::find_window(std::string_view label) const {
    auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second.get();
}

std::string AppState::next_popup_label() {
    std::string label;
    do {
        label = "popup-" + std::to_string(++popups_opened);
    } while (windows.contains(label));
    return label;
}

Window* AppState::window_to_present() const {
    auto it = std::find_if(windows.begin(), windows.end(),
                           [](const auto& entry) { return entry.second->opened_by() == OpenedBy::program; });
    return it == windows.end() ? nullptr : it->second.get();
}

std::size_t AppState::open_popups() const {
    return static_cast<std::size_t>(std::count_if(
        windows.begin(), windows.end(), [](const auto& entry) { return entry.second->opened_by() == OpenedBy::page; }));
}

void AppState::window_closed(std::string_view label) {
    std::string name(label);
    events.forget(name);
    auto closed = windows.find(label);
    bool program_window_left = std::any_of(windows.begin(), windows.end(), [&](const auto& entry) {
        return entry.first != label && entry.second->opened_by() == OpenedBy::program;
    });
    // Before the window is forgotten: the backend ends its page with the loop.
    if (!program_window_left) quit_native_loop(*native);
    if (closed != windows.end()) windows.erase(closed);
}

} // namespace detail

Result<void> AppHandle::post(std::function<void()> task) const { return m_core->dispatcher.post(std::move(task)); }

const Context& AppHandle::context() const { return m_core->context; }

const std::vector<std::unique_ptr<Plugin>>& AppHandle::plugins() const { return m_core->plugins; }

App::App(std::shared_ptr<detail::AppCore> core, std::unique_ptr<detail::AppState> state)
    : m_core(std::move(core)), m_state(std::move(state)) {}
App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

AppHandle App::handle() const { return AppHandle(m_core); }

const Context& App::context() const { return m_core->context; }

void App::add_commands() {
    detail::NativeApp& native = *m_state->native;
    auto wake = [&native](const std::set<std::string>& webviews) { detail::wake_native_pages(native, webviews); };
    bridge::add_core_commands(m_state->commands, m_core->context, m_state->events, wake);
    detail::add_native_commands(native, m_state->commands);
    for (const auto& plugin : m_core->plugins)
        plugin->add_commands(m_state->commands, handle());
}

void App::run_setup() {
    auto setup = std::move(m_state->setup);
    if (!setup) return;
    try {
        if (auto result = setup(*this); !result) exit_with_report(to_string(result.error()));
    } catch (const std::exception& error) {
        exit_with_report(std::string("setup hook failed: ") + error.what());
    }
}

void App::run() {
    assert(m_state->on_ui_thread());
    if (m_state->forwarded) exit_now(0);
    detail::run_native_loop(*m_state->native, [this]() { run_setup(); });
    m_core->dispatcher.close();
    exit_now(0);
}

} // namespace shell
