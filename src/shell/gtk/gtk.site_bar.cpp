#include "shell/gtk/gtk.site_bar.hpp"

#include "shell/gtk/gtk.window.hpp"

namespace shell::gtk {

SiteBarView::SiteBarView(WebKitWebView* view, GtkBox* content, const std::string& back_caption)
    : m_view(retain(view)), m_content(retain(content)),
      m_bar(adopt(GTK_WIDGET(g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6))))) {
    gtk_container_set_border_width(GTK_CONTAINER(m_bar.get()), 2);
    AtkObject* accessible = gtk_widget_get_accessible(m_bar.get());
    atk_object_set_role(accessible, ATK_ROLE_INFO_BAR);

    GtkWidget* site = gtk_label_new(nullptr);
    m_site = GTK_LABEL(site);
    gtk_label_set_ellipsize(m_site, PANGO_ELLIPSIZE_START); // the end of a host tells most
    gtk_label_set_xalign(m_site, 0);
    gtk_label_set_selectable(m_site, TRUE);
    gtk_widget_set_can_focus(site, FALSE);
    gtk_widget_set_margin_start(site, 6);

    m_back = adopt(GTK_WIDGET(g_object_ref_sink(gtk_button_new_with_label(back_caption.c_str()))));
    gtk_button_set_relief(GTK_BUTTON(m_back.get()), GTK_RELIEF_NONE);
    g_signal_connect_data(m_back.get(), "clicked", G_CALLBACK(on_back), this, nullptr, G_CONNECT_DEFAULT);
    gtk_widget_show(m_back.get());

    gtk_box_pack_start(GTK_BOX(m_bar.get()), site, TRUE, TRUE, 0);
    gtk_widget_show_all(m_bar.get());
}

SiteBarView::~SiteBarView() { g_signal_handlers_disconnect_by_data(m_back.get(), this); }

void SiteBarView::show(const std::optional<SiteBar>& bar) {
    bool shown = gtk_widget_get_parent(m_bar.get()) != nullptr;
    if (!bar) {
        if (shown) gtk_container_remove(GTK_CONTAINER(m_content.get()), m_bar.get());
        return;
    }
    gtk_label_set_text(m_site, bar->site.c_str());
    gtk_widget_set_tooltip_text(GTK_WIDGET(m_site), bar->site.c_str());
    atk_object_set_name(gtk_widget_get_accessible(m_bar.get()), bar->site.c_str());
    m_back_to = bar->back_to.value_or("");
    // Out of the bar, not hidden, where there is nowhere to go back to.
    bool has_back = gtk_widget_get_parent(m_back.get()) != nullptr;
    if (bar->back_to && !has_back) gtk_box_pack_end(GTK_BOX(m_bar.get()), m_back.get(), FALSE, FALSE, 0);
    if (!bar->back_to && has_back) gtk_container_remove(GTK_CONTAINER(m_bar.get()), m_back.get());
    if (!shown) {
        gtk_box_pack_start(m_content.get(), m_bar.get(), FALSE, FALSE, 0);
        gtk_box_reorder_child(m_content.get(), m_bar.get(), 0);
    }
}

void SiteBarView::on_back(GtkButton*, gpointer self) {
    auto& bar = *static_cast<SiteBarView*>(self);
    if (!bar.m_back_to.empty()) webkit_web_view_load_uri(bar.m_view.get(), bar.m_back_to.c_str());
}

} // namespace shell::gtk

namespace shell::detail {

void show_native_site_bar(NativeWindow& window, const std::optional<SiteBar>& bar) {
    if (window.site_bar) window.site_bar->show(bar);
}

} // namespace shell::detail
