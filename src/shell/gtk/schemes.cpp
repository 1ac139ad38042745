#include "shell/gtk/schemes.hpp"

#include "shell/assets.hpp"
#include "shell/bridge/dispatch.hpp"
#include "shell/detail/app_core.hpp"
#include "shell/gtk/app_ui.hpp"
#include "shell/gtk/window_impl.hpp"

#include <libsoup/soup.h>

#include <exception>
#include <string>

namespace shell::gtk {
namespace {

struct SchemeContext {
    detail::AppCore* core;
    detail::AppUi* ui;
};

void finish(WebKitURISchemeRequest* request, guint status, std::string_view content_type, std::string body,
            const char* allow_origin = nullptr, const char* csp = nullptr) {
    auto* data = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(
        data->data(), data->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, data);
    auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
    gint64 length = static_cast<gint64>(g_bytes_get_size(bytes));
    g_bytes_unref(bytes);

    auto response = adopt(webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
    std::string type(content_type);
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    // The headers again, so that pages see the type in the response too.
    {
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Content-Type", type.c_str());
        if (allow_origin) soup_message_headers_append(headers, "Access-Control-Allow-Origin", allow_origin);
        if (csp) soup_message_headers_append(headers, "Content-Security-Policy", csp);
        webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes ownership
    }
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
    const auto& context = static_cast<SchemeContext*>(data)->core->context;
    const char* path = webkit_uri_scheme_request_get_path(request);
    const Asset* asset = find_asset(context.assets, path ? path : "/");
    if (!asset) return finish(request, 404, "text/plain; charset=utf-8", "not found");
    auto bytes = decompress(*asset);
    if (!bytes) return finish(request, 500, "text/plain; charset=utf-8", to_string(bytes.error()));
    const auto& csp = context.settings.content_security_policy;
    finish(request, 200, media_type(asset->path), std::move(bytes).value(), nullptr, csp ? csp->c_str() : nullptr);
}

std::string read_body(WebKitURISchemeRequest* request) {
    std::string body;
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request); // transfer full
    if (!stream) return body;
    auto owned = adopt(stream);
    char buffer[16384];
    gssize read;
    // The engine hands the body over in memory, so reading does not block.
    while ((read = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr)) > 0)
        body.append(buffer, static_cast<std::size_t>(read));
    return body;
}

void serve_bridge(WebKitURISchemeRequest* raw_request, gpointer data) {
    auto& scheme = *static_cast<SchemeContext*>(data);
    bridge::BridgeRequest request;
    request.method = webkit_uri_scheme_request_get_http_method(raw_request);
    const char* path = webkit_uri_scheme_request_get_path(raw_request);
    request.path = path ? path : "";
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(raw_request)) {
        if (const char* origin = soup_message_headers_get_one(headers, "Origin")) request.origin = origin;
    }
    request.body = read_body(raw_request);
    if (Window* window = scheme.ui->find_window(webkit_uri_scheme_request_get_web_view(raw_request))) {
        request.window_label = window->label();
        request.webview_label = window->label();
    }

    // The answer may come from another thread; the engine wants it on ours.
    g_object_ref(raw_request);
    auto owned = std::make_shared<GObjectPtr<WebKitURISchemeRequest>>(raw_request);
    std::string allow_origin = request.origin.value_or("");
    bridge::Responder responder([owned, allow_origin](bool ok, std::string json) {
        detail::enqueue_on_ui_thread([owned, allow_origin, ok, json = std::move(json)]() mutable {
            finish(owned->get(), ok ? 200 : 400, "application/json", std::move(json),
                   allow_origin.empty() ? nullptr : allow_origin.c_str());
        });
    });
    try {
        bridge::dispatch(scheme.ui->commands, scheme.core->context.permissions, detail::local_origin, request,
                         std::move(responder));
    } catch (const std::exception&) {
        // The responder, if still unanswered, rejects as it is destroyed.
    }
}

} // namespace

void register_schemes(WebKitWebContext* context, detail::AppCore& core, detail::AppUi& ui) {
    auto* scheme = new SchemeContext{&core, &ui};
    std::string app(detail::app_scheme);
    std::string bridge(detail::bridge_scheme);
    webkit_web_context_register_uri_scheme(context, app.c_str(), serve_asset, scheme, nullptr);
    webkit_web_context_register_uri_scheme(context, bridge.c_str(), serve_bridge, scheme,
                                           [](gpointer p) { delete static_cast<SchemeContext*>(p); });

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Secure, so that pages of both count as secure contexts; only the
    // bridge answers other origins.
    webkit_security_manager_register_uri_scheme_as_secure(security, app.c_str());
    webkit_security_manager_register_uri_scheme_as_secure(security, bridge.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, bridge.c_str());
}

} // namespace shell::gtk
