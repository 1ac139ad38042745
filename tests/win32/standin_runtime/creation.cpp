#include "creation.hpp"

#include "posting.hpp"
#include "runtime.hpp"
#include "switches.hpp"

#include <memory>

namespace standin {
namespace {

constexpr wchar_t watcher_class[] = L"OrvelaStandinPendingController";

struct Pending {
    ComRef<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> handler;
    HWND watcher = nullptr;
    bool answered = false;
};
using PendingRef = std::shared_ptr<Pending>;

void answer(Pending& pending, HRESULT outcome, const ComRef<Controller>& controller) {
    pending.answered = true;
    Call("ICoreWebView2CreateCoreWebView2ControllerCompletedHandler::Invoke", "callback")
        .hresult("errorCode", outcome)
        .arg("controller", static_cast<bool>(controller))
        .write();
    pending.handler->Invoke(outcome, controller.get());
}

// A hidden child of the parent, destroyed with it: children get WM_DESTROY
// inside the parent's DestroyWindow, after the parent's own.
LRESULT CALLBACK watcher_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
    }
    auto* pending = reinterpret_cast<PendingRef*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_DESTROY && pending != nullptr && !(*pending)->answered) {
        // IDL: "The creation will fail with `E_ABORT` if `parentWindow` is destroyed before the creation is
        // finished.  If this is caused by a call to `DestroyWindow`, the creation completed handler will be
        // invoked before `DestroyWindow` returns".
        answer(**pending, E_ABORT, {});
    }
    if (message == WM_NCDESTROY && pending != nullptr) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete pending;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND create_watcher(HWND parent, const PendingRef& pending) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = watcher_procedure;
    window_class.hInstance = this_module();
    window_class.lpszClassName = watcher_class;
    RegisterClassW(&window_class); // fails harmlessly once registered
    auto* held = new PendingRef(pending);
    HWND watcher = CreateWindowExW(0, watcher_class, L"", WS_CHILD, 0, 0, 0, 0, parent, nullptr, this_module(), held);
    if (watcher == nullptr) delete held;
    return watcher;
}

} // namespace

bool finish_creation(HWND parent, ComRef<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> handler,
                     MakeController make) {
    auto pending = std::make_shared<Pending>();
    pending->handler = std::move(handler);
    pending->watcher = create_watcher(parent, pending);
    if (pending->watcher == nullptr) return false;
    // Held by the test: only the parent's end answers it.
    if (chosen_mode(L"controller", L"pending")) return true;
    return post_to_this_thread([pending, make = std::move(make)] {
        if (pending->answered) return;
        pending->answered = true;
        DestroyWindow(pending->watcher);
        ComRef<Controller> controller;
        HRESULT outcome = make(controller);
        answer(*pending, outcome, controller);
    });
}

} // namespace standin
