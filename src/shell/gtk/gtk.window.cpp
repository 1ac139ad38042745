#include "shell/gtk/gtk.window.hpp"

#include "shell/gtk/gtk.app.hpp"
#include "shell/gtk/gtk.content_filter.hpp"
#include "shell/gtk/gtk.downloads.hpp"
#include "shell/gtk/gtk.instance.hpp"
#include "shell/gtk/gtk.navigation.hpp"
#include "shell/gtk/gtk.page_process.hpp"
#include "shell/gtk/gtk.print.hpp"
#include "shell/gtk/gtk.web_context.hpp"
#include "shell/window.hpp"

#include <memory>

namespace shell::gtk {
namespace {

using UserScriptPtr = Owned<WebKitUserScript, webkit_user_script_unref>;

// The icon for windows that set none of their own; the image is static.
GObjectPtr<GdkPixbuf> make_pixbuf(const Image& image) {
    GBytesPtr bytes(g_bytes_new_static(image.rgba.data(), image.rgba.size()));
    return adopt(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                           static_cast<int>(image.height), static_cast<int>(image.width * 4)));
}

void add_script(WebKitUserContentManager* manager, const std::string& source) {
    UserScriptPtr script(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(manager, script.get());
}

GObjectPtr<WebKitUserContentManager> make_content_manager(const detail::AppState& state) {
    auto manager = adopt(webkit_user_content_manager_new());
    for (const auto& script : detail::document_scripts(state))
        add_script(manager.get(), script);
    return manager;
}

void on_destroy(GtkWidget*, gpointer data) {
    auto* native = static_cast<NativeWindow*>(data);
    native->window = nullptr; // GTK is already tearing it down
    native->keys.reset();     // it points at load_errors
    // Loads that the closing cuts off must not bring up an error page, nor a
    // new web process to show it in.
    native->load_errors.reset();
    g_signal_handlers_disconnect_by_data(native->webview, native);
    detail::window_destroyed(*native); // deletes `native`
}

GtkBox* add_content(GtkWindow* window) {
    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window), content);
    return GTK_BOX(content);
}

void place_webview(GtkBox* content, WebKitWebView* webview) {
    gtk_box_pack_start(content, GTK_WIDGET(webview), TRUE, TRUE, 0);
}

} // namespace

GtkWindow* new_toplevel(const NativeApp& app) {
    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    if (const Image& icon = app.core.context.default_window_icon; !icon.rgba.empty())
        gtk_window_set_icon(window, make_pixbuf(icon).get());
    return window;
}

GtkBox* wrap_webview(GtkWindow* window, WebKitWebView* webview) {
    GtkBox* content = add_content(window);
    place_webview(content, webview);
    return content;
}

void forward_destroy(NativeWindow& native) {
    g_signal_connect_data(native.window, "destroy", G_CALLBACK(on_destroy), &native, nullptr, G_CONNECT_DEFAULT);
}

GdkMonitor* primary_monitor() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    return monitor;
}

std::optional<Rect> work_area(GdkMonitor* monitor) {
    if (!monitor) return std::nullopt;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    return Rect{area.x, area.y, area.width, area.height};
}

NativeWindow& register_window(NativeWindowPtr& native) {
    native->app.windows.push_back(native.get());
    return *native;
}

} // namespace shell::gtk

namespace shell::detail {

WindowLink native_window_link(const NativeWindow& window) { return {window.app.state, window.label}; }

void NativeWindowDelete::operator()(NativeWindow* native) const {
    std::erase(native->app.windows, native);
    native->keys.reset();        // it points at load_errors
    native->load_errors.reset(); // see on_destroy
    if (native->window) {
        g_signal_handlers_disconnect_by_data(native->window, native);
        g_signal_handlers_disconnect_by_data(native->webview, native);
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

    GtkWindow* window = gtk::new_toplevel(app);
    gtk_window_set_title(window, d.title.c_str());
    gtk_window_set_default_size(window, d.inner_size.width, d.inner_size.height);
    if (d.min_inner_size) {
        GdkGeometry geometry{};
        geometry.min_width = d.min_inner_size->width;
        geometry.min_height = d.min_inner_size->height;
        gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    // Placed by hand: the toolkit's own centring picks the monitor under the
    // pointer. The work area is in logical pixels, as the size is.
    if (auto area = d.centered ? gtk::work_area(gtk::primary_monitor()) : std::nullopt) {
        Point at = place_centred(d.inner_size, *area, *area);
        gtk_window_move(window, at.x, at.y);
    }

    auto content = gtk::make_content_manager(app.state);
    gtk::add_bridge_filter(app, content.get());
    // Out of the window, and held here, until its first page has been asked
    // for: the engine paints a view realized before it has a page once more,
    // and keeps a window-sized buffer for that frame while the view is shown.
    std::shared_ptr<WebKitWebView> unplaced(
        WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context.get(),
                                                       "user-content-manager", content.get(), nullptr))),
        g_object_unref);
    WebKitWebView* webview = unplaced.get();
    GtkBox* content_box = gtk::add_content(window);
    gtk::allow_popups(app, webview);

    if (d.maximized) gtk_window_maximize(window);
    gtk_widget_show_all(GTK_WIDGET(window));
    gtk::take_focus_for_handover(app, window);

    NativeWindowPtr native(new NativeWindow{app, d.label, window, webview, nullptr, nullptr, nullptr, std::nullopt});
    gtk::register_window(native);
    if (const std::string& page = app.core.context.load_error_page; !page.empty())
        native->load_errors = std::make_unique<gtk::LoadErrorPage>(webview, page);
    native->keys = std::make_unique<gtk::BrowserKeys>(*native, content_box, native->load_errors.get());
    native->site_bar = std::make_unique<gtk::SiteBarView>(webview, content_box, app.core.context.back_home);
    gtk::forward_destroy(*native);
    gtk::guard_page_printing(*native);
    gtk::report_navigations(*native);
    gtk::watch_downloads(*native);
    gtk::recover_dead_pages(*native);
    // Empty until then, which is a moment at the first start.
    gtk::after_bridge_rules(app, [window = native->lifetime.lease(), unplaced, content_box, url = d.url.to_string(),
                                  when_view_exists = d.when_view_exists] {
        NativeWindow* shown = window.get();
        if (!shown) return;
        webkit_web_view_load_uri(shown->webview, url.c_str());
        gtk::place_webview(content_box, shown->webview);
        gtk_widget_show(GTK_WIDGET(shown->webview));
        // The window had nothing to focus when it was shown.
        if (!gtk_window_get_focus(shown->window)) gtk_widget_grab_focus(GTK_WIDGET(shown->webview));
        if (when_view_exists) when_view_exists();
    });
    return native;
}

} // namespace shell::detail
