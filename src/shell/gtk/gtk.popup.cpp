// Windows that pages open with window.open: the engine asks for a web view
// ("create"), loads the page into it, says when it may be shown
// ("ready-to-show") and when a script closes it ("close").
#include "shell/gtk/gtk.app.hpp"
#include "shell/gtk/gtk.navigation.hpp"
#include "shell/gtk/gtk.page_process.hpp"
#include "shell/gtk/gtk.print.hpp"
#include "shell/gtk/gtk.window.hpp"
#include "shell/geometry.hpp"

#include <exception>
#include <memory>
#include <string>

namespace shell::gtk {
namespace {

// Signals carry the application, which outlives every window, and find the
// window by its web view: one that has gone is not found.
NativeWindow* live_popup(NativeApp& app, WebKitWebView* webview) {
    NativeWindow* window = app.find_window(webview);
    if (!window || !window->opener || !window->window) return nullptr;
    return window;
}

void show_title(NativeWindow& popup) {
    const char* title = webkit_web_view_get_title(popup.webview);
    // Until the page names itself, its address says what it is.
    if (!title || !*title) title = webkit_web_view_get_uri(popup.webview);
    gtk_window_set_title(popup.window, title ? title : "");
}

void on_title_changed(GObject* webview, GParamSpec*, gpointer data) {
    if (NativeWindow* popup = live_popup(*static_cast<NativeApp*>(data), WEBKIT_WEB_VIEW(webview)))
        show_title(*popup);
}

Rect frame_of(GdkWindow* window) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(window, &frame);
    return {frame.x, frame.y, frame.width, frame.height};
}

// The size the page asked for, within the work area of its opener's monitor,
// centred on the opener; on the primary monitor once the opener has gone.
// The page's own position is not taken: it could put the window off screen.
// Run while the engine's geometry holds only what window.open asked for.
void place(NativeWindow& popup) {
    GdkRectangle asked{};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(popup.webview), &asked);
    NativeWindow* opener = popup.opener ? popup.opener->get() : nullptr;
    GdkWindow* opener_window = opener && opener->window ? gtk_widget_get_window(GTK_WIDGET(opener->window)) : nullptr;
    GdkMonitor* monitor =
        opener_window ? gdk_display_get_monitor_at_window(gdk_display_get_default(), opener_window) : primary_monitor();
    std::optional<Rect> bounds = work_area(monitor);
    Size size = popup_size({asked.width, asked.height}, bounds ? Size{bounds->width, bounds->height} : Size{});
    gtk_window_set_default_size(popup.window, size.width, size.height);
    if (!bounds) return; // the window manager places it
    Point at = place_centred(size, opener_window ? frame_of(opener_window) : *bounds, *bounds);
    gtk_window_move(popup.window, at.x, at.y);
}

using Placing = Lease<NativeWindow>;

gboolean place_asked(gpointer data) {
    if (NativeWindow* popup = static_cast<Placing*>(data)->get(); popup && popup->window) place(*popup);
    return G_SOURCE_REMOVE;
}

// The engine sets the geometry twice: from window.open's features as soon as
// "create" returns (sides not asked for stay 0), and later from the page's
// own window rect, which without features is the opener's. Read in between:
// this runs before the engine's next message, which is dispatched at a lower
// priority, so before "ready-to-show".
void place_once_asked(NativeWindow& popup) {
    g_idle_add_full(G_PRIORITY_HIGH, place_asked, new Placing(popup.lifetime.lease()),
                    [](gpointer lease) { delete static_cast<Placing*>(lease); });
}

void on_ready_to_show(WebKitWebView* webview, gpointer data) {
    NativeWindow* popup = live_popup(*static_cast<NativeApp*>(data), webview);
    if (!popup) return;
    show_title(*popup);
    gtk_widget_show_all(GTK_WIDGET(popup->window));
}

// Connected on popups only: a script may close a window that a script
// opened, never one of the program's.
void on_close(WebKitWebView* webview, gpointer data) {
    if (NativeWindow* popup = live_popup(*static_cast<NativeApp*>(data), webview))
        gtk_widget_destroy(GTK_WIDGET(popup->window)); // the shell forgets it
}

GtkWidget* make_popup(NativeApp& app, NativeWindow& opener, std::string label) {
    WebKitWebView* opener_view = opener.webview;
    GtkWindow* window = new_toplevel(app);
    // Related to its opener: the same web process, profile and settings, so
    // window.opener works both ways. The same content manager: the same
    // bridge and page scripts, which the popup's label keeps from any grant.
    auto* webview =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener_view, "user-content-manager",
                                     webkit_web_view_get_user_content_manager(opener_view), nullptr));
    GtkBox* content = wrap_webview(window, webview);
    NativeWindowPtr native(
        new NativeWindow{app, std::move(label), window, webview, nullptr, nullptr, nullptr, opener.lifetime.lease()});
    register_window(native);
    native->site_bar = std::make_unique<SiteBarView>(webview, content, app.core.context.back_home);
    forward_destroy(*native);
    guard_page_printing(*native);
    report_navigations(*native);
    recover_dead_pages(*native);
    g_signal_connect(webview, "ready-to-show", G_CALLBACK(on_ready_to_show), &app);
    g_signal_connect(webview, "close", G_CALLBACK(on_close), &app);
    g_signal_connect(webview, "notify::title", G_CALLBACK(on_title_changed), &app);
    g_signal_connect(webview, "notify::uri", G_CALLBACK(on_title_changed), &app);
    allow_popups(app, webview);
    place_once_asked(*native);
    detail::new_window_made(opener, std::move(native));
    return GTK_WIDGET(webview);
}

// Only scripts get windows. Links and forms that ask for one (target
// "_blank", a middle click) open nothing, as before: the link script hands
// the links it takes to the default browser.
bool opened_by_script(WebKitNavigationAction* action) {
    switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return false;
    default: return true;
    }
}

GtkWidget* on_create(WebKitWebView* opener_view, WebKitNavigationAction* action, gpointer data) {
    if (!opened_by_script(action)) return nullptr;
    try {
        auto& app = *static_cast<NativeApp*>(data);
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* target = request ? webkit_uri_request_get_uri(request) : nullptr;
        NativeWindow* opener = app.find_window(opener_view);
        // Null makes window.open answer null.
        if (!opener || !opener->window) return nullptr;
        auto label = detail::new_window_requested(*opener, target ? target : "");
        if (!label) return nullptr;
        return make_popup(app, *opener, std::move(*label));
    } catch (const std::exception&) {
        return nullptr; // the page sees window.open answer null
    }
}

} // namespace

void allow_popups(NativeApp& app, WebKitWebView* webview) {
    g_signal_connect(webview, "create", G_CALLBACK(on_create), &app);
}

} // namespace shell::gtk
