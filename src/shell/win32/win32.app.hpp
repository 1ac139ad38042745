#pragma once

#include "shell/context.hpp"
#include "shell/detail/app_core.hpp"
#include "shell/detail/platform.hpp"
#include "shell/task_queue.hpp"
#include "shell/win32/win32.handles.hpp"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace shell::detail {

/// The backend's side of the application. Lives as long as the AppState
/// that owns it; windows go before it, and its own handles in the reverse
/// of their order here: windows, then their classes, then the apartment.
struct NativeApp {
    AppCore& core;
    AppState& state;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    /// The web view lives in a single-threaded apartment on the UI thread.
    win32::ComApartment apartment;
    win32::WindowClass message_class;
    /// The class of the program's windows, registered as the first opens.
    std::optional<win32::WindowClass> window_class;
    /// A message-only window of ours: tasks posted from any thread wake the
    /// loop through it.
    win32::WindowHandle messages;
    TaskQueue tasks;

    NativeApp(AppCore& core, AppState& state, win32::ComApartment apartment, win32::WindowClass message_class);
    NativeApp(const NativeApp&) = delete;
    NativeApp& operator=(const NativeApp&) = delete;
};

} // namespace shell::detail

namespace shell::win32 {

/// A window class name of the program's own, made of its identifier and
/// `role`, so that no two programs on the shell share one.
std::wstring class_name(const Context& context, std::wstring_view role);

} // namespace shell::win32
