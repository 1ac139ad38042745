#pragma once

#include <optional>
#include <span>
#include <string>

namespace orvela {

/// The proxy the update check hands to libcurl, from the system's list for
/// the update URL (shell::system_proxies, best first): the first entry that
/// libcurl can use, in libcurl's spelling. Nothing when the system's first
/// choice is "direct://" or no entry is usable: libcurl then keeps to the
/// `*_proxy` environment variables.
std::optional<std::string> curl_proxy(std::span<const std::string> proxies);

} // namespace orvela
