#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace shell::detail {
struct NativeApp;
struct NativeWindow;
} // namespace shell::detail

// Downloads: who may start one, where it is written, and what the user is
// told. Nothing downloaded is ever opened.
namespace shell::gtk {

/// What the download rules know of one web view's page.
struct PageDownloads {
    /// The origin of the page last committed in the main frame; a page
    /// still loading does not count yet.
    std::string origin;
    /// URLs of responses let through to become downloads, not started yet.
    std::vector<std::string> approved;
};

/// Decides which responses in `window`'s web view become downloads and
/// keeps its PageDownloads current. The handlers have `window` as their
/// data; disconnect them by it before `window` goes.
void watch_downloads(detail::NativeWindow& window);

/// Takes charge of every download in `context`: refuses those that a page
/// of another origin started, writes the rest to a partial file in the
/// download folder and gives it its name once complete, and tells the user.
/// `app` outlives `context`.
void handle_downloads(WebKitWebContext* context, detail::NativeApp& app);

} // namespace shell::gtk
