#pragma once

#include "shell/gtk/gtk.find_bar.hpp"
#include "shell/gtk/gtk.handles.hpp"
#include "shell/gtk/gtk.load_errors.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace shell::detail {
struct NativeWindow;
}

namespace shell::gtk {

/// The keys and mouse buttons a browser gives its pages' users: reload,
/// zoom, find, print, back and forward. Most act only on what the page left
/// alone (its keydown or wheel handler did not prevent the default), so a
/// page's own shortcuts win; the history keys and mouse buttons come first.
/// UI thread only.
class BrowserKeys {
public:
    /// For `native`'s toplevel and view, which `content`, the vertical box
    /// around the view, holds; `native` and `errors` (may be null) outlive
    /// this object.
    BrowserKeys(detail::NativeWindow& native, GtkBox* content, LoadErrorPage* errors);
    ~BrowserKeys();
    BrowserKeys(const BrowserKeys&) = delete;
    BrowserKeys& operator=(const BrowserKeys&) = delete;

private:
    /// Hands an event to `handler`; whether it took the event is the
    /// signal's answer.
    template <typename Event, bool (BrowserKeys::*handler)(const Event&)>
    static gboolean forward(GtkWidget* widget, Event* event, gpointer self);
    static gboolean on_button_press(GtkWidget* widget, GdkEventButton* event, gpointer self);

    bool key(const GdkEventKey& event);
    bool history_key(const GdkEventKey& event);
    bool wheel(const GdkEventScroll& event);
    void reload(bool bypass_cache);
    void zoom_to(double level);

    detail::NativeWindow& m_native;
    GObjectPtr<GtkWindow> m_window;
    GObjectPtr<WebKitWebView> m_view;
    LoadErrorPage* m_errors;
    FindBar m_find;
    double m_wheel = 0; // smooth scrolling's share of a zoom step
};

} // namespace shell::gtk
