#include "shell/win32/wv2.webview.hpp"

#include "shell/exit.hpp"
#include "shell/lifetime.hpp"
#include "shell/utf16.hpp"
#include "shell/win32/win32.app.hpp"
#include "shell/win32/win32.dialog.hpp"
#include "shell/win32/win32.handles.hpp"
#include "shell/win32/win32.text.hpp"
#include "shell/win32/wv2.downloads.hpp"
#include "shell/win32/wv2.navigation.hpp"
#include "shell/win32/wv2.options.hpp"
#include "shell/win32/wv2.page_limits.hpp"
#include "shell/win32/wv2.popups.hpp"
#include "shell/win32/wv2.processes.hpp"
#include "shell/win32/wv2.schemes.hpp"
#include "shell/win32/wv2.view_window.hpp"
#include "shell/window.hpp"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace shell::wv2 {
namespace {

using EnvironmentCreated =
    Handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
            IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>;
using ControllerCreated =
    Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
            IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>;
using ScriptAdded =
    Handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
            IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT, LPCWSTR>;

// Nothing waits for the web view: without it the window is of no use.
[[noreturn]] void fail(const char* step, HRESULT hr) {
    exit_with_report(std::string("cannot create the web view (") + step +
                     "): " + win32::system_message(static_cast<DWORD>(hr)));
}

void navigate(detail::NativeWindow& window, const std::string& url) {
    if (HRESULT hr = window.webview->Navigate(widen(url).c_str()); FAILED(hr)) fail("its first page", hr);
    if (auto hook = std::exchange(window.when_view_exists, nullptr)) hook();
}

// The web view's newest interface that the client needs, which also tells
// of downloads before they start.
bool runtime_new_enough(ICoreWebView2* webview) {
    ComPtr<ICoreWebView2_4> current;
    return SUCCEEDED(webview->QueryInterface(IID_ICoreWebView2_4, reinterpret_cast<void**>(current.out())));
}

[[noreturn]] void refuse_old_runtime(detail::NativeWindow& window) {
    std::string version = "(unknown)";
    LPWSTR installed = nullptr;
    if (window.environment && SUCCEEDED(window.environment->get_BrowserVersionString(&installed)) && installed)
        version = win32::take_utf8(installed);
    // The notice is all there is, as when no runtime is installed.
    ShowWindow(window.hwnd.get(), SW_HIDE);
    win32::show_runtime_too_old_notice(window.app, version);
    exit_with_report("the WebView2 runtime " + version + " is too old for this program");
}

void attach(detail::NativeWindow& window, ICoreWebView2Controller* controller, const std::string& url) {
    if (HRESULT hr = attach_view(window, controller); FAILED(hr)) fail("its view", hr);
    if (!runtime_new_enough(window.webview.get())) {
        // Not inside the runtime's callback: the notice runs a loop of its own.
        detail::enqueue_native_task(window.app, [lease = window.lifetime.lease()] {
            if (detail::NativeWindow* native = lease.get()) refuse_old_runtime(*native);
        });
        return;
    }
    if (HRESULT hr = guard_view(window); FAILED(hr)) fail("its handlers", hr);
    add_page_scripts(window, [url](detail::NativeWindow& ready, HRESULT added) {
        if (FAILED(added)) fail("its page scripts", added);
        navigate(ready, url);
    });
}

// A failed controller is made again, from a new environment, as the SDK
// asks; but not for options that clash with the running browser's.
bool may_retry(HRESULT failure, int retries_left) {
    return retries_left > 0 && failure != HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
}

void make_webview(detail::NativeWindow& window, const std::string& url, int retries_left) {
    Lease<detail::NativeWindow> lease = window.lifetime.lease();
    auto on_environment = EnvironmentCreated::make([lease, url, retries_left](HRESULT result,
                                                                              ICoreWebView2Environment* environment) {
        // A window closed meanwhile needs no view, and no report.
        detail::NativeWindow* native = lease.get();
        if (!native || !native->hwnd) return S_OK;
        if (FAILED(result) || !environment) fail("its environment", FAILED(result) ? result : E_FAIL);
        native->environment = ComPtr<ICoreWebView2Environment>::share(environment);
        auto on_controller =
            ControllerCreated::make([lease, url, retries_left](HRESULT made, ICoreWebView2Controller* controller) {
                // Closing the window during creation answers E_ABORT from inside
                // its DestroyWindow: the window is already gone.
                detail::NativeWindow* ready = lease.get();
                if (!ready || !ready->hwnd) return S_OK;
                HRESULT failure = FAILED(made) ? made : E_FAIL;
                if (SUCCEEDED(made) && controller) {
                    attach(*ready, controller, url);
                } else if (may_retry(failure, retries_left)) {
                    ready->environment.reset();
                    make_webview(*ready, url, retries_left - 1);
                } else {
                    fail("its controller", failure);
                }
                return S_OK;
            });
        if (HRESULT hr = environment->CreateCoreWebView2Controller(native->hwnd.get(), on_controller.get()); FAILED(hr))
            fail("its controller", hr);
        return S_OK;
    });
    const ViewSource& source = window.view_source;
    auto options = environment_options(window.app.core.context.bridge);
    if (HRESULT hr =
            source.loader->create_environment(nullptr, source.profile.c_str(), options.get(), on_environment.get());
        FAILED(hr))
        fail("its environment", hr);
}

} // namespace

