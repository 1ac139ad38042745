#include "shell/plugins/opener.hpp"

#include "shell/gtk/glib_ptr.hpp"

#include <gio/gio.h>

namespace shell::plugins {

Result<void> Opener::open_url(const std::string& url) const {
    GError* raw_error = nullptr;
    // No launch context: nothing here touches the display, so any thread may
    // call it.
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw_error)) return {};
    gtk::GErrorPtr error(raw_error);
    return Error{ErrorKind::open, error ? error->message : "cannot open " + url};
}

} // namespace shell::plugins
