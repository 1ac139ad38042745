#include "shell/gtk/gtk.content_filter.hpp"

#include "shell/bridge/content_rules.hpp"
#include "shell/gtk/gtk.app.hpp"
#include "shell/gtk/gtk.window.hpp"

#include <glib/gstdio.h>
#include <unistd.h>

#include <exception>
#include <string>
#include <utility>

namespace shell::gtk {
namespace {

void compile_into(detail::NativeApp& app, const char* folder);

// Local schemes may be loaded only by pages of local schemes: the engine
// then stops other pages' bridge requests in their own process, as the
// rules would have. The app's page is of a local scheme too.
void keep_other_pages_out(const detail::NativeApp& app, WebKitWebContext* context) {
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_local(security, app.core.context.bridge.app_scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_local(security, app.core.context.bridge.ipc_scheme.c_str());
}

void settle(detail::NativeApp& app) {
    app.bridge_rules_settled = true;
    auto waiting = std::exchange(app.waiting_for_rules, {});
    for (auto& task : waiting) {
        try {
            task();
        } catch (const std::exception&) {
        }
    }
}

// A folder of our own under the temporary folder, for a profile that cannot
// take the rules (full, read only, or something else in their place).
bool compile_privately(detail::NativeApp& app) {
    const std::string& identifier = app.core.context.settings.identifier;
    std::string name = identifier + "-rules-XXXXXX";
    GCharPtr folder(g_build_filename(g_get_tmp_dir(), name.c_str(), nullptr));
    if (!g_mkdtemp(folder.get())) return false;
    app.private_rules_folder = folder.get();
    compile_into(app, folder.get());
    return true;
}

void on_compiled(GObject* store, GAsyncResult* result, gpointer data) {
    GErrorPtr error;
    FilterPtr filter(
        webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, out(error)));
    // The app is gone.
    if (!filter && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    auto& app = *static_cast<detail::NativeApp*>(data);
    if (!filter) {
        if (app.private_rules_folder.empty() && compile_privately(app)) return;
        remove_private_rules(app);
        keep_other_pages_out(app, app.web_context.get());
        return settle(app);
    }
    for (detail::NativeWindow* window : app.windows)
        webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(window->webview), filter.get());
    app.bridge_filter = std::move(filter);
    settle(app);
}

void compile_into(detail::NativeApp& app, const char* folder) {
    const Context& context = app.core.context;
    auto* rules = new std::string(bridge::content_rules(context.bridge, context.permissions));
    GBytesPtr bytes(g_bytes_new_with_free_func(
        rules->data(), rules->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, rules));
    auto store = adopt(webkit_user_content_filter_store_new(folder));
    webkit_user_content_filter_store_save(store.get(), "bridge", bytes.get(), app.bridge_filter_compiling.get(),
                                          on_compiled, &app);
}

} // namespace

void compile_bridge_filter(detail::NativeApp& app, WebKitWebContext* context, const char* folder) {
    app.bridge_filter_compiling = adopt(g_cancellable_new());
    // Asked first: a store that fails leaves the engine's half-made file in
    // the temporary folder.
    if (g_mkdir_with_parents(folder, 0700) == 0 && g_access(folder, W_OK) == 0) return compile_into(app, folder);
    if (compile_privately(app)) return;
    keep_other_pages_out(app, context);
    settle(app);
}

void add_bridge_filter(const detail::NativeApp& app, WebKitUserContentManager* manager) {
    if (app.bridge_filter) webkit_user_content_manager_add_filter(manager, app.bridge_filter.get());
}

void after_bridge_rules(detail::NativeApp& app, std::function<void()> task) {
    if (app.bridge_rules_settled) return task();
    app.waiting_for_rules.push_back(std::move(task));
}

void remove_private_rules(detail::NativeApp& app) {
    if (app.private_rules_folder.empty()) return;
    // The store writes plain files, no folders.
    if (GDir* dir = g_dir_open(app.private_rules_folder.c_str(), 0, nullptr)) {
        while (const char* name = g_dir_read_name(dir)) {
            GCharPtr path(g_build_filename(app.private_rules_folder.c_str(), name, nullptr));
            g_unlink(path.get());
        }
        g_dir_close(dir);
    }
    g_rmdir(app.private_rules_folder.c_str());
    app.private_rules_folder.clear();
}

} // namespace shell::gtk
