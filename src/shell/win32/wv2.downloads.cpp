#include "shell/win32/wv2.downloads.hpp"

#include "shell/win32/win32.app.hpp"
#include "shell/win32/win32.text.hpp"

#include <string>

namespace shell::wv2 {
namespace {

using DownloadStarting =
    Handler<ICoreWebView2DownloadStartingEventHandler, IID_ICoreWebView2DownloadStartingEventHandler, ICoreWebView2*,
            ICoreWebView2DownloadStartingEventArgs*>;

bool may_start(const std::shared_ptr<detail::NativeWindow*>& alive, ICoreWebView2DownloadStartingEventArgs* args) {
    detail::NativeWindow* native = *alive;
    ComPtr<ICoreWebView2DownloadOperation> download;
    if (!native || FAILED(args->get_DownloadOperation(download.out())) || !download) return false;
    LPWSTR uri = nullptr;
    if (FAILED(download->get_Uri(&uri))) return false;
    std::string url = win32::narrow(uri ? uri : L"");
    CoTaskMemFree(uri);
    return detail::download_starting(native, url).allowed;
}

} // namespace

HRESULT approve_downloads(detail::NativeWindow& window) {
    ComPtr<ICoreWebView2_4> view;
    if (HRESULT hr = window.webview->QueryInterface(IID_ICoreWebView2_4, reinterpret_cast<void**>(view.out()));
        FAILED(hr))
        return hr;
    auto handler =
        DownloadStarting::make([alive = window.alive](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
            if (!may_start(alive, args)) args->put_Cancel(TRUE);
            return S_OK;
        });
    EventRegistrationToken token{};
    return view->add_DownloadStarting(handler.get(), &token);
}

} // namespace shell::wv2
