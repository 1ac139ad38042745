#include "shell/win32/wv2.page_limits.hpp"

namespace shell::wv2 {
namespace {

using PermissionRequested =
    Handler<ICoreWebView2PermissionRequestedEventHandler, IID_ICoreWebView2PermissionRequestedEventHandler,
            ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs*>;

} // namespace

HRESULT limit_pages(detail::NativeWindow& window) {
    ComPtr<ICoreWebView2Settings> settings;
    if (HRESULT hr = window.webview->get_Settings(settings.out()); FAILED(hr)) return hr;
    if (HRESULT hr = settings->put_AreDevToolsEnabled(FALSE); FAILED(hr)) return hr;
    // Whatever the kind and whoever asks: no page is the user's to vouch for.
    auto deny = PermissionRequested::make([](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
        return args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
    });
    EventRegistrationToken token{};
    return window.webview->add_PermissionRequested(deny.get(), &token);
}

} // namespace shell::wv2
