#include "pages.hpp"

#include "posting.hpp"
#include "process_failure.hpp"
#include "runtime.hpp"

#include <shlwapi.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace standin {
namespace {

std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
    return result;
}

// The methods of page objects are the client's to call from its handlers;
// they need no log of their own, only the step's outcome does.
class RequestHeaders final : public ComObject<ICoreWebView2HttpRequestHeaders, IID_ICoreWebView2HttpRequestHeaders> {
public:
    explicit RequestHeaders(std::vector<std::pair<std::wstring, std::wstring>> headers)
        : ComObject("ICoreWebView2HttpRequestHeaders"), m_headers(std::move(headers)) {}

    HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override {
        if (name == nullptr || value == nullptr) return E_POINTER;
        for (const auto& [key, text] : m_headers) {
            if (_wcsicmp(key.c_str(), name) == 0) {
                *value = task_string(text.c_str());
                return S_OK;
            }
        }
        *value = nullptr;
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) override {
        if (name == nullptr || value == nullptr) return E_POINTER;
        *value = FALSE;
        for (const auto& header : m_headers) {
            if (_wcsicmp(header.first.c_str(), name) == 0) *value = TRUE;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR, ICoreWebView2HttpHeadersCollectionIterator**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator**) override { return E_NOTIMPL; }

private:
    std::vector<std::pair<std::wstring, std::wstring>> m_headers;
};

class Request final : public ComObject<ICoreWebView2WebResourceRequest, IID_ICoreWebView2WebResourceRequest> {
public:
    Request(std::wstring method, std::wstring uri, std::string body, ComRef<RequestHeaders> headers)
        : ComObject("ICoreWebView2WebResourceRequest"), m_method(std::move(method)), m_uri(std::move(uri)),
          m_body(std::move(body)), m_headers(std::move(headers)) {}

    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return text(m_uri, uri); }
    HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override { return text(m_method, method); }
    HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR) override { return E_NOTIMPL; }
    bool body_read() const { return m_body_read; }

    HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
        if (content == nullptr) return E_POINTER;
        m_body_read = true;
        *content = m_body.empty() ? nullptr
                                  : SHCreateMemStream(reinterpret_cast<const BYTE*>(m_body.data()),
                                                      static_cast<UINT>(m_body.size()));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
        if (headers == nullptr) return E_POINTER;
        m_headers->AddRef();
        *headers = m_headers.get();
        return S_OK;
    }

private:
    static HRESULT text(const std::wstring& value, LPWSTR* out) {
        if (out == nullptr) return E_POINTER;
        *out = task_string(value.c_str());
        return S_OK;
    }
    std::wstring m_method;
    std::wstring m_uri;
    std::string m_body;
    ComRef<RequestHeaders> m_headers;
    bool m_body_read = false;
};

// Logs the step once it is answered: when its handlers return, or when the
// last deferral completes.
class Outcome {
public:
    Outcome(int step, std::wstring uri) : m_step(step), m_uri(std::move(uri)) {}
    void finish(const Request& request, ICoreWebView2WebResourceResponse* response) {
        if (m_done) return;
        m_done = true;
        Call call("request", "play");
        call.arg("step", static_cast<long long>(m_step)).arg("uri", m_uri.c_str()).arg("bodyRead", request.body_read());
        if (response == nullptr) {
            call.arg("status", static_cast<long long>(0));
        } else {
            auto* ours = static_cast<Response*>(response);
            call.arg("status", static_cast<long long>(ours->status()))
                .arg("headers", ours->headers().c_str())
                .arg("body", std::string_view(ours->body()));
        }
        call.write();
    }

private:
    int m_step;
    std::wstring m_uri;
    bool m_done = false;
};

class ResourceArgs;

class Deferral final : public ComObject<ICoreWebView2Deferral, IID_ICoreWebView2Deferral> {
public:
    explicit Deferral(ResourceArgs* args);
    HRESULT STDMETHODCALLTYPE Complete() override;

private:
    ComRef<ResourceArgs> m_args;
};

