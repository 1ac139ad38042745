#include "runtime.hpp"

#include "pages.hpp"
#include "posting.hpp"
#include "process_failure.hpp"
#include "switches.hpp"

namespace standin {

Settings::Settings(DWORD thread)
    : ComObject("ICoreWebView2Settings"), Bound("ICoreWebView2Settings", thread) {}

HRESULT Settings::get(const char* name, BOOL flag, BOOL* value) const {
    Call call(qualified((std::string("get_") + name).c_str()));
    if (HRESULT refused = wrong_thread(call, m_thread); FAILED(refused)) return refused;
    if (value == nullptr) return call.result(E_POINTER);
    *value = flag;
    call.arg("value", flag != FALSE);
    return call.result(S_OK);
}

HRESULT Settings::put(const char* name, BOOL& flag, BOOL value) {
    Call call(qualified((std::string("put_") + name).c_str()));
    call.arg("value", value != FALSE);
    if (HRESULT refused = wrong_thread(call, m_thread); FAILED(refused)) return refused;
    flag = value;
    return call.result(S_OK);
}

NavigationStartingArgs::NavigationStartingArgs(DWORD thread, std::wstring uri, UINT64 id)
    : ComObject("ICoreWebView2NavigationStartingEventArgs"), Bound("ICoreWebView2NavigationStartingEventArgs", thread),
      m_uri(std::move(uri)), m_id(id) {}

HRESULT NavigationStartingArgs::get_Uri(LPWSTR* uri) {
    Call call(qualified("get_Uri"));
    if (HRESULT refused = wrong_thread(call, m_thread); FAILED(refused)) return refused;
    if (uri == nullptr) return call.result(E_POINTER);
    *uri = task_string(m_uri.c_str());
    return call.result(S_OK);
}

HRESULT NavigationStartingArgs::get_IsUserInitiated(BOOL* value) {
    Call call(qualified("get_IsUserInitiated"));
    if (HRESULT refused = wrong_thread(call, m_thread); FAILED(refused)) return refused;
    if (value == nullptr) return call.result(E_POINTER);
    *value = FALSE;
    return call.result(S_OK);
}

HRESULT NavigationStartingArgs::get_IsRedirected(BOOL* value) {
    Call call(qualified("get_IsRedirected"));
    if (HRESULT refused = wrong_thread(call, m_thread); FAILED(refused)) return refused;
    if (value == nullptr) return call.result(E_POINTER);
    *value = FALSE;
    return call.result(S_OK);
}

HRESULT NavigationStartingArgs::get_Cancel(BOOL* cancel) {
    Call call(qualified("get_Cancel"));
    if (HRESULT refused = wrong_thread(call, m_thread); FAILED(refused)) return refused;
    if (cancel == nullptr) return call.result(E_POINTER);
    *cancel = m_cancel;
    return call.result(S_OK);
}

HRESULT NavigationStartingArgs::put_Cancel(BOOL cancel) {
    Call call(qualified("put_Cancel"));
    call.arg("cancel", cancel != FALSE);
    if (HRESULT refused = wrong_thread(call, m_thread); FAILED(refused)) return refused;
    m_cancel = cancel;
    return call.result(S_OK);
}

HRESULT NavigationStartingArgs::get_NavigationId(UINT64* id) {
    Call call(qualified("get_NavigationId"));
    if (HRESULT refused = wrong_thread(call, m_thread); FAILED(refused)) return refused;
    if (id == nullptr) return call.result(E_POINTER);
    *id = m_id;
    return call.result(S_OK);
}

WebView::WebView(DWORD thread, HWND view)
    : ComObject("ICoreWebView2"), Bound("ICoreWebView2", thread), m_view(view) {
    m_settings = ComRef<Settings>::adopt(new Settings(thread));
}

void WebView::detach() { m_view = nullptr; }

HRESULT WebView::QueryInterface(REFIID iid, void** out) {
    if (out != nullptr && lacks_interface(iid)) {
        *out = nullptr;
        return Call("ICoreWebView2::QueryInterface").arg("iid", iid_text(iid)).result(E_NOINTERFACE);
    }
    bool older = IsEqualIID(iid, IID_ICoreWebView2) || IsEqualIID(iid, IID_ICoreWebView2_2) ||
                 IsEqualIID(iid, IID_ICoreWebView2_3);
    if (out != nullptr && older) {
        *out = static_cast<ICoreWebView2_4*>(this);
        AddRef();
        return S_OK;
    }
    return ComObject::QueryInterface(iid, out);
}

void WebView::show(const std::wstring& uri) {
    m_source = uri;
    if (m_view == nullptr) return;
    // The view shows the address; screenshots show it too.
    SetWindowTextW(m_view, uri.c_str());
    InvalidateRect(m_view, nullptr, TRUE);
    // The document is committed. Its arguments are not the client's to read.
    for (const auto& handler : m_events.handlers<ICoreWebView2ContentLoadingEventHandler>("ContentLoading")) {
        Call("ICoreWebView2ContentLoadingEventHandler::Invoke", "callback").arg("uri", uri.c_str()).write();
        handler->Invoke(this, nullptr);
    }
}

HRESULT WebView::closed(Call& call) const {
    if (HRESULT refused = wrong_thread(call, m_thread); FAILED(refused)) return refused;
    if (m_view == nullptr) return call.result(HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
    return S_OK;
}

HRESULT WebView::get_Settings(ICoreWebView2Settings** settings) {
    Call call(qualified("get_Settings"));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    if (settings == nullptr) return call.result(E_POINTER);
    m_settings->AddRef();
    *settings = m_settings.get();
    return call.result(S_OK);
}

HRESULT WebView::get_Source(LPWSTR* uri) {
    Call call(qualified("get_Source"));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    if (uri == nullptr) return call.result(E_POINTER);
    *uri = task_string(m_source.c_str());
    return call.result(S_OK);
}

HRESULT WebView::Navigate(LPCWSTR uri) {
    Call call(qualified("Navigate"));
    call.arg("uri", uri);
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    if (uri == nullptr || *uri == L'\0') return call.result(E_INVALIDARG);
    std::wstring target = uri;
    // The runtime starts navigating after the call has returned.
    ComRef<WebView> self(this);
    post_to_this_thread([self, target] { self->start_navigation(target); });
    return call.result(S_OK);
}

void WebView::start_navigation(const std::wstring& uri) {
    auto args = ComRef<NavigationStartingArgs>::adopt(new NavigationStartingArgs(m_thread, uri, ++m_navigations));
    for (const auto& handler : m_events.handlers<ICoreWebView2NavigationStartingEventHandler>("NavigationStarting")) {
        Call("ICoreWebView2NavigationStartingEventHandler::Invoke", "callback")
            .arg("uri", uri.c_str())
            .arg("navigationId", static_cast<long long>(m_navigations))
            .write();
        handler->Invoke(this, args.get());
    }
    if (args->cancelled() || m_view == nullptr) return;
    show(uri);
    // Pages act once the first one is shown.
    if (m_navigations == 1) play_pages(*this);
    fail_chosen_processes(*this);
}

HRESULT WebView::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
    Call call(qualified("ExecuteScript"));
    call.arg("script", script);
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    if (script == nullptr) return call.result(E_INVALIDARG);
    if (handler != nullptr) {
        // No page runs here: every script evaluates to null.
        ComRef<ICoreWebView2ExecuteScriptCompletedHandler> keep(handler);
        post_to_this_thread([keep] {
            Call("ICoreWebView2ExecuteScriptCompletedHandler::Invoke", "callback").hresult("errorCode", S_OK).write();
            keep->Invoke(S_OK, L"null");
        });
    }
    return call.result(S_OK);
}

HRESULT WebView::OpenDevToolsWindow() {
    Call call(qualified("OpenDevToolsWindow"));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    return call.result(S_OK);
}

HRESULT WebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
    Call call(qualified("AddScriptToExecuteOnDocumentCreated"));
    call.arg("script", script);
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    if (script == nullptr) return call.result(E_INVALIDARG);
    std::wstring id = std::to_wstring(++m_scripts);
    if (handler != nullptr) {
        ComRef<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> keep(handler);
        post_to_this_thread([keep, id] {
            Call("ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler::Invoke", "callback")
                .hresult("errorCode", S_OK)
                .arg("id", id.c_str())
                .write();
            keep->Invoke(S_OK, id.c_str());
        });
    }
    return call.result(S_OK);
}

