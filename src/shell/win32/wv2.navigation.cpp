#include "shell/win32/wv2.navigation.hpp"

#include "shell/lifetime.hpp"
#include "shell/win32/win32.app.hpp"
#include "shell/win32/win32.handles.hpp"
#include "shell/window.hpp"

#include <string>

namespace shell::wv2 {
namespace {

using NavigationStarting =
    Handler<ICoreWebView2NavigationStartingEventHandler, IID_ICoreWebView2NavigationStartingEventHandler,
            ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>;
using NewWindowRequested =
    Handler<ICoreWebView2NewWindowRequestedEventHandler, IID_ICoreWebView2NewWindowRequestedEventHandler,
            ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>;
using ContentLoading = Handler<ICoreWebView2ContentLoadingEventHandler, IID_ICoreWebView2ContentLoadingEventHandler,
                               ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*>;

// Whether the page in the window may load `uri` in itself, a frame or a new
// window; nothing may once the window is going.
template <typename Args>
bool allowed(const Lease<detail::NativeWindow>& lease, Args* args) {
    detail::NativeWindow* native = lease.get();
    LPWSTR uri = nullptr;
    if (!native || FAILED(args->get_Uri(&uri))) return false;
    std::string target = win32::take_utf8(uri);
    const Window* window = native->app.state.find_window(native->label);
    return window && native->app.state.may_navigate(*window, target);
}

} // namespace

void guard_navigations(detail::NativeWindow& window) {
    auto guard = NavigationStarting::make(
        [lease = window.lifetime.lease()](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            if (!allowed(lease, args)) args->put_Cancel(TRUE);
            return S_OK;
        });
    // Handled without a window of ours: the page's window.open gets none.
    // What is allowed opens in the runtime's own window.
    auto new_window = NewWindowRequested::make(
        [lease = window.lifetime.lease()](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
            if (!allowed(lease, args)) args->put_Handled(TRUE);
            return S_OK;
        });
    auto committed =
        ContentLoading::make([lease = window.lifetime.lease()](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
            detail::NativeWindow* native = lease.get();
            if (!native) return S_OK;
            if (Window* shown = native->app.state.find_window(native->label)) native->app.state.page_committed(*shown);
            return S_OK;
        });
    EventRegistrationToken token{};
    window.webview->add_NavigationStarting(guard.get(), &token);
    window.webview->add_FrameNavigationStarting(guard.get(), &token);
    window.webview->add_NewWindowRequested(new_window.get(), &token);
    window.webview->add_ContentLoading(committed.get(), &token);
}

} // namespace shell::wv2
