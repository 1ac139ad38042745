#include "shell/null/null.app.hpp"

#include <utility>

namespace shell::detail {

void NativeWindowDelete::operator()(NativeWindow* window) const { delete window; }

Result<NativeWindowPtr> create_native_window(NativeApp& app, const WindowDescription& description) {
    NativeWindowPtr window(new NativeWindow(app, description, description.url.to_string()));
    window->flags.visible = true;
    window->flags.maximized = description.maximized;
    window->flags.resizable = true;
    window->geometry.webview = {0, 0, description.inner_size.width, description.inner_size.height};
    window->geometry.frame = window->geometry.webview;
    if (description.when_view_exists) description.when_view_exists();
    return window;
}

WindowLink native_window_link(const NativeWindow& window) { return {window.app.state, window.label}; }

std::string native_page_url(const NativeWindow& window) { return window.page_url; }

void show_native_site_bar(NativeWindow& window, const std::optional<SiteBar>& bar) { window.site_bar = bar; }

void run_native_script(NativeWindow& window, const std::string& script) { window.scripts.push_back(script); }

std::string native_window_title(const NativeWindow& window) { return window.description.title; }

WindowFlags native_window_flags(const NativeWindow& window) { return window.flags; }

WindowGeometry native_window_geometry(const NativeWindow& window) { return window.geometry; }

void set_native_maximized(NativeWindow& window, bool maximized) { window.flags.maximized = maximized; }

void toggle_native_devtools(NativeWindow& window) { window.devtools_open = !window.devtools_open; }

std::optional<Monitor> native_window_monitor(const NativeWindow& window) {
    return native_primary_monitor(window.app);
}

// Tests play the user's input with page_input.
bool native_reports_page_input() { return true; }

} // namespace shell::detail

namespace shell::null {

void commit_page(detail::NativeWindow& window, std::string url) {
    window.page_url = std::move(url);
    detail::main_frame_committed(window);
}

detail::NativeWindow* open_popup(detail::NativeWindow& opener, const std::string& url) {
    auto label = detail::new_window_requested(opener, url);
    if (!label) return nullptr;
    WindowDescription description;
    description.label = *label;
    detail::NativeWindowPtr popup(new detail::NativeWindow(opener.app, std::move(description), url));
    detail::NativeWindow* made = popup.get();
    detail::new_window_made(opener, std::move(popup));
    detail::main_frame_committed(*made);
    return made;
}

void close(detail::NativeWindow& window) { detail::window_destroyed(window); }

} // namespace shell::null
