#include "shell/scheme_server.hpp"

#include "shell/asset_decoding.hpp"
#include "shell/assets.hpp"
#include "shell/context.hpp"

namespace shell {
namespace {

constexpr const char* plain_text = "text/plain; charset=utf-8";

} // namespace

std::optional<std::string> read_bounded(std::size_t limit, const ChunkReader& read) {
    std::string body;
    char buffer[16384];
    std::ptrdiff_t got;
    while ((got = read(buffer, sizeof buffer)) > 0) {
        if (body.size() + static_cast<std::size_t>(got) > limit) return std::nullopt;
        body.append(buffer, static_cast<std::size_t>(got));
    }
    return body;
}

SchemeAnswer asset_answer(const Context& context, std::string_view path) {
    const Asset* asset = find_asset(context.assets, path.empty() ? "/" : path);
    if (!asset) return {404, plain_text, {}, "not found"};
    auto bytes = decompress(*asset);
    if (!bytes) return {500, plain_text, {}, to_string(bytes.error())};
    SchemeAnswer answer{200, std::string(media_type(asset->path)), {}, std::move(bytes).value()};
    if (const auto& csp = context.settings.content_security_policy)
        answer.headers.emplace_back("Content-Security-Policy", *csp);
    return answer;
}

SchemeAnswer refused_answer() { return {403, plain_text, {}, "refused"}; }

SchemeAnswer bridge_answer(const std::optional<std::string>& origin, bool ok, std::string json) {
    SchemeAnswer answer{ok ? 200 : 400, "application/json", {}, std::move(json)};
    if (origin && !origin->empty()) answer.headers.emplace_back("Access-Control-Allow-Origin", *origin);
    return answer;
}

bridge::BridgeRequest bridge_request(const SchemeRequest& request) {
    bridge::BridgeRequest bridged;
    bridged.method = request.method;
    bridged.path = request.path;
    bridged.origin = request.origin;
    bridged.window_label = request.window_label;
    bridged.webview_label = request.window_label;
    bridged.top_level_url = request.top_level_url;
    bridged.content_length = request.content_length;
    return bridged;
}

} // namespace shell
