#pragma once

#include "shell/win32/win32.window.hpp"

// The runtime's processes failing under a window's page: the page is loaded
// again, in a new view when the browser itself went.
namespace shell::wv2 {

/// Watches the processes of the window's web view, which is set.
HRESULT recover_failed_processes(detail::NativeWindow& window);

} // namespace shell::wv2
