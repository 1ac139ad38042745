#include "shell/win32/wv2.schemes.hpp"

#include "shell/url.hpp"
#include "shell/utf16.hpp"
#include "shell/win32/win32.app.hpp"
#include "shell/win32/win32.handles.hpp"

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

void respond(ICoreWebView2Environment* environment, ICoreWebView2WebResourceRequestedEventArgs* args,
             const SchemeAnswer& answer) {
    ComPtr<IStream> content;
    *content.out() =
        SHCreateMemStream(reinterpret_cast<const BYTE*>(answer.body.data()), static_cast<UINT>(answer.body.size()));
    std::string headers = "Content-Type: " + answer.content_type;
    for (const auto& [name, value] : answer.headers)
        headers += "\r\n" + name + ": " + value;
    ComPtr<ICoreWebView2WebResourceResponse> response;
    std::wstring reason = answer.status == 200 ? L"OK" : L"Error";
    if (SUCCEEDED(environment->CreateWebResourceResponse(content.get(), answer.status, reason.c_str(),
                                                         widen(headers).c_str(), response.out())))
        args->put_Response(response.get());
}

std::optional<std::string> read_body(ICoreWebView2WebResourceRequest* request, std::size_t limit) {
    ComPtr<IStream> stream;
    if (FAILED(request->get_Content(stream.out())) || !stream) return std::string();
    return read_bounded(limit, [&stream](char* buffer, std::size_t size) -> std::ptrdiff_t {
        ULONG read = 0;
        if (FAILED(stream->Read(buffer, static_cast<ULONG>(size), &read))) return -1;
        return static_cast<std::ptrdiff_t>(read);
    });
}

// What the runtime says about the request. It lets any page frame or embed
// the app's scheme, so the shell judges each request, whatever its kind.
SchemeRequest describe(const detail::NativeWindow& window, ICoreWebView2WebResourceRequest* raw, const Url& url) {
    SchemeRequest request;
    request.scheme = url.scheme;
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
    // The view's document, not the frame's: a frame is trusted no more than
    // the page around it.
    request.top_level_url = detail::native_page_url(window);
    request.read_body = [raw](std::size_t limit) { return read_body(raw, limit); };
    return request;
}

// An answer given at once goes straight back; one that comes later (the
// bridge's, always posted) through a deferral, which the runtime completes
// on this thread.
void serve(detail::NativeWindow& window, ICoreWebView2WebResourceRequestedEventArgs* args,
           ICoreWebView2WebResourceRequest* raw, const Url& url) {
    struct Pending {
        ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args;
        ComPtr<ICoreWebView2Environment> environment;
        ComPtr<ICoreWebView2Deferral> deferral;
        bool answered = false;
    };
    auto pending = std::make_shared<Pending>(Pending{ComPtr<ICoreWebView2WebResourceRequestedEventArgs>::share(args),
                                                     ComPtr<ICoreWebView2Environment>::share(window.environment.get()),
                                                     {}, false});
    detail::scheme_requested(window.app.state, describe(window, raw, url), [pending](SchemeAnswer answer) {
        respond(pending->environment.get(), pending->args.get(), answer);
        pending->answered = true;
        if (pending->deferral) pending->deferral->Complete();
    });
    if (!pending->answered) args->GetDeferral(pending->deferral.out());
}

// Every request on the two schemes. The old call reaches only the main
// frame and frames of its origin: a frame of another site would get no
// answer at all, not the bridge's refusal.
void add_filter(ICoreWebView2* webview, const std::wstring& uri) {
    ComPtr<ICoreWebView2_22> current;
    if (SUCCEEDED(webview->QueryInterface(IID_ICoreWebView2_22, reinterpret_cast<void**>(current.out()))))
        current->AddWebResourceRequestedFilterWithRequestSourceKinds(
            uri.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
    else
        webview->AddWebResourceRequestedFilter(uri.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
}

} // namespace

void serve_schemes(detail::NativeWindow& window) {
    const BridgeNames& names = window.app.core.context.bridge;
    for (const std::string& scheme : {names.app_scheme, names.ipc_scheme})
        add_filter(window.webview.get(), widen(scheme + ":*"));
    auto handler = ResourceRequested::make(
        [lease = window.lifetime.lease()](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            detail::NativeWindow* native = lease.get();
            ComPtr<ICoreWebView2WebResourceRequest> request;
            if (!native || FAILED(args->get_Request(request.out()))) return S_OK;
            LPWSTR uri = nullptr;
            if (FAILED(request->get_Uri(&uri))) return S_OK;
            auto url = parse_url(win32::take_utf8(uri));
            if (!url) return S_OK;
            serve(*native, args, request.get(), url.value());
            return S_OK;
        });
    EventRegistrationToken token{};
    window.webview->add_WebResourceRequested(handler.get(), &token);
}

} // namespace shell::wv2
