#include "shell/gtk/gtk.window.hpp"

#include "shell/gtk/gtk.app.hpp"
#include "shell/gtk/gtk.web_context.hpp"
#include "shell/page_script.hpp"
#include "shell/permission_check.hpp"
#include "shell/window.hpp"

#include "shell/generated/scripts.hpp"

namespace shell::detail {
namespace {

using UserScriptPtr = gtk::Owned<WebKitUserScript, webkit_user_script_unref>;

// The icon for windows that set none of their own; the image is static.
gtk::GObjectPtr<GdkPixbuf> make_pixbuf(const Image& image) {
    gtk::GBytesPtr bytes(g_bytes_new_static(image.rgba.data(), image.rgba.size()));
    return gtk::adopt(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                                static_cast<int>(image.height), static_cast<int>(image.width * 4)));
}

void add_script(WebKitUserContentManager* manager, const std::string& source) {
    UserScriptPtr script(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(manager, script.get());
}

// The bridge first: the plugins' scripts use it.
gtk::GObjectPtr<WebKitUserContentManager> make_content_manager(const AppCore& core) {
    const BridgeNames& names = core.context.bridge;
    auto manager = gtk::adopt(webkit_user_content_manager_new());
    add_script(manager.get(), bind_page_script(scripts::bridge, {{"global", names.page_global},
                                                                 {"endpoint", names.ipc_endpoint()},
                                                                 {"channel", response_channel_command}}));
    for (const auto& plugin : core.plugins) {
        if (auto script = plugin->page_script(names); !script.empty()) add_script(manager.get(), script);
    }
    return manager;
}

void on_destroy(GtkWidget*, gpointer data) {
    auto* native = static_cast<NativeWindow*>(data);
    native->window = nullptr; // GTK is already tearing it down
    // Loads that the closing cuts off must not bring up an error page, nor a
    // new web process to show it in.
    native->load_errors.reset();
    // The page's process ends with its window, now: left to notice on its own
    // that the program has gone, it reports its failed loads on our stderr.
    webkit_web_view_terminate_web_process(native->webview);
    AppState& state = native->app.state;
    std::string label = native->label;
    state.window_closed(label); // deletes `native`
}

} // namespace

void NativeWindowDelete::operator()(NativeWindow* native) const {
    native->load_errors.reset(); // see on_destroy
    if (native->window) {
        g_signal_handlers_disconnect_by_data(native->window, native);
        gtk_widget_destroy(GTK_WIDGET(native->window));
    }
    delete native;
}

Result<NativeWindowPtr> create_native_window(NativeApp& app, const WindowDescription& d) {
    if (!app.web_context) {
        auto context = gtk::make_web_context(app);
        if (!context) return context.error();
        app.web_context = std::move(context).value();
    }

    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window, d.title.c_str());
    gtk_window_set_default_size(window, d.inner_size.width, d.inner_size.height);
    if (d.min_inner_size) {
        GdkGeometry geometry{};
        geometry.min_width = d.min_inner_size->width;
        geometry.min_height = d.min_inner_size->height;
        gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    if (d.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    if (const Image& icon = app.core.context.default_window_icon; !icon.rgba.empty())
        gtk_window_set_icon(window, make_pixbuf(icon).get());

    auto content = make_content_manager(app.core);
    auto* webview = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context.get(),
                                                 "user-content-manager", content.get(), nullptr));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(webview));
    NativeWindowPtr native(new NativeWindow{app, d.label, window, webview, nullptr});
    if (const std::string& page = app.core.context.load_error_page; !page.empty())
        native->load_errors = std::make_unique<gtk::LoadErrorPage>(webview, page);
    webkit_web_view_load_uri(webview, d.url.to_string().c_str());

    if (d.maximized) gtk_window_maximize(window);
    gtk_widget_show_all(GTK_WIDGET(window));

    g_signal_connect_data(window, "destroy", G_CALLBACK(on_destroy), native.get(), nullptr, G_CONNECT_DEFAULT);
    return native;
}

} // namespace shell::detail