class ResourceArgs final
    : public ComObject<ICoreWebView2WebResourceRequestedEventArgs, IID_ICoreWebView2WebResourceRequestedEventArgs> {
public:
    ResourceArgs(ComRef<Request> request, std::shared_ptr<Outcome> outcome, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context)
        : ComObject("ICoreWebView2WebResourceRequestedEventArgs"), m_request(std::move(request)),
          m_outcome(std::move(outcome)), m_context(context) {}
    void handlers_returned() {
        m_returned = true;
        if (m_deferrals == 0) m_outcome->finish(*m_request.get(), m_response.get());
    }
    void deferral_completed() {
        if (--m_deferrals == 0 && m_returned) m_outcome->finish(*m_request.get(), m_response.get());
    }

    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
        if (request == nullptr) return E_POINTER;
        m_request->AddRef();
        *request = m_request.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override {
        if (response == nullptr) return E_POINTER;
        *response = m_response.get();
        if (*response != nullptr) (*response)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
        m_response = ComRef<ICoreWebView2WebResourceResponse>(response);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
        if (deferral == nullptr) return E_POINTER;
        ++m_deferrals;
        *deferral = new Deferral(this);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override {
        if (context == nullptr) return E_POINTER;
        *context = m_context;
        return S_OK;
    }

private:
    ComRef<Request> m_request;
    std::shared_ptr<Outcome> m_outcome;
    ComRef<ICoreWebView2WebResourceResponse> m_response;
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT m_context;
    int m_deferrals = 0;
    bool m_returned = false;
};

Deferral::Deferral(ResourceArgs* args) : ComObject("ICoreWebView2Deferral"), m_args(args) {}

HRESULT Deferral::Complete() {
    if (!m_args) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    m_args->deferral_completed();
    m_args = ComRef<ResourceArgs>();
    return S_OK;
}

class NewWindowArgs final
    : public ComObject<ICoreWebView2NewWindowRequestedEventArgs, IID_ICoreWebView2NewWindowRequestedEventArgs> {
public:
    explicit NewWindowArgs(std::wstring uri)
        : ComObject("ICoreWebView2NewWindowRequestedEventArgs"), m_uri(std::move(uri)) {}
    bool handled() const { return m_handled != FALSE; }

    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        if (uri == nullptr) return E_POINTER;
        *uri = task_string(m_uri.c_str());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) override {
        if (window == nullptr) return E_POINTER;
        *window = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
        m_handled = handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
        if (handled == nullptr) return E_POINTER;
        *handled = m_handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
        if (value == nullptr) return E_POINTER;
        *value = TRUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures**) override { return E_NOTIMPL; }

private:
    std::wstring m_uri;
    BOOL m_handled = FALSE;
};

class Download final : public ComObject<ICoreWebView2DownloadOperation, IID_ICoreWebView2DownloadOperation> {
public:
    explicit Download(std::wstring uri) : ComObject("ICoreWebView2DownloadOperation"), m_uri(std::move(uri)) {}

    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        if (uri == nullptr) return E_POINTER;
        *uri = task_string(m_uri.c_str());
        return S_OK;
    }
