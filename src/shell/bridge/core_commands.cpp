#include "shell/bridge/core_commands.hpp"

#include "shell/bridge/args.hpp"
#include "shell/permission_check.hpp"
#include "shell/version.hpp"

#include <filesystem>

namespace shell::bridge {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string event_name(const json& args) {
    auto name = required<std::string>(args, "event");
    if (!is_valid_event_name(name)) throw ArgumentError("invalid event name `" + name + "`");
    return name;
}

// "a/b/" names b, as shells and browsers see it.
std::string without_trailing_slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string normal(const fs::path& path) {
    std::string text = without_trailing_slashes(path.lexically_normal().string());
    return text.empty() ? "." : text;
}

fs::path joined(const json& args) {
    fs::path path;
    for (const auto& part : required<std::vector<std::string>>(args, "paths"))
        path /= part;
    return path;
}

void add_app(CommandTable& table, const Context& context, EventHub& events) {
    table.add("app", "name", [&context](Invocation& call) { call.responder.resolve(context.package.name); });
    table.add("app", "version",
              [&context](Invocation& call) { call.responder.resolve(context.package.version.to_string()); });
    table.add("app", "identifier",
              [&context](Invocation& call) { call.responder.resolve(context.settings.identifier); });
    table.add("app", "shell_version", [](Invocation& call) { call.responder.resolve(std::string(version)); });
    // The program cannot tell how it was installed.
    table.add("app", "bundle_type", [](Invocation& call) { call.responder.resolve(nullptr); });
    table.add("app", "supports_multiple_windows", [](Invocation& call) { call.responder.resolve(true); });
    table.add("app", "register_listener", [&events](Invocation& call) {
        auto id = events.listen(event_name(call.args), call.webview_label,
                                required<std::uint64_t>(call.args, "handler"), std::nullopt);
        call.responder.resolve(id);
    });
    table.add("app", "remove_listener", [&events](Invocation& call) {
        events.unlisten(event_name(call.args), required<std::uint64_t>(call.args, "id"));
        call.responder.resolve(nullptr);
    });
}

void add_event(CommandTable& table, EventHub& events, const WakeWebviews& wake) {
    table.add("event", "listen", [&events](Invocation& call) {
        auto id =
            events.listen(event_name(call.args), call.webview_label, required<std::uint64_t>(call.args, "handler"),
                          optional<std::string>(call.args, "target"));
        call.responder.resolve(id);
    });
    table.add("event", "unlisten", [&events](Invocation& call) {
        events.unlisten(event_name(call.args), required<std::uint64_t>(call.args, "eventId"));
        call.responder.resolve(nullptr);
    });
    table.add("event", "emit", [&events, wake](Invocation& call) {
        auto payload = call.args.value("payload", json());
        wake(events.emit(event_name(call.args), payload, std::nullopt));
        call.responder.resolve(nullptr);
    });
    table.add("event", "emit_to", [&events, wake](Invocation& call) {
        auto target = required<std::string>(call.args, "target");
        auto payload = call.args.value("payload", json());
        wake(events.emit(event_name(call.args), payload, target));
        call.responder.resolve(nullptr);
    });
    // The response channel: a page takes what was queued for it.
    table.add(std::string(response_channel_command),
              [&events](Invocation& call) { call.responder.resolve(events.take(call.webview_label)); });
}

void add_path(CommandTable& table) {
    table.add("path", "basename", [](Invocation& call) {
        std::string name = fs::path(without_trailing_slashes(required<std::string>(call.args, "path"))).filename().string();
        if (auto ext = optional<std::string>(call.args, "ext");
            ext && name.size() > ext->size() && name.ends_with(*ext))
            name.resize(name.size() - ext->size());
        call.responder.resolve(name);
    });
    table.add("path", "dirname", [](Invocation& call) {
        auto path = fs::path(without_trailing_slashes(required<std::string>(call.args, "path")));
        call.responder.resolve(path.has_parent_path() ? path.parent_path().string() : std::string("."));
    });
    table.add("path", "extname", [](Invocation& call) {
        std::string ext = fs::path(required<std::string>(call.args, "path")).extension().string();
        call.responder.resolve(ext.empty() ? ext : ext.substr(1));
    });
    table.add("path", "is_absolute", [](Invocation& call) {
        call.responder.resolve(fs::path(required<std::string>(call.args, "path")).is_absolute());
    });
    table.add("path", "join", [](Invocation& call) { call.responder.resolve(normal(joined(call.args))); });
    table.add("path", "normalize",
              [](Invocation& call) { call.responder.resolve(normal(required<std::string>(call.args, "path"))); });
    table.add("path", "resolve", [](Invocation& call) {
        std::error_code error;
        auto base = fs::current_path(error);
        if (error) return call.responder.reject("cannot find the current folder: " + error.message());
        call.responder.resolve(normal(base / joined(call.args)));
    });
}

} // namespace

void add_core_commands(CommandTable& table, const Context& context, EventHub& events, const WakeWebviews& wake) {
    add_app(table, context, events);
    add_event(table, events, wake);
    add_path(table);
}

} // namespace shell::bridge
