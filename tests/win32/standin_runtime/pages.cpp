#include "pages.hpp"

#include "posting.hpp"
#include "resources.hpp"
#include "runtime.hpp"

#include <shlwapi.h>

#include <fstream>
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

// A document's end, as a frame or the main frame meets it.
void log_document(const std::string& kind, int step, const std::wstring& uri, bool cancelled, int status) {
    Call(kind, "play")
        .arg("step", static_cast<long long>(step))
        .arg("uri", uri.c_str())
        .arg("cancelled", cancelled)
        .arg("status", static_cast<long long>(status))
        .write();
}

void log_request(int step, const std::wstring& uri, const RequestEnd& end) {
    Call call("request", "play");
    call.arg("step", static_cast<long long>(step)).arg("uri", uri.c_str());
    if (!end.refused.empty()) call.arg("refused", std::string_view(end.refused));
    call.arg("origin", end.origin.empty() ? nullptr : end.origin.c_str())
        .arg("bodyRead", end.body_read)
        .arg("status", static_cast<long long>(end.status))
        .arg("headers", end.headers.c_str())
        .arg("body", std::string_view(end.body))
        .arg("readable", end.readable);
    call.write();
}

// A frame's document, or an <object>'s, which the frame itself requests.
void load_document(WebView& view, int step, const std::string& kind, const std::wstring& uri) {
    PageRequest document;
    document.uri = uri;
    document.from = uri;
    document.context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
    send_request(view, document, [kind, step, uri](const RequestEnd& end) {
        bool web = uri.rfind(L"https:", 0) == 0 || uri.rfind(L"http:", 0) == 0;
        log_document(kind, step, uri, false, end.refused.empty() ? end.status : (web ? 200 : 0));
    });
}

void play_request(WebView& view, int step, const std::vector<std::string>& parts) {
    if (parts.size() < 4) return;
    PageRequest request;
    request.method = wide(parts[1]);
    request.uri = wide(parts[2]);
    if (parts[3] != "-") request.from = wide(parts[3]);
    request.body = parts.size() > 4 ? parts[4] : std::string();
    for (const std::string& option : parts.size() > 5 ? fields(parts[5], ',') : std::vector<std::string>()) {
        if (option == "unsized") request.unsized = true;
        if (option == "document") request.context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
        if (option == "image") request.context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE;
        if (option == "shared-worker") request.source = COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER;
        if (option == "service-worker") request.source = COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SERVICE_WORKER;
    }
    send_request(view, request, [step, uri = request.uri](const RequestEnd& end) { log_request(step, uri, end); });
}

void play_step(WebView& view, int step, const std::string& line) {
    std::vector<std::string> parts = fields(line);
    if (parts.empty()) return;
    const std::string& kind = parts[0];
    std::wstring uri = parts.size() > 1 ? wide(parts[1]) : std::wstring();
    if (kind == "request") {
        play_request(view, step, parts);
    } else if (kind == "navigate") {
        view.start_navigation(uri, [step, uri](const NavigationEnd& end) {
            log_document("navigate", step, uri, end.cancelled, end.status);
        });
    } else if (kind == "frame") {
        auto args = ComRef<NavigationStartingArgs>::adopt(
            new NavigationStartingArgs(GetCurrentThreadId(), uri, 1000 + static_cast<UINT64>(step)));
        for (const auto& handler :
             view.events().handlers<ICoreWebView2NavigationStartingEventHandler>("FrameNavigationStarting"))
            handler->Invoke(&view, args.get());
        if (args->cancelled()) {
            log_document(kind, step, uri, true, 0);
        } else {
            load_document(view, step, kind, uri);
        }
    } else if (kind == "object") {
        // "<object>", "<embed>": a frame that raises no navigation event.
        load_document(view, step, kind, uri);
    } else if (kind == "window") {
        auto args = ComRef<NewWindowArgs>::adopt(new NewWindowArgs(uri));
        for (const auto& handler :
             view.events().handlers<ICoreWebView2NewWindowRequestedEventHandler>("NewWindowRequested"))
            handler->Invoke(&view, args.get());
        log_decision(kind, step, uri, args->handled());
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
