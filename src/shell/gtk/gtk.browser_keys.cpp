#include "shell/gtk/gtk.browser_keys.hpp"

#include "shell/gtk/gtk.app.hpp"
#include "shell/gtk/gtk.print.hpp"
#include "shell/gtk/gtk.window.hpp"
#include "shell/zoom_steps.hpp"

#include <cmath>
#include <exception>
#include <utility>

namespace shell::gtk {
namespace {

enum class Mods { none, ctrl, ctrl_shift, shift, alt, other };

Mods mods_of(guint state) {
    switch (state & gtk_accelerator_get_default_mod_mask()) {
    case 0: return Mods::none;
    case GDK_CONTROL_MASK: return Mods::ctrl;
    case GDK_CONTROL_MASK | GDK_SHIFT_MASK: return Mods::ctrl_shift;
    case GDK_SHIFT_MASK: return Mods::shift;
    case GDK_MOD1_MASK: return Mods::alt;
    default: return Mods::other;
    }
}

} // namespace

template <typename Event, bool (BrowserKeys::*handler)(const Event&)>
gboolean BrowserKeys::forward(GtkWidget*, Event* event, gpointer self) {
    try {
        return (static_cast<BrowserKeys*>(self)->*handler)(*event) ? TRUE : FALSE;
    } catch (const std::exception&) {
        return FALSE; // left to the next handler
    }
}

BrowserKeys::BrowserKeys(detail::NativeWindow& native, GtkBox* content, LoadErrorPage* errors)
    : m_native(native), m_window(retain(native.window)), m_view(retain(native.webview)), m_errors(errors),
      m_find(native.webview, content, native.app.core.context.find_bar_texts) {
    GtkWindow* window = native.window;
    WebKitWebView* view = native.webview;
    // After the focus widget: the web view forwards a key only once its page
    // has left it alone, and so does the find bar's entry with keys it has
    // no use for.
    g_signal_connect_data(window, "key-press-event", G_CALLBACK((forward<GdkEventKey, &BrowserKeys::key>)), this,
                          nullptr, G_CONNECT_AFTER);
    // Except for Alt+arrows: the engine's own keyboard scrolling takes them,
    // so they never come back; they go to history before the page.
    g_signal_connect_data(window, "key-press-event", G_CALLBACK((forward<GdkEventKey, &BrowserKeys::history_key>)),
                          this, nullptr, G_CONNECT_DEFAULT);
    // As with keys, the engine hands back wheel events the page did not use.
    g_signal_connect_data(view, "scroll-event", G_CALLBACK((forward<GdkEventScroll, &BrowserKeys::wheel>)), this,
                          nullptr, G_CONNECT_AFTER);
    g_signal_connect_data(view, "button-press-event", G_CALLBACK(on_button_press), this, nullptr, G_CONNECT_DEFAULT);
}

BrowserKeys::~BrowserKeys() {
    g_signal_handlers_disconnect_by_data(m_window.get(), this);
    g_signal_handlers_disconnect_by_data(m_view.get(), this);
}

gboolean BrowserKeys::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto& keys = *static_cast<BrowserKeys*>(self);
    if (event->type != GDK_BUTTON_PRESS) return FALSE;
    // The mouse's back and forward buttons, as browsers read them.
    if (event->button == 8) {
        webkit_web_view_go_back(keys.m_view.get());
        return TRUE;
    }
    if (event->button == 9) {
        webkit_web_view_go_forward(keys.m_view.get());
        return TRUE;
    }
    return FALSE;
}

bool BrowserKeys::history_key(const GdkEventKey& event) {
    const Mods mods = mods_of(event.state);
    const bool back = event.keyval == GDK_KEY_Back || (mods == Mods::alt && event.keyval == GDK_KEY_Left);
    const bool forward = event.keyval == GDK_KEY_Forward || (mods == Mods::alt && event.keyval == GDK_KEY_Right);
    if (back) webkit_web_view_go_back(m_view.get());
    if (forward) webkit_web_view_go_forward(m_view.get());
    return back || forward;
}

bool BrowserKeys::key(const GdkEventKey& event) {
    const Mods mods = mods_of(event.state);
    const guint key = gdk_keyval_to_lower(event.keyval);
    const bool ctrl = mods == Mods::ctrl || mods == Mods::ctrl_shift;
    switch (key) {
    case GDK_KEY_F5:
        if (mods == Mods::none) {
            reload(false);
        } else if (mods == Mods::ctrl || mods == Mods::shift) {
            reload(true);
        } else {
            return false;
        }
        return true;
    case GDK_KEY_r:
        if (!ctrl) return false;
        reload(mods == Mods::ctrl_shift);
        return true;
    default: break;
    }
    if (!ctrl) return false;
    // Shift is part of "+" on most layouts, so the zoom keys take it either way.
    switch (key) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add: zoom_to(zoom_in(webkit_web_view_get_zoom_level(m_view.get()))); return true;
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_KP_Subtract: zoom_to(zoom_out(webkit_web_view_get_zoom_level(m_view.get()))); return true;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert: zoom_to(default_zoom); return true;
    default: break;
    }
    if (mods != Mods::ctrl) return false;
    switch (key) {
    case GDK_KEY_f: m_find.open(); return true;
    case GDK_KEY_p: print_on_shortcut(m_native); return true;
    default: return false;
    }
}

bool BrowserKeys::wheel(const GdkEventScroll& event) {
    if (mods_of(event.state) != Mods::ctrl) return false;
    int steps = 0;
    switch (event.direction) {
    case GDK_SCROLL_UP: steps = 1; break;
    case GDK_SCROLL_DOWN: steps = -1; break;
    case GDK_SCROLL_SMOOTH:
        // A touchpad sends many small deltas: one step for each whole unit.
        if ((m_wheel < 0) != (event.delta_y > 0)) m_wheel = 0; // turned round
        m_wheel -= event.delta_y;
        steps = static_cast<int>(std::trunc(m_wheel));
        m_wheel -= steps;
        break;
    default: return false;
    }
    double level = webkit_web_view_get_zoom_level(m_view.get());
    for (; steps > 0; --steps)
        level = zoom_in(level);
    for (; steps < 0; ++steps)
        level = zoom_out(level);
    zoom_to(level);
    return true;
}

void BrowserKeys::reload(bool bypass_cache) {
    // The error page stands in for an address: reloading it would only show
    // it again.
    if (m_errors && m_errors->reload_failed()) return;
    if (bypass_cache) {
        webkit_web_view_reload_bypass_cache(m_view.get());
    } else {
        webkit_web_view_reload(m_view.get());
    }
}

void BrowserKeys::zoom_to(double level) {
    if (level != webkit_web_view_get_zoom_level(m_view.get())) webkit_web_view_set_zoom_level(m_view.get(), level);
}

} // namespace shell::gtk
