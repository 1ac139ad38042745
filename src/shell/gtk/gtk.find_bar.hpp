#pragma once

#include "shell/context.hpp"
#include "shell/find_matches.hpp"
#include "shell/gtk/gtk.handles.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace shell::gtk {

/// A bar below the web view that finds text in its page as the user types:
/// case-insensitive, wrapping around, with the number of matches. Made the
/// first time it opens; while closed it is out of the widget tree, so that
/// assistive technology does not meet a hidden entry. UI thread only.
class FindBar {
public:
    /// `content` is the window's vertical box that holds `view`.
    FindBar(WebKitWebView* view, GtkBox* content, FindBarTexts texts);
    ~FindBar();
    FindBar(const FindBar&) = delete;
    FindBar& operator=(const FindBar&) = delete;

    /// Shows the bar, or focuses it again, with its text selected.
    void open();
    /// Hides the bar and gives the focus back to the page.
    void close();

private:
    static void on_search_changed(GtkSearchEntry* entry, gpointer self);
    static gboolean on_entry_key(GtkWidget* entry, GdkEventKey* event, gpointer self);
    static void on_next(GtkWidget* widget, gpointer self);
    static void on_previous(GtkWidget* widget, gpointer self);
    static void on_edited(GtkEditable* entry, gpointer self);
    static gboolean on_entry_click(GtkWidget* entry, GdkEventButton* event, gpointer self);
    static void on_primary_taken(GtkClipboard* primary, GdkEvent* event, gpointer self);
    static void on_stop(GtkWidget* widget, gpointer self);
    static void on_counted(WebKitFindController* controller, guint count, gpointer self);
    static void on_not_found(WebKitFindController* controller, gpointer self);

    void build();
    void search();
    void step(bool forward);
    void show_count();

    GObjectPtr<WebKitWebView> m_view;
    GObjectPtr<GtkBox> m_content;
    FindBarTexts m_texts;
    GObjectPtr<GtkWidget> m_bar;       // null until first opened
    GtkEntry* m_entry = nullptr;       // in m_bar
    GtkLabel* m_count = nullptr;       // in m_bar
    GtkClipboard* m_primary = nullptr; // the display's; watched while m_bar exists
    // Opened on an old text that the user has not touched since: it stays
    // selected, so that typing replaces it.
    bool m_keep_selected = false;
    FindMatches m_matches;
    bool m_counted = false; // the engine has answered for the current text
};

} // namespace shell::gtk
