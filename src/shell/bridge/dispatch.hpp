#pragma once

#include "shell/bridge/command_table.hpp"
#include "shell/permissions.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace shell::bridge {

/// A bridge request as the engine delivered it.
struct BridgeRequest {
    std::string method;
    std::string path;                  ///< "/" + the percent-encoded wire name
    std::optional<std::string> origin; ///< set by the engine; pages cannot forge it
    std::string body;                  ///< JSON arguments, an object or empty
    std::string window_label;
    std::string webview_label;
};

/// Checks `request` against `permissions` and runs its command, or rejects
/// it with the reason; nothing runs for a refused or malformed request. A
/// request whose origin is missing or opaque is refused like any other that
/// no grant allows. `local_origin` is the application's own origin
/// (BridgeNames::local_origin).
void dispatch(const CommandTable& commands, const PermissionSet& permissions, std::string_view local_origin,
              const BridgeRequest& request, Responder responder);

} // namespace shell::bridge
