#include "shell/site_in_view.hpp"

#include "shell/url.hpp"

namespace shell {
namespace {

// A blob: address belongs to the origin that made it, which it carries.
Result<Url> parse_page(std::string_view page_url) {
    auto url = parse_url(page_url);
    if (url && url.value().scheme == "blob" && url.value().host.empty()) {
        auto inner = parse_url(url.value().path);
        if (inner && !inner.value().host.empty()) return inner;
    }
    return url;
}

} // namespace

std::string site_name(std::string_view page_url) {
    auto parsed = parse_page(page_url);
    if (!parsed) return {};
    const Url& url = parsed.value();
    if (url.host.empty()) return url.scheme == "about" ? "about:" + url.path : url.scheme + ":";
    std::string name = url.scheme == "https" ? std::string() : url.scheme + "://";
    name += url.host;
    if (url.port) name += ":" + std::to_string(*url.port);
    return name;
}

bool is_own_page(std::string_view page_url, std::string_view home_origin, const BridgeNames& names) {
    auto url = parse_page(page_url);
    if (!url) return false;
    std::string origin = url.value().origin();
    return origin != "null" && (origin == home_origin || origin == names.local_origin());
}

std::optional<SiteBar> site_bar(std::string_view page_url, const std::optional<Url>& home, const BridgeNames& names) {
    if (page_url.empty()) return std::nullopt; // nothing shown yet
    if (!home) return SiteBar{site_name(page_url), std::nullopt};
    if (is_own_page(page_url, home->origin(), names)) return std::nullopt;
    return SiteBar{site_name(page_url), home->to_string()};
}

} // namespace shell
