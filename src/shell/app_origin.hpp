#pragma once

#include "shell/context.hpp"

#include <cstddef>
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

/// Windows that pages may have open at once; more would only serve a page
/// that opens windows in a loop.
inline constexpr std::size_t max_open_popups = 16;

/// Whether a page at `opener_url` may open a window for `target` while
/// `open_popups` windows that pages opened are open: within
/// max_open_popups, and only where it could load `target` itself.
bool may_open_popup(const BridgeNames& names, std::size_t open_popups, std::string_view opener_url,
                    std::string_view target);

/// The address that a view's navigations are judged by: its top-level
/// document's, or, for a window that shows nothing yet, that of whoever
/// opened it (`opened_by`): the opener's page for a window a page opened,
/// the window's home for the program's own.
std::string_view judged_top_level(std::string_view page_url, std::string_view opened_by);

} // namespace shell
