#include "runtime.hpp"

#include "posting.hpp"
#include "process_failure.hpp"
#include "switches.hpp"

#include <iterator>
#include <utility>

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

WebView::WebView(DWORD thread, HWND view, ICoreWebView2Environment* environment, CustomSchemes schemes)
    : ComObject("ICoreWebView2"), Bound("ICoreWebView2", thread), m_view(view), m_environment(environment),
      m_schemes(std::move(schemes)) {
    m_settings = ComRef<Settings>::adopt(new Settings(thread));
}

void WebView::detach() {
    m_view = nullptr;
    close_dev_tools();
}

HRESULT WebView::QueryInterface(REFIID iid, void** out) {
    static const IID* const chain[] = {
        &IID_ICoreWebView2,    &IID_ICoreWebView2_2,  &IID_ICoreWebView2_3,  &IID_ICoreWebView2_4,
        &IID_ICoreWebView2_5,  &IID_ICoreWebView2_6,  &IID_ICoreWebView2_7,  &IID_ICoreWebView2_8,
        &IID_ICoreWebView2_9,  &IID_ICoreWebView2_10, &IID_ICoreWebView2_11, &IID_ICoreWebView2_12,
        &IID_ICoreWebView2_13, &IID_ICoreWebView2_14, &IID_ICoreWebView2_15, &IID_ICoreWebView2_16,
        &IID_ICoreWebView2_17, &IID_ICoreWebView2_18, &IID_ICoreWebView2_19, &IID_ICoreWebView2_20,
        &IID_ICoreWebView2_21, &IID_ICoreWebView2_22};
    static_assert(std::size(chain) == 22);
    // Each interface of the chain derives from the one before it: one vtable answers them all.
    for (int n = 1; out != nullptr && n <= newest_web_view(); ++n) {
        if (!IsEqualIID(iid, *chain[n - 1])) continue;
        *out = static_cast<ICoreWebView2_22*>(this);
        AddRef();
        return S_OK;
    }
    if (out != nullptr && IsEqualIID(iid, IID_IUnknown)) return ComObject::QueryInterface(iid, out);
    if (out != nullptr) *out = nullptr;
    return Call(qualified("QueryInterface")).arg("iid", iid_text(iid)).result(E_NOINTERFACE);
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

HRESULT WebView::get_Environment(ICoreWebView2Environment** environment) {
    Call call(qualified("get_Environment"));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    if (environment == nullptr) return call.result(E_POINTER);
    m_environment->AddRef();
    *environment = m_environment.get();
    return call.result(S_OK);
}

HRESULT WebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
    Call call(qualified("AddScriptToExecuteOnDocumentCreated"));
    call.arg("script", script);
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    if (script == nullptr) return call.result(E_INVALIDARG);
    std::wstring id = std::to_wstring(++m_scripts);
    // Taken as the handler learns of it: what a new window gets (put_NewWindow).
    ComRef<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> keep(handler);
    ComRef<WebView> self(this);
    post_to_this_thread([self, keep, id] {
        ++self->m_scripts_completed;
        if (!keep) return;
        Call("ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler::Invoke", "callback")
            .hresult("errorCode", S_OK)
            .arg("id", id.c_str())
            .write();
        keep->Invoke(S_OK, id.c_str());
    });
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
    return call.result(m_filters.add(uri, context, std::nullopt));
}

HRESULT WebView::RemoveWebResourceRequestedFilter(const LPCWSTR uri,
                                                  const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
    Call call(qualified("RemoveWebResourceRequestedFilter"));
    call.arg("uri", uri).arg("context", static_cast<long long>(context));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    return call.result(m_filters.remove(uri, context, std::nullopt));
}

HRESULT WebView::AddWebResourceRequestedFilterWithRequestSourceKinds(
    LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) {
    Call call(qualified("AddWebResourceRequestedFilterWithRequestSourceKinds"));
    call.arg("uri", uri)
        .arg("context", static_cast<long long>(context))
        .arg("requestSourceKinds", static_cast<long long>(static_cast<UINT32>(kinds)));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    return call.result(m_filters.add(uri, context, kinds));
}

HRESULT WebView::RemoveWebResourceRequestedFilterWithRequestSourceKinds(
    LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) {
    Call call(qualified("RemoveWebResourceRequestedFilterWithRequestSourceKinds"));
    call.arg("uri", uri)
        .arg("context", static_cast<long long>(context))
        .arg("requestSourceKinds", static_cast<long long>(static_cast<UINT32>(kinds)));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    return call.result(m_filters.remove(uri, context, kinds));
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

} // namespace standin
