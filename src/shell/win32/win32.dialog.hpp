#pragma once

#include "shell/detail/platform.hpp"

#include <string>

namespace shell::win32 {

/// The shell's own notice that the web view's runtime is not installed, with
/// a link to its download page; returns once the user has closed it.
void show_missing_runtime_notice(detail::NativeApp& app);
/// The same notice for an installed runtime, of version `installed`, that is
/// older than the program needs.
void show_runtime_too_old_notice(detail::NativeApp& app, const std::string& installed);

} // namespace shell::win32
