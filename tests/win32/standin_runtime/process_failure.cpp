#include "process_failure.hpp"

#include "posting.hpp"
#include "runtime.hpp"
#include "switches.hpp"

#include <vector>

namespace standin {
namespace {

struct Kind {
    const char* name;
    const wchar_t* switch_name;
    COREWEBVIEW2_PROCESS_FAILED_KIND value;
};

constexpr Kind kinds[] = {
    {"browser-exited", L"browser-exited", COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED},
    {"render-exited", L"render-exited", COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED},
    {"render-unresponsive", L"render-unresponsive", COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE},
};

class ProcessFailedArgs final
    : public ComObject<ICoreWebView2ProcessFailedEventArgs, IID_ICoreWebView2ProcessFailedEventArgs> {
public:
    explicit ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind)
        : ComObject("ICoreWebView2ProcessFailedEventArgs"), m_kind(kind) {}

    HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override {
        if (kind == nullptr) return E_POINTER;
        *kind = m_kind;
        return S_OK;
    }

private:
    COREWEBVIEW2_PROCESS_FAILED_KIND m_kind;
};

void raise(WebView& view, const Kind& kind) {
    HWND window = view.view_window();
    if (window == nullptr) return;
    auto handlers = view.events().handlers<ICoreWebView2ProcessFailedEventHandler>("ProcessFailed");
    if (kind.value == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
        // IDL: "The WebView automatically moves to the Closed state.  The app has to recreate a new WebView to
        // recover from this failure." Its calls fail from now on, as after Close; its window is gone.
        view.detach();
        DestroyWindow(window);
    } else if (kind.value == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED) {
        // IDL: "A new render process is created automatically and navigated to an error page."
        SetWindowTextW(window, L"error page: the page's process ended");
        InvalidateRect(window, nullptr, TRUE);
    }
    // IDL (RENDER_PROCESS_UNRESPONSIVE): the page stays as it is; "The `ProcessFailed` event will continue to be
    // raised every few seconds until the renderer process has become responsive again".
    auto args = ComRef<ProcessFailedArgs>::adopt(new ProcessFailedArgs(kind.value));
    for (const auto& handler : handlers) {
        Call("ICoreWebView2ProcessFailedEventHandler::Invoke", "callback")
            .arg("kind", std::string_view(kind.name))
            .write();
        handler->Invoke(&view, args.get());
    }
}

} // namespace

void fail_chosen_processes(WebView& view) {
    std::vector<const Kind*> chosen;
    for (const Kind& kind : kinds) {
        if (failure_now(kind.switch_name, E_FAIL)) chosen.push_back(&kind);
    }
    if (chosen.empty()) return;
    ComRef<WebView> keep(&view);
    post_to_this_thread([keep, chosen] {
        for (const Kind* kind : chosen)
            raise(*keep.get(), *kind);
    });
}

void fail_process(WebView& view, const std::string& kind) {
    for (const Kind& known : kinds) {
        if (kind == known.name) raise(view, known);
    }
}

} // namespace standin
