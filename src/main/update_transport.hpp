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
    /// Started before the proxies were looked up: the lookup counts in the
    /// headers' phase.
    ReplyBudget budget;
    /// The proxies the system names for `url`, best first, as
    /// shell::system_proxies gives them; nothing when the system's settings
    /// cannot be read, which leaves the transport to its own default.
    std::optional<std::vector<std::string>> proxies;
};

/// GETs `request.url` once with a fresh HTTPS client: TLS 1.2 or newer,
/// certificate and host name verified, a body of at most the budget's
/// `reply_bytes`, at most 10 redirects and none that leave https, only
/// "accept: */*" beyond what HTTP needs. The system's answer in `proxies` is
/// final, "direct://" included (see curl_proxy, winhttp_proxy); only
/// without one does the client's own default decide (libcurl: the
/// `*_proxy` environment variables; WinHTTP: its own lookup). The final
/// response's headers must arrive within the budget's first phase, its body
/// within one more. The status is not looked at. Blocks: worker threads
/// only. Fails with kind network.
shell::Result<UpdateReply> fetch_update_reply(UpdateRequest request);

} // namespace orvela
