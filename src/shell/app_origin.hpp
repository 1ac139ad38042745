#pragma once

#include "shell/context.hpp"

#include <string_view>

namespace shell {

/// Whether the view whose top-level document is at `top_level_url` shows the
/// application's own origin. False before it shows anything.
bool shows_app_origin(const BridgeNames& names, std::string_view top_level_url);

/// Whether `target` may load in a view whose top-level document is at
/// `top_level_url`: as that document, as a frame in it or in a window it
/// opens. Addresses of the application's own schemes only once the view
/// shows the application's origin, so no other page can show, frame or open
/// the app; every other address is the page's own business.
bool may_load(const BridgeNames& names, std::string_view top_level_url, std::string_view target);

} // namespace shell
