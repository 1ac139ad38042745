// The cheapest window this stack can show the service in: what the client
// does to show its main window, and nothing else. No bridge, no page
// scripts, no custom schemes, no icon, no update check. Start-up and memory
// of the client are judged against this program.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Its own profile folder, so that it never shares state with the client.
constexpr const char* profile_name = "orvela-bench-floor";

WebKitWebContext* make_context() {
    gchar* profile = g_build_filename(g_get_user_data_dir(), profile_name, nullptr);
    gchar* cache = g_build_filename(profile, "cache", nullptr);
    gchar* cookies = g_build_filename(profile, "cookies.sqlite", nullptr);
    if (g_mkdir_with_parents(profile, 0700) != 0) {
        std::fprintf(stderr, "cannot create %s: %s\n", profile, std::strerror(errno));
        std::exit(1);
    }
    WebKitWebsiteDataManager* manager =
        webkit_website_data_manager_new("base-data-directory", profile, "base-cache-directory", cache, nullptr);
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager), cookies,
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    // Pages sandboxed, as the client's are wherever the system can build the
    // sandbox; the bench's machine must (the engine aborts where it cannot).
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    g_object_unref(manager);
    g_free(cookies);
    g_free(cache);
    g_free(profile);
    return context;
}

} // namespace

// Optional argument: another address than the service's (for trying it by hand).
int main(int argc, char** argv) {
    const char* url = argc > 1 ? argv[1] : FLOOR_URL;
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "cannot open display\n");
        return 1;
    }
    WebKitWebContext* context = make_context();

    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window, "floor");
    gtk_window_set_default_size(window, 1500, 900);
    GdkGeometry geometry{};
    geometry.min_width = 720;
    geometry.min_height = 520;
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);

    auto* webview = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(webview));
    webkit_web_view_load_uri(webview, url);

    gtk_window_maximize(window);
    gtk_widget_show_all(GTK_WIDGET(window));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_main();
    g_object_unref(context);
    return 0;
}
