#pragma once

#include "shell/result.hpp"

#include "WebView2.h"

#include <optional>
#include <string>

// The SDK's loader DLL, which ships beside the executable and finds the
// installed runtime.
namespace shell::wv2 {

struct Loader {
    decltype(&::CreateCoreWebView2EnvironmentWithOptions) create_environment = nullptr;
    decltype(&::GetAvailableCoreWebView2BrowserVersionString) runtime_version = nullptr;
};

/// The loader beside the executable, loaded on the first call.
Result<const Loader*> loader();

/// The version of the installed runtime; nothing when none is installed.
std::optional<std::wstring> installed_runtime(const Loader& loader);

} // namespace shell::wv2
