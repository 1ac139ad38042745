#include "shell/gtk/gtk.schemes.hpp"

#include "shell/asset_decoding.hpp"
#include "shell/assets.hpp"
#include "shell/bridge/dispatch.hpp"
#include "shell/gtk/gtk.app.hpp"
#include "shell/window.hpp"

#include <libsoup/soup.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace shell::gtk {
namespace {

void finish(WebKitURISchemeRequest* request, guint status, std::string_view content_type, std::string body,
            const char* allow_origin = nullptr, const char* csp = nullptr) {
    auto* data = new std::string(std::move(body));
    GBytesPtr bytes(g_bytes_new_with_free_func(
        data->data(), data->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, data));
    auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto response =
        adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
    webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
    std::string type(content_type);
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    // The headers again, so that pages see the type in the response too.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    if (allow_origin) soup_message_headers_append(headers, "Access-Control-Allow-Origin", allow_origin);
    if (csp) soup_message_headers_append(headers, "Content-Security-Policy", csp);
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
    const auto& context = static_cast<detail::NativeApp*>(data)->core.context;
    const char* path = webkit_uri_scheme_request_get_path(request);
    const Asset* asset = find_asset(context.assets, path ? path : "/");
    if (!asset) return finish(request, 404, "text/plain; charset=utf-8", "not found");
    auto bytes = decompress(*asset);
    if (!bytes) return finish(request, 500, "text/plain; charset=utf-8", to_string(bytes.error()));
    const auto& csp = context.settings.content_security_policy;
    finish(request, 200, media_type(asset->path), std::move(bytes).value(), nullptr, csp ? csp->c_str() : nullptr);
}

// The body up to `limit` bytes, or nothing when it holds more: a larger
// body is never read whole.
std::optional<std::string> read_body(WebKitURISchemeRequest* request, std::size_t limit) {
    std::string body;
    auto stream = adopt(webkit_uri_scheme_request_get_http_body(request));
    if (!stream) return body;
    char buffer[16384];
    gssize read;
    // The engine hands the body over in memory, so reading does not block.
    while ((read = g_input_stream_read(stream.get(), buffer, sizeof buffer, nullptr, nullptr)) > 0) {
        if (body.size() + static_cast<std::size_t>(read) > limit) return std::nullopt;
        body.append(buffer, static_cast<std::size_t>(read));
    }
    return body;
}

// What the engine says about the request, and nothing of its body.
bridge::BridgeRequest describe(detail::NativeApp& app, WebKitURISchemeRequest* raw_request) {
    bridge::BridgeRequest request;
    request.method = webkit_uri_scheme_request_get_http_method(raw_request);
    const char* path = webkit_uri_scheme_request_get_path(raw_request);
    request.path = path ? path : "";
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(raw_request)) {
        if (const char* origin = soup_message_headers_get_one(headers, "Origin")) request.origin = origin;
        if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH)
            request.content_length = static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers));
    }
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(raw_request);
    if (Window* window = view ? app.find_window(view) : nullptr) {
        request.window_label = window->label();
        request.webview_label = window->label();
        // The view's document, not the frame's: a frame is trusted no more
        // than the page around it.
        const char* top = webkit_web_view_get_uri(view);
        request.top_level_url = top ? top : "";
    }
    return request;
}

void serve_bridge(WebKitURISchemeRequest* raw_request, gpointer data) {
    auto& app = *static_cast<detail::NativeApp*>(data);
    bridge::BridgeRequest request = describe(app, raw_request);

    // The answer may come from another thread; the engine wants it on ours.
    // Once the loop has ended the answer has nowhere to go and is dropped.
    auto owned = std::make_shared<GObjectPtr<WebKitURISchemeRequest>>(retain(raw_request));
    std::string allow_origin = request.origin.value_or("");
    detail::Dispatcher& dispatcher = app.core.dispatcher;
    bridge::Responder responder([owned, allow_origin, &dispatcher](bool ok, std::string json) {
        (void)dispatcher.post([owned, allow_origin, ok, json = std::move(json)]() mutable {
            finish(owned->get(), ok ? 200 : 400, "application/json", std::move(json),
                   allow_origin.empty() ? nullptr : allow_origin.c_str());
        });
    });
    try {
        bridge::serve(
            app.state.commands, app.core.context.permissions, app.core.context.bridge.local_origin(),
            std::move(request), [raw_request](std::size_t limit) { return read_body(raw_request, limit); },
            std::move(responder));
    } catch (const std::exception&) {
        // The responder, if still unanswered, rejects as it is destroyed.
    }
}

} // namespace

void register_schemes(WebKitWebContext* context, detail::NativeApp& app) {
    const BridgeNames& names = app.core.context.bridge;
    webkit_web_context_register_uri_scheme(context, names.app_scheme.c_str(), serve_asset, &app, nullptr);
    webkit_web_context_register_uri_scheme(context, names.ipc_scheme.c_str(), serve_bridge, &app, nullptr);

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Secure, so that pages of both count as secure contexts; only the
    // bridge answers other origins.
    webkit_security_manager_register_uri_scheme_as_secure(security, names.app_scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_secure(security, names.ipc_scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, names.ipc_scheme.c_str());
    // Only pages of the app's own scheme may show, frame or open it. Not the
    // bridge's: that would keep the app's page from it too, and other pages
    // are to get the refusal as an answer.
    webkit_security_manager_register_uri_scheme_as_display_isolated(security, names.app_scheme.c_str());
}

} // namespace shell::gtk
