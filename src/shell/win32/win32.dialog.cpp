#include "shell/win32/win32.dialog.hpp"

#include "shell/message_fit.hpp"
#include "shell/plugins/dialog.hpp"
#include "shell/utf16.hpp"
#include "shell/win32/win32.app.hpp"

#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <thread>

namespace shell::win32 {
namespace {

constexpr int accept_button = 100;
constexpr int decline_button = 101;

constexpr char runtime_download_page[] = "https://developer.microsoft.com/microsoft-edge/webview2/";

PCWSTR icon_for(plugins::MessageKind kind) {
    switch (kind) {
    case plugins::MessageKind::warning: return TD_WARNING_ICON;
    case plugins::MessageKind::error: return TD_ERROR_ICON;
    case plugins::MessageKind::info: break;
    }
    return TD_INFORMATION_ICON;
}

// A task dialog grows with its text and cannot scroll, so a message taller
// than the work area is cut to what fits. Measured as the dialog lays itself
// out: the message font, a content column beside the icon in a dialog of its
// least width (240 by 5-unit spacing, in dialog units), the caption, the
// frame and one row of buttons below.
class MessageRoom {
public:
    MessageRoom() {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
        m_font = CreateFontIndirectW(&metrics.lfMessageFont);
        m_dc = GetDC(nullptr);
        m_previous = SelectObject(m_dc, m_font);
        TEXTMETRICW text{};
        GetTextMetricsW(m_dc, &text);
        SIZE alphabet{};
        GetTextExtentPoint32W(m_dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &alphabet);
        const int base_x = std::max(1, static_cast<int>((alphabet.cx / 26 + 1) / 2));
        const int base_y = std::max(1, static_cast<int>(text.tmHeight));
        const auto du_x = [&](int units) { return MulDiv(units, base_x, 4); };
        const auto du_y = [&](int units) { return MulDiv(units, base_y, 8); };
        m_line_height = base_y;
        m_average_width = std::max(1, static_cast<int>(text.tmAveCharWidth));
        m_width = std::max(1, du_x(240) - 2 * GetSystemMetrics(SM_CXDLGFRAME) - GetSystemMetrics(SM_CXICON) -
                                  3 * du_x(5));

        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &monitor);
        const int work_height = monitor.rcWork.bottom - monitor.rcWork.top;
        // One line to spare: the estimate below rounds towards showing less.
        m_height = work_height - GetSystemMetrics(SM_CYCAPTION) - 2 * GetSystemMetrics(SM_CYDLGFRAME) -
                   4 * du_y(5) - du_y(14) - m_line_height;
    }
    ~MessageRoom() {
        SelectObject(m_dc, m_previous);
        ReleaseDC(nullptr, m_dc);
        DeleteObject(m_font);
    }
    MessageRoom(const MessageRoom&) = delete;
    MessageRoom& operator=(const MessageRoom&) = delete;

    /// `message`, shortened until the dialog's text column holds it.
    std::wstring fit(const std::string& message) const {
        // A narrow estimate first: glyphs wider than the average and words
        // that wrap early both take room; the text it keeps is then measured.
        TextRoom room{static_cast<std::size_t>(std::max(0, m_height / m_line_height)),
                      static_cast<std::size_t>(std::max(1, m_width * 3 / 4 / m_average_width))};
        std::wstring shown = widen(fit_message(message, room));
        for (int attempt = 0; attempt < 8 && room.rows > 0; ++attempt) {
            const int over = height_of(shown) - m_height;
            if (over <= 0) break;
            room.rows -= std::min(room.rows, static_cast<std::size_t>(over / m_line_height + 1));
            shown = widen(fit_message(message, room));
        }
        return shown;
    }

private:
    int height_of(const std::wstring& text) const {
        RECT box{0, 0, m_width, 0};
        DrawTextW(m_dc, text.c_str(), static_cast<int>(text.size()), &box,
                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        return box.bottom - box.top;
    }

    HFONT m_font = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_previous = nullptr;
    int m_line_height = 1;
    int m_average_width = 1;
    int m_width = 1;  // the content column, in pixels
    int m_height = 0; // what the work area leaves the message, in pixels
};

struct ShownContent {
    const std::wstring& text;
    HWND label = nullptr;
};

BOOL CALLBACK find_content_label(HWND child, LPARAM data) {
    auto& content = *reinterpret_cast<ShownContent*>(data);
    wchar_t name[16] = L"";
    GetClassNameW(child, name, 16);
    if (lstrcmpiW(name, WC_STATICW) != 0) return TRUE;
    int length = GetWindowTextLengthW(child);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(child, text.data(), length + 1)));
    if (text != content.text) return TRUE;
    content.label = child;
    return FALSE;
}

std::wstring doubled_ampersands(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (c == L'&') out += L'&';
        out += c;
    }
    return out;
}

