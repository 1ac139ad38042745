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

/// What a window's web views are made from: the loader, the folder of their
/// data, and the page each loads first.
struct ViewSource {
    const Loader* loader = nullptr;
    std::wstring profile;
    std::string url;
};

/// The loader beside the executable, loaded on the first call.
Result<const Loader*> loader();

/// The version of the installed runtime; nothing when none is installed.
std::optional<std::wstring> installed_runtime(const Loader& loader);

} // namespace shell::wv2
