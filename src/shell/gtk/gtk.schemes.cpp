#include "shell/gtk/gtk.schemes.hpp"

#include "shell/gtk/gtk.app.hpp"
#include "shell/gtk/gtk.window.hpp"

#include <libsoup/soup.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace shell::gtk {
namespace {

void finish(WebKitURISchemeRequest* request, SchemeAnswer answer) {
    auto* data = new std::string(std::move(answer.body));
    GBytesPtr bytes(g_bytes_new_with_free_func(
        data->data(), data->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, data));
    auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto response =
        adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
    // The headers again, so that pages see the type in the response too.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
    for (const auto& [name, value] : answer.headers)
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

std::optional<std::string> read_body(WebKitURISchemeRequest* request, std::size_t limit) {
    auto stream = adopt(webkit_uri_scheme_request_get_http_body(request));
    if (!stream) return std::string();
    // The engine hands the body over in memory, so reading does not block.
    return read_bounded(limit, [&stream](char* buffer, std::size_t size) -> std::ptrdiff_t {
        return g_input_stream_read(stream.get(), buffer, size, nullptr, nullptr);
    });
}

// What the engine says about the request. The app's scheme is display
// isolated, so the engine itself keeps other pages from embedding it.
SchemeRequest describe(detail::NativeApp& app, WebKitURISchemeRequest* raw_request) {
    SchemeRequest request;
    request.scheme = webkit_uri_scheme_request_get_scheme(raw_request);
    request.method = webkit_uri_scheme_request_get_http_method(raw_request);
    const char* path = webkit_uri_scheme_request_get_path(raw_request);
    request.path = path ? path : "";
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(raw_request)) {
        if (const char* origin = soup_message_headers_get_one(headers, "Origin")) request.origin = origin;
        if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH)
            request.content_length = static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers));
    }
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(raw_request);
    if (detail::NativeWindow* window = view ? app.find_window(view) : nullptr) {
        request.window_label = window->label;
        // The view's document, not the frame's: a frame is trusted no more
        // than the page around it.
        request.top_level_url = detail::native_page_url(*window);
    }
    request.read_body = [raw_request](std::size_t limit) { return read_body(raw_request, limit); };
    return request;
}

void serve(WebKitURISchemeRequest* raw_request, gpointer data) {
    auto& app = *static_cast<detail::NativeApp*>(data);
    try {
        auto owned = std::make_shared<GObjectPtr<WebKitURISchemeRequest>>(retain(raw_request));
        detail::scheme_requested(app.state, describe(app, raw_request),
                                 [owned](SchemeAnswer answer) { finish(owned->get(), std::move(answer)); });
    } catch (const std::exception&) {
        // Unanswered: the engine fails the load as the request is dropped.
    }
}

} // namespace

void register_schemes(WebKitWebContext* context, detail::NativeApp& app) {
    const BridgeNames& names = app.core.context.bridge;
    webkit_web_context_register_uri_scheme(context, names.app_scheme.c_str(), serve, &app, nullptr);
    webkit_web_context_register_uri_scheme(context, names.ipc_scheme.c_str(), serve, &app, nullptr);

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