// The message is shown as sent. The system's task dialog draws its content
// itself and reads no '&' in it; a dialog that lays the content out in a
// static control (as Wine's does) would take '&' for a mnemonic prefix, so
// there the text is given again with each '&' doubled, which such a control
// draws as one, measured as drawn.
HRESULT CALLBACK on_message_event(HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR data) {
    if (notification != TDN_DIALOG_CONSTRUCTED) return S_OK;
    const auto& message = *reinterpret_cast<const std::wstring*>(data);
    if (message.find(L'&') == std::wstring::npos) return S_OK;
    ShownContent content{message};
    EnumChildWindows(dialog, find_content_label, reinterpret_cast<LPARAM>(&content));
    if (!content.label || (GetWindowLongW(content.label, GWL_STYLE) & SS_NOPREFIX)) return S_OK;
    std::wstring escaped = doubled_ampersands(message);
    SendMessageW(dialog, TDM_SET_ELEMENT_TEXT, TDE_CONTENT, reinterpret_cast<LPARAM>(escaped.c_str()));
    return S_OK;
}

/// Shows the dialog on the calling thread until it closes; true only for
/// the accept button.
bool ask(const plugins::MessageDialog& dialog) {
    std::wstring title = widen(dialog.title);
    std::wstring message = MessageRoom().fit(dialog.message);
    std::wstring accept = widen(dialog.accept_label);
    std::wstring decline = widen(dialog.decline_label);
    TASKDIALOG_BUTTON buttons[] = {{accept_button, accept.c_str()}, {decline_button, decline.c_str()}};

    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    // Escape and the close box answer as the decline button does.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    if (dialog.unasked) config.dwFlags |= TDF_NO_SET_FOREGROUND;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = icon_for(dialog.kind);
    config.pszContent = message.c_str();
    config.pButtons = buttons;
    config.cButtons = dialog.decline_label.empty() ? 1 : 2;
    config.nDefaultButton = dialog.unasked && !dialog.decline_label.empty() ? decline_button : accept_button;
    config.pfCallback = on_message_event;
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(&message);
    int pressed = 0;
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) return false;
    return pressed == accept_button;
}

HRESULT CALLBACK on_notice_event(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR data) {
    if (notification == TDN_HYPERLINK_CLICKED) {
        auto& app = *reinterpret_cast<detail::NativeApp*>(data);
        // Nothing more to offer when no browser opens: the page's address is shown.
        (void)detail::open_native_url(app, narrow(reinterpret_cast<PCWSTR>(lparam)));
    }
    return S_OK;
}

// The notice that the page cannot be shown for want of the runtime: its
// heading, what the program needs, and the download page's link.
void show_runtime_notice(detail::NativeApp& app, const std::wstring& heading, const std::string& need) {
    std::wstring title = widen(app.core.context.settings.product_name);
    std::wstring content = widen(app.core.context.settings.product_name + need + "\n<a href=\"" +
                                 runtime_download_page + "\">" + runtime_download_page + "</a>");
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszMainInstruction = heading.c_str();
    config.pszContent = content.c_str();
    TASKDIALOG_BUTTON close{IDCLOSE, L"关闭"};
    config.pButtons = &close;
    config.cButtons = 1;
    config.pfCallback = on_notice_event;
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(&app);
    TaskDialogIndirect(&config, nullptr, nullptr, nullptr);
}

} // namespace

void show_missing_runtime_notice(detail::NativeApp& app) {
    show_runtime_notice(app, L"未找到 Microsoft Edge WebView2 运行时",
                        " 需要 WebView2 运行时才能显示页面。请从下载页面安装后再启动：");
}

void show_runtime_too_old_notice(detail::NativeApp& app, const std::string& installed) {
    show_runtime_notice(app, L"Microsoft Edge WebView2 运行时版本过旧",
                        " 需要更新版本的 WebView2 运行时才能显示页面，已安装的版本为 " + installed +
                            "。请从下载页面安装最新版本后再启动：");
}

} // namespace shell::win32

namespace shell::detail {

void show_native_message(NativeApp& app, const plugins::MessageDialog& dialog,
                         std::function<void(bool accepted)> on_close) {
    // A task dialog runs its own loop until it closes, so each has a thread of
    // its own and the UI thread stays free; the answer comes back to it.
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(on_close));
    Dispatcher& dispatcher = app.core.dispatcher;
    try {
        std::thread([&dispatcher, dialog, answer]() {
            bool accepted = win32::ask(dialog);
            // Once the loop has ended nobody waits for the answer.
            (void)dispatcher.post([answer, accepted]() { (*answer)(accepted); });
        }).detach();
    } catch (const std::exception&) {
        // No thread, no dialog: answered as if closed.
        enqueue_native_task(app, [answer]() { (*answer)(false); });
    }
}

void choose_native_file(NativeApp&, const plugins::FileChoice&,
                        std::function<void(Result<plugins::ChosenFiles>)> on_chosen) {
    on_chosen(Error{ErrorKind::window, "file choosers are not supported on Windows yet"});
}

} // namespace shell::detail
