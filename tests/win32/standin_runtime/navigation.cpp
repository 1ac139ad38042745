// A navigation of the main frame, in the order the IDL gives its events:
// NavigationStarting, then, for a document that comes, SourceChanged,
// ContentLoading and NavigationCompleted.
#include "pages.hpp"
#include "posting.hpp"
#include "process_failure.hpp"
#include "runtime.hpp"

namespace standin {
namespace {

class SourceChangedArgs final
    : public ComObject<ICoreWebView2SourceChangedEventArgs, IID_ICoreWebView2SourceChangedEventArgs> {
public:
    SourceChangedArgs() : ComObject("ICoreWebView2SourceChangedEventArgs") {}
    HRESULT STDMETHODCALLTYPE get_IsNewDocument(BOOL* value) override {
        if (value == nullptr) return E_POINTER;
        *value = TRUE; // no fragment or history.pushState navigations are played
        return S_OK;
    }
};

class ContentLoadingArgs final
    : public ComObject<ICoreWebView2ContentLoadingEventArgs, IID_ICoreWebView2ContentLoadingEventArgs> {
public:
    ContentLoadingArgs(UINT64 id, bool error_page)
        : ComObject("ICoreWebView2ContentLoadingEventArgs"), m_id(id), m_error_page(error_page) {}
    HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* value) override {
        if (value == nullptr) return E_POINTER;
        *value = m_error_page ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
        if (id == nullptr) return E_POINTER;
        *id = m_id;
        return S_OK;
    }

private:
    UINT64 m_id;
    bool m_error_page;
};

class NavigationCompletedArgs final
    : public ComObject<ICoreWebView2NavigationCompletedEventArgs, IID_ICoreWebView2NavigationCompletedEventArgs> {
public:
    NavigationCompletedArgs(UINT64 id, bool success)
        : ComObject("ICoreWebView2NavigationCompletedEventArgs"), m_id(id), m_success(success) {}
    HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* value) override {
        if (value == nullptr) return E_POINTER;
        *value = m_success ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) override {
        if (status == nullptr) return E_POINTER;
        *status = m_success ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN : COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
        if (id == nullptr) return E_POINTER;
        *id = m_id;
        return S_OK;
    }

private:
    UINT64 m_id;
    bool m_success;
};

} // namespace

void WebView::start_navigation(const std::wstring& uri, std::function<void(const NavigationEnd&)> ended) {
    UINT64 id = ++m_navigations;
    auto args = ComRef<NavigationStartingArgs>::adopt(new NavigationStartingArgs(m_thread, uri, id));
    for (const auto& handler : m_events.handlers<ICoreWebView2NavigationStartingEventHandler>("NavigationStarting")) {
        Call("ICoreWebView2NavigationStartingEventHandler::Invoke", "callback")
            .arg("uri", uri.c_str())
            .arg("navigationId", static_cast<long long>(id))
            .write();
        handler->Invoke(this, args.get());
    }
    if (args->cancelled() || m_view == nullptr) {
        if (ended) ended({true, 0});
        return;
    }
    // The document itself is a request of the main frame, which the
    // client's handlers answer where a filter takes it; else the network does.
    PageRequest document;
    document.uri = uri;
    document.context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
    ComRef<WebView> self(this);
    send_request(*this, document, [self, uri, id, ended](const RequestEnd& end) {
        // Only the web has a network behind it: elsewhere a request the client
        // did not answer fails.
        bool web = uri.rfind(L"https:", 0) == 0 || uri.rfind(L"http:", 0) == 0;
        int status = end.refused.empty() ? end.status : (web ? 200 : 0);
        self->commit(uri, id, status);
        if (ended) ended({false, status});
    });
}

void WebView::commit(const std::wstring& uri, UINT64 id, int status) {
    // "FALSE for a navigation that ended up in an error page (failures due to no
    // network, DNS lookup failure, HTTP server responds with 4xx)"
    bool success = status >= 200 && status < 300;
    if (m_view == nullptr) return;
    m_source = uri;
    // The view shows the address; screenshots show it too.
    SetWindowTextW(m_view, uri.c_str());
    InvalidateRect(m_view, nullptr, TRUE);
    // A new document has no full-screen element: the old one's leaves with it
    // ("ContainsFullScreenElementChanged triggers when the
    // ContainsFullScreenElement property changes").
    set_full_screen(false);
    // "SourceChanged runs before ContentLoading for navigation to a new document."
    auto changed = ComRef<SourceChangedArgs>::adopt(new SourceChangedArgs());
    for (const auto& handler : m_events.handlers<ICoreWebView2SourceChangedEventHandler>("SourceChanged")) {
        Call("ICoreWebView2SourceChangedEventHandler::Invoke", "callback").arg("uri", uri.c_str()).write();
        handler->Invoke(this, changed.get());
    }
    auto loading = ComRef<ContentLoadingArgs>::adopt(new ContentLoadingArgs(id, status == 0));
    for (const auto& handler : m_events.handlers<ICoreWebView2ContentLoadingEventHandler>("ContentLoading")) {
        Call("ICoreWebView2ContentLoadingEventHandler::Invoke", "callback")
            .arg("uri", uri.c_str())
            .arg("navigationId", static_cast<long long>(id))
            .arg("isErrorPage", status == 0)
            .write();
        handler->Invoke(this, loading.get());
    }
    // ContentLoading "precedes the HistoryChanged and NavigationCompleted events".
    auto completed = ComRef<NavigationCompletedArgs>::adopt(new NavigationCompletedArgs(id, success));
    for (const auto& handler : m_events.handlers<ICoreWebView2NavigationCompletedEventHandler>("NavigationCompleted")) {
        Call("ICoreWebView2NavigationCompletedEventHandler::Invoke", "callback")
            .arg("uri", uri.c_str())
            .arg("isSuccess", success)
            .write();
        handler->Invoke(this, completed.get());
    }
    // Pages act once the first one is shown.
    if (!std::exchange(m_played, true)) play_pages(*this);
    fail_chosen_processes(*this);
}

} // namespace standin
