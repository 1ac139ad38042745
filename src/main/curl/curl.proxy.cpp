#include "main/curl/curl.proxy.hpp"

#include <string_view>

namespace orvela {
namespace {

// The scheme libcurl knows a system proxy's scheme by, or nothing.
std::optional<std::string_view> curl_scheme(std::string_view scheme) {
    if (scheme == "http" || scheme == "https" || scheme == "socks4" || scheme == "socks4a") return scheme;
    // GIO hands host names to SOCKS5 proxies to resolve; libcurl does that
    // with socks5h, and with socks5 would resolve them itself.
    if (scheme == "socks5") return "socks5h";
    return std::nullopt;
}

} // namespace

std::optional<std::string> curl_proxy(std::span<const std::string> proxies) {
    for (const auto& proxy : proxies) {
        std::string_view uri(proxy);
        auto separator = uri.find("://");
        if (separator == std::string_view::npos || separator == 0) continue;
        std::string_view scheme = uri.substr(0, separator);
        std::string_view rest = uri.substr(separator);
        if (scheme == "direct") return std::string();
        if (rest.size() == 3) continue; // no host
        if (auto known = curl_scheme(scheme)) return std::string(*known) + std::string(rest);
    }
    return std::nullopt;
}

} // namespace orvela
