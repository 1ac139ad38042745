#pragma once

#include "shell/result.hpp"

#include <chrono>
#include <cstddef>
#include <string>

namespace orvela {

/// Far above any real reply; a longer body fails the fetch unread.
inline constexpr std::size_t update_reply_limit = std::size_t{1} << 20;

struct UpdateReply {
    std::string body;
    /// The body must be read and understood by then.
    std::chrono::steady_clock::time_point deadline;
};

/// GETs `url` once with a fresh HTTPS client: TLS 1.2 or newer, certificate
/// and host name verified, a body of at most update_reply_limit bytes, at
/// most 10 redirects and none that leave https, the proxy that the system
/// names for `url` (the desktop's settings, as for the web view) or else the
/// one from the environment, only "accept: */*" beyond what HTTP needs. The
/// final response's headers must arrive within 30 s, its body within 30 s
/// more. The status is not looked at. Blocks: worker threads only. Fails
/// with kind network.
shell::Result<UpdateReply> fetch_update_reply(const std::string& url);

} // namespace orvela
