#include "shell/win32/wv2.navigation.hpp"

#include "shell/lifetime.hpp"
#include "shell/win32/win32.app.hpp"
#include "shell/win32/win32.handles.hpp"

#include <optional>
#include <string>

namespace shell::wv2 {
namespace {

using NavigationStarting =
    Handler<ICoreWebView2NavigationStartingEventHandler, IID_ICoreWebView2NavigationStartingEventHandler,
            ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>;
using ContentLoading = Handler<ICoreWebView2ContentLoadingEventHandler, IID_ICoreWebView2ContentLoadingEventHandler,
                               ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*>;

} // namespace

void guard_navigations(detail::NativeWindow& window) {
    auto guard = NavigationStarting::make(
        [lease = window.lifetime.lease()](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            // Nothing loads once the window is going.
            detail::NativeWindow* native = lease.get();
            auto target = native ? requested_uri(args) : std::nullopt;
            if (!target || !detail::navigation_starting(*native, *target)) args->put_Cancel(TRUE);
            return S_OK;
        });
    auto committed =
        ContentLoading::make([lease = window.lifetime.lease()](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
            if (detail::NativeWindow* native = lease.get()) detail::main_frame_committed(*native);
            return S_OK;
        });
    EventRegistrationToken token{};
    window.webview->add_NavigationStarting(guard.get(), &token);
    window.webview->add_FrameNavigationStarting(guard.get(), &token);
    window.webview->add_ContentLoading(committed.get(), &token);
}

} // namespace shell::wv2

namespace shell::detail {

// The runtime's pointer and key events do not reach the client.
bool native_reports_page_input() { return false; }

} // namespace shell::detail
