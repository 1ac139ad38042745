#pragma once

#include "shell/win32/win32.window.hpp"

// What pages do not get of the runtime's defaults, as on Linux: DevTools
// from the user's keys and menu (the bridge's command still opens them),
// and any permission (camera, microphone, location, notifications, ...),
// which the runtime would otherwise ask the user for on any site's behalf.
namespace shell::wv2 {

/// The window's web view is set.
HRESULT limit_pages(detail::NativeWindow& window);

} // namespace shell::wv2
