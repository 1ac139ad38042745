// A page asks for a window (NewWindowRequested): the shell decides; an
// allowed one gets a window of the client's whose view, made from the
// opener's environment with the page scripts, is handed to the runtime as
// the new window. Whatever the runtime is not given opens nothing: left
// alone, it would open a window of its own that none of the client's rules
// reach.
#include "shell/win32/wv2.popups.hpp"

#include "shell/lifetime.hpp"
#include "shell/win32/win32.app.hpp"
#include "shell/win32/win32.handles.hpp"
#include "shell/win32/wv2.navigation.hpp"
#include "shell/win32/wv2.webview.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace shell::wv2 {
namespace {

using NewWindowRequested =
    Handler<ICoreWebView2NewWindowRequestedEventHandler, IID_ICoreWebView2NewWindowRequestedEventHandler,
            ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>;
using WindowCloseRequested =
    Handler<ICoreWebView2WindowCloseRequestedEventHandler, IID_ICoreWebView2WindowCloseRequestedEventHandler,
            ICoreWebView2*, IUnknown*>;
using ControllerCreated =
    Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
            IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>;

/// A request the client has taken on, answered once: with the popup's view,
/// or, if none was handed over by the time it goes, with nothing.
class PendingWindow {
public:
    PendingWindow(ICoreWebView2NewWindowRequestedEventArgs* args, ComPtr<ICoreWebView2Deferral> deferral)
        : m_args(ComPtr<ICoreWebView2NewWindowRequestedEventArgs>::share(args)), m_deferral(std::move(deferral)) {}
    PendingWindow(const PendingWindow&) = delete;
    PendingWindow& operator=(const PendingWindow&) = delete;
    ~PendingWindow() { complete(); }

    HRESULT hand_over(ICoreWebView2* view) {
        HRESULT hr = m_args->put_NewWindow(view);
        m_handed_over = SUCCEEDED(hr);
        return hr;
    }
    /// The page's script goes on, with the window handed over or with none.
    void complete() {
        if (!m_deferral) return;
        if (!m_handed_over) m_args->put_Handled(TRUE);
        std::exchange(m_deferral, {})->Complete();
    }

private:
    ComPtr<ICoreWebView2NewWindowRequestedEventArgs> m_args;
    ComPtr<ICoreWebView2Deferral> m_deferral;
    bool m_handed_over = false;
};

// The runtime's popup blocker is off for its hosts ("The Microsoft Edge
// popup blocker is disabled for WebView"): only the user's gesture opens a
// window, as the engine's blocker has it on Linux.
bool user_initiated(ICoreWebView2NewWindowRequestedEventArgs* args) {
    BOOL user = FALSE;
    return SUCCEEDED(args->get_IsUserInitiated(&user)) && user;
}

// The content size window.open asked for, in CSS pixels; zero if none.
Size asked_size(ICoreWebView2NewWindowRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WindowFeatures> features;
    BOOL has_size = FALSE;
    UINT32 width = 0;
    UINT32 height = 0;
    if (FAILED(args->get_WindowFeatures(features.out())) || !features || FAILED(features->get_HasSize(&has_size)) ||
        !has_size || FAILED(features->get_Width(&width)) || FAILED(features->get_Height(&height)))
        return {};
    return {static_cast<int>(width), static_cast<int>(height)};
}

// The shell forgets the window as it goes (WM_DESTROY).
void close_popup(detail::NativeWindow& popup) {
    if (popup.hwnd) DestroyWindow(popup.hwnd.get());
}

// No view for the request after all: its window goes, and the page's
// script goes on with none.
void give_up(detail::NativeWindow& popup, PendingWindow& pending) {
    close_popup(popup);
    pending.complete();
}

// Connected on popups only: a script may close a window that a script
// opened, never one of the program's.
void close_on_request(detail::NativeWindow& popup) {
    auto handler = WindowCloseRequested::make([lease = popup.lifetime.lease()](ICoreWebView2*, IUnknown*) {
        if (detail::NativeWindow* native = lease.get()) close_popup(*native);
        return S_OK;
    });
    EventRegistrationToken token{};
    popup.webview->add_WindowCloseRequested(handler.get(), &token);
}

// The scripts go in before the view is handed over, the handlers after:
// "AddScriptToExecuteOnDocumentCreated has to be called and completed before
// setting NewWindow", "add_WebResourceRequested have to be called after".
// The handlers are in place before the request completes, which is when the
// runtime navigates the view.
void hand_over(detail::NativeWindow& popup, const std::shared_ptr<PendingWindow>& pending) {
    add_page_scripts(popup, [pending](detail::NativeWindow& ready, HRESULT added) {
        if (FAILED(added) || FAILED(pending->hand_over(ready.webview.get())) || FAILED(guard_view(ready)))
            return give_up(ready, *pending);
        close_on_request(ready);
        pending->complete();
    });
}

void make_view(detail::NativeWindow& popup, const std::shared_ptr<PendingWindow>& pending) {
    auto on_controller = ControllerCreated::make(
        [lease = popup.lifetime.lease(), pending](HRESULT made, ICoreWebView2Controller* controller) {
            detail::NativeWindow* native = lease.get();
            if (!native) {
                pending->complete(); // closed before its view came
            } else if (FAILED(made) || !controller || FAILED(attach_view(*native, controller))) {
                give_up(*native, *pending);
            } else {
                hand_over(*native, pending);
            }
            return S_OK;
        });
    // The opener's environment: "The new WebView must have the same profile
    // as the opener WebView."
    if (FAILED(popup.environment->CreateCoreWebView2Controller(popup.hwnd.get(), on_controller.get())))
        give_up(popup, *pending);
}

// window.open then gets a window that loads nothing.
void refuse(ICoreWebView2NewWindowRequestedEventArgs* args) { args->put_Handled(TRUE); }

void open_popup(detail::NativeWindow& opener, ICoreWebView2NewWindowRequestedEventArgs* args) {
    auto target = requested_uri(args);
    if (!target || !user_initiated(args) || !opener.environment) return refuse(args);
    auto label = detail::new_window_requested(opener, *target);
    if (!label) return refuse(args);
    auto made = win32::open_popup_window(opener, std::move(*label), *target, asked_size(args));
    ComPtr<ICoreWebView2Deferral> deferral;
    if (!made || FAILED(args->GetDeferral(deferral.out()))) return refuse(args);
    detail::NativeWindow& popup = *made.value();
    popup.environment = ComPtr<ICoreWebView2Environment>::share(opener.environment.get());
    detail::new_window_made(opener, std::move(made).value());
    make_view(popup, std::make_shared<PendingWindow>(args, std::move(deferral)));
}

} // namespace

void allow_popups(detail::NativeWindow& window) {
    auto handler = NewWindowRequested::make(
        [lease = window.lifetime.lease()](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
            if (detail::NativeWindow* opener = lease.get()) {
                open_popup(*opener, args);
            } else {
                refuse(args);
            }
            return S_OK;
        });
    EventRegistrationToken token{};
    window.webview->add_NewWindowRequested(handler.get(), &token);
}

} // namespace shell::wv2
