#pragma once
// What a page's window.open meets (NewWindowRequested): the client's answer,
// a view of the client's made the new window, or a window of the runtime's
// own when the client leaves the request to it; and window.close() in the
// page of such a window.

#include "com.hpp"

#include <functional>
#include <memory>
#include <string>

namespace standin {

class WebView;

// What window.open asked for.
struct WindowRequest {
    std::wstring uri;
    bool user_initiated = true;
    bool has_size = false;
    UINT32 width = 0;
    UINT32 height = 0;
    bool has_position = false;
    UINT32 left = 0;
    UINT32 top = 0;
};

// What became of one request, for the steps that its window's page plays.
struct OpenedWindow {
    enum class Kind { pending, none, client, runtime };
    Kind kind = Kind::pending;
    ComRef<WebView> view;   // the client's new window, or the runtime's own view
    HWND window = nullptr;  // the top-level window that shows it; null once the runtime's has closed
    bool navigated = false; // its first navigation has been answered
};

// Raises NewWindowRequested in `opener`. The step's outcome is logged once
// the request is settled; `changed` runs each time the result moves on
// (settled, then navigated).
std::shared_ptr<OpenedWindow> request_window(WebView& opener, int step, const WindowRequest& request,
                                             std::function<void()> changed);

// window.close() in the page of `view`; `window` is what opened it, null for
// a window no page opened.
void close_window(WebView& view, OpenedWindow* window, int step);

} // namespace standin
