#include "shell/detail/platform.hpp"
#include "shell/gtk/gtk.handles.hpp"

#include <gio/gio.h>

#include <memory>

namespace shell::detail {
namespace {

struct RevealState {
    bridge::Responder responder;
    std::string folder_uri;
};

// Without a file manager that selects items, the folder opens with the
// default handler.
void open_folder(RevealState& state) {
    gtk::GErrorPtr error;
    if (g_app_info_launch_default_for_uri(state.folder_uri.c_str(), nullptr, gtk::out(error)))
        return state.responder.resolve(nullptr);
    state.responder.reject(std::string("cannot reveal the item: ") + error->message);
}

void on_shown(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<RevealState> state(static_cast<RevealState*>(data));
    gtk::GErrorPtr error;
    gtk::GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, gtk::out(error)));
    if (!reply) return open_folder(*state);
    state->responder.resolve(nullptr);
}

} // namespace

Result<void> open_native_url(const std::string& url) {
    gtk::GErrorPtr error;
    // No launch context: nothing here touches the display, so any thread may
    // call it.
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, gtk::out(error))) return {};
    return Error{ErrorKind::open, error ? error->message : "cannot open " + url};
}

void reveal_native_item(const std::string& path, bridge::Responder responder) {
    auto file = gtk::adopt(g_file_new_for_path(path.c_str()));
    auto parent = gtk::adopt(g_file_get_parent(file.get()));
    gtk::GCharPtr uri(g_file_get_uri(file.get()));
    gtk::GCharPtr folder_uri(g_file_get_uri(parent ? parent.get() : file.get()));
    auto state = std::make_unique<RevealState>(RevealState{std::move(responder), folder_uri.get()});

    auto bus = gtk::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) return open_folder(*state);
    // The file manager's own interface opens the folder with the item selected.
    const gchar* uris[] = {uri.get(), nullptr};
    g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_shown, state.release());
}

} // namespace shell::detail
