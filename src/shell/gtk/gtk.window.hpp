#pragma once

#include "shell/detail/platform.hpp"
#include "shell/geometry.hpp"
#include "shell/lifetime.hpp"
#include "shell/gtk/gtk.browser_keys.hpp"
#include "shell/gtk/gtk.load_errors.hpp"
#include "shell/gtk/gtk.site_bar.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

namespace shell::detail {

/// The backend's side of a window: the toplevel and its one web view.
struct NativeWindow {
    NativeApp& app;
    std::string label;
    GtkWindow* window = nullptr;                     // owned by GTK's list of toplevels; null once destroyed
    WebKitWebView* webview = nullptr;                // owned by the window; before its first load, by that load
    std::unique_ptr<gtk::LoadErrorPage> load_errors; // null when the program has no error page
    std::unique_ptr<gtk::BrowserKeys> keys;          // null in windows that pages open
    std::unique_ptr<gtk::SiteBarView> site_bar;
    /// For windows that pages open: the window whose page opened it.
    std::optional<Lease<NativeWindow>> opener;
    Lifetime<NativeWindow> lifetime{*this};
};

} // namespace shell::detail

namespace shell::gtk {

using detail::NativeApp;
using detail::NativeWindow;
using detail::NativeWindowPtr;

/// Keeps `native` in its application's list of windows until it is deleted.
NativeWindow& register_window(NativeWindowPtr& native);

/// The window's content: a vertical box around `webview`, which bars join.
GtkBox* wrap_webview(GtkWindow* window, WebKitWebView* webview);

/// A new toplevel with the program's default icon, not shown.
GtkWindow* new_toplevel(const NativeApp& app);

/// Tells the shell when `native`'s toplevel is destroyed, whoever destroys
/// it (window_destroyed).
void forward_destroy(NativeWindow& native);

/// The primary monitor, or the first when none is marked primary; null
/// without monitors.
GdkMonitor* primary_monitor();

/// `monitor`'s work area in logical pixels; nothing without a monitor.
std::optional<Rect> work_area(GdkMonitor* monitor);

/// Lets the pages of `webview` open windows (window.open), in gtk.popup.cpp.
void allow_popups(NativeApp& app, WebKitWebView* webview);

/// What the shell is told of `monitor`; nothing without one.
std::optional<shell::Monitor> describe_monitor(GdkMonitor* monitor);

} // namespace shell::gtk
