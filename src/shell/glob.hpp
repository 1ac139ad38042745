#pragma once

#include <string_view>

namespace shell {

/// Whether `text` matches `pattern`, where "*" stands for any run of
/// characters (none, or any number, '/' included) and every other character
/// stands for itself, case included.
bool glob_match(std::string_view pattern, std::string_view text);

} // namespace shell
