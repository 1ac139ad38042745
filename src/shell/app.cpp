#include "shell/app.hpp"

#include "shell/bridge/core_commands.hpp"
#include "shell/detail/app_core.hpp"
#include "shell/detail/app_state.hpp"
#include "shell/exit.hpp"
#include "shell/window.hpp"
#include "shell/window_commands.hpp"

#include <cassert>
#include <exception>
#include <string>

namespace shell {

namespace detail {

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
