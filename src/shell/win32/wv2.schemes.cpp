#include "shell/win32/wv2.schemes.hpp"

#include "shell/asset_decoding.hpp"
#include "shell/assets.hpp"
#include "shell/bridge/dispatch.hpp"
#include "shell/url.hpp"
#include "shell/utf16.hpp"
#include "shell/win32/win32.app.hpp"
#include "shell/win32/win32.handles.hpp"
#include "shell/window.hpp"

#include <shlwapi.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace shell::wv2 {
namespace {

using ResourceRequested =
    Handler<ICoreWebView2WebResourceRequestedEventHandler, IID_ICoreWebView2WebResourceRequestedEventHandler,
            ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*>;

std::optional<std::string> header(ICoreWebView2HttpRequestHeaders* headers, const wchar_t* name) {
    BOOL present = FALSE;
    if (!headers || FAILED(headers->Contains(name, &present)) || !present) return std::nullopt;
    LPWSTR value = nullptr;
    if (FAILED(headers->GetHeader(name, &value))) return std::nullopt;
    return win32::take_utf8(value);
}

struct Answer {
    int status;
    std::string headers; ///< "Name: value" lines, CRLF between
    std::string body;
};

void respond(ICoreWebView2Environment* environment, ICoreWebView2WebResourceRequestedEventArgs* args,
             const Answer& answer) {
    ComPtr<IStream> content;
    *content.out() =
        SHCreateMemStream(reinterpret_cast<const BYTE*>(answer.body.data()), static_cast<UINT>(answer.body.size()));
    ComPtr<ICoreWebView2WebResourceResponse> response;
    std::wstring reason = answer.status == 200 ? L"OK" : L"Error";
    if (SUCCEEDED(environment->CreateWebResourceResponse(content.get(), answer.status, reason.c_str(),
                                                         widen(answer.headers).c_str(), response.out())))
        args->put_Response(response.get());
}

Answer asset_answer(const Context& context, const std::string& path) {
    const std::string text = "Content-Type: text/plain; charset=utf-8";
    const Asset* asset = find_asset(context.assets, path.empty() ? "/" : path);
    if (!asset) return {404, text, "not found"};
    auto bytes = decompress(*asset);
    if (!bytes) return {500, text, to_string(bytes.error())};
    std::string headers = "Content-Type: " + std::string(media_type(asset->path));
    if (const auto& csp = context.settings.content_security_policy) headers += "\r\nContent-Security-Policy: " + *csp;
    return {200, std::move(headers), std::move(bytes).value()};
}

// Documents were judged as their navigation started; anything else a page
// loads from the app's scheme (an image, a script) is judged here, as the
// runtime lets any page embed it.
bool may_load(const detail::NativeWindow& native, ICoreWebView2WebResourceRequestedEventArgs* args, const Url& url) {
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT kind = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL;
    if (SUCCEEDED(args->get_ResourceContext(&kind)) && kind == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT) return true;
    const Window* window = native.app.state.find_window(native.label);
    return window && native.app.state.may_navigate(*window, url.to_string());
}

// The body up to `limit` bytes, or nothing when it holds more: a larger
// body is never read whole.
std::optional<std::string> read_body(ICoreWebView2WebResourceRequest* request, std::size_t limit) {
    ComPtr<IStream> stream;
    std::string body;
    if (FAILED(request->get_Content(stream.out())) || !stream) return body;
    char buffer[16384];
    ULONG read = 0;
    while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &read)) && read > 0) {
        if (body.size() + read > limit) return std::nullopt;
        body.append(buffer, read);
    }
    return body;
}

