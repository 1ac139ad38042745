/*
 * Works out which proxies to try for one URL, in order, from a server list and a bypass list
 * written as text. The bypass list is checked first, and a match there means a direct connection
 * alone. Otherwise the server entries are sorted into groups by the scheme they serve and joined
 * by precedence. The result is never empty.
 */
#include "shell/proxy_settings.hpp"

#include "shell/glob.hpp"

#include <algorithm>

namespace shell {
namespace {

constexpr std::string_view separators = "; \t\r\n";
constexpr std::string_view direct = "direct://";

// The parts are views into `text`, which must outlive them. Runs of separators give no empty
// parts: "a;; b" split at semicolons and spaces gives "a" and "b".
std::vector<std::string_view> split(std::string_view text, std::string_view by) {
    std::vector<std::string_view> parts;
    while (!text.empty()) {
        auto start = text.find_first_not_of(by);
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        // The last part has no separator after it; min turns npos into the rest of the text.
        auto end = std::min(text.find_first_of(by), text.size());
        parts.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return parts;
}

// Changes ASCII letters only, whatever the locale.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

std::uint16_t effective_port(const Url& url) {
    if (url.port) return *url.port;
    return url.scheme == "https" ? 443 : 80;
}

bool bypassed_by(const Url& url, std::string_view entry) {
    std::string pattern = lower(entry);
    // Matches names such as "intranet"; the dot rules out full domain names and IPv4 addresses,
    // the colon IPv6 ones.
    if (pattern == "<local>") return url.host.find_first_of(".:") == std::string::npos;
    std::string_view rest = pattern;
    if (auto scheme_end = rest.find("://"); scheme_end != std::string_view::npos) {
        if (rest.substr(0, scheme_end) != url.scheme) return false;
        rest.remove_prefix(scheme_end + 3);
    }
    // A colon inside an IPv6 literal is not a port separator.
    auto colon = rest.rfind(':');
    // In "[::1]" the last colon has a bracket after it and stays part of the host; in "[::1]:80"
    // it starts the port.
    if (colon != std::string_view::npos && rest.find(']', colon) == std::string_view::npos &&
        rest.substr(colon + 1).find_first_not_of("0123456789") == std::string_view::npos) {
        if (rest.substr(colon + 1) != std::to_string(effective_port(url))) return false;
        rest = rest.substr(0, colon);
    }
    return glob_match(rest, url.host);
}

// "host:port" as a URI; an entry that names its own scheme keeps it.
std::string proxy_uri(std::string_view scheme, std::string_view server) {
    auto own = server.find("://");
    if (own == std::string_view::npos) return std::string(scheme) + "://" + std::string(server);
    return lower(server.substr(0, own)) + std::string(server.substr(own));
}

} // namespace

std::vector<std::string> configured_proxies(const Url& url, std::string_view servers, std::string_view bypass) {
    for (auto entry : split(bypass, ",; \t\r\n"))
        if (bypassed_by(url, entry)) return {std::string(direct)};

    std::vector<std::string> own, every, socks;
    for (auto entry : split(servers, separators)) {
        // A bare "direct" keeps its place among the general entries, so it can serve as a fallback
        // after a proxy.
        if (lower(entry) == "direct") {
            every.emplace_back(direct);
            continue;
        }
        auto equals = entry.find('=');
        if (equals == std::string_view::npos) {
            every.push_back(proxy_uri("http", entry));
            continue;
        }
        std::string scheme = lower(entry.substr(0, equals));
        std::string_view server = entry.substr(equals + 1);
        if (server.empty()) continue;
        if (scheme == url.scheme)
            own.push_back(proxy_uri("http", server));
        else if (scheme == "socks")
            socks.push_back(proxy_uri("socks", server));
    }
    std::vector<std::string> proxies = std::move(own);
    proxies.insert(proxies.end(), every.begin(), every.end());
    if (proxies.empty()) proxies = std::move(socks);
    if (proxies.empty()) proxies.emplace_back(direct);
    return proxies;
}

} // namespace shell
