#include "shell/gtk/gtk.app.hpp"
#include "shell/window.hpp"

#include "shell/gtk/gtk.notifications.hpp"
#include "shell/gtk/gtk.window.hpp"
#include "shell/page_script.hpp"

#include "shell/generated/scripts.hpp"

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace shell::detail {
namespace {

using Task = std::function<void()>;

gboolean run_task_once(gpointer task) {
    (*static_cast<Task*>(task))();
    return G_SOURCE_REMOVE;
}

void delete_task(gpointer task) { delete static_cast<Task*>(task); }

// Where GLib itself looks for the session bus. Asking it to connect when
// neither is there would have it start a bus of its own through the X server.
bool session_bus_named() {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    gtk::GCharPtr socket(g_build_filename(g_get_user_runtime_dir(), "bus", nullptr));
    return g_file_test(socket.get(), G_FILE_TEST_EXISTS);
}

// A later start asked for the application.
void on_activate(GApplication*, gpointer data) {
    auto* app = static_cast<NativeApp*>(data);
    // Before the setup hook has opened the window there is nothing to present:
    // it shows on its own.
    Window* window = app->state.window_to_present();
    if (window && window->native().window) gtk_window_present(window->native().window);
}

} // namespace

NativeApp::NativeApp(AppCore& app_core, AppState& app_state, std::string wake)
    : core(app_core), state(app_state), wake_script(std::move(wake)) {}

NativeApp::~NativeApp() {
    if (!application) return;
    g_signal_handlers_disconnect_by_data(application.get(), this);
    // Only g_application_run gives up the name; finalized while registered the
    // application warns on stderr. The process ends holding it either way.
    static_cast<void>(application.release());
}

Window* NativeApp::find_window(WebKitWebView* webview) const {
    for (const auto& [label, window] : state.windows) {
        if (window->native().webview == webview) return window.get();
    }
    return nullptr;
}

void NativeAppDelete::operator()(NativeApp* app) const { delete app; }

Result<NativeAppPtr> connect_native(AppCore& core, AppState& state) {
    // The window's class on X11 and its app id on Wayland, by which docks and
    // launchers find the desktop entry named after the identifier.
    const std::string& identifier = core.context.settings.identifier;
    g_set_prgname(identifier.c_str());
    gdk_set_program_class(identifier.c_str());
    // No argv: no command-line option may change what the toolkit does.
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("DISPLAY");
        return Error{ErrorKind::display, std::string("cannot open display \"") + (display ? display : "") + "\""};
    }
    std::string wake = bind_page_script(scripts::wake, {{"global", core.context.bridge.page_global}});
    return NativeAppPtr(new NativeApp(core, state, std::move(wake)));
}

Instance claim_native_instance(NativeApp& app) {
    const std::string& identifier = app.core.context.settings.identifier;
    if (!session_bus_named() || !g_application_id_is_valid(identifier.c_str())) return Instance::first;
    // Registered, never run: the loop stays ours, and GApplication sees no argv.
    auto application = gtk::adopt(gtk_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS));
    auto* registered = G_APPLICATION(application.get());
    gtk::GErrorPtr error;
    // An unreachable bus registers as the first instance. A running instance
    // that does not answer fails: then this one runs as well rather than not
    // at all.
    if (!g_application_register(registered, nullptr, gtk::out(error))) return Instance::first;
    app.application = std::move(application);
    if (g_application_get_is_remote(registered)) {
        g_application_activate(registered);
        // The request expects no answer; it must leave before this process does.
        if (GDBusConnection* bus = g_application_get_dbus_connection(registered))
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
        return Instance::forwarded;
    }
    g_signal_connect_data(registered, "activate", G_CALLBACK(on_activate), &app, nullptr, G_CONNECT_DEFAULT);
    return Instance::first;
}

void run_native_loop(NativeApp&, std::function<void()> on_ready) {
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run_task_once, new Task(std::move(on_ready)), delete_task);
    gtk_main();
}

void quit_native_loop(NativeApp& app) {
    // Pages end with the program, not after it: left to notice on their own
    // that it has gone, their processes report failed loads on our stderr.
    for (const auto& [label, window] : app.state.windows)
        webkit_web_view_terminate_web_process(window->native().webview);
    gtk_main_quit();
}

void enqueue_native_task(std::function<void()> task) {
    // The source owns the task and frees it whether or not it ever runs.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task_once, new Task(std::move(task)), delete_task);
}

void wake_native_pages(NativeApp& app, const std::set<std::string>& webviews) {
    for (const auto& label : webviews) {
        if (Window* window = app.state.find_window(label))
            webkit_web_view_evaluate_javascript(window->native().webview, app.wake_script.c_str(), -1, nullptr, nullptr,
                                                nullptr, nullptr, nullptr);
    }
}

} // namespace shell::detail
