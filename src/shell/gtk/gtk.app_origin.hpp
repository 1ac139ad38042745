#pragma once

namespace shell::detail {
struct NativeWindow;
} // namespace shell::detail

namespace shell::gtk {

/// Keeps the application's own schemes out of `window`'s view unless it
/// already shows the application's origin (no other page may navigate to,
/// frame or open them), and forgets the view's event listeners and queued
/// events whenever a new top-level document commits.
void guard_app_origin(detail::NativeWindow& window);

} // namespace shell::gtk
