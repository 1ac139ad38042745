#include "shell/gtk/gtk.opener.hpp"

#include "shell/detail/platform.hpp"
#include "shell/gtk/gtk.handles.hpp"

#include <gio/gio.h>

#include <memory>

namespace shell::gtk {
namespace {

using Done = std::function<void(std::optional<std::string>)>;

struct RevealState {
    Done done;
    std::string folder_uri;
};

// Without a file manager that selects items, the folder opens with the
// default handler.
void open_folder(RevealState& state) {
    GErrorPtr error;
    if (g_app_info_launch_default_for_uri(state.folder_uri.c_str(), nullptr, out(error)))
        return state.done(std::nullopt);
    state.done(std::string("cannot reveal the item: ") + error->message);
}

void on_shown(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<RevealState> state(static_cast<RevealState*>(data));
    GErrorPtr error;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, out(error)));
    if (!reply) return open_folder(*state);
    state->done(std::nullopt);
}

} // namespace

void reveal_item(const std::string& path, Done done) {
    auto file = adopt(g_file_new_for_path(path.c_str()));
    auto parent = adopt(g_file_get_parent(file.get()));
    GCharPtr uri(g_file_get_uri(file.get()));
    GCharPtr folder_uri(g_file_get_uri(parent ? parent.get() : file.get()));
    auto state = std::make_unique<RevealState>(RevealState{std::move(done), folder_uri.get()});

    auto bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) return open_folder(*state);
    // The file manager's own interface opens the folder with the item selected.
    const gchar* uris[] = {uri.get(), nullptr};
    g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_shown, state.release());
}

} // namespace shell::gtk

namespace shell::detail {

Result<void> open_native_url(NativeApp&, const std::string& url) {
    gtk::GErrorPtr error;
    // No launch context: nothing here touches the display, so any thread may
    // call it.
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, gtk::out(error))) return {};
    return Error{ErrorKind::open, error ? error->message : "cannot open " + url};
}

void reveal_native_item(NativeApp&, const std::string& path, bridge::Responder responder) {
    // The responder is move-only; the callback must be copyable.
    auto shared = std::make_shared<bridge::Responder>(std::move(responder));
    gtk::reveal_item(path, [shared](std::optional<std::string> failure) {
        if (failure) return shared->reject(*failure);
        shared->resolve(nullptr);
    });
}

} // namespace shell::detail
