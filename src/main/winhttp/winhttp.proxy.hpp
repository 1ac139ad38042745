#pragma once

#include <optional>
#include <span>
#include <string>

namespace orvela {

/// The proxy the update check names to WinHTTP, from the system's list for
/// the update URL (shell::system_proxies, best first): the first entry that
/// WinHTTP can use, an http proxy without credentials, as "host:port"; or
/// "" (no proxy at all) when "direct://" comes first. Nothing when no entry
/// is usable: WinHTTP then looks the proxy up by itself.
std::optional<std::string> winhttp_proxy(std::span<const std::string> proxies);

} // namespace orvela
