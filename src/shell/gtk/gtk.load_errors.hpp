#pragma once

#include "shell/error_page.hpp"
#include "shell/gtk/gtk.handles.hpp"
#include "shell/load_retry.hpp"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>

namespace shell::gtk {

/// Puts the program's error page in place of a main-frame page that cannot be
/// loaded, instead of the engine's one line of text, and loads the address
/// again: on a back-off, and as soon as the network is back. Loads that were
/// cancelled or became downloads are not failures; certificate errors are
/// never let through. UI thread only.
class LoadErrorPage {
public:
    /// `page` (see Context::load_error_page) outlives this object.
    LoadErrorPage(WebKitWebView* view, std::string_view page);
    ~LoadErrorPage();
    LoadErrorPage(const LoadErrorPage&) = delete;
    LoadErrorPage& operator=(const LoadErrorPage&) = delete;

    /// Loads the failed address again if an error page shows, and says so;
    /// otherwise an ordinary reload is the caller's.
    bool reload_failed();

    /// Shows the error page for `address`, whose page's process kept dying;
    /// it loads the address again when the user asks, never by itself.
    void show_crashed(const std::string& address);

private:
    static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error,
                                   gpointer self);
    static gboolean on_tls_errors(WebKitWebView* view, gchar* uri, GTlsCertificate* certificate,
                                  GTlsCertificateFlags errors, gpointer self);
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static void on_network_changed(GNetworkMonitor* monitor, gboolean available, gpointer self);
    static gboolean on_retry_due(gpointer self);

    void show(LoadFailure failure, const char* uri);
    void load(const std::string& html, const char* uri);
    void retry(const std::optional<std::string>& address);
    void cancel_timer();

    GObjectPtr<WebKitWebView> m_view;
    std::string_view m_page;
    LoadRetry m_retry;
    guint m_timer = 0;
    /// Watched from the first failure on: nothing of it runs before.
    GObjectPtr<GNetworkMonitor> m_monitor;
};

} // namespace shell::gtk
