#include "shell/window.hpp"

#include "shell/detail/app_core.hpp"
#include "shell/gtk/app_ui.hpp"
#include "shell/gtk/web_context.hpp"
#include "shell/gtk/window_impl.hpp"

#include "shell/generated/scripts.hpp"

#include <cassert>

namespace shell {

namespace detail {

WindowImpl::~WindowImpl() {
    if (!window) return;
    g_signal_handlers_disconnect_by_data(window, this);
    gtk_widget_destroy(GTK_WIDGET(window));
}

Window* AppUi::find_window(WebKitWebView* webview) const {
    for (const auto& [label, window] : windows) {
        if (window->native().webview == webview) return window.get();
    }
    return nullptr;
}

Window* AppUi::find_window(std::string_view label) const {
    auto it = windows.find(std::string(label));
    return it == windows.end() ? nullptr : it->second.get();
}

} // namespace detail

namespace {

// The icon for windows that set none of their own.
gtk::GObjectPtr<GdkPixbuf> make_pixbuf(const Image& image) {
    GBytes* bytes = g_bytes_new_static(image.rgba.data(), image.rgba.size());
    auto pixbuf =
        gtk::adopt(gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                             static_cast<int>(image.height), static_cast<int>(image.width * 4)));
    g_bytes_unref(bytes);
    return pixbuf;
}

void add_script(WebKitUserContentManager* manager, std::string_view source) {
    std::string text(source);
    WebKitUserScript* script = webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

// The bridge first: the plugins' scripts use it.
gtk::GObjectPtr<WebKitUserContentManager> make_content_manager(const std::vector<std::unique_ptr<Plugin>>& plugins) {
    auto manager = gtk::adopt(webkit_user_content_manager_new());
    add_script(manager.get(), scripts::bridge);
    for (const auto& plugin : plugins) {
        if (auto script = plugin->page_script(); !script.empty()) add_script(manager.get(), script);
    }
    return manager;
}

void on_destroy(GtkWidget*, gpointer data) {
    auto* impl = static_cast<detail::WindowImpl*>(data);
    impl->window = nullptr; // GTK is already tearing it down
    // The page's process ends with its window, now: left to notice on its own
    // that the program has gone, it reports its failed loads on our stderr.
    webkit_web_view_terminate_web_process(impl->webview);
    detail::AppUi& ui = *impl->ui;
    std::string label = impl->label;
    ui.events.forget(label);
    ui.windows.erase(label); // deletes impl
    if (ui.windows.empty()) gtk_main_quit();
}

} // namespace

Window::Window(std::unique_ptr<detail::WindowImpl> impl) : m_impl(std::move(impl)) {}
Window::~Window() = default;

const std::string& Window::label() const { return m_impl->label; }

WindowBuilder::WindowBuilder(App& app, std::string label, Url url) : m_app(app) {
    m_description.label = std::move(label);
    m_description.url = std::move(url);
}

WindowBuilder& WindowBuilder::title(std::string title) {
    m_description.title = std::move(title);
    return *this;
}

WindowBuilder& WindowBuilder::inner_size(int width, int height) {
    m_description.inner_size = {width, height};
    return *this;
}

WindowBuilder& WindowBuilder::min_inner_size(int width, int height) {
    m_description.min_inner_size = Size{width, height};
    return *this;
}

WindowBuilder& WindowBuilder::maximized(bool maximized) {
    m_description.maximized = maximized;
    return *this;
}

WindowBuilder& WindowBuilder::centered() {
    m_description.centered = true;
    return *this;
}

Result<Window*> WindowBuilder::build() {
    detail::AppUi& ui = *m_app.m_ui;
    assert(ui.on_ui_thread());
    const WindowDescription& d = m_description;
    if (ui.windows.contains(d.label))
        return Error{ErrorKind::window, "a window labelled \"" + d.label + "\" already exists"};

    if (!ui.web_context) {
        auto context = gtk::make_web_context(m_app.context().settings.identifier, *m_app.m_core, ui);
        if (!context) return context.error();
        ui.web_context = std::move(context).value();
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
    if (const Image& icon = m_app.context().default_window_icon; !icon.rgba.empty())
        gtk_window_set_icon(window, make_pixbuf(icon).get());

    auto content = make_content_manager(m_app.m_core->plugins);
    auto* webview = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ui.web_context.get(),
                                                 "user-content-manager", content.get(), nullptr));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(webview));
    webkit_web_view_load_uri(webview, d.url.to_string().c_str());

    if (d.maximized) gtk_window_maximize(window);
    gtk_widget_show_all(GTK_WIDGET(window));

    auto impl = std::make_unique<detail::WindowImpl>();
    impl->label = d.label;
    impl->window = window;
    impl->webview = webview;
    impl->ui = &ui;
    g_signal_connect_data(window, "destroy", G_CALLBACK(on_destroy), impl.get(), nullptr, G_CONNECT_DEFAULT);
    auto [it, inserted] = ui.windows.emplace(d.label, std::make_unique<Window>(std::move(impl)));
    return it->second.get();
}

} // namespace shell
