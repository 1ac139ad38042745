#include "shell/gtk/gtk.content_filter.hpp"

#include "shell/bridge/content_rules.hpp"
#include "shell/gtk/gtk.app.hpp"
#include "shell/gtk/gtk.window.hpp"

#include <string>

namespace shell::gtk {
namespace {

void on_compiled(GObject* store, GAsyncResult* result, gpointer data) {
    GErrorPtr error;
    FilterPtr filter(
        webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, out(error)));
    // Cancelled: the app is gone. Failed: the bridge still refuses by itself.
    if (!filter) return;
    auto& app = *static_cast<detail::NativeApp*>(data);
    for (detail::NativeWindow* window : app.windows)
        webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(window->webview), filter.get());
    app.bridge_filter = std::move(filter);
}

} // namespace

void compile_bridge_filter(detail::NativeApp& app, const char* folder) {
    const Context& context = app.core.context;
    auto* rules = new std::string(bridge::content_rules(context.bridge, context.permissions));
    GBytesPtr bytes(g_bytes_new_with_free_func(
        rules->data(), rules->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, rules));
    auto store = adopt(webkit_user_content_filter_store_new(folder));
    app.bridge_filter_compiling = adopt(g_cancellable_new());
    webkit_user_content_filter_store_save(store.get(), "bridge", bytes.get(), app.bridge_filter_compiling.get(),
                                          on_compiled, &app);
}

void add_bridge_filter(const detail::NativeApp& app, WebKitUserContentManager* manager) {
    if (app.bridge_filter) webkit_user_content_manager_add_filter(manager, app.bridge_filter.get());
}

} // namespace shell::gtk
