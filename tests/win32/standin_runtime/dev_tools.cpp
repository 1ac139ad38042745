// The DevTools window: its own top-level window, titled with the document.
#include "posting.hpp"
#include "runtime.hpp"

namespace standin {
namespace {

constexpr wchar_t dev_tools_class[] = L"OrvelaStandinDevTools";

} // namespace

bool WebView::open_dev_tools() {
    // "Opens the DevTools window for the current document in the WebView.
    // Does nothing if run when the DevTools window is already open."
    if (m_view == nullptr || IsWindow(m_dev_tools)) return false;
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = this_module();
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = dev_tools_class;
    RegisterClassW(&window_class); // fails harmlessly once registered
    std::wstring title = L"DevTools - " + m_source;
    m_dev_tools = CreateWindowExW(0, dev_tools_class, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 800, 600, nullptr, nullptr, this_module(), nullptr);
    return m_dev_tools != nullptr;
}

void WebView::close_dev_tools() {
    if (IsWindow(m_dev_tools)) DestroyWindow(m_dev_tools);
    m_dev_tools = nullptr;
}

HRESULT WebView::OpenDevToolsWindow() {
    Call call(qualified("OpenDevToolsWindow"));
    if (HRESULT refused = closed(call); FAILED(refused)) return refused;
    // Not held to AreDevToolsEnabled: that "controls whether the user is able
    // to use the context menu or keyboard shortcuts to open the DevTools window".
    call.arg("opened", open_dev_tools());
    return call.result(S_OK);
}

} // namespace standin
