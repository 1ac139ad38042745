#pragma once

#include "shell/bridge/command_table.hpp"
#include "shell/permissions.hpp"
#include "shell/result.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace shell::bridge {

/// The most a granted request's arguments may take; a larger body is
/// refused unread.
inline constexpr std::size_t max_body_size = std::size_t{1} << 20;

/// What the engine says about a bridge request, without its body.
struct BridgeRequest {
    std::string method;
    std::string path;                  ///< "/" + the percent-encoded wire name
    std::optional<std::string> origin; ///< set by the engine; pages cannot forge it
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

/// Reads the request's body, the JSON arguments: all of it, or nothing when
/// it holds more than `limit` bytes, which it must not read whole.
using BodyReader = std::function<std::optional<std::string>(std::size_t limit)>;

/// Serves one request from a page: admit decides before anything is read,
/// then the body is read within max_body_size and the command runs with it
/// as its arguments. Nothing runs for a refused, oversized or malformed
/// request, and every request is answered through `responder`. UI thread.
void serve(const CommandTable& commands, const PermissionSet& permissions, std::string_view local_origin,
           BridgeRequest request, const BodyReader& read_body, Responder responder);

/// What a page receives for a body over max_body_size.
std::string body_too_large_message();

} // namespace shell::bridge
