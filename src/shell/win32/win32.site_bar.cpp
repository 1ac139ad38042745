#include "shell/win32/win32.site_bar.hpp"

#include "shell/detail/app_core.hpp"
#include "shell/utf16.hpp"
#include "shell/win32/win32.app.hpp"
#include "shell/win32/win32.window.hpp"
#include "shell/win32/wv2.webview.hpp"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace shell::win32 {
namespace {

// Logical pixels, scaled to the window's DPI.
constexpr int strip_height = 28;
constexpr int margin = 6;
constexpr int button_width = 72;
constexpr int button_height = 24;

int scaled(int logical, UINT dpi) { return MulDiv(logical, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }

} // namespace

SiteBarView::SiteBarView(HWND parent, const std::string& back_caption, std::function<void(bool backwards)> tab_out)
    : m_tab_out(std::move(tab_out)) {
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    // The text is the strip's accessible name; SS_NOPREFIX keeps an "&" in a host.
    m_site = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE | SS_PATHELLIPSIS,
                             0, 0, 0, 0, parent, nullptr, instance, nullptr);
    m_back = CreateWindowExW(0, L"BUTTON", widen(back_caption).c_str(), WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 0,
                             0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(back_id)), instance, nullptr);
    // Tab on the button is the bar's own: IsDialogMessage in the loop would
    // take the page's Tab too, which the view handles itself.
    SetWindowSubclass(m_back, button_proc, back_id, reinterpret_cast<DWORD_PTR>(this));
}

SiteBarView::~SiteBarView() {
    // Gone already when the window went first; else it outlives this.
    if (IsWindow(m_back)) RemoveWindowSubclass(m_back, button_proc, back_id);
}

LRESULT CALLBACK SiteBarView::button_proc(HWND button, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                          DWORD_PTR self) {
    if (message == WM_KEYDOWN && wparam == VK_TAB) {
        reinterpret_cast<SiteBarView*>(self)->m_tab_out(GetKeyState(VK_SHIFT) < 0);
        return 0;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(button, button_proc, back_id);
    return DefSubclassProc(button, message, wparam, lparam);
}

void SiteBarView::show(const std::optional<SiteBar>& bar) {
    m_shown = bar.has_value();
    m_back_to = bar ? bar->back_to.value_or("") : "";
    if (bar) SetWindowTextW(m_site, widen(bar->site).c_str());
    ShowWindow(m_site, m_shown ? SW_SHOWNA : SW_HIDE);
    bool had_focus = GetFocus() == m_back;
    ShowWindow(m_back, m_back_to.empty() ? SW_HIDE : SW_SHOWNA);
    // The page, not a hidden button, keeps the keyboard.
    if (had_focus && m_back_to.empty()) SetFocus(GetParent(m_back));
}

int SiteBarView::height(UINT dpi) const { return m_shown ? scaled(strip_height, dpi) : 0; }

bool SiteBarView::focus_button() {
    if (!IsWindowVisible(m_back)) return false;
    SetFocus(m_back);
    return true;
}

int SiteBarView::place(const RECT& client, UINT dpi) {
    if (!m_shown) return 0;
    use_font(dpi);
    int tall = height(dpi);
    int gap = scaled(margin, dpi);
    int width = client.right - client.left;
    int text_end = width - gap;
    if (!m_back_to.empty()) {
        int button = scaled(button_width, dpi);
        int button_tall = scaled(button_height, dpi);
        text_end -= button + gap;
        MoveWindow(m_back, client.left + width - gap - button, client.top + (tall - button_tall) / 2, button,
                   button_tall, TRUE);
    }
    MoveWindow(m_site, client.left + gap, client.top, std::max(0, text_end - gap), tall, TRUE);
    return tall;
}

// The message font of the window's DPI, as dialogs use.
void SiteBarView::use_font(UINT dpi) {
    if (m_font && m_font_dpi == dpi) return;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) return;
    FontHandle font(CreateFontIndirectW(&metrics.lfMessageFont));
    if (!font) return;
    SendMessageW(m_site, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
    SendMessageW(m_back, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
    m_font = std::move(font);
    m_font_dpi = dpi;
}

} // namespace shell::win32

namespace shell::detail {

void show_native_site_bar(NativeWindow& window, const std::optional<SiteBar>& bar) {
    if (!window.hwnd) return;
    if (!window.site_bar) {
        if (!bar) return;
        // The bar lives in the window and goes before it.
        window.site_bar = std::make_unique<win32::SiteBarView>(
            window.hwnd.get(), window.app.core.context.back_home,
            [&window](bool backwards) { wv2::tab_into_webview(window, backwards); });
    }
    window.site_bar->show(bar);
    wv2::fit_webview(window);
}

} // namespace shell::detail
