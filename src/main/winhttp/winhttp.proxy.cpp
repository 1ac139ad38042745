#include "main/winhttp/winhttp.proxy.hpp"

#include <string_view>

namespace orvela {

std::optional<std::string> winhttp_proxy(std::span<const std::string> proxies) {
    for (const auto& proxy : proxies) {
        std::string_view uri(proxy);
        auto separator = uri.find("://");
        if (separator == std::string_view::npos || separator == 0) continue;
        std::string_view scheme = uri.substr(0, separator);
        std::string_view authority = uri.substr(separator + 3);
        authority = authority.substr(0, authority.find('/'));
        if (scheme == "direct") return std::string();
        // WinHTTP speaks plain HTTP to a proxy, and takes its credentials
        // only when asked for them, which the check never answers.
        if (scheme != "http" || authority.empty() || authority.find('@') != std::string_view::npos) continue;
        return std::string(authority);
    }
    return std::nullopt;
}

} // namespace orvela
