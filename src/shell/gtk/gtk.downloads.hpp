#pragma once

#include <webkit2/webkit2.h>

namespace shell::detail {
struct NativeApp;
struct NativeWindow;
} // namespace shell::detail

// Downloads: who may start one, where it is written, and what the user is
// told. Nothing downloaded is ever opened.
namespace shell::gtk {

/// Asks the window's PageDownloads which responses in `window`'s web view
/// become downloads. The handler has `window` as its data; disconnect it by
/// it before `window` goes.
void watch_downloads(detail::NativeWindow& window);

/// Takes charge of every download in `context`: refuses those that a page
/// of another origin started, writes the rest to a partial file in the
/// download folder and gives it its name once complete, and tells the user.
/// `app` outlives `context`.
void handle_downloads(WebKitWebContext* context, detail::NativeApp& app);

} // namespace shell::gtk
