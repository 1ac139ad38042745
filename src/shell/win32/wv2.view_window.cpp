#include "shell/win32/wv2.view_window.hpp"

#include "shell/lifetime.hpp"

namespace shell::wv2 {
namespace {

using FullScreenChanged =
    Handler<ICoreWebView2ContainsFullScreenElementChangedEventHandler,
            IID_ICoreWebView2ContainsFullScreenElementChangedEventHandler, ICoreWebView2*, IUnknown*>;
using MoveFocusRequested =
    Handler<ICoreWebView2MoveFocusRequestedEventHandler, IID_ICoreWebView2MoveFocusRequestedEventHandler,
            ICoreWebView2Controller*, ICoreWebView2MoveFocusRequestedEventArgs*>;

} // namespace

void follow_page_in_window(detail::NativeWindow& window) {
    auto full_screen = FullScreenChanged::make([lease = window.lifetime.lease()](ICoreWebView2* view, IUnknown*) {
        BOOL contains = FALSE;
        if (detail::NativeWindow* native = lease.get();
            native && SUCCEEDED(view->get_ContainsFullScreenElement(&contains)))
            win32::set_page_full_screen(*native, contains != FALSE);
        return S_OK;
    });
    // Tab and Shift+Tab alike: the button is the window's one other stop.
    // Without it the runtime keeps the keyboard cycling in the page.
    auto tab_out = MoveFocusRequested::make(
        [lease = window.lifetime.lease()](ICoreWebView2Controller*, ICoreWebView2MoveFocusRequestedEventArgs* args) {
            detail::NativeWindow* native = lease.get();
            if (native && native->site_bar && native->site_bar->focus_button()) args->put_Handled(TRUE);
            return S_OK;
        });
    EventRegistrationToken token{};
    window.webview->add_ContainsFullScreenElementChanged(full_screen.get(), &token);
    window.controller->add_MoveFocusRequested(tab_out.get(), &token);
}

} // namespace shell::wv2
