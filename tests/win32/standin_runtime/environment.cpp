#include "runtime.hpp"

#include "creation.hpp"
#include "pages.hpp"
#include "posting.hpp"
#include "switches.hpp"
#include "view_input.hpp"

#include <cstring>
#include <cwchar>

namespace standin {
namespace {

constexpr wchar_t view_class[] = L"OrvelaStandinWebView";
// The stand-in page's colour, so a screenshot shows where the view is.
constexpr COLORREF view_colour = RGB(0x1D, 0x6B, 0x57);

LRESULT CALLBACK view_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (handle_view_input(window, message, wparam)) return 0;
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT area;
        GetClientRect(window, &area);
        HBRUSH brush = CreateSolidBrush(view_colour);
        FillRect(dc, &area, brush);
        DeleteObject(brush);
        wchar_t text[512] = L"stand-in web view: ";
        size_t prefix = std::wcslen(text);
        GetWindowTextW(window, text + prefix, static_cast<int>(512 - prefix));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
        InflateRect(&area, -8, -4);
        DrawTextW(dc, text, -1, &area, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace

HWND create_view(HWND parent) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = view_procedure;
    window_class.hInstance = this_module();
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = view_class;
    RegisterClassW(&window_class); // fails harmlessly once registered
    RECT area;
    GetClientRect(parent, &area);
    return CreateWindowExW(0, view_class, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, area.right, area.bottom,
                           parent, nullptr, this_module(), nullptr);
}

Environment::Environment(DWORD thread, CustomSchemes schemes)
    : ComObject("ICoreWebView2Environment"), Bound("ICoreWebView2Environment", thread), m_schemes(std::move(schemes)) {}

HRESULT Environment::CreateCoreWebView2Controller(HWND parent,
                                                  ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
    Call call(qualified("CreateCoreWebView2Controller"));
    call.window("parentWindow", parent).placement("parentPlacement", parent).small_icon("parentSmallIcon", parent);
    if (HRESULT refused = wrong_thread(call, m_thread); FAILED(refused)) return refused;
    if (handler == nullptr) return call.result(E_POINTER);
    if (!IsWindow(parent)) return call.result(E_INVALIDARG);
    ComRef<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> keep(handler);
    DWORD thread = m_thread;
    ComRef<ICoreWebView2Environment> self(this);
    bool posted = finish_creation(parent, keep, [parent, thread, self, schemes = m_schemes](ComRef<Controller>& made) -> HRESULT {
        // IDL: "The app should retry `CreateCoreWebView2Controller` upon failure, unless the error code is
        // `HRESULT_FROM_WIN32(ERROR_INVALID_STATE)`": the test chooses which.
        if (auto failure = failure_now(L"controller", E_FAIL)) return *failure;
        HWND view = create_view(parent);
        if (view == nullptr) return HRESULT_FROM_WIN32(GetLastError());
        made = ComRef<Controller>::adopt(new Controller(thread, parent, view, self.get(), schemes));
        return S_OK;
    });
    return call.result(posted ? S_OK : E_UNEXPECTED);
}

HRESULT Environment::get_BrowserVersionString(LPWSTR* version) {
    Call call(qualified("get_BrowserVersionString"));
    if (HRESULT refused = wrong_thread(call, m_thread); FAILED(refused)) return refused;
    if (version == nullptr) return call.result(E_POINTER);
    *version = task_string(browser_version());
    return call.result(S_OK);
}

LPWSTR task_string(const wchar_t* text) {
    size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (copy != nullptr) std::memcpy(copy, text, bytes);
    return copy;
}

HRESULT Environment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                               ICoreWebView2WebResourceResponse** response) {
    Call call(qualified("CreateWebResourceResponse"));
    call.arg("status", static_cast<long long>(status)).arg("reason", reason).arg("headers", headers);
    if (HRESULT refused = wrong_thread(call, m_thread); FAILED(refused)) return refused;
    if (response == nullptr) return call.result(E_POINTER);
    *response = new Response(read_stream(content), status, reason ? reason : L"", headers ? headers : L"");
    return call.result(S_OK);
}

} // namespace standin
