#include "shell/bridge/dispatch.hpp"

#include "shell/bridge/args.hpp"
#include "shell/permission_check.hpp"
#include "shell/url.hpp"

namespace shell::bridge {
namespace {

std::optional<std::string> percent_decode(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size() || hex(text[i + 1]) < 0 || hex(text[i + 2]) < 0) return std::nullopt;
        out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
        i += 2;
    }
    return out;
}

Error refusal(std::string message) { return Error{ErrorKind::denied, std::move(message)}; }

// An origin that cannot be established (none, or opaque "null" from a
// sandboxed frame or a data: URL) is granted nothing, whatever a remote
// pattern would match; nor is one that is not its top-level document's.
bool speaks_for_its_view(const BridgeRequest& request) {
    if (!request.origin || request.origin->empty() || *request.origin == "null") return false;
    auto top = parse_url(request.top_level_url);
    return top && top.value().origin() == *request.origin;
}

void run(const CommandTable& commands, const std::string& command, BridgeRequest request, std::string_view body,
         Responder responder) {
    auto args =
        body.empty() ? nlohmann::json::object() : nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (args.is_discarded() || !args.is_object())
        return responder.reject("malformed arguments for " + command + ": expected a JSON object");

    const CommandHandler* handler = commands.find(command);
    // Allowed but without meaning here (menus, tray icons, ...).
    if (!handler) return responder.reject("Command " + command + " is not supported on this desktop");
    Invocation invocation{std::move(args), std::move(request.window_label), std::move(request.webview_label),
                          std::move(responder)};
    try {
        (*handler)(invocation);
    } catch (const ArgumentError& error) {
        invocation.responder.reject("invalid args for command " + command + ": " + error.what());
    }
}

} // namespace

std::string body_too_large_message() {
    return "bridge request too large: arguments may take " + std::to_string(max_body_size) + " bytes";
}

Result<std::string> admit(const PermissionSet& permissions, std::string_view local_origin,
                          const BridgeRequest& request) {
    if (request.method != "POST") return refusal("bridge requests must use POST");
    if (!request.path.starts_with('/')) return refusal("malformed bridge request: no command");
    auto command = percent_decode(std::string_view(request.path).substr(1));
    if (!command || command->empty()) return refusal("malformed bridge request: no command");

    std::string acl = refusal_text(*command);
    if (!speaks_for_its_view(request)) return refusal(std::move(acl));
    bool local = *request.origin == local_origin;
    // Outside the permission set, but the app's events are for the app's pages only.
    if (*command == response_channel_command && !local) return refusal(std::move(acl));
    CommandRequest check{
        .command = *command,
        .window_label = request.window_label,
        .webview_label = request.webview_label,
        .page_url = *request.origin,
        .local_origin = local,
    };
    if (auto allowed = authorize(permissions, check); !allowed) return allowed.error();
    if (request.content_length && *request.content_length > max_body_size) return refusal(body_too_large_message());
    return std::move(*command);
}

void serve(const CommandTable& commands, const PermissionSet& permissions, std::string_view local_origin,
           BridgeRequest request, const BodyReader& read_body, Responder responder) {
    auto command = admit(permissions, local_origin, request);
    if (!command) return responder.reject(command.error().message);
    auto body = read_body(max_body_size);
    if (!body || body->size() > max_body_size) return responder.reject(body_too_large_message());
    run(commands, command.value(), std::move(request), *body, std::move(responder));
}

} // namespace shell::bridge
