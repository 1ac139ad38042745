#include "shell/gtk/gtk.app.hpp"

#include "shell/gtk/gtk.content_filter.hpp"
#include "shell/gtk/gtk.instance.hpp"
#include "shell/gtk/gtk.notifications.hpp"
#include "shell/gtk/gtk.window.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <string>

namespace shell::detail {
namespace {

// TLS 1.2 or newer, as the update check asks. The engine's network and web
// processes inherit this, sandboxed or not; glib-networking reads it as it
// sets up its first TLS session, and a user's own value must not lower it.
constexpr const char* tls_priority = "NORMAL:%COMPAT:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2";

using Task = std::function<void()>;

gboolean run_task_once(gpointer task) {
    (*static_cast<Task*>(task))();
    return G_SOURCE_REMOVE;
}

void delete_task(gpointer task) { delete static_cast<Task*>(task); }

} // namespace

NativeApp::NativeApp(AppCore& app_core, AppState& app_state) : core(app_core), state(app_state) {}

NativeApp::~NativeApp() {
    if (bridge_filter_compiling) g_cancellable_cancel(bridge_filter_compiling.get());
    gtk::keep_instance_to_the_end(*this);
}

NativeWindow* NativeApp::find_window(WebKitWebView* webview) const {
    auto found = std::find_if(windows.begin(), windows.end(), [&](NativeWindow* w) { return w->webview == webview; });
    return found == windows.end() ? nullptr : *found;
}

void NativeAppDelete::operator()(NativeApp* app) const { delete app; }

Result<NativeAppPtr> connect_native(AppCore& core, AppState& state) {
    // First, while no thread of ours can read the environment.
    g_setenv("G_TLS_GNUTLS_PRIORITY", tls_priority, TRUE);
    // The window's class on X11 and its app id on Wayland, by which docks and
    // launchers find the desktop entry named after the identifier.
    const std::string& identifier = core.context.settings.identifier;
    g_set_prgname(identifier.c_str());
    // The toolkit takes these from the environment as it opens the display.
    std::string startup_token = gtk::startup_token_from_environment();
    // Connecting takes a few milliseconds that the toolkit's start-up can hide.
    auto session_bus = gtk::connect_session_bus();
    // No argv: no command-line option may change what the toolkit does.
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("DISPLAY");
        return Error{ErrorKind::display, std::string("cannot open display \"") + (display ? display : "") + "\""};
    }
    // After the toolkit's start-up, which sets the name capitalised.
    gdk_set_program_class(identifier.c_str());
    NativeAppPtr app(new NativeApp(core, state));
    app->startup_token = std::move(startup_token);
    app->session_bus = std::move(session_bus);
    return app;
}

void run_native_loop(NativeApp& app, std::function<void()> on_ready, std::function<void()> on_later_start) {
    app.on_later_start = std::move(on_later_start);
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run_task_once, new Task(std::move(on_ready)), delete_task);
    gtk_main();
}

void quit_native_loop(NativeApp& app) {
    // Pages end with the program, not after it: left to notice on their own
    // that it has gone, their processes report failed loads on our stderr.
    for (NativeWindow* window : app.windows)
        webkit_web_view_terminate_web_process(window->webview);
    // The process ends without destructors once the loop is over.
    gtk::remove_private_rules(app);
    gtk_main_quit();
}

void enqueue_native_task(NativeApp& app, std::function<void()> task) {
    // The source owns the task and frees it whether or not it ever runs.
    gtk::GSourcePtr source(g_idle_source_new());
    g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
    g_source_set_callback(source.get(), run_task_once, new Task(std::move(task)), delete_task);
    g_source_attach(source.get(), app.loop_context.get());
}

} // namespace shell::detail
