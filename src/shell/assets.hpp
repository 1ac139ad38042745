#pragma once

#include "shell/context.hpp"

#include <string_view>

namespace shell {

/// The asset served at `path` on the application's own origin; the root
/// stands for "/index.html". nullptr when there is none.
const Asset* find_asset(const AssetTable& assets, std::string_view path);

/// Media type by file extension, with the charset for text.
std::string_view media_type(std::string_view path);

} // namespace shell
