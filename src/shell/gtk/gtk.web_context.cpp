#include "shell/gtk/gtk.web_context.hpp"

#include "shell/gtk/gtk.app.hpp"
#include "shell/gtk/gtk.content_filter.hpp"
#include "shell/gtk/gtk.downloads.hpp"
#include "shell/gtk/gtk.schemes.hpp"
#include "shell/sandbox_probe.hpp"

#include <glib/gstdio.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace shell::gtk {
namespace {

// The engine runs these from paths compiled into it, not looked up on PATH:
// the sandbox launcher, and the D-Bus proxy it starts with every sandboxed
// web process.
constexpr const char* sandbox_launcher = "/usr/bin/bwrap";
constexpr const char* sandbox_bus_proxy = "/usr/bin/xdg-dbus-proxy";

// The display socket that pages connect to when they draw on Wayland.
std::string_view wayland_display_of_pages() {
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) {
        const char* name = g_getenv("WAYLAND_DISPLAY");
        return name ? name : "wayland-0";
    }
#endif
    return {};
}

// The engine cannot fall back by itself: with the sandbox on and no way to
// build it, it aborts when it starts a web process.
void sandbox_web_processes_if_possible(WebKitWebContext* context) {
    if (can_sandbox_web_processes({sandbox_launcher, sandbox_bus_proxy}, g_get_user_runtime_dir(),
                                  wayland_display_of_pages()))
        webkit_web_context_set_sandbox_enabled(context, TRUE);
}

} // namespace

Result<GObjectPtr<WebKitWebContext>> make_web_context(detail::NativeApp& app) {
    const std::string& identifier = app.core.context.settings.identifier;
    GCharPtr profile(g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr));
    GCharPtr cache(g_build_filename(profile.get(), "cache", nullptr));
    if (g_mkdir_with_parents(profile.get(), 0700) != 0)
        return Error{ErrorKind::window,
                     std::string("cannot create profile folder ") + profile.get() + ": " + std::strerror(errno)};

    auto manager = adopt(webkit_website_data_manager_new("base-data-directory", profile.get(), "base-cache-directory",
                                                         cache.get(), nullptr));
    // Without a persistent store WebKit keeps cookies in memory only.
    GCharPtr cookies(g_build_filename(profile.get(), "cookies.sqlite", nullptr));
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager.get()),
                                                 cookies.get(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    auto context = adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
    sandbox_web_processes_if_possible(context.get());
    register_schemes(context.get(), app);
    // In the profile's cache, the only place the program may write to; it is
    // compiled again at every start, so nothing stale outlives a new build.
    GCharPtr rules(g_build_filename(cache.get(), "bridge-rules", nullptr));
    compile_bridge_filter(app, context.get(), rules.get());
    handle_downloads(context.get(), app);
    return context;
}

} // namespace shell::gtk
