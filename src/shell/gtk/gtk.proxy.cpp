#include "shell/detail/platform.hpp"
#include "shell/gtk/gtk.handles.hpp"

#include <gio/gio.h>

namespace shell::detail {

Result<std::vector<std::string>> native_proxies(const std::string& url) {
    // The resolver the web view's network stack uses too: the desktop's
    // settings where a module for them is installed, else the environment.
    // It belongs to GIO and lives as long as the process.
    GProxyResolver* resolver = g_proxy_resolver_get_default();
    gtk::GErrorPtr error;
    gtk::GStrvPtr proxies(g_proxy_resolver_lookup(resolver, url.c_str(), nullptr, gtk::out(error)));
    if (!proxies)
        return Error{ErrorKind::network,
                     std::string("cannot read the proxy settings: ") + (error ? error->message : "no answer")};
    std::vector<std::string> list;
    for (gchar** proxy = proxies.get(); *proxy; ++proxy)
        list.emplace_back(*proxy);
    return list;
}

} // namespace shell::detail
