#pragma once

#include <optional>
#include <span>
#include <string>

namespace orvela {

/// What the update check sets as libcurl's proxy, from the system's list for
/// the update URL (shell::system_proxies, best first): the first entry that
/// libcurl can use, in libcurl's spelling, or "" (no proxy, whatever the
/// environment says) when "direct://" comes first. Nothing when no entry is
/// usable: libcurl then keeps to the `*_proxy` environment variables.
std::optional<std::string> curl_proxy(std::span<const std::string> proxies);

} // namespace orvela
