#include "shell/bridge/core_commands.hpp"
#include "shell/builder.hpp"
#include "shell/detail/app_core.hpp"
#include "shell/exit.hpp"
#include "shell/gtk/app_ui.hpp"
#include "shell/gtk/window_commands.hpp"
#include "shell/gtk/window_impl.hpp"

#include <gtk/gtk.h>

#include <cassert>
#include <exception>
#include <string>

namespace shell {

namespace detail {

void enqueue_on_ui_thread(std::function<void()> task) {
    auto* owned = new std::function<void()>(std::move(task));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            try {
                (*static_cast<std::function<void()>*>(data))();
            } catch (const std::exception& error) {
                exit_with_report(std::string("task on the UI thread failed: ") + error.what());
            }
            return G_SOURCE_REMOVE;
        },
        owned, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

} // namespace detail

Result<App> Builder::build(Context context) && {
    // No argv: no command-line option may change what the toolkit does.
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("DISPLAY");
        return Error{ErrorKind::display, std::string("cannot open display \"") + (display ? display : "") + "\""};
    }
    auto core = std::make_shared<detail::AppCore>();
    core->context = std::move(context);
    core->plugins = std::move(m_plugins);
    auto ui = std::make_unique<detail::AppUi>();
    ui->setup = std::move(m_setup);
    App app(std::move(core), std::move(ui));
    app.add_commands();
    return app;
}

void App::add_commands() {
    detail::AppUi& ui = *m_ui;
    auto wake = [&ui](const std::set<std::string>& labels) {
        for (const auto& label : labels) {
            Window* window = ui.find_window(label);
            if (!window) continue;
            // A fixed script: the messages themselves travel as data.
            webkit_web_view_evaluate_javascript(window->native().webview,
                                                "window.__ORVELA_BRIDGE__ && window.__ORVELA_BRIDGE__.drain()", -1,
                                                nullptr, nullptr, nullptr, nullptr, nullptr);
        }
    };
    bridge::add_core_commands(ui.commands, m_core->context, ui.events, wake);
    gtk::add_window_commands(ui.commands, ui, m_core->context.settings.identifier);
    for (const auto& plugin : m_core->plugins)
        plugin->add_commands(ui.commands, handle());
}

App::App(std::shared_ptr<detail::AppCore> core, std::unique_ptr<detail::AppUi> ui)
    : m_core(std::move(core)), m_ui(std::move(ui)) {}
App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

AppHandle App::handle() const { return AppHandle(m_core); }

const Context& App::context() const { return m_core->context; }

void App::run() {
    assert(m_ui->on_ui_thread());
    g_idle_add(
        [](gpointer data) -> gboolean {
            auto& app = *static_cast<App*>(data);
            if (!app.m_ui->setup) return G_SOURCE_REMOVE;
            auto setup = std::move(app.m_ui->setup);
            try {
                if (auto result = setup(app); !result)
                    exit_with_report("setup hook failed: " + to_string(result.error()));
            } catch (const std::exception& error) {
                exit_with_report(std::string("setup hook failed: ") + error.what());
            }
            return G_SOURCE_REMOVE;
        },
        this);
    gtk_main();
    m_core->dispatcher.close();
    exit_now(0);
}

} // namespace shell