HRESULT WebView::RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) {
    Call call(qualified("RemoveScriptToExecuteOnDocumentCreated"));
    call.arg("id", id);
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    return call.result(S_OK);
}

HRESULT WebView::Reload() {
    Call call(qualified("Reload"));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    return call.result(S_OK);
}

HRESULT WebView::Stop() {
    Call call(qualified("Stop"));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    return call.result(S_OK);
}

HRESULT WebView::PostWebMessageAsJson(LPCWSTR json) {
    Call call(qualified("PostWebMessageAsJson"));
    call.arg("json", json);
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    return call.result(json == nullptr ? E_INVALIDARG : S_OK);
}

HRESULT WebView::PostWebMessageAsString(LPCWSTR text) {
    Call call(qualified("PostWebMessageAsString"));
    call.arg("text", text);
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    return call.result(text == nullptr ? E_INVALIDARG : S_OK);
}

HRESULT WebView::AddWebResourceRequestedFilter(const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
    Call call(qualified("AddWebResourceRequestedFilter"));
    call.arg("uri", uri).arg("context", static_cast<long long>(context));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    return call.result(uri == nullptr ? E_INVALIDARG : S_OK);
}

HRESULT WebView::RemoveWebResourceRequestedFilter(const LPCWSTR uri,
                                                  const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
    Call call(qualified("RemoveWebResourceRequestedFilter"));
    call.arg("uri", uri).arg("context", static_cast<long long>(context));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    return call.result(uri == nullptr ? E_INVALIDARG : S_OK);
}

HRESULT WebView::get_DocumentTitle(LPWSTR* title) {
    Call call(qualified("get_DocumentTitle"));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    if (title == nullptr) return call.result(E_POINTER);
    *title = task_string(L"");
    return call.result(S_OK);
}

HRESULT WebView::get_BrowserProcessId(UINT32* value) {
    Call call(qualified("get_BrowserProcessId"));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    if (value == nullptr) return call.result(E_POINTER);
    *value = GetCurrentProcessId();
    return call.result(S_OK);
}

HRESULT WebView::get_CanGoBack(BOOL* value) {
    Call call(qualified("get_CanGoBack"));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    if (value == nullptr) return call.result(E_POINTER);
    *value = FALSE;
    return call.result(S_OK);
}

HRESULT WebView::get_CanGoForward(BOOL* value) {
    Call call(qualified("get_CanGoForward"));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    if (value == nullptr) return call.result(E_POINTER);
    *value = FALSE;
    return call.result(S_OK);
}

HRESULT WebView::get_ContainsFullScreenElement(BOOL* value) {
    Call call(qualified("get_ContainsFullScreenElement"));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    if (value == nullptr) return call.result(E_POINTER);
    *value = FALSE;
    return call.result(S_OK);
}

} // namespace standin
