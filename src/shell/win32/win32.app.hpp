#pragma once

#include "shell/detail/app_core.hpp"
#include "shell/detail/app_state.hpp"

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

namespace shell::detail {

/// The backend's side of the application. Lives as long as the AppState
/// that owns it; windows go before it.
struct NativeApp {
    AppCore& core;
    AppState& state;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    /// A message-only window of ours: tasks posted from any thread wake the
    /// loop through it.
    HWND messages = nullptr;
    std::mutex tasks_mutex;
    std::deque<std::function<void()>> tasks;

    NativeApp(AppCore& core, AppState& state);
    ~NativeApp();
    NativeApp(const NativeApp&) = delete;
    NativeApp& operator=(const NativeApp&) = delete;

    /// Runs the tasks queued so far, on the UI thread.
    void run_tasks();
};

} // namespace shell::detail
