#include "shell/win32/win32.app.hpp"

#include "shell/win32/win32.text.hpp"

#include <objbase.h>

#include <string>
#include <utility>

namespace shell::detail {
namespace {

constexpr UINT task_message = WM_APP + 1;
constexpr wchar_t message_class[] = L"TarvikOrvela2.Tasks";

LRESULT CALLBACK message_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == task_message) {
        if (auto* app = reinterpret_cast<NativeApp*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) app->run_tasks();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

} // namespace

NativeApp::NativeApp(AppCore& app_core, AppState& app_state) : core(app_core), state(app_state) {}

NativeApp::~NativeApp() {
    if (messages) DestroyWindow(messages);
}

void NativeApp::run_tasks() {
    // One at a time, so a task may post another without a deadlock.
    while (true) {
        std::function<void()> task;
        {
            std::lock_guard lock(tasks_mutex);
            if (tasks.empty()) return;
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        task();
    }
}

void NativeAppDelete::operator()(NativeApp* app) const { delete app; }

Result<NativeAppPtr> connect_native(AppCore& core, AppState& state) {
    // The web view lives in a single-threaded apartment on the UI thread.
    if (HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); FAILED(hr))
        return Error{ErrorKind::display, "cannot initialise COM: " + win32::system_message(static_cast<DWORD>(hr))};
    NativeAppPtr app(new NativeApp(core, state));
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = message_proc;
    window_class.hInstance = app->instance;
    window_class.lpszClassName = message_class;
    if (!RegisterClassExW(&window_class))
        return Error{ErrorKind::display, "cannot register a window class: " + win32::system_message(GetLastError())};
    app->messages = CreateWindowExW(0, message_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, app->instance, nullptr);
    if (!app->messages)
        return Error{ErrorKind::display, "cannot create the message window: " + win32::system_message(GetLastError())};
    SetWindowLongPtrW(app->messages, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(app.get()));
    return app;
}

// Each start opens its own window: the runtime shares one profile between
// processes safely.
Instance claim_native_instance(NativeApp&) { return Instance::first; }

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
    {
        std::lock_guard lock(app.tasks_mutex);
        app.tasks.push_back(std::move(task));
    }
    // Should the post fail (a full queue), the task runs with the next one.
    PostMessageW(app.messages, task_message, 0, 0);
}

} // namespace shell::detail
