// A page's element in full screen: the property, its event, and the play
// step that gives a page a button for it.
#include "page_steps.hpp"
#include "runtime.hpp"

namespace standin {

void WebView::set_full_screen(bool full_screen) {
    // "An HTML element inside the WebView may enter fullscreen to the size of
    // the WebView or leave fullscreen": the view itself stays where it is.
    if (m_view == nullptr || contains_full_screen_element() == full_screen) return;
    m_full_screen = full_screen ? TRUE : FALSE;
    // "ContainsFullScreenElementChanged triggers when the
    // ContainsFullScreenElement property changes." Its args are null.
    for (const auto& handler : m_events.handlers<ICoreWebView2ContainsFullScreenElementChangedEventHandler>(
             "ContainsFullScreenElementChanged")) {
        Call("ICoreWebView2ContainsFullScreenElementChangedEventHandler::Invoke", "callback")
            .arg("containsFullScreenElement", full_screen)
            .write();
        handler->Invoke(this, nullptr);
    }
}

HRESULT WebView::get_ContainsFullScreenElement(BOOL* value) {
    Call call(qualified("get_ContainsFullScreenElement"));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    if (value == nullptr) return call.result(E_POINTER);
    // "Indicates if the WebView contains a fullscreen HTML element."
    *value = m_full_screen;
    call.arg("value", m_full_screen != FALSE);
    return call.result(S_OK);
}

void play_full_screen_button(WebView& view, int step) {
    // Pages go full screen from the user's click (requestFullscreen needs one).
    view.add_full_screen_button();
    Call("fullscreen-button", "play").arg("step", static_cast<long long>(step)).write();
}

} // namespace standin
