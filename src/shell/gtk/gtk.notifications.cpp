#include "shell/gtk/gtk.notifications.hpp"

#include "shell/gtk/gtk.handles.hpp"
#include "shell/gtk/gtk.opener.hpp"
#include "shell/lifetime.hpp"

#include <gio/gio.h>

#include <exception>
#include <filesystem>
#include <map>
#include <optional>

namespace shell::gtk {
namespace {

constexpr const char* service_name = "org.freedesktop.Notifications";
constexpr const char* service_path = "/org/freedesktop/Notifications";
constexpr const char* service_interface = "org.freedesktop.Notifications";
constexpr int call_timeout_ms = 5000;
// Notices whose actions are still answered; older ones are forgotten.
constexpr std::size_t remembered_notices = 64;

} // namespace

struct Notifier::State {
    std::string app_name;
    std::string app_id;
    GObjectPtr<GDBusConnection> bus; // set once the service's signals are heard
    guint action_subscription = 0;
    guint closed_subscription = 0;
    std::map<guint32, std::string> reveal_paths; // by notice id
    std::map<std::string, guint32> tagged;       // the last id of each tag
    Lifetime<State> lifetime{*this};

    ~State() {
        if (!bus) return;
        g_dbus_connection_signal_unsubscribe(bus.get(), action_subscription);
        g_dbus_connection_signal_unsubscribe(bus.get(), closed_subscription);
    }

    void listen(GDBusConnection* connection);
    void notified(guint32 id, const Notice& notice);
    void action_invoked(guint32 id, std::string_view action);
    void closed(guint32 id);
};

namespace {

// One notice on its way: the bus, then the service's capabilities, then the
// notice itself. Each step owns it and hands it on.
struct Sending {
    Lease<Notifier::State> state;
    Notice notice;
    GObjectPtr<GDBusConnection> bus;
};

void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal, GVariant* parameters,
               gpointer data) {
    try {
        auto& state = *static_cast<Notifier::State*>(data);
        if (g_str_equal(signal, "ActionInvoked") && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
            guint32 id = 0;
            const gchar* action = nullptr;
            g_variant_get(parameters, "(u&s)", &id, &action);
            state.action_invoked(id, action);
        } else if (g_str_equal(signal, "NotificationClosed") &&
                   g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
            guint32 id = 0;
            guint32 reason = 0;
            g_variant_get(parameters, "(uu)", &id, &reason);
            state.closed(id);
        }
    } catch (const std::exception&) {
        // A lost action is better than an exception through GDBus.
    }
}

// A step's answer from the service, and the notifier that still wants it;
// either is null when the call failed or the notifier has gone.
struct Answer {
    GVariantPtr reply;
    Notifier::State* state;
};

Answer finish_call(GObject* source, GAsyncResult* result, const Sending& sending) {
    GErrorPtr error;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, out(error)));
    return {std::move(reply), sending.state.get()};
}

void on_notified(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Sending> sending(static_cast<Sending*>(data));
    try {
        auto [reply, state] = finish_call(source, result, *sending);
        if (!reply || !state) return;
        guint32 id = 0;
        g_variant_get(reply.get(), "(u)", &id);
        state->notified(id, sending->notice);
    } catch (const std::exception&) {
        // The notice is shown; only its action is lost.
    }
}

std::string escape_markup(const std::string& text) {
    GCharPtr escaped(g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size())));
    return escaped.get();
}

void on_capabilities(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Sending> sending(static_cast<Sending*>(data));
    try {
        auto [reply, state] = finish_call(source, result, *sending);
        // No service: the download stands on its own, and nothing is said.
        if (!reply || !state) return;
        bool markup = false;
        GVariantIter* capabilities = nullptr;
        g_variant_get(reply.get(), "(as)", &capabilities);
        const gchar* capability = nullptr;
        while (g_variant_iter_loop(capabilities, "&s", &capability))
            markup = markup || g_str_equal(capability, "body-markup");
        g_variant_iter_free(capabilities);

        state->listen(sending->bus.get());
        const Notice& notice = sending->notice;
        // A service that reads markup would take "<" or "&" in a file name for it.
        std::string body = markup ? escape_markup(notice.body) : notice.body;
        GVariantBuilder actions;
        g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
        if (!notice.reveal_path.empty()) {
            // "default" answers a click on the notice itself.
            for (const char* key : {"default", "show"}) {
                g_variant_builder_add(&actions, "s", key);
                g_variant_builder_add(&actions, "s", notice.reveal_caption.c_str());
            }
        }
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(state->app_id.c_str()));
        guint32 replaces = 0;
        if (auto it = state->tagged.find(notice.tag); !notice.tag.empty() && it != state->tagged.end())
            replaces = it->second;
        GVariant* parameters =
            g_variant_new("(susssasa{sv}i)", state->app_name.c_str(), replaces, state->app_id.c_str(),
                          notice.summary.c_str(), body.c_str(), &actions, &hints, -1);
        GDBusConnection* bus = sending->bus.get();
        g_dbus_connection_call(bus, service_name, service_path, service_interface, "Notify", parameters,
                               G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, on_notified,
                               sending.release());
    } catch (const std::exception&) {
        // Nothing is said; the download itself is unaffected.
    }
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Sending> sending(static_cast<Sending*>(data));
    GErrorPtr error;
    sending->bus = adopt(g_bus_get_finish(result, out(error)));
    if (!sending->bus) return; // no session bus
    // Markup or not depends on the service; ask before each notice, as the
    // service may have changed since the last.
    GDBusConnection* bus = sending->bus.get();
    g_dbus_connection_call(bus, service_name, service_path, service_interface, "GetCapabilities", nullptr,
                           G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, on_capabilities,
                           sending.release());
}

} // namespace

void Notifier::State::listen(GDBusConnection* connection) {
    if (bus) return;
    bus = retain(connection);
    action_subscription =
        g_dbus_connection_signal_subscribe(connection, service_name, service_interface, "ActionInvoked", service_path,
                                           nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
    closed_subscription =
        g_dbus_connection_signal_subscribe(connection, service_name, service_interface, "NotificationClosed",
                                           service_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
}

void Notifier::State::notified(guint32 id, const Notice& notice) {
    if (!notice.tag.empty()) tagged[notice.tag] = id;
    if (notice.reveal_path.empty()) return;
    reveal_paths[id] = notice.reveal_path;
    if (reveal_paths.size() > remembered_notices) reveal_paths.erase(reveal_paths.begin());
}

void Notifier::State::action_invoked(guint32 id, std::string_view action) {
    auto it = reveal_paths.find(id);
    if (it == reveal_paths.end() || (action != "default" && action != "show")) return;
    std::error_code error;
    // The user may have moved it since.
    if (!std::filesystem::exists(it->second, error)) return;
    reveal_item(it->second, [](const std::optional<std::string>&) {});
}

void Notifier::State::closed(guint32 id) {
    reveal_paths.erase(id);
    std::erase_if(tagged, [id](const auto& entry) { return entry.second == id; });
}

Notifier::Notifier(std::string app_name, std::string app_id) : m_state(std::make_unique<State>()) {
    m_state->app_name = std::move(app_name);
    m_state->app_id = std::move(app_id);
}

Notifier::~Notifier() = default;

void Notifier::send(Notice notice) {
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, new Sending{m_state->lifetime.lease(), std::move(notice), {}});
}

} // namespace shell::gtk
