#pragma once

#include "shell/win32/win32.window.hpp"

// Downloads stay the runtime's, with its own prompt and progress; the shell
// only decides which may start.
namespace shell::wv2 {

/// Cancels every download of the window's web view that its PageDownloads
/// does not allow. The window's web view is set. Fails on a runtime that
/// cannot tell of downloads before they start.
HRESULT approve_downloads(detail::NativeWindow& window);

} // namespace shell::wv2