// What the engine says about the request, and nothing of its body.
bridge::BridgeRequest describe(const detail::NativeWindow& window, ICoreWebView2WebResourceRequest* raw,
                               const Url& url) {
    bridge::BridgeRequest request;
    LPWSTR method = nullptr;
    if (SUCCEEDED(raw->get_Method(&method))) request.method = win32::take_utf8(method);
    request.path = url.path;
    ComPtr<ICoreWebView2HttpRequestHeaders> headers;
    raw->get_Headers(headers.out());
    request.origin = header(headers.get(), L"Origin");
    if (auto length = header(headers.get(), L"Content-Length")) {
        try {
            request.content_length = std::stoull(*length);
        } catch (const std::exception&) {
            // Unstated, then: the body is measured as it is read.
        }
    }
    request.window_label = window.label;
    request.webview_label = window.label;
    // The view's document, not the frame's: a frame is trusted no more than
    // the page around it.
    request.top_level_url = detail::native_page_url(window);
    return request;
}

void serve_bridge(detail::NativeWindow& window, ICoreWebView2WebResourceRequestedEventArgs* args,
                  ICoreWebView2WebResourceRequest* raw, const Url& url) {
    bridge::BridgeRequest request = describe(window, raw, url);
    // The answer may come later and from another thread; the runtime takes
    // it on ours, through the deferral.
    ComPtr<ICoreWebView2Deferral> deferral;
    if (FAILED(args->GetDeferral(deferral.out()))) return;
    struct Pending {
        ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args;
        ComPtr<ICoreWebView2Deferral> deferral;
        ComPtr<ICoreWebView2Environment> environment;
    };
    auto pending = std::make_shared<Pending>(
        Pending{ComPtr<ICoreWebView2WebResourceRequestedEventArgs>::share(args), std::move(deferral),
                ComPtr<ICoreWebView2Environment>::share(window.environment.get())});
    std::string headers = "Content-Type: application/json";
    if (request.origin) headers += "\r\nAccess-Control-Allow-Origin: " + *request.origin;
    detail::Dispatcher& dispatcher = window.app.core.dispatcher;
    bridge::Responder responder([pending, headers, &dispatcher](bool ok, std::string json) {
        (void)dispatcher.post([pending, headers, ok, json = std::move(json)] {
            respond(pending->environment.get(), pending->args.get(), Answer{ok ? 200 : 400, headers, json});
            pending->deferral->Complete();
        });
    });
    detail::AppState& state = window.app.state;
    try {
        bridge::serve(
            state.commands, window.app.core.context.permissions, window.app.core.context.bridge.local_origin(),
            std::move(request), [raw](std::size_t limit) { return read_body(raw, limit); }, std::move(responder));
    } catch (const std::exception&) {
        // The responder, if still unanswered, rejects as it is destroyed.
    }
}

} // namespace

void serve_schemes(detail::NativeWindow& window) {
    const BridgeNames& names = window.app.core.context.bridge;
    for (const std::string& scheme : {names.app_scheme, names.ipc_scheme})
        window.webview->AddWebResourceRequestedFilter(widen(scheme + ":*").c_str(),
                                                      COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    auto handler = ResourceRequested::make(
        [lease = window.lifetime.lease()](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            detail::NativeWindow* native = lease.get();
            ComPtr<ICoreWebView2WebResourceRequest> request;
            if (!native || FAILED(args->get_Request(request.out()))) return S_OK;
            LPWSTR uri = nullptr;
            if (FAILED(request->get_Uri(&uri))) return S_OK;
            auto url = parse_url(win32::take_utf8(uri));
            if (!url) return S_OK;
            const Context& context = native->app.core.context;
            if (url.value().scheme == context.bridge.app_scheme)
                respond(native->environment.get(), args,
                        may_load(*native, args, url.value())
                            ? asset_answer(context, url.value().path)
                            : Answer{403, "Content-Type: text/plain; charset=utf-8", "refused"});
            else if (url.value().scheme == context.bridge.ipc_scheme)
                serve_bridge(*native, args, request.get(), url.value());
            return S_OK;
        });
    EventRegistrationToken token{};
    window.webview->add_WebResourceRequested(handler.get(), &token);
}

} // namespace shell::wv2
