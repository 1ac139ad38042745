#pragma once

#include "shell/detail/platform.hpp"

namespace shell::win32 {

/// The shell's own notice that the web view's runtime is not installed, with
/// a link to its download page; returns once the user has closed it.
void show_missing_runtime_notice(detail::NativeApp& app);

} // namespace shell::win32
