#include "shell/gtk/gtk.instance.hpp"

#include "shell/gtk/gtk.app.hpp"

#include <gtk/gtk.h>

#include <exception>
#include <system_error>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace shell::gtk {

std::string startup_token_from_environment() {
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char* token = g_getenv(name);
        if (token && *token && g_utf8_validate(token, -1, nullptr)) return token;
    }
    return {};
}

namespace {

// A later start asks for this action, with its launcher's token.
constexpr const char* start_action = "start";

// Where GLib itself looks for the session bus. Asking it to connect when
// neither is there would have it start a bus of its own through the X server.
bool session_bus_named() {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    GCharPtr socket(g_build_filename(g_get_user_runtime_dir(), "bus", nullptr));
    return g_file_test(socket.get(), G_FILE_TEST_EXISTS);
}

GObjectPtr<GDBusConnection> connect_to_session_bus() {
    return adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
}

} // namespace

std::future<GObjectPtr<GDBusConnection>> connect_session_bus() {
    if (!session_bus_named()) return {};
    try {
        return std::async(std::launch::async, connect_to_session_bus);
    } catch (const std::system_error&) {
        // No thread to spare: the claim connects when it needs the bus.
        return std::async(std::launch::deferred, connect_to_session_bus);
    }
}

void take_focus_for_handover(const detail::NativeApp& app, GtkWindow* window) {
    if (app.handover_token) gtk_window_present(window);
}

void keep_instance_to_the_end(detail::NativeApp& app) {
    if (!app.application) return;
    g_action_map_remove_action(G_ACTION_MAP(app.application.get()), start_action);
    g_signal_handlers_disconnect_by_data(app.application.get(), &app);
    static_cast<void>(app.application.release());
}

} // namespace shell::gtk

namespace shell::detail {
namespace {

using gtk::start_action;

// The token lets the window take the focus as if this process had been started
// by the launcher, past the desktop's focus-stealing prevention.
void use_startup_token(GdkDisplay* display, const char* token) {
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) gdk_x11_display_set_startup_notification_id(display, token);
#endif
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display)) gdk_wayland_display_set_startup_notification_id(display, token);
#endif
}

void start_here(NativeApp& app, const char* token) {
    GdkDisplay* display = gdk_display_get_default();
    // Before the start's windows exist, so that they are made with it.
    if (*token) use_startup_token(display, token);
    app.handover_token = token;
    try {
        if (app.on_later_start) app.on_later_start();
    } catch (const std::exception&) {
        // This start is lost; the windows of the others are not.
    }
    app.handover_token.reset();
    // Ends the launcher's busy feedback for the start that handed over.
    if (*token) gdk_display_notify_startup_complete(display, token);
}

void on_start(GSimpleAction*, GVariant* token, gpointer app) {
    start_here(*static_cast<NativeApp*>(app), g_variant_get_string(token, nullptr));
}

// Asked for without a token, e.g. through the bus's standard interface.
void on_activate(GApplication*, gpointer app) { start_here(*static_cast<NativeApp*>(app), ""); }

} // namespace

Instance claim_native_instance(NativeApp& app) {
    const std::string& identifier = app.core.context.settings.identifier;
    if (!app.session_bus.valid() || !g_application_id_is_valid(identifier.c_str())) return Instance::first;
    // The registration and the request take this same shared connection.
    auto bus = app.session_bus.get();
    if (!bus) return Instance::first;
    // Registered, never run: the loop stays ours, and GApplication sees no
    // argv. Not GtkApplication: its start-up asks the bus for session managers
    // and portals, which would delay the window.
    app.application = gtk::adopt(g_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS));
    GApplication* application = app.application.get();
    // Exported with the registration, so a later start finds it.
    auto action = gtk::adopt(g_simple_action_new(start_action, G_VARIANT_TYPE_STRING));
    g_signal_connect_data(action.get(), "activate", G_CALLBACK(on_start), &app, nullptr, G_CONNECT_DEFAULT);
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));
    g_signal_connect_data(application, "activate", G_CALLBACK(on_activate), &app, nullptr, G_CONNECT_DEFAULT);

    gtk::GErrorPtr error;
    // An unreachable bus registers as the first instance. A running instance
    // that does not answer fails: then this one runs as well rather than not
    // at all.
    if (!g_application_register(application, nullptr, gtk::out(error))) return Instance::first;
    if (!g_application_get_is_remote(application)) return Instance::first;

    g_action_group_activate_action(G_ACTION_GROUP(application), start_action,
                                   g_variant_new_string(app.startup_token.c_str()));
    // The request expects no answer; it must leave before this process does.
    g_dbus_connection_flush_sync(bus.get(), nullptr, nullptr);
    return Instance::forwarded;
}

} // namespace shell::detail
