#pragma once

namespace shell::detail {
struct NativeWindow;
} // namespace shell::detail

namespace shell::gtk {

/// Asks the shell before every navigation in `window`'s view, of its main
/// frame or of a frame, and before a link or form opens a window (a
/// refusal cancels it); tells the shell whenever a new top-level document
/// commits.
void report_navigations(detail::NativeWindow& window);

} // namespace shell::gtk
