#pragma once

#include <string_view>

namespace shell {

/// The window shell's own version, which pages may ask for.
inline constexpr std::string_view version = "1.0.0";

} // namespace shell
