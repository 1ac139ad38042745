#include "shell/gtk/gtk.load_errors.hpp"

#include "shell/error_page.hpp"

#include <exception>
#include <optional>
#include <string>

namespace shell::gtk {
namespace {

// Nothing for loads that did not fail from the user's side: cancelled by the
// page or the user, handed to a download or a plug-in, or declined by the
// engine's own policy (e.g. a scheme it cannot show).
std::optional<LoadFailure> classify(const GError* error) {
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) || error->domain == WEBKIT_POLICY_ERROR ||
        error->domain == WEBKIT_PLUGIN_ERROR)
        return std::nullopt;
    if (error->domain == G_RESOLVER_ERROR || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE))
        return LoadFailure::offline;
    if (g_error_matches(error, G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE)) return LoadFailure::certificate;
    // Refused, timed out, broken off, malformed: the server gave no page.
    return LoadFailure::unanswered;
}

} // namespace

LoadErrorPage::LoadErrorPage(WebKitWebView* view, std::string_view page) : m_view(retain(view)), m_page(page) {
    g_signal_connect_data(view, "load-failed", G_CALLBACK(on_load_failed), this, nullptr, G_CONNECT_DEFAULT);
    g_signal_connect_data(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors), this, nullptr,
                          G_CONNECT_DEFAULT);
    g_signal_connect_data(view, "load-changed", G_CALLBACK(on_load_changed), this, nullptr, G_CONNECT_DEFAULT);
}

LoadErrorPage::~LoadErrorPage() {
    cancel_timer();
    if (m_monitor) g_signal_handlers_disconnect_by_data(m_monitor.get(), this);
    g_signal_handlers_disconnect_by_data(m_view.get(), this);
}

gboolean LoadErrorPage::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
    auto& page = *static_cast<LoadErrorPage*>(self);
    try {
        if (auto failure = classify(error)) {
            page.show(*failure, uri);
        } else {
            page.m_retry.interrupted(uri ? uri : "");
        }
    } catch (const std::exception&) {
        return FALSE; // the engine's own text is better than none
    }
    // Handled either way, so that the engine's one line of text never shows.
    return TRUE;
}

gboolean LoadErrorPage::on_tls_errors(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags,
                                      gpointer self) {
    // The certificate is never let through: the error page offers only the
    // same check again.
    try {
        static_cast<LoadErrorPage*>(self)->show(LoadFailure::certificate, uri);
    } catch (const std::exception&) {
    }
    // Stops the engine from reporting the load again as an ordinary failure.
    return TRUE;
}

void LoadErrorPage::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto& page = *static_cast<LoadErrorPage*>(self);
    try {
        switch (event) {
        case WEBKIT_LOAD_STARTED: page.m_retry.started(); break;
        case WEBKIT_LOAD_COMMITTED: {
            // The error page commits under the address it stands for.
            const char* uri = webkit_web_view_get_uri(view);
            page.m_retry.committed(uri ? uri : "");
            if (!page.m_retry.showing()) page.cancel_timer();
            break;
        }
        case WEBKIT_LOAD_FINISHED: page.m_retry.finished(); break;
        case WEBKIT_LOAD_REDIRECTED: break;
        }
    } catch (const std::exception&) {
    }
}

void LoadErrorPage::on_network_changed(GNetworkMonitor*, gboolean available, gpointer self) {
    auto& page = *static_cast<LoadErrorPage*>(self);
    if (!available) return;
    try {
        page.retry(page.m_retry.network_available());
    } catch (const std::exception&) {
    }
}

gboolean LoadErrorPage::on_retry_due(gpointer self) {
    auto& page = *static_cast<LoadErrorPage*>(self);
    page.m_timer = 0;
    try {
        page.retry(page.m_retry.retry());
    } catch (const std::exception&) {
    }
    return G_SOURCE_REMOVE;
}

void LoadErrorPage::show(LoadFailure failure, const char* uri) {
    if (!uri) return;
    // Other schemes (an app's link, say) keep the page that is showing.
    auto html = render_error_page(m_page, failure, uri);
    if (!html) return;

    auto delay = m_retry.failed(uri);
    cancel_timer();
    m_timer =
        g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), on_retry_due, this, nullptr);
    if (!m_monitor) {
        m_monitor = retain(g_network_monitor_get_default());
        g_signal_connect_data(m_monitor.get(), "network-changed", G_CALLBACK(on_network_changed), this, nullptr,
                              G_CONNECT_DEFAULT);
    }
    load(*html, uri);
}

void LoadErrorPage::show_crashed(const std::string& address) {
    auto html = render_error_page(m_page, LoadFailure::crashed, address);
    if (!html) return;
    // No timer: retrying by itself is the loop this page stops.
    m_retry.failed(address);
    cancel_timer();
    load(*html, address.c_str());
}

void LoadErrorPage::load(const std::string& html, const char* uri) {
    // No base address: the page is an about:blank document of an opaque
    // origin, which neither shares the service's storage nor gets anything
    // from the bridge. Shown under the failed address, which a reload loads.
    webkit_web_view_load_alternate_html(m_view.get(), html.c_str(), uri, nullptr);
}

bool LoadErrorPage::reload_failed() {
    auto address = m_retry.reload();
    retry(address);
    return address.has_value();
}

void LoadErrorPage::retry(const std::optional<std::string>& address) {
    if (address) webkit_web_view_load_uri(m_view.get(), address->c_str());
}

void LoadErrorPage::cancel_timer() {
    if (m_timer) g_source_remove(m_timer);
    m_timer = 0;
}

} // namespace shell::gtk
