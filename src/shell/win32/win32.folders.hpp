#pragma once

#include "shell/result.hpp"

#include <string>

namespace shell::win32 {

/// The folder, below the user's local application data, that holds the web
/// view's profile: `identifier` names it. Made if missing.
Result<std::wstring> profile_folder(const std::string& identifier);

} // namespace shell::win32