void start_webview(detail::NativeWindow& window, ViewSource source) {
    window.view_source = std::move(source);
    make_webview(window, window.view_source.url, 1);
}

void restart_webview(detail::NativeWindow& window, const std::string& url) {
    // Closed with its browser; closing it again lets go of its handlers.
    if (window.controller) window.controller->Close();
    window.webview.reset();
    window.controller.reset();
    window.environment.reset();
    make_webview(window, url, 1);
}

HRESULT attach_view(detail::NativeWindow& window, ICoreWebView2Controller* controller) {
    window.controller = ComPtr<ICoreWebView2Controller>::share(controller);
    if (HRESULT hr = controller->get_CoreWebView2(window.webview.out()); FAILED(hr) || !window.webview)
        return FAILED(hr) ? hr : E_FAIL;
    fit_webview(window);
    if (GetFocus() == window.hwnd.get()) focus_webview(window);
    return S_OK;
}

HRESULT guard_view(detail::NativeWindow& window) {
    // The runtime's other settings stay as they are: its error page, keys,
    // zoom, find and print are what the window offers.
    if (HRESULT hr = limit_pages(window); FAILED(hr)) return hr;
    follow_page_in_window(window);
    guard_navigations(window);
    serve_schemes(window);
    allow_popups(window);
    // A popup's too: it shares its opener's page process, and closes with it.
    if (HRESULT hr = recover_failed_processes(window); FAILED(hr)) return hr;
    return approve_downloads(window);
}

// The runtime applies a script to the documents that start after it has
// taken it.
void add_page_scripts(detail::NativeWindow& window, std::function<void(detail::NativeWindow&, HRESULT)> then) {
    const auto& scripts = detail::document_scripts(window.app.state);
    if (scripts.empty()) return then(window, S_OK);
    struct Progress {
        std::size_t left;
        std::function<void(detail::NativeWindow&, HRESULT)> then;
    };
    auto progress = std::make_shared<Progress>(Progress{scripts.size(), std::move(then)});
    // Told once: at the first failure, or when the last script is taken.
    auto report = [progress](detail::NativeWindow& native, HRESULT result) {
        if (auto done = std::exchange(progress->then, nullptr)) done(native, result);
    };
    auto added = ScriptAdded::make([lease = window.lifetime.lease(), progress, report](HRESULT result, LPCWSTR) {
        detail::NativeWindow* native = lease.get();
        if (native && (FAILED(result) || --progress->left == 0)) report(*native, result);
        return S_OK;
    });
    for (const auto& script : scripts) {
        if (HRESULT hr = window.webview->AddScriptToExecuteOnDocumentCreated(widen(script).c_str(), added.get());
            FAILED(hr))
            return report(window, hr);
    }
}

void fit_webview(detail::NativeWindow& window) {
    if (!window.hwnd) return;
    // As the runtime asks: a view in a child window hears nothing of the
    // window's minimizing, and a hidden page is throttled.
    bool minimized = IsIconic(window.hwnd.get());
    BOOL visible = FALSE;
    if (window.controller && SUCCEEDED(window.controller->get_IsVisible(&visible)) && (visible != FALSE) == minimized)
        window.controller->put_IsVisible(minimized ? FALSE : TRUE);
    if (minimized) return;
    RECT client{};
    GetClientRect(window.hwnd.get(), &client);
    RECT bounds = client;
    if (window.site_bar) bounds.top += window.site_bar->place(client, GetDpiForWindow(window.hwnd.get()));
    if (!window.controller) return;
    window.controller->put_Bounds(bounds);
    window.controller->NotifyParentWindowPositionChanged();
}

void go_back_home(detail::NativeWindow& window) {
    // Judged as any navigation is, in NavigationStarting.
    if (window.webview && window.site_bar && !window.site_bar->back_to().empty())
        window.webview->Navigate(widen(window.site_bar->back_to()).c_str());
}

void focus_webview(detail::NativeWindow& window) {
    if (window.controller) window.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void tab_into_webview(detail::NativeWindow& window, bool backwards) {
    // The page's first element for Tab, its last for Shift+Tab.
    if (window.controller)
        window.controller->MoveFocus(backwards ? COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS
                                               : COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT);
}

} // namespace shell::wv2

namespace shell::detail {

std::string native_page_url(const NativeWindow& window) {
    if (!window.webview) return {};
    LPWSTR source = nullptr;
    if (FAILED(window.webview->get_Source(&source))) return {};
    std::string url = win32::take_utf8(source);
    // The view reports a blank page before its first document.
    return url == "about:blank" ? std::string() : url;
}

void run_native_script(NativeWindow& window, const std::string& script) {
    if (window.webview) window.webview->ExecuteScript(widen(script).c_str(), nullptr);
}

void toggle_native_devtools(NativeWindow& window) {
    // Not held to AreDevToolsEnabled, which is about the user's keys and
    // menu. The runtime's developer tools close from their own window.
    if (window.webview) window.webview->OpenDevToolsWindow();
}

} // namespace shell::detail
