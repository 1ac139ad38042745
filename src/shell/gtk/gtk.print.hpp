#pragma once

namespace shell::detail {
struct NativeWindow;
} // namespace shell::detail

namespace shell::gtk {

/// A page's print() in `window`'s view opens the dialog only as the shell's
/// print rule allows; key presses and clicks in the view are told to it.
void guard_page_printing(detail::NativeWindow& window);

/// The print dialog for the user's shortcut in `window`, unless one is
/// open; run later, outside the delivery of the key.
void print_on_shortcut(detail::NativeWindow& window);

} // namespace shell::gtk
