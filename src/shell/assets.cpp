#include "shell/assets.hpp"

#include <algorithm>

namespace shell {

const Asset* find_asset(const AssetTable& assets, std::string_view path) {
    if (path.empty() || path == "/") path = "/index.html";
    auto it = std::find_if(assets.begin(), assets.end(), [&](const Asset& a) { return a.path == path; });
    return it == assets.end() ? nullptr : &*it;
}

std::string_view media_type(std::string_view path) {
    struct Entry {
        std::string_view extension;
        std::string_view type;
    };
    static constexpr Entry types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
    };
    for (const auto& entry : types) {
        if (path.ends_with(entry.extension)) return entry.type;
    }
    return "application/octet-stream";
}

} // namespace shell
