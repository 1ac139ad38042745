#include "shell/win32/wv2.processes.hpp"

#include "shell/exit.hpp"
#include "shell/lifetime.hpp"
#include "shell/utf16.hpp"
#include "shell/win32/win32.app.hpp"
#include "shell/win32/wv2.webview.hpp"

#include <string>

namespace shell::wv2 {
namespace {

using ProcessFailed = Handler<ICoreWebView2ProcessFailedEventHandler, IID_ICoreWebView2ProcessFailedEventHandler,
                              ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>;

void close_later(detail::NativeWindow& window) {
    // Not from inside the runtime's event: the window's view goes with it.
    PostMessageW(window.hwnd.get(), WM_CLOSE, 0, 0);
}

void page_process_ended(detail::NativeWindow& window) {
    PageRecovery recovery = detail::page_process_died(window);
    switch (recovery.step) {
    case PageRecovery::Step::reload: window.webview->Navigate(widen(recovery.address).c_str()); break;
    // The runtime's own error page stays: loading again by itself is the
    // loop this stops, and the page's button loads it when the user asks.
    case PageRecovery::Step::error_page: break;
    case PageRecovery::Step::close: close_later(window); break;
    }
}

void browser_exited(detail::NativeWindow& window) {
    // A runtime that cannot keep a browser running leaves nothing to show.
    if (window.browser_exits.died(PageDeaths::Clock::now()))
        exit_with_report("the WebView2 runtime's browser process keeps exiting");
    // Read while the closed view still answers for the page that went.
    PageRecovery recovery = detail::page_process_died(window);
    if (recovery.step == PageRecovery::Step::close) return close_later(window);
    // The closed view is replaced after its event, as a new environment's.
    detail::enqueue_native_task(window.app, [lease = window.lifetime.lease(), address = recovery.address] {
        if (detail::NativeWindow* native = lease.get(); native && native->hwnd) restart_webview(*native, address);
    });
}

} // namespace

HRESULT recover_failed_processes(detail::NativeWindow& window) {
    auto handler = ProcessFailed::make(
        [lease = window.lifetime.lease()](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
            detail::NativeWindow* native = lease.get();
            COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
            if (!native || !native->hwnd || FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
            switch (kind) {
            case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED: browser_exited(*native); break;
            case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
            case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE: page_process_ended(*native); break;
            // The runtime makes the others again by itself; frames show its error page.
            default: break;
            }
            return S_OK;
        });
    EventRegistrationToken token{};
    return window.webview->add_ProcessFailed(handler.get(), &token);
}

} // namespace shell::wv2
