#include "new_window.hpp"

#include "posting.hpp"
#include "runtime.hpp"

#include <algorithm>
#include <utility>

namespace standin {
namespace {

constexpr wchar_t popup_class[] = L"OrvelaStandinPopup";
// "Specifies the height of the window.  Minimum value is `100`."
constexpr UINT32 least_side = 100;
// What the runtime's own window takes when the page asks no size.
constexpr int own_width = 800;
constexpr int own_height = 600;

template <typename T, typename V>
HRESULT give(T* out, V value) {
    if (out == nullptr) return E_POINTER;
    *out = static_cast<T>(value);
    return S_OK;
}

class WindowFeatures final : public ComObject<ICoreWebView2WindowFeatures, IID_ICoreWebView2WindowFeatures> {
public:
    explicit WindowFeatures(const WindowRequest& request)
        : ComObject("ICoreWebView2WindowFeatures"), m_request(request) {}

    HRESULT STDMETHODCALLTYPE get_HasPosition(BOOL* value) override { return give(value, m_request.has_position); }
    HRESULT STDMETHODCALLTYPE get_HasSize(BOOL* value) override { return give(value, m_request.has_size); }
    HRESULT STDMETHODCALLTYPE get_Left(UINT32* value) override { return give(value, m_request.left); }
    HRESULT STDMETHODCALLTYPE get_Top(UINT32* value) override { return give(value, m_request.top); }
    HRESULT STDMETHODCALLTYPE get_Height(UINT32* value) override {
        return give(value, std::max(m_request.height, least_side));
    }
    HRESULT STDMETHODCALLTYPE get_Width(UINT32* value) override {
        return give(value, std::max(m_request.width, least_side));
    }
    // "they will all be false if the window is expected to be a popup, and
    // true if it is not": a window.open that names a size or a place.
    HRESULT STDMETHODCALLTYPE get_ShouldDisplayMenuBar(BOOL* value) override { return give(value, !popup()); }
    HRESULT STDMETHODCALLTYPE get_ShouldDisplayStatus(BOOL* value) override { return give(value, !popup()); }
    HRESULT STDMETHODCALLTYPE get_ShouldDisplayToolbar(BOOL* value) override { return give(value, !popup()); }
    HRESULT STDMETHODCALLTYPE get_ShouldDisplayScrollBars(BOOL* value) override { return give(value, !popup()); }

private:
    bool popup() const { return m_request.has_size || m_request.has_position; }
    WindowRequest m_request;
};

// The runtime's own window and the controller it holds of its view.
struct OwnWindow {
    ComRef<Controller> controller;
    std::shared_ptr<OpenedWindow> opened;
};

LRESULT CALLBACK popup_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* own = reinterpret_cast<OwnWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_SIZE && own != nullptr) {
        MoveWindow(own->controller->web_view().view_window(), 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
        return 0;
    }
    if (message == WM_NCDESTROY && own != nullptr) {
        own->opened->window = nullptr;
        delete own;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// "If this is FALSE and no NewWindow is set, the WebView opens a popup
// window": a top-level window of the runtime's, which none of the client's
// handlers reach.
void open_own_window(const std::shared_ptr<OpenedWindow>& opened, const WebView& opener, const WindowRequest& request,
                     std::function<void()> changed) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = popup_procedure;
    window_class.hInstance = this_module();
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = popup_class;
    RegisterClassW(&window_class); // fails harmlessly once registered
    RECT frame{0, 0, request.has_size ? static_cast<LONG>(std::max(request.width, least_side)) : own_width,
               request.has_size ? static_cast<LONG>(std::max(request.height, least_side)) : own_height};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    HWND window =
        CreateWindowExW(0, popup_class, request.uri.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                        request.has_position ? static_cast<int>(request.left) : CW_USEDEFAULT,
                        request.has_position ? static_cast<int>(request.top) : CW_USEDEFAULT, frame.right - frame.left,
                        frame.bottom - frame.top, nullptr, nullptr, this_module(), nullptr);
    HWND view = window != nullptr ? create_view(window) : nullptr;
    if (view == nullptr) {
        if (window != nullptr) DestroyWindow(window);
        opened->kind = OpenedWindow::Kind::none;
        return;
    }
    auto* own = new OwnWindow{
        ComRef<Controller>::adopt(
                          new Controller(GetCurrentThreadId(), window, view, opener.environment(), opener.schemes())),
                      opened};
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(own));
    opened->kind = OpenedWindow::Kind::runtime;
    opened->view = ComRef<WebView>(&own->controller->web_view());
    opened->window = window;
    opened->view->navigate_new_window(request.uri, [opened, changed] {
        opened->navigated = true;
        changed();
    });
}

const char* kind_name(OpenedWindow::Kind kind) {
    switch (kind) {
    case OpenedWindow::Kind::client: return "client";
    case OpenedWindow::Kind::runtime: return "runtime";
    case OpenedWindow::Kind::none: return "none";
    case OpenedWindow::Kind::pending: break;
    }
    return "pending";
}

class NewWindowArgs;

class NewWindowDeferral final : public ComObject<ICoreWebView2Deferral, IID_ICoreWebView2Deferral> {
public:
    explicit NewWindowDeferral(NewWindowArgs* args);
    HRESULT STDMETHODCALLTYPE Complete() override;

private:
    ComRef<NewWindowArgs> m_args;
};

class NewWindowArgs final
    : public ComObject<ICoreWebView2NewWindowRequestedEventArgs, IID_ICoreWebView2NewWindowRequestedEventArgs> {
public:
    NewWindowArgs(WebView& opener, int step, const WindowRequest& request, std::shared_ptr<OpenedWindow> opened,
                  std::function<void()> changed)
        : ComObject("ICoreWebView2NewWindowRequestedEventArgs"), m_thread(GetCurrentThreadId()), m_opener(&opener),
          m_step(step), m_request(request), m_features(ComRef<WindowFeatures>::adopt(new WindowFeatures(request))),
          m_opened(std::move(opened)), m_changed(std::move(changed)) {}

    void handlers_returned() {
        m_returned = true;
        if (m_deferrals == 0) settle();
    }
    void deferral_completed() {
        if (--m_deferrals == 0 && m_returned) settle();
    }

    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        if (uri == nullptr) return E_POINTER;
        *uri = task_string(m_request.uri.c_str());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override;
    HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) override {
        if (window == nullptr) return E_POINTER;
        *window = m_new_window.get();
        if (*window != nullptr) (*window)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
        Call call(name("put_Handled"));
        call.arg("handled", handled != FALSE);
        if (HRESULT refused = wrong_thread(call, m_thread); FAILED(refused)) return refused;
        if (m_settled) return call.result(HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
        m_handled = handled;
        return call.result(S_OK);
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override { return give(handled, m_handled); }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
        return give(value, m_request.user_initiated);
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
        Call call(name("GetDeferral"));
        if (HRESULT refused = wrong_thread(call, m_thread); FAILED(refused)) return refused;
        if (deferral == nullptr) return call.result(E_POINTER);
        if (m_settled) return call.result(HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
        ++m_deferrals;
        *deferral = new NewWindowDeferral(this);
        return call.result(S_OK);
    }
    HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** features) override {
        if (features == nullptr) return E_POINTER;
        m_features->AddRef();
        *features = m_features.get();
        return S_OK;
    }

private:
    static std::string name(const char* method) {
        return std::string("ICoreWebView2NewWindowRequestedEventArgs::") + method;
    }
    void settle();

    DWORD m_thread;
    ComRef<WebView> m_opener;
    int m_step;
    WindowRequest m_request;
    ComRef<WindowFeatures> m_features;
    std::shared_ptr<OpenedWindow> m_opened;
    std::function<void()> m_changed;
    ComRef<WebView> m_new_window;
    BOOL m_handled = FALSE;
    int m_deferrals = 0;
    bool m_returned = false;
    bool m_settled = false;
};

HRESULT NewWindowArgs::put_NewWindow(ICoreWebView2* window) {
    Call call(name("put_NewWindow"));
    if (HRESULT refused = wrong_thread(call, m_thread); FAILED(refused)) return refused;
    // "After setting new window it cannot be changed and error will be return
    // otherwise."; and once the request is settled the page has its window.
    if (m_new_window || m_settled) return call.result(HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
    if (window == nullptr) return call.result(E_INVALIDARG);
    // Every view the client can hold is one of the stand-in's.
    auto* view = static_cast<WebView*>(window);
    // "The methods which should affect the new web contents like
    // AddScriptToExecuteOnDocumentCreated has to be called and completed
    // before setting NewWindow": what the client has been told is added.
    call.arg("scriptsAdded", static_cast<long long>(view->scripts_added()))
        .arg("scriptsApplied", static_cast<long long>(view->scripts_completed()));
    // "CoreWebView2 provided in the NewWindow property must be on the same
    // Environment as the opener WebView and should not have been navigated
    // previously."
    if (view->environment() != m_opener->environment() || view->navigated()) return call.result(E_INVALIDARG);
    // "Once the NewWindow is set the underlying web contents of this
    // CoreWebView2 will be replaced and navigated as appropriate".
    view->replace_contents();
    m_new_window = ComRef<WebView>(view);
    return call.result(S_OK);
}

void NewWindowArgs::settle() {
    m_settled = true;
    if (m_new_window) {
        // "If this is set, the top-level window of this WebView is returned as
        // the opened WindowProxy"; "While this event is deferred the opener
        // window returns a WindowProxy to an un-navigated window, which
        // navigates when the deferral is complete."
        m_opened->kind = OpenedWindow::Kind::client;
        m_opened->view = m_new_window;
        m_opened->window = GetAncestor(m_new_window->view_window(), GA_ROOT);
        auto opened = m_opened;
        m_new_window->navigate_new_window(m_request.uri, [opened, changed = m_changed] {
            opened->navigated = true;
            changed();
        });
    } else if (m_handled) {
        // "If set to TRUE and no NewWindow is set for window.open, the opened
        // WindowProxy is for an testing window object and no window loads."
        m_opened->kind = OpenedWindow::Kind::none;
    } else {
        open_own_window(m_opened, *m_opener.get(), m_request, m_changed);
    }
    Call("window", "play")
        .arg("step", static_cast<long long>(m_step))
        .arg("uri", m_request.uri.c_str())
        .arg("cancelled", m_handled != FALSE)
        .arg("opened", std::string_view(kind_name(m_opened->kind)))
        .window("window", m_opened->window)
        .write();
    m_changed();
}

NewWindowDeferral::NewWindowDeferral(NewWindowArgs* args) : ComObject("ICoreWebView2Deferral"), m_args(args) {}

HRESULT NewWindowDeferral::Complete() {
    Call call("ICoreWebView2Deferral::Complete");
    // "Complete should only be run once for each deferral taken."
    if (!m_args) return call.result(HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
    auto args = std::exchange(m_args, ComRef<NewWindowArgs>());
    call.result(S_OK);
    args->deferral_completed();
    return S_OK;
}

} // namespace

std::shared_ptr<OpenedWindow> request_window(WebView& opener, int step, const WindowRequest& request,
                                             std::function<void()> changed) {
    auto opened = std::make_shared<OpenedWindow>();
    auto args = ComRef<NewWindowArgs>::adopt(new NewWindowArgs(opener, step, request, opened, std::move(changed)));
    for (const auto& handler :
         opener.events().handlers<ICoreWebView2NewWindowRequestedEventHandler>("NewWindowRequested")) {
        Call("ICoreWebView2NewWindowRequestedEventHandler::Invoke", "callback")
            .arg("uri", request.uri.c_str())
            .arg("isUserInitiated", request.user_initiated)
            .write();
        handler->Invoke(&opener, args.get());
    }
    // "If a deferral is not taken on the event args, scripts that resulted in
    // the new window that are requested are blocked until the event handler
    // returns."
    args->handlers_returned();
    return opened;
}

void close_window(WebView& view, OpenedWindow* window, int step) {
    // "WindowCloseRequested triggers when content inside the WebView requested
    // to close the window, such as after window.close is run."
    auto handlers = view.events().handlers<ICoreWebView2WindowCloseRequestedEventHandler>("WindowCloseRequested");
    for (const auto& handler : handlers) {
        Call("ICoreWebView2WindowCloseRequestedEventHandler::Invoke", "callback").write();
        handler->Invoke(&view, nullptr);
    }
    // "The app should close the WebView and related app window if that makes
    // sense to the app": the client's windows are the client's to close; the
    // runtime's own popup closes as a browser's does.
    if (window != nullptr && window->kind == OpenedWindow::Kind::runtime && window->window != nullptr)
        DestroyWindow(window->window);
    Call("close", "play")
        .arg("step", static_cast<long long>(step))
        .arg("handlers", static_cast<long long>(handlers.size()))
        .write();
}

void WebView::replace_contents() {
    // "Other methods which should affect the new web contents like
    // add_WebResourceRequested have to be called after setting NewWindow."
    m_events.forget("WebResourceRequested");
}

void WebView::navigate_new_window(const std::wstring& uri, std::function<void()> done) {
    ComRef<WebView> self(this);
    post_to_this_thread([self, uri, done = std::move(done)] {
        self->start_navigation(uri, [done](const NavigationEnd&) { done(); });
    });
}

} // namespace standin