#define STANDIN_NONE(method, params)                                                                                   \
    HRESULT STDMETHODCALLTYPE method params override { return E_NOTIMPL; }
    STANDIN_NONE(add_BytesReceivedChanged, (ICoreWebView2BytesReceivedChangedEventHandler*, EventRegistrationToken*))
    STANDIN_NONE(remove_BytesReceivedChanged, (EventRegistrationToken))
    STANDIN_NONE(add_EstimatedEndTimeChanged,
                 (ICoreWebView2EstimatedEndTimeChangedEventHandler*, EventRegistrationToken*))
    STANDIN_NONE(remove_EstimatedEndTimeChanged, (EventRegistrationToken))
    STANDIN_NONE(add_StateChanged, (ICoreWebView2StateChangedEventHandler*, EventRegistrationToken*))
    STANDIN_NONE(remove_StateChanged, (EventRegistrationToken))
    STANDIN_NONE(get_ContentDisposition, (LPWSTR*))
    STANDIN_NONE(get_MimeType, (LPWSTR*))
    STANDIN_NONE(get_TotalBytesToReceive, (INT64*))
    STANDIN_NONE(get_BytesReceived, (INT64*))
    STANDIN_NONE(get_EstimatedEndTime, (LPWSTR*))
    STANDIN_NONE(get_ResultFilePath, (LPWSTR*))
    STANDIN_NONE(get_State, (COREWEBVIEW2_DOWNLOAD_STATE*))
    STANDIN_NONE(get_InterruptReason, (COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON*))
    STANDIN_NONE(Cancel, ())
    STANDIN_NONE(Pause, ())
    STANDIN_NONE(Resume, ())
    STANDIN_NONE(get_CanResume, (BOOL*))

private:
    std::wstring m_uri;
};

class DownloadArgs final
    : public ComObject<ICoreWebView2DownloadStartingEventArgs, IID_ICoreWebView2DownloadStartingEventArgs> {
public:
    explicit DownloadArgs(std::wstring uri)
        : ComObject("ICoreWebView2DownloadStartingEventArgs"),
          m_download(ComRef<Download>::adopt(new Download(std::move(uri)))) {}
    bool cancelled() const { return m_cancel != FALSE; }

    HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** download) override {
        if (download == nullptr) return E_POINTER;
        m_download->AddRef();
        *download = m_download.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override {
        if (cancel == nullptr) return E_POINTER;
        *cancel = m_cancel;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
        m_cancel = cancel;
        return S_OK;
    }
    STANDIN_NONE(get_ResultFilePath, (LPWSTR*))
    STANDIN_NONE(put_ResultFilePath, (LPCWSTR))
    STANDIN_NONE(get_Handled, (BOOL*))
    STANDIN_NONE(put_Handled, (BOOL))
    STANDIN_NONE(GetDeferral, (ICoreWebView2Deferral**))
#undef STANDIN_NONE

private:
    ComRef<Download> m_download;
    BOOL m_cancel = FALSE;
};

