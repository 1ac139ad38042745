#include "view_input.hpp"

#include "runtime.hpp"

namespace standin {
namespace {

bool held(int key) { return GetKeyState(key) < 0; }

class MoveFocusArgs final
    : public ComObject<ICoreWebView2MoveFocusRequestedEventArgs, IID_ICoreWebView2MoveFocusRequestedEventArgs> {
public:
    explicit MoveFocusArgs(COREWEBVIEW2_MOVE_FOCUS_REASON reason)
        : ComObject("ICoreWebView2MoveFocusRequestedEventArgs"), m_reason(reason) {}
    bool handled() const { return m_handled != FALSE; }

    HRESULT STDMETHODCALLTYPE get_Reason(COREWEBVIEW2_MOVE_FOCUS_REASON* reason) override {
        if (reason == nullptr) return E_POINTER;
        *reason = m_reason;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
        if (value == nullptr) return E_POINTER;
        *value = m_handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
        m_handled = value;
        return S_OK;
    }

private:
    COREWEBVIEW2_MOVE_FOCUS_REASON m_reason;
    BOOL m_handled = FALSE;
};

void dev_tools_key(Controller& controller, const char* key) {
    WebView& view = controller.web_view();
    // "AreDevToolsEnabled controls whether the user is able to use the context
    // menu or keyboard shortcuts to open the DevTools window."
    bool enabled = view.settings().dev_tools_enabled();
    bool opened = enabled && view.open_dev_tools();
    Call(key, "input").arg("devToolsEnabled", enabled).arg("devToolsOpened", opened).write();
}

// The stand-in's page has nothing to focus: every Tab leaves it.
void tab_out(Controller& controller, HWND view) {
    bool backwards = held(VK_SHIFT);
    auto reason = backwards ? COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS : COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT;
    auto args = ComRef<MoveFocusArgs>::adopt(new MoveFocusArgs(reason));
    // "MoveFocusRequested runs when user tries to tab out of the WebView. The
    // focus of the WebView has not changed when this event is run."
    for (const auto& handler :
         controller.events().handlers<ICoreWebView2MoveFocusRequestedEventHandler>("MoveFocusRequested")) {
        Call("ICoreWebView2MoveFocusRequestedEventHandler::Invoke", "callback")
            .arg("reason", static_cast<long long>(reason))
            .write();
        handler->Invoke(&controller, args.get());
    }
    if (!args->handled()) {
        // "The default action is to try to find the next tab stop child window
        // in the app and try to move focus to that window. If no other window
        // exists to move focus, focus is cycled within the web content."
        HWND next = GetNextDlgTabItem(controller.parent(), view, backwards ? TRUE : FALSE);
        if (next != nullptr && next != view) SetFocus(next);
    }
    Call("Tab", "input").arg("shift", backwards).arg("handled", args->handled()).write();
}

} // namespace

bool handle_view_input(HWND view, UINT message, WPARAM wparam) {
    Controller* controller = Controller::of(view);
    if (controller == nullptr) return false;
    WebView& page = controller->web_view();
    if (message == WM_KEYDOWN && wparam == VK_F12) {
        dev_tools_key(*controller, "F12");
    } else if (message == WM_KEYDOWN && wparam == 'I' && held(VK_CONTROL) && held(VK_SHIFT)) {
        dev_tools_key(*controller, "Ctrl+Shift+I");
    } else if (message == WM_KEYDOWN && wparam == VK_TAB) {
        tab_out(*controller, view);
    } else if (message == WM_KEYDOWN && wparam == VK_ESCAPE) {
        // Escape ends an element's full screen, as in the browser.
        bool was = page.contains_full_screen_element();
        page.set_full_screen(false);
        Call("Escape", "input").arg("leftFullScreen", was).write();
    } else if (message == WM_LBUTTONDOWN) {
        // A click gives the page the keyboard, and presses what is under it.
        SetFocus(view);
        bool enters = page.has_full_screen_button() && !page.contains_full_screen_element();
        if (enters) page.set_full_screen(true);
        Call("click", "input").arg("enteredFullScreen", enters).write();
    } else {
        return false;
    }
    return true;
}

} // namespace standin
