#include "shell/detail/platform.hpp"
#include "shell/gtk/gtk.handles.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <memory>

namespace shell::detail {
namespace {

using Clock = std::chrono::steady_clock;

// Shared with the lookup's callback, which may come after the caller gave up.
struct Lookup {
    bool done = false;
    gtk::GStrvPtr proxies;
    gtk::GErrorPtr error;
};

using LookupRef = std::shared_ptr<Lookup>;

void on_looked_up(GObject* resolver, GAsyncResult* result, gpointer data) {
    std::unique_ptr<LookupRef> lookup(static_cast<LookupRef*>(data));
    (*lookup)->proxies.reset(
        g_proxy_resolver_lookup_finish(G_PROXY_RESOLVER(resolver), result, gtk::out((*lookup)->error)));
    (*lookup)->done = true;
}

gboolean wake(gpointer) { return G_SOURCE_REMOVE; }

} // namespace

Result<std::vector<std::string>> native_proxies(const std::string& url, Clock::time_point deadline) {
    // The resolver the web view's network stack uses too: the desktop's
    // settings where a module for them is installed, else the environment.
    // It belongs to GIO and lives as long as the process.
    GProxyResolver* resolver = g_proxy_resolver_get_default();
    // The answer comes to a context of this thread's own, not the UI loop.
    gtk::GMainContextPtr context(g_main_context_new());
    g_main_context_push_thread_default(context.get());
    auto lookup = std::make_shared<Lookup>();
    auto cancellable = gtk::adopt(g_cancellable_new());
    g_proxy_resolver_lookup_async(resolver, url.c_str(), cancellable.get(), on_looked_up, new LookupRef(lookup));
    for (auto now = Clock::now(); !lookup->done && now < deadline; now = Clock::now()) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        gtk::GSourcePtr timer(g_timeout_source_new(static_cast<guint>(std::min<decltype(left)>(left, G_MAXUINT))));
        g_source_set_callback(timer.get(), wake, nullptr, nullptr);
        g_source_attach(timer.get(), context.get());
        g_main_context_iteration(context.get(), TRUE);
        g_source_destroy(timer.get());
    }
    // A late answer finds its Lookup still there, and nobody waiting.
    if (!lookup->done) g_cancellable_cancel(cancellable.get());
    g_main_context_pop_thread_default(context.get());
    if (!lookup->done) return Error{ErrorKind::network, "the proxy settings took longer than the time limit"};
    if (!lookup->proxies)
        return Error{ErrorKind::network, std::string("cannot read the proxy settings: ") +
                                             (lookup->error ? lookup->error->message : "no answer")};
    std::vector<std::string> list;
    for (gchar** proxy = lookup->proxies.get(); *proxy; ++proxy)
        list.emplace_back(*proxy);
    return list;
}

} // namespace shell::detail
