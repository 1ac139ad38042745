#include "shell/app_origin.hpp"

#include "shell/url.hpp"

#include <cctype>
#include <string>

namespace shell {
namespace {

// The scheme as the engine reads it: case-insensitive, leading spaces and
// control characters and any tab or line break ignored. Decided on the text
// itself, so that an address the URL parser rejects is still recognised.
std::string scheme_of(std::string_view url) {
    std::string scheme;
    bool started = false;
    for (char c : url) {
        if (c == ':') return scheme;
        if (c == '\t' || c == '\n' || c == '\r') continue;
        if (!started && static_cast<unsigned char>(c) <= ' ') continue;
        started = true;
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return {};
}

} // namespace

bool shows_app_origin(const BridgeNames& names, std::string_view top_level_url) {
    auto top = parse_url(top_level_url);
    return top && top.value().origin() == names.local_origin();
}

bool may_load(const BridgeNames& names, std::string_view top_level_url, std::string_view target) {
    std::string scheme = scheme_of(target);
    if (scheme != names.app_scheme && scheme != names.ipc_scheme) return true;
    return shows_app_origin(names, top_level_url);
}

bool may_open_popup(const BridgeNames& names, std::size_t open_popups, std::string_view opener_url,
                    std::string_view target) {
    return open_popups < max_open_popups && may_load(names, opener_url, target);
}

std::string_view judged_top_level(std::string_view page_url, std::string_view opened_by) {
    return page_url.empty() ? opened_by : page_url;
}

} // namespace shell
