#pragma once

#include "shell/gtk/gtk.handles.hpp"
#include "shell/site_in_view.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace shell::gtk {

/// A thin bar above the web view that names the site of its page, with a
/// button that brings the service back where the shell offers one. Read by
/// assistive technology as an info bar named after the site. Out of the
/// widget tree while there is nothing to say, so the page has the whole
/// window. UI thread only.
class SiteBarView {
public:
    /// `content` is the window's vertical box that holds `view`;
    /// `back_caption` names the button.
    SiteBarView(WebKitWebView* view, GtkBox* content, const std::string& back_caption);
    ~SiteBarView();
    SiteBarView(const SiteBarView&) = delete;
    SiteBarView& operator=(const SiteBarView&) = delete;

    void show(const std::optional<SiteBar>& bar);

private:
    static void on_back(GtkButton* button, gpointer self);

    GObjectPtr<WebKitWebView> m_view;
    GObjectPtr<GtkBox> m_content;
    GObjectPtr<GtkWidget> m_bar;  // ours, in or out of the tree
    GtkLabel* m_site = nullptr;   // in m_bar
    GObjectPtr<GtkWidget> m_back; // in m_bar or out of it
    std::string m_back_to;
};

} // namespace shell::gtk
