#include "shell/bridge/dispatch.hpp"

#include "shell/bridge/args.hpp"
#include "shell/permission_check.hpp"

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

} // namespace

void dispatch(const CommandTable& commands, const PermissionSet& permissions, std::string_view local_origin,
              const BridgeRequest& request, Responder responder) {
    if (request.method != "POST") return responder.reject("bridge requests must use POST");
    if (!request.path.starts_with('/')) return responder.reject("malformed bridge request: no command");
    auto command = percent_decode(std::string_view(request.path).substr(1));
    if (!command || command->empty()) return responder.reject("malformed bridge request: no command");

    // An origin that cannot be established (none, or opaque "null" from a
    // sandboxed frame or a data: URL) is granted nothing, whatever a remote
    // pattern would match.
    const std::string refusal = "Command " + *command + " not allowed by ACL";
    bool established = request.origin && !request.origin->empty() && *request.origin != "null";
    if (!established && *command != response_channel_command) return responder.reject(refusal);
    CommandRequest check{
        .command = *command,
        .window_label = request.window_label,
        .webview_label = request.webview_label,
        .page_url = request.origin ? std::string_view(*request.origin) : std::string_view(),
        .local_origin = established && *request.origin == local_origin,
    };
    if (auto allowed = authorize(permissions, check); !allowed) return responder.reject(allowed.error().message);

    auto args = request.body.empty() ? nlohmann::json::object()
                                     : nlohmann::json::parse(request.body, nullptr, /*allow_exceptions=*/false);
    if (args.is_discarded() || !args.is_object())
        return responder.reject("malformed arguments for " + *command + ": expected a JSON object");

    const CommandHandler* handler = commands.find(*command);
    // Allowed but without meaning here (menus, tray icons, ...).
    if (!handler) return responder.reject("Command " + *command + " is not supported on this desktop");
    Invocation invocation{std::move(args), request.window_label, request.webview_label, std::move(responder)};
    try {
        (*handler)(invocation);
    } catch (const ArgumentError& error) {
        invocation.responder.reject("invalid args for command " + *command + ": " + error.what());
    }
}

} // namespace shell::bridge
