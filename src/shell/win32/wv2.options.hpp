#pragma once

#include "shell/context.hpp"
#include "shell/win32/wv2.com.hpp"

#include "WebView2.h"

// What the environment is made with: the app's schemes, which the runtime
// knows only from the options it starts with.
namespace shell::wv2 {

/// Options that register the app's scheme (secure, framed or fetched only by
/// its own pages) and the bridge's (secure, and fetched by any page, so that
/// other pages get the refusal as an answer).
ComPtr<ICoreWebView2EnvironmentOptions> environment_options(const BridgeNames& names);

} // namespace shell::wv2
