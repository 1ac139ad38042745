#pragma once

#include "shell/bridge/command_table.hpp"
#include "shell/permissions.hpp"
#include "shell/result.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell::bridge {

/// The most a granted request's arguments may take; a larger body is
/// refused unread.
inline constexpr std::size_t max_body_size = std::size_t{1} << 20;

/// A bridge request as the engine delivered it.
struct BridgeRequest {
    std::string method;
    std::string path;                  ///< "/" + the percent-encoded wire name
    std::optional<std::string> origin; ///< set by the engine; pages cannot forge it
    std::string body;                  ///< JSON arguments, an object or empty
    std::string window_label;
    std::string webview_label;
    /// Address of the requesting view's top-level document, as the engine
    /// reports it; empty when there is none.
    std::string top_level_url;
    /// The body's length, when the request states it.
    std::optional<std::uint64_t> content_length;
};

/// Decides `request` on what the engine says about it, before its body is
/// read: the wire name it may run, or the refusal the page receives
/// (ErrorKind::denied). Only a document of the same origin as its view's
/// top-level document is granted anything, and the response channel only
/// to the application's own origin (`local_origin`), so neither a frame of
/// the app inside another page nor another page inside the app can act for
/// the app. A stated length over max_body_size is refused too.
Result<std::string> admit(const PermissionSet& permissions, std::string_view local_origin,
                          const BridgeRequest& request);

/// Runs `command`, which admit granted for `request`, with the request's
/// body as its arguments.
void run(const CommandTable& commands, const std::string& command, BridgeRequest request, Responder responder);

/// admit, then run: nothing runs for a refused, oversized or malformed
/// request.
void dispatch(const CommandTable& commands, const PermissionSet& permissions, std::string_view local_origin,
              BridgeRequest request, Responder responder);

/// What a page receives for a body over max_body_size.
std::string body_too_large_message();

} // namespace shell::bridge