std::vector<std::string> fields(const std::string& line, char separator = '\t') {
    std::vector<std::string> parts;
    std::stringstream stream(line);
    std::string part;
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

void log_decision(const std::string& kind, int step, const std::wstring& uri, bool cancelled) {
    Call(kind, "play")
        .arg("step", static_cast<long long>(step))
        .arg("uri", uri.c_str())
        .arg("cancelled", cancelled)
        .write();
}

void play_request(WebView& view, int step, const std::vector<std::string>& parts) {
    if (parts.size() < 4) return;
    std::wstring uri = wide(parts[2]);
    std::vector<std::pair<std::wstring, std::wstring>> headers;
    std::string body = parts.size() > 4 ? parts[4] : std::string();
    if (parts[3] != "-") headers.emplace_back(L"Origin", wide(parts[3]));
    bool unsized = false;
    auto context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH;
    for (const std::string& option : parts.size() > 5 ? fields(parts[5], ',') : std::vector<std::string>()) {
        if (option == "unsized") unsized = true;
        if (option == "document") context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
        if (option == "image") context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE;
    }
    if (!body.empty() && !unsized) headers.emplace_back(L"Content-Length", std::to_wstring(body.size()));
    auto request = ComRef<Request>::adopt(
        new Request(wide(parts[1]), uri, body, ComRef<RequestHeaders>::adopt(new RequestHeaders(headers))));
    auto args = ComRef<ResourceArgs>::adopt(new ResourceArgs(request, std::make_shared<Outcome>(step, uri), context));
    for (const auto& handler :
         view.events().handlers<ICoreWebView2WebResourceRequestedEventHandler>("WebResourceRequested"))
        handler->Invoke(&view, args.get());
    args->handlers_returned();
}

void play_step(WebView& view, int step, const std::string& line) {
    std::vector<std::string> parts = fields(line);
    // IDL (Close): "After running `Close`, most methods will fail and event handlers stop running."
    if (parts.empty() || view.window() == nullptr) return;
    const std::string& kind = parts[0];
    std::wstring uri = parts.size() > 1 ? wide(parts[1]) : std::wstring();
    if (kind == "show") {
        view.show(uri);
        Call(kind, "play").arg("step", static_cast<long long>(step)).arg("uri", uri.c_str()).write();
    } else if (kind == "request") {
        play_request(view, step, parts);
    } else if (kind == "navigate" || kind == "frame") {
        auto args = ComRef<NavigationStartingArgs>::adopt(
            new NavigationStartingArgs(GetCurrentThreadId(), uri, 1000 + static_cast<UINT64>(step)));
        const char* event = kind == "navigate" ? "NavigationStarting" : "FrameNavigationStarting";
        for (const auto& handler : view.events().handlers<ICoreWebView2NavigationStartingEventHandler>(event))
            handler->Invoke(&view, args.get());
        log_decision(kind, step, uri, args->cancelled());
    } else if (kind == "window") {
        auto args = ComRef<NewWindowArgs>::adopt(new NewWindowArgs(uri));
        for (const auto& handler :
             view.events().handlers<ICoreWebView2NewWindowRequestedEventHandler>("NewWindowRequested"))
            handler->Invoke(&view, args.get());
        log_decision(kind, step, uri, args->handled());
    } else if (kind == "process") {
        std::string failure = parts.size() > 1 ? parts[1] : std::string();
        Call(kind, "play").arg("step", static_cast<long long>(step)).arg("failure", failure).write();
        fail_process(view, failure);
    } else if (kind == "download") {
        auto args = ComRef<DownloadArgs>::adopt(new DownloadArgs(uri));
        for (const auto& handler :
             view.events().handlers<ICoreWebView2DownloadStartingEventHandler>("DownloadStarting"))
            handler->Invoke(&view, args.get());
        log_decision(kind, step, uri, args->cancelled());
    }
}

} // namespace

Response::Response(std::string body, int status, std::wstring reason, std::wstring headers)
    : ComObject("ICoreWebView2WebResourceResponse"), m_body(std::move(body)), m_status(status),
      m_reason(std::move(reason)), m_headers(std::move(headers)) {}

HRESULT Response::get_Content(IStream** content) {
    if (content == nullptr) return E_POINTER;
    *content = SHCreateMemStream(reinterpret_cast<const BYTE*>(m_body.data()), static_cast<UINT>(m_body.size()));
    return S_OK;
}

HRESULT Response::get_StatusCode(int* status) {
    if (status == nullptr) return E_POINTER;
    *status = m_status;
    return S_OK;
}

HRESULT Response::get_ReasonPhrase(LPWSTR* reason) {
    if (reason == nullptr) return E_POINTER;
    *reason = task_string(m_reason.c_str());
    return S_OK;
}

std::string read_stream(IStream* stream) {
    std::string body;
    if (stream == nullptr) return body;
    char buffer[4096];
    ULONG read = 0;
    while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &read)) && read > 0)
        body.append(buffer, read);
    return body;
}

void play_pages(WebView& view) {
    wchar_t path[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"ORVELA_STANDIN_PLAY", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    std::ifstream script(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(script, line);)
        lines.push_back(line);
    // One step a message, as pages act between the loop's other work.
    ComRef<WebView> keep(&view);
    for (std::size_t i = 0; i < lines.size(); ++i)
        post_to_this_thread([keep, i, line = lines[i]] { play_step(*keep.get(), static_cast<int>(i), line); });
}

} // namespace standin
