#include "shell/win32/wv2.downloads.hpp"

#include "shell/lifetime.hpp"
#include "shell/win32/win32.app.hpp"
#include "shell/win32/win32.handles.hpp"

#include <string>

namespace shell::wv2 {
namespace {

using DownloadStarting =
    Handler<ICoreWebView2DownloadStartingEventHandler, IID_ICoreWebView2DownloadStartingEventHandler, ICoreWebView2*,
            ICoreWebView2DownloadStartingEventArgs*>;

bool may_start(const Lease<detail::NativeWindow>& lease, ICoreWebView2DownloadStartingEventArgs* args) {
    detail::NativeWindow* native = lease.get();
    ComPtr<ICoreWebView2DownloadOperation> download;
    if (!native || FAILED(args->get_DownloadOperation(download.out())) || !download) return false;
    LPWSTR uri = nullptr;
    if (FAILED(download->get_Uri(&uri))) return false;
    std::string url = win32::take_utf8(uri);
    return detail::download_starting(native, url).allowed;
}

} // namespace

HRESULT approve_downloads(detail::NativeWindow& window) {
    ComPtr<ICoreWebView2_4> view;
    if (HRESULT hr = window.webview->QueryInterface(IID_ICoreWebView2_4, reinterpret_cast<void**>(view.out()));
        FAILED(hr))
        return hr;
    auto handler = DownloadStarting::make(
        [lease = window.lifetime.lease()](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
            if (!may_start(lease, args)) args->put_Cancel(TRUE);
            return S_OK;
        });
    EventRegistrationToken token{};
    return view->add_DownloadStarting(handler.get(), &token);
}

} // namespace shell::wv2
