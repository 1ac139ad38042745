#pragma once

#include "main/update_limits.hpp"

#include "shell/result.hpp"

#include <optional>
#include <string>
#include <vector>

// What the update check asks of the platform's HTTPS client. Each platform
// implements fetch_update_reply once (Linux: curl/curl.update_transport.cpp,
// Windows: winhttp/winhttp.update_transport.cpp);
// the query, the limits and reading the reply stay portable.
namespace orvela {

struct UpdateRequest {
    std::string url;
    UpdateLimits limits;
    /// The proxies the system names for `url`, best first, as
    /// shell::system_proxies gives them; nothing when the system's settings
    /// cannot be read, which leaves the transport to the environment's.
    std::optional<std::vector<std::string>> proxies;
};

/// GETs `request.url` once with a fresh HTTPS client: TLS 1.2 or newer,
/// certificate and host name verified, a body of at most
/// `limits.reply_bytes`, at most 10 redirects and none that leave https,
/// only "accept: */*" beyond what HTTP needs. Goes through the first of
/// `proxies` that it can use, and then takes no exception from the
/// environment: the system has weighed its own. When "direct://" comes
/// first, or none is usable, the client's own default decides (libcurl:
/// the `*_proxy` environment variables; WinHTTP: its own reading of the
/// system's settings).
/// The final response's headers must arrive within one
/// phase of the client being ready, its body within one more (ReplyBudget
/// counts). The status is not looked at. Blocks: worker threads only. Fails
/// with kind network.
shell::Result<UpdateReply> fetch_update_reply(const UpdateRequest& request);

} // namespace orvela
