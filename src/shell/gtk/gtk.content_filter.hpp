#pragma once

#include <webkit2/webkit2.h>

#include <functional>

namespace shell::detail {
struct NativeApp;
} // namespace shell::detail

namespace shell::gtk {

/// Compiles the bridge's content rules (shell::bridge::content_rules) in the
/// background, storing them in `folder`, or, when that cannot be written, in
/// a private folder under the temporary one, removed with the app
/// (remove_private_rules). Once they are ready, the pages of every window
/// have them. If they cannot be had at all, `context` (the app's, by then
/// app.web_context) lets only the app's own pages reach the bridge's scheme.
/// `app` outlives the compilation or cancels it.
void compile_bridge_filter(detail::NativeApp& app, WebKitWebContext* context, const char* folder);

/// Gives a new window's pages the bridge's rules if they are ready; if not,
/// they get them when they are.
void add_bridge_filter(const detail::NativeApp& app, WebKitUserContentManager* manager);

/// Runs `task` once the compilation has ended, with the rules in every
/// window or without them: at once if it has, else later on the loop. No
/// page loads before, so none sends a request that the rules would stop.
void after_bridge_rules(detail::NativeApp& app, std::function<void()> task);

/// Removes the private folder of the rules, if they have one.
void remove_private_rules(detail::NativeApp& app);

} // namespace shell::gtk
