#pragma once

namespace shell::detail {
struct NativeWindow;
} // namespace shell::detail

namespace shell::gtk {

/// When the process that shows `window`'s page dies, does what the shell
/// decides (page_process_died): loads a page again, shows the error page or
/// closes the window.
void recover_dead_pages(detail::NativeWindow& window);

} // namespace shell::gtk
