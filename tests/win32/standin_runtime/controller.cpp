#include "runtime.hpp"

namespace standin {

Controller::Controller(DWORD thread, HWND parent, HWND view, ICoreWebView2Environment* environment,
                       CustomSchemes schemes)
    : ComObject("ICoreWebView2Controller"), Bound("ICoreWebView2Controller", thread), m_parent(parent),
      m_view(view), m_web_view(ComRef<WebView>::adopt(new WebView(thread, view, environment, std::move(schemes)))) {
    GetClientRect(view, &m_bounds);
    SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Controller* Controller::of(HWND view) { return reinterpret_cast<Controller*>(GetWindowLongPtrW(view, GWLP_USERDATA)); }

Controller::~Controller() {
    if (m_view != nullptr) {
        SetWindowLongPtrW(m_view, GWLP_USERDATA, 0);
        DestroyWindow(m_view);
        m_web_view->detach();
    }
}

HRESULT Controller::closed(Call& call) const {
    if (HRESULT refused = wrong_thread(call, m_thread); FAILED(refused)) return refused;
    if (m_view == nullptr || !IsWindow(m_view)) return call.result(HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
    return S_OK;
}

HRESULT Controller::get_IsVisible(BOOL* visible) {
    Call call(qualified("get_IsVisible"));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    if (visible == nullptr) return call.result(E_POINTER);
    *visible = m_visible;
    return call.result(S_OK);
}

HRESULT Controller::put_IsVisible(BOOL visible) {
    Call call(qualified("put_IsVisible"));
    call.arg("visible", visible != FALSE);
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    m_visible = visible;
    // "If IsVisible is set to FALSE, the WebView2 is transparent and is not
    // rendered": the view's window, not the parent, is hidden.
    ShowWindow(m_view, visible ? SW_SHOWNA : SW_HIDE);
    return call.result(S_OK);
}

HRESULT Controller::get_Bounds(RECT* bounds) {
    Call call(qualified("get_Bounds"));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    if (bounds == nullptr) return call.result(E_POINTER);
    *bounds = m_bounds;
    return call.result(S_OK);
}

HRESULT Controller::put_Bounds(RECT bounds) {
    Call call(qualified("put_Bounds"));
    call.arg("bounds", bounds).placement("parentPlacement", m_parent);
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    m_bounds = bounds;
    MoveWindow(m_view, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
    return call.result(S_OK);
}

HRESULT Controller::get_ZoomFactor(double* zoom) {
    Call call(qualified("get_ZoomFactor"));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    if (zoom == nullptr) return call.result(E_POINTER);
    *zoom = m_zoom;
    return call.result(S_OK);
}

HRESULT Controller::put_ZoomFactor(double zoom) {
    Call call(qualified("put_ZoomFactor"));
    call.arg("zoom", zoom);
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    if (zoom <= 0) return call.result(E_INVALIDARG);
    m_zoom = zoom;
    return call.result(S_OK);
}

HRESULT Controller::SetBoundsAndZoomFactor(RECT bounds, double zoom) {
    Call call(qualified("SetBoundsAndZoomFactor"));
    call.arg("bounds", bounds).arg("zoom", zoom);
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    if (zoom <= 0) return call.result(E_INVALIDARG);
    m_bounds = bounds;
    m_zoom = zoom;
    MoveWindow(m_view, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
    return call.result(S_OK);
}

HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
    Call call(qualified("MoveFocus"));
    call.arg("reason", static_cast<long long>(reason));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    SetFocus(m_view);
    return call.result(S_OK);
}

HRESULT Controller::get_ParentWindow(HWND* parent) {
    Call call(qualified("get_ParentWindow"));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    if (parent == nullptr) return call.result(E_POINTER);
    *parent = m_parent;
    return call.result(S_OK);
}

HRESULT Controller::put_ParentWindow(HWND parent) {
    Call call(qualified("put_ParentWindow"));
    call.window("parent", parent);
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    if (!IsWindow(parent)) return call.result(E_INVALIDARG);
    m_parent = parent;
    SetParent(m_view, parent);
    return call.result(S_OK);
}

HRESULT Controller::NotifyParentWindowPositionChanged() {
    Call call(qualified("NotifyParentWindowPositionChanged"));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    return call.result(S_OK);
}

HRESULT Controller::Close() {
    Call call(qualified("Close"));
    if (HRESULT refused = wrong_thread(call, m_thread); FAILED(refused)) return refused;
    if (m_view != nullptr) {
        SetWindowLongPtrW(m_view, GWLP_USERDATA, 0);
        DestroyWindow(m_view);
        m_view = nullptr;
        m_web_view->detach();
    }
    return call.result(S_OK);
}

HRESULT Controller::get_CoreWebView2(ICoreWebView2** web_view) {
    Call call(qualified("get_CoreWebView2"));
    if (HRESULT refused = wrong_thread(call, m_thread); FAILED(refused)) return refused;
    if (web_view == nullptr) return call.result(E_POINTER);
    // Null once closed, as the runtime gives.
    *web_view = nullptr;
    if (m_view != nullptr) {
        m_web_view->AddRef();
        *web_view = m_web_view.get();
    }
    return call.result(S_OK);
}

} // namespace standin
