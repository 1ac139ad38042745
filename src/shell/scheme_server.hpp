#pragma once

#include "shell/bridge/dispatch.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The app's own scheme and the bridge's, served once for every engine: a
// backend turns the engine's request into a SchemeRequest and hands the
// SchemeAnswer back to it.
namespace shell {

struct Context;

/// What the engine says of a request on one of the two schemes.
struct SchemeRequest {
    std::string scheme; ///< BridgeNames::app_scheme or ipc_scheme
    std::string method;
    std::string path;                  ///< as the engine gives it; empty for "/"
    std::optional<std::string> origin; ///< the Origin header the engine set
    std::optional<std::uint64_t> content_length;
    /// The label of the window whose page asked; empty when the engine names
    /// no window of ours.
    std::string window_label;
    /// The address of that window's top-level document; empty without one.
    std::string top_level_url;
    /// Reads the body within a limit (bridge::BodyReader); may be empty.
    bridge::BodyReader read_body;
};

struct SchemeAnswer {
    int status = 200;
    std::string content_type;
    /// Further headers, in order, after Content-Type.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

using SchemeAnswerSink = std::function<void(SchemeAnswer)>;

/// Reads one chunk of a body into `buffer`: the bytes read, 0 at the end,
/// less than 0 when the stream fails.
using ChunkReader = std::function<std::ptrdiff_t(char* buffer, std::size_t size)>;

/// A body read through `read` up to `limit` bytes, or nothing when it holds
/// more: a larger body is never read whole. A stream that fails ends it.
std::optional<std::string> read_bounded(std::size_t limit, const ChunkReader& read);

/// The answer to a request on the app's scheme for `path`: the asset with
/// its type and the content-security policy, 404 or 500.
SchemeAnswer asset_answer(const Context& context, std::string_view path);

/// The answer to a page whose load on the app's scheme is refused.
SchemeAnswer refused_answer();

/// The answer to a bridge request: the JSON reply, 200 when it resolved and
/// 400 when rejected, readable by the page's origin.
SchemeAnswer bridge_answer(const std::optional<std::string>& origin, bool ok, std::string json);

/// The bridge's request as dispatch sees it.
bridge::BridgeRequest bridge_request(const SchemeRequest& request);

} // namespace shell
