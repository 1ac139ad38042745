#include "shell/win32/wv2.webview.hpp"

#include "shell/exit.hpp"
#include "shell/window.hpp"
#include "shell/win32/win32.app.hpp"
#include "shell/win32/win32.text.hpp"

#include <string>

namespace shell::wv2 {
namespace {

using EnvironmentCreated =
    Handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
            IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>;
using ControllerCreated =
    Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
            IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>;
using NavigationStarting =
    Handler<ICoreWebView2NavigationStartingEventHandler, IID_ICoreWebView2NavigationStartingEventHandler,
            ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>;

using Alive = std::shared_ptr<detail::NativeWindow*>;

// Nothing waits for the web view: without it the window is of no use.
[[noreturn]] void fail(const char* step, HRESULT hr) {
    exit_with_report(std::string("cannot create the web view (") + step +
                     "): " + win32::system_message(static_cast<DWORD>(hr)));
}

std::wstring take(LPWSTR text) {
    std::wstring taken(text ? text : L"");
    CoTaskMemFree(text);
    return taken;
}

// Every load of the page or of a frame asks the shell first.
ComPtr<ICoreWebView2NavigationStartingEventHandler> navigation_guard(const Alive& alive) {
    return NavigationStarting::make([alive](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        detail::NativeWindow* native = *alive;
        if (!native) return S_OK;
        LPWSTR uri = nullptr;
        if (FAILED(args->get_Uri(&uri))) return S_OK;
        std::string target = win32::narrow(take(uri));
        const Window* window = native->app.state.find_window(native->label);
        if (!window || !native->app.state.may_navigate(*window, target)) args->put_Cancel(TRUE);
        return S_OK;
    });
}

void attach(detail::NativeWindow& window, ICoreWebView2Controller* controller, const std::string& url) {
    window.controller = ComPtr<ICoreWebView2Controller>::share(controller);
    if (HRESULT hr = controller->get_CoreWebView2(window.webview.out()); FAILED(hr)) fail("its view", hr);
    fit_webview(window);
    if (GetFocus() == window.hwnd) focus_webview(window);
    auto guard = navigation_guard(window.alive);
    EventRegistrationToken token{};
    window.webview->add_NavigationStarting(guard.get(), &token);
    window.webview->add_FrameNavigationStarting(guard.get(), &token);
    if (HRESULT hr = window.webview->Navigate(win32::widen(url).c_str()); FAILED(hr)) fail("its first page", hr);
}

} // namespace

void start_webview(detail::NativeWindow& window, const Loader& loader, const std::wstring& profile,
                   const std::string& url) {
    Alive alive = window.alive;
    auto on_environment = EnvironmentCreated::make([alive, url](HRESULT result, ICoreWebView2Environment* environment) {
        if (FAILED(result) || !environment) fail("its environment", FAILED(result) ? result : E_FAIL);
        detail::NativeWindow* native = *alive;
        if (!native || !native->hwnd) return S_OK;
        auto on_controller = ControllerCreated::make([alive, url](HRESULT made, ICoreWebView2Controller* controller) {
            if (FAILED(made) || !controller) fail("its controller", FAILED(made) ? made : E_FAIL);
            if (detail::NativeWindow* ready = *alive) attach(*ready, controller, url);
            return S_OK;
        });
        if (HRESULT hr = environment->CreateCoreWebView2Controller(native->hwnd, on_controller.get()); FAILED(hr))
            fail("its controller", hr);
        return S_OK;
    });
    if (HRESULT hr = loader.create_environment(nullptr, profile.c_str(), nullptr, on_environment.get()); FAILED(hr))
        fail("its environment", hr);
}

void fit_webview(detail::NativeWindow& window) {
    if (!window.controller || !window.hwnd) return;
    RECT client{};
    GetClientRect(window.hwnd, &client);
    window.controller->put_Bounds(client);
    window.controller->NotifyParentWindowPositionChanged();
}

void focus_webview(detail::NativeWindow& window) {
    if (window.controller) window.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

} // namespace shell::wv2

namespace shell::detail {

std::string native_page_url(const NativeWindow& window) {
    if (!window.webview) return {};
    LPWSTR source = nullptr;
    if (FAILED(window.webview->get_Source(&source))) return {};
    std::wstring url = wv2::take(source);
    // The view reports a blank page before its first document.
    return url == L"about:blank" ? std::string() : win32::narrow(url);
}

void run_native_script(NativeWindow& window, const std::string& script) {
    if (window.webview) window.webview->ExecuteScript(win32::widen(script).c_str(), nullptr);
}

void toggle_native_devtools(NativeWindow& window) {
    // The runtime's developer tools close from their own window.
    if (window.webview) window.webview->OpenDevToolsWindow();
}

} // namespace shell::detail
