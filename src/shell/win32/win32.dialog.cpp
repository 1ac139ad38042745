#include "shell/win32/win32.dialog.hpp"

#include "shell/plugins/dialog.hpp"
#include "shell/utf16.hpp"
#include "shell/win32/win32.app.hpp"

#include <commctrl.h>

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

/// Shows the dialog on the calling thread until it closes; true only for
/// the accept button.
bool ask(const plugins::MessageDialog& dialog) {
    std::wstring title = widen(dialog.title);
    std::wstring message = widen(dialog.message);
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

} // namespace

void show_missing_runtime_notice(detail::NativeApp& app) {
    std::wstring title = widen(app.core.context.settings.product_name);
    std::wstring heading = L"未找到 Microsoft Edge WebView2 运行时";
    std::wstring content = widen(app.core.context.settings.product_name +
                                 " 需要 WebView2 运行时才能显示页面。请从下载页面安装后再启动：\n<a href=\"" +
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
