#include "shell/win32/win32.app.hpp"

#include "shell/utf16.hpp"
#include "shell/win32/win32.text.hpp"

#include <shellscalingapi.h>

#include <string>
#include <utility>

namespace shell::detail {
namespace {

constexpr UINT task_message = WM_APP + 1;

LRESULT CALLBACK message_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == task_message) {
        if (auto* app = reinterpret_cast<NativeApp*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) app->tasks.run_all();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The windows scale themselves for their monitor (frame, bar, fonts), so the
// process says so before its first window; at run time, as the manifest
// stays free of it. Per-monitor v2 where the system has it (Windows 10 1703
// on, so looked up), else per-monitor v1. A refusal (the awareness was set
// already) leaves what the system chose.
void become_per_monitor_dpi_aware() {
    using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    auto* found = GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext");
    auto set_context = reinterpret_cast<SetContext>(reinterpret_cast<void*>(found));
    if (set_context && set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
    (void)SetProcessDpiAwareness(PROCESS_PER_MONITOR_DPI_AWARE);
}

} // namespace

NativeApp::NativeApp(AppCore& app_core, AppState& app_state, win32::ComApartment com, win32::WindowClass messages_class)
    : core(app_core), state(app_state), apartment(std::move(com)), message_class(std::move(messages_class)) {}

void NativeAppDelete::operator()(NativeApp* app) const { delete app; }

Result<NativeAppPtr> connect_native(AppCore& core, AppState& state) {
    become_per_monitor_dpi_aware();
    auto apartment = win32::ComApartment::enter();
    if (!apartment) return apartment.error();
    std::wstring name = win32::class_name(core.context, L"Tasks");
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = message_proc;
    description.hInstance = GetModuleHandleW(nullptr);
    description.lpszClassName = name.c_str();
    auto message_class = win32::WindowClass::register_class(description, ErrorKind::display);
    if (!message_class) return message_class.error();
    NativeAppPtr app(new NativeApp(core, state, std::move(apartment).value(), std::move(message_class).value()));
    app->messages.reset(CreateWindowExW(0, app->message_class.name(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        app->instance, nullptr));
    if (!app->messages)
        return Error{ErrorKind::display, "cannot create the message window: " + win32::system_message(GetLastError())};
    SetWindowLongPtrW(app->messages.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(app.get()));
    return app;
}

// No start is ever handed over here, so `on_later_start` never runs.
void run_native_loop(NativeApp& app, std::function<void()> on_ready, std::function<void()>) {
    enqueue_native_task(app, std::move(on_ready));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void quit_native_loop(NativeApp&) { PostQuitMessage(0); }

void enqueue_native_task(NativeApp& app, std::function<void()> task) {
    app.tasks.push(std::move(task));
    // Should the post fail (a full queue), the task runs with the next one.
    PostMessageW(app.messages.get(), task_message, 0, 0);
}

} // namespace shell::detail

namespace shell::win32 {

std::wstring class_name(const Context& context, std::wstring_view role) {
    return widen(context.settings.identifier) + L"." + std::wstring(role);
}

} // namespace shell::win32
