#include "pages.hpp"

#include "page_steps.hpp"
#include "new_window.hpp"
#include "posting.hpp"
#include "process_failure.hpp"
#include "resources.hpp"
#include "runtime.hpp"

#include <shlwapi.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <utility>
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

void play_step(WebView& view, OpenedWindow* window, int step, const std::vector<std::string>& parts) {
    // IDL (Close): "After running `Close`, most methods will fail and event handlers stop running."
    if (view.view_window() == nullptr) return;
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
    } else if (kind == "permission") {
        play_permission(view, step, parts);
    } else if (kind == "fullscreen-button") {
        play_full_screen_button(view, step);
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
    } else if (kind == "close") {
        close_window(view, window, step);
    }
}

// window URI [OPTIONS]: "unprompted" (not the user's gesture), "size=WxH", "at=LxT".
WindowRequest window_request(const std::vector<std::string>& parts) {
    WindowRequest request;
    request.uri = parts.size() > 1 ? wide(parts[1]) : std::wstring();
    for (const std::string& option : parts.size() > 2 ? fields(parts[2], ',') : std::vector<std::string>()) {
        auto pair = [&option](std::size_t from, UINT32& first, UINT32& second) {
            std::size_t x = option.find('x', from);
            first = static_cast<UINT32>(std::stoul(option.substr(from, x - from)));
            second = static_cast<UINT32>(std::stoul(option.substr(x + 1)));
        };
        if (option == "unprompted") request.user_initiated = false;
        if (option.starts_with("size=")) {
            request.has_size = true;
            pair(5, request.width, request.height);
        }
        if (option.starts_with("at=")) {
            request.has_position = true;
            pair(3, request.left, request.top);
        }
    }
    return request;
}

// The steps, one a message, in order. A script that opened a window goes on
// once the request is settled ("scripts are blocked until the deferral is
// completed or new window is set"); a step in a window's page waits for
// that window's first page.
struct Play {
    ComRef<WebView> page;
    std::vector<std::string> lines;
    std::size_t next = 0;
    bool waiting = false;
    // What each window step opened, by step.
    std::map<int, std::shared_ptr<OpenedWindow>> windows;
};

// The play of this process: the first page's, as pages act once it shows.
std::shared_ptr<Play>& the_play() {
    static std::shared_ptr<Play> play;
    return play;
}

void play_next(const std::shared_ptr<Play>& play);

void post_next(const std::shared_ptr<Play>& play) {
    post_to_this_thread([play] { play_next(play); });
}

void resume(const std::shared_ptr<Play>& play) {
    if (std::exchange(play->waiting, false)) post_next(play);
}

void play_next(const std::shared_ptr<Play>& play) {
    if (play->next >= play->lines.size()) return;
    int step = static_cast<int>(play->next);
    std::vector<std::string> parts = fields(play->lines[play->next]);
    WebView* view = play->page.get();
    OpenedWindow* window = nullptr;
    // in STEP ...: in the page of the window that step opened.
    if (parts.size() > 2 && parts[0] == "in") {
        auto found = play->windows.find(std::stoi(parts[1]));
        parts.erase(parts.begin(), parts.begin() + 2);
        window = found != play->windows.end() ? found->second.get() : nullptr;
        if (window == nullptr || window->kind == OpenedWindow::Kind::none) {
            Call(parts[0], "play").arg("step", static_cast<long long>(step)).arg("noWindow", true).write();
            ++play->next;
            return post_next(play);
        }
        if (window->kind == OpenedWindow::Kind::pending || !window->navigated) {
            play->waiting = true;
            return;
        }
        view = window->view.get();
    }
    ++play->next;
    if (parts.empty()) return post_next(play);
    if (parts[0] == "window") {
        auto opened = request_window(*view, step, window_request(parts), [play] { resume(play); });
        play->windows[step] = opened;
        if (opened->kind == OpenedWindow::Kind::pending) {
            play->waiting = true;
            return;
        }
    } else {
        play_step(*view, window, step, parts);
    }
    post_next(play);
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
    if (the_play()) return;
    wchar_t path[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"ORVELA_STANDIN_PLAY", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    std::ifstream script(path);
    auto play = std::make_shared<Play>();
    play->page = ComRef<WebView>(&view);
    for (std::string line; std::getline(script, line);)
        play->lines.push_back(line);
    the_play() = play;
    post_next(play);
}

} // namespace standin
