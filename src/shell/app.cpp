#include "shell/app.hpp"

#include "shell/app_origin.hpp"
#include "shell/bridge/core_commands.hpp"
#include "shell/detail/app_core.hpp"
#include "shell/detail/app_state.hpp"
#include "shell/exit.hpp"
#include "shell/page_script.hpp"
#include "shell/window.hpp"
#include "shell/window_commands.hpp"

#include <algorithm>
#include <cassert>
#include <exception>
#include <string>

namespace shell {

namespace detail {

AppState::AppState(const AppCore& app_core)
    : core(app_core), page_scripts(shell::page_scripts(core.context.bridge, core.plugins)),
      wake_script(shell::wake_script(core.context.bridge)) {}
AppState::~AppState() = default;

Window* AppState::find_window(std::string_view label) const {
    auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second.get();
}

Window& AppState::add_window(std::unique_ptr<Window> window) {
    std::string label = window->label();
    return *windows.emplace(std::move(label), std::move(window)).first->second;
}

std::string AppState::next_popup_label() {
    std::string label;
    do {
        label = "popup-" + std::to_string(++popups_opened);
    } while (windows.contains(label));
    return label;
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

bool AppState::may_navigate(const Window& window, std::string_view target) const {
    std::string page = native_page_url(window.native());
    std::string opener_page;
    if (const Window* opener = window.opener() ? find_window(*window.opener()) : nullptr)
        opener_page = native_page_url(opener->native());
    return may_load(core.context.bridge, judged_top_level(page, opener_page), target);
}

bool AppState::may_open_popup(const Window& opener, std::string_view target) const {
    return shell::may_open_popup(core.context.bridge, open_popups(), native_page_url(opener.native()), target);
}

void AppState::page_committed(Window& window) {
    events.forget(window.label());
    window.downloads().committed(native_page_url(window.native()));
}

void AppState::wake_pages(const std::set<std::string>& webviews) {
    for (const auto& label : webviews) {
        if (Window* window = find_window(label)) run_native_script(window->native(), wake_script);
    }
}

NativeApp& native_of(const AppHandle& app) { return *app.m_core->native; }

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
    detail::AppState& state = *m_state;
    auto wake = [&state](const std::set<std::string>& webviews) { state.wake_pages(webviews); };
    bridge::add_core_commands(state.commands, m_core->context, state.events, wake);
    add_window_commands(state.commands, state);
    for (const auto& plugin : m_core->plugins)
        plugin->add_commands(m_state->commands, handle());
}

void App::run_setup() {
    if (auto setup = std::move(m_state->setup)) {
        try {
            if (auto result = setup(*this); !result) exit_with_report(to_string(result.error()));
        } catch (const std::exception& error) {
            exit_with_report(std::string("setup hook failed: ") + error.what());
        }
    }
    m_state->set_up = true;
    for (; m_state->waiting_starts > 0; --m_state->waiting_starts)
        run_later_start();
}

void App::run_later_start() {
    // The first start's windows come first, whenever the bus delivers.
    if (!m_state->set_up) {
        ++m_state->waiting_starts;
        return;
    }
    if (!m_state->later_start) return;
    // Not fatal: the windows of the starts before it stay the user's.
    try {
        if (auto result = m_state->later_start(*this); !result) write_report(to_string(result.error()));
    } catch (const std::exception& error) {
        write_report(std::string("a later start failed: ") + error.what());
    }
}

void App::run() {
    assert(m_state->on_ui_thread());
    if (m_state->forwarded) exit_now(0);
    detail::run_native_loop(
        *m_state->native, [this]() { run_setup(); }, [this]() { run_later_start(); });
    m_core->dispatcher.close();
    exit_now(0);
}

} // namespace shell
