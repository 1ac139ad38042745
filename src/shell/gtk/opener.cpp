#include "shell/plugins/opener.hpp"

#include "shell/app.hpp"
#include "shell/bridge/args.hpp"
#include "shell/bridge/command_table.hpp"
#include "shell/gtk/glib_ptr.hpp"
#include "shell/permission_check.hpp"

#include "shell/generated/scripts.hpp"

#include <gio/gio.h>

#include <memory>

namespace shell::plugins {
namespace {

using bridge::Invocation;

struct RevealState {
    bridge::Responder responder;
    std::string folder_uri;
};

// Without a file manager that selects items, the folder opens with the
// default handler. Takes ownership of `state`.
void open_folder(RevealState* state) {
    std::unique_ptr<RevealState> owned(state);
    GError* raw_error = nullptr;
    if (g_app_info_launch_default_for_uri(owned->folder_uri.c_str(), nullptr, &raw_error))
        return owned->responder.resolve(nullptr);
    gtk::GErrorPtr error(raw_error);
    owned->responder.reject(std::string("cannot reveal the item: ") + error->message);
}

void on_shown(GObject* source, GAsyncResult* result, gpointer data) {
    auto* state = static_cast<RevealState*>(data);
    GError* raw_error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error);
    gtk::GErrorPtr error(raw_error);
    if (!reply) return open_folder(state);
    g_variant_unref(reply);
    state->responder.resolve(nullptr);
    delete state;
}

void reveal_item(Invocation& call) {
    auto path = bridge::required<std::string>(call.args, "path");
    if (!g_path_is_absolute(path.c_str())) return call.responder.reject("not an absolute path: " + path);
    if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return call.responder.reject("no such file: " + path);

    auto file = gtk::adopt(g_file_new_for_path(path.c_str()));
    auto parent = gtk::adopt(g_file_get_parent(file.get()));
    gtk::GCharPtr uri(g_file_get_uri(file.get()));
    gtk::GCharPtr folder_uri(g_file_get_uri(parent ? parent.get() : file.get()));
    auto* state = new RevealState{std::move(call.responder), folder_uri.get()};

    auto bus = gtk::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) return open_folder(state);
    // The file manager's own interface opens the folder with the item selected.
    const gchar* uris[] = {uri.get(), nullptr};
    g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_shown, state);
}

} // namespace

Result<void> Opener::open_url(const std::string& url) const {
    GError* raw_error = nullptr;
    // No launch context: nothing here touches the display, so any thread may
    // call it.
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw_error)) return {};
    gtk::GErrorPtr error(raw_error);
    return Error{ErrorKind::open, error ? error->message : "cannot open " + url};
}

std::string_view Opener::page_script() const { return scripts::opener; }

void Opener::add_commands(bridge::CommandTable& table, const AppHandle& app) const {
    table.add("opener", "open_url", [this, app](Invocation& call) {
        auto url = bridge::required<std::string>(call.args, "url");
        if (bridge::optional<std::string>(call.args, "with"))
            return call.responder.reject("opening with a named program is not supported");
        static const Scope no_scope;
        const auto& scopes = app.context().permissions.facility_scopes;
        auto scope = scopes.find(std::string(key()));
        if (auto allowed = check_url_scope(scope == scopes.end() ? no_scope : scope->second, url); !allowed)
            return call.responder.reject(allowed.error().message);
        if (auto opened = open_url(url); !opened) return call.responder.reject(opened.error().message);
        call.responder.resolve(nullptr);
    });
    table.add("opener", "reveal_item_in_dir", [](Invocation& call) { reveal_item(call); });
}

} // namespace shell::plugins
