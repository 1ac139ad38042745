/*
 * Runs text search in a web page from a bar that is built on the first open() and then put into
 * and taken out of the window's box. Edits in the entry lead to search(), which asks WebKit's find
 * controller to count and highlight; the answers come back later through on_counted or
 * on_not_found, which update the match state that step() and show_count() read. Signal handlers
 * get the FindBar as their raw data pointer, so the destructor has to disconnect them. A separate
 * flag, m_keep_selected, tracks whether the old text should stay selected although the page keeps
 * taking the primary selection.
 */
#include "shell/gtk/gtk.find_bar.hpp"

#include <exception>
#include <utility>

namespace shell::gtk {
namespace {

// Counting and searching must use the same options, or the number shown would not fit the matches
// that are stepped through.
constexpr auto find_options =
    static_cast<guint32>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE) | static_cast<guint32>(WEBKIT_FIND_OPTIONS_WRAP_AROUND);

void name_for_assistive_technology(GtkWidget* widget, const std::string& name) {
    atk_object_set_name(gtk_widget_get_accessible(widget), name.c_str());
}

// The button shows just an icon, so the name serves both as its tooltip and as what a screen
// reader announces.
GtkWidget* icon_button(const char* icon, const std::string& name) {
    GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    gtk_widget_set_tooltip_text(button, name.c_str());
    name_for_assistive_technology(button, name);
    return button;
}

} // namespace

// Takes its own references to both widgets and creates nothing yet; until build() runs, m_bar,
// m_entry, m_count and m_primary are null.
FindBar::FindBar(WebKitWebView* view, GtkBox* content, FindBarTexts texts)
    : m_view(retain(view)), m_content(retain(content)), m_texts(std::move(texts)) {}

FindBar::~FindBar() {
    // Without a bar, build() never ran: no handler is connected and m_primary is still null.
    if (!m_bar) return;
    // The controller and the clipboard are not owned by the bar and can outlive it, so a handler
    // left on them would be called with a dangling pointer.
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(m_view.get()), this);
    g_signal_handlers_disconnect_by_data(m_primary, this);
    // The entry among them; each child may be gone with a destroyed window.
    gtk_container_foreach(
        GTK_CONTAINER(m_bar.get()),
        [](GtkWidget* child, gpointer self) { g_signal_handlers_disconnect_by_data(child, self); }, this);
}

// Runs once, from open() while m_bar is null; a second run would connect the controller and
// clipboard handlers twice.
void FindBar::build() {
    // Ours, not the window's: it lives on while closed.
    m_bar = adopt(GTK_WIDGET(g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4))));
    gtk_container_set_border_width(GTK_CONTAINER(m_bar.get()), 4);

    GtkWidget* entry = gtk_search_entry_new();
    m_entry = GTK_ENTRY(entry);
    gtk_entry_set_width_chars(m_entry, 28);
    name_for_assistive_technology(entry, m_texts.entry);
    gtk_entry_set_placeholder_text(m_entry, m_texts.entry.c_str());
    // GtkSearchEntry emits this after a short pause in typing, whereas "changed" below comes with
    // each edit at once. The search can wait for the pause, but m_keep_selected has to be cleared
    // immediately.
    g_signal_connect_data(entry, "search-changed", G_CALLBACK(on_search_changed), this, nullptr, G_CONNECT_DEFAULT);
    g_signal_connect_data(entry, "key-press-event", G_CALLBACK(on_entry_key), this, nullptr, G_CONNECT_DEFAULT);
    g_signal_connect_data(entry, "next-match", G_CALLBACK(on_next), this, nullptr, G_CONNECT_DEFAULT);
    g_signal_connect_data(entry, "previous-match", G_CALLBACK(on_previous), this, nullptr, G_CONNECT_DEFAULT);
    g_signal_connect_data(entry, "changed", G_CALLBACK(on_edited), this, nullptr, G_CONNECT_DEFAULT);
    g_signal_connect_data(entry, "button-press-event", G_CALLBACK(on_entry_click), this, nullptr, G_CONNECT_DEFAULT);
    g_signal_connect_data(entry, "stop-search", G_CALLBACK(on_stop), this, nullptr, G_CONNECT_DEFAULT);

    GtkWidget* count = gtk_label_new(nullptr);
    m_count = GTK_LABEL(count);
    gtk_widget_set_margin_start(count, 4);
    gtk_widget_set_margin_end(count, 4);

    GtkWidget* previous = icon_button("go-up-symbolic", m_texts.previous);
    GtkWidget* next = icon_button("go-down-symbolic", m_texts.next);
    GtkWidget* close = icon_button("window-close-symbolic", m_texts.close);
    g_signal_connect_data(previous, "clicked", G_CALLBACK(on_previous), this, nullptr, G_CONNECT_DEFAULT);
    g_signal_connect_data(next, "clicked", G_CALLBACK(on_next), this, nullptr, G_CONNECT_DEFAULT);
    g_signal_connect_data(close, "clicked", G_CALLBACK(on_stop), this, nullptr, G_CONNECT_DEFAULT);

    auto* bar = GTK_BOX(m_bar.get());
    gtk_box_pack_start(bar, entry, FALSE, FALSE, 0);
    gtk_box_pack_start(bar, previous, FALSE, FALSE, 0);
    gtk_box_pack_start(bar, next, FALSE, FALSE, 0);
    gtk_box_pack_start(bar, count, FALSE, FALSE, 0);
    gtk_box_pack_end(bar, close, FALSE, FALSE, 0);
    // Shows the children and the bar itself now, as open() only packs the bar and does not show
    // it.
    gtk_widget_show_all(m_bar.get());

    WebKitFindController* controller = webkit_web_view_get_find_controller(m_view.get());
    g_signal_connect_data(controller, "counted-matches", G_CALLBACK(on_counted), this, nullptr, G_CONNECT_DEFAULT);
    g_signal_connect_data(controller, "failed-to-find-text", G_CALLBACK(on_not_found), this, nullptr,
                          G_CONNECT_DEFAULT);
    // The entry's selection is the primary selection, and the page takes that
    // with every match it shows, which clears the entry's.
    m_primary = gtk_clipboard_get_for_display(gtk_widget_get_display(GTK_WIDGET(m_view.get())), GDK_SELECTION_PRIMARY);
    g_signal_connect_data(m_primary, "owner-change", G_CALLBACK(on_primary_taken), this, nullptr, G_CONNECT_DEFAULT);
}

void FindBar::open() {
    if (!m_bar) build();
    // The parent tells whether the bar is open. If it already is, no new search starts and the
    // current match stays; just the focus and selection are renewed.
    if (!gtk_widget_get_parent(m_bar.get())) {
        gtk_box_pack_end(m_content.get(), m_bar.get(), FALSE, FALSE, 0);
        // Reopened on the same text: its matches may have changed since.
        if (gtk_entry_get_text_length(m_entry) > 0) search();
    }
    gtk_widget_grab_focus(GTK_WIDGET(m_entry));
    // Typing replaces the last search, as in a browser.
    gtk_editable_select_region(GTK_EDITABLE(m_entry), 0, -1);
    // An empty entry has nothing to keep selected.
    m_keep_selected = gtk_entry_get_text_length(m_entry) > 0;
}

void FindBar::close() {
    if (!m_bar || !gtk_widget_get_parent(m_bar.get())) return;
    m_keep_selected = false;
    // Ends the search so that the page's highlights go away with the bar.
    webkit_find_controller_search_finish(webkit_web_view_get_find_controller(m_view.get()));
    // The box drops its reference here, but m_bar holds another, so the widgets and the typed text
    // survive for the next open().
    gtk_container_remove(GTK_CONTAINER(m_content.get()), m_bar.get());
    gtk_widget_grab_focus(GTK_WIDGET(m_view.get()));
}

void FindBar::search() {
    WebKitFindController* controller = webkit_web_view_get_find_controller(m_view.get());
    const char* text = gtk_entry_get_text(m_entry);
    // The old count belongs to the old text. With m_counted false the label stays blank until the
    // engine answers, instead of claiming that there are no matches.
    m_matches.reset();
    m_counted = false;
    if (*text == '\0') {
        webkit_find_controller_search_finish(controller);
    } else {
        // Counted first: stepping goes on from the last of the two.
        webkit_find_controller_count_matches(controller, text, find_options, G_MAXUINT);
        webkit_find_controller_search(controller, text, find_options, G_MAXUINT);
    }
    show_count();
}

void FindBar::step(bool forward) {
    // Without a known match there is nowhere to go, which also covers an empty entry.
    if (!m_matches.total()) return;
    WebKitFindController* controller = webkit_web_view_get_find_controller(m_view.get());
    if (forward) {
        webkit_find_controller_search_next(controller);
        // The engine does not report which match it moved to, so m_matches is moved in parallel
        // with it to keep the position right.
        m_matches.next();
    } else {
        webkit_find_controller_search_previous(controller);
        m_matches.previous();
    }
    show_count();
}

void FindBar::show_count() {
    // Three states: blank while unanswered or without text, the no-matches text for an answered
    // zero, otherwise the position.
    if (!m_counted || gtk_entry_get_text_length(m_entry) == 0) {
        gtk_label_set_text(m_count, "");
    } else if (!m_matches.total()) {
        gtk_label_set_text(m_count, m_texts.no_matches.c_str());
    } else {
        gtk_label_set_text(m_count, m_matches.position().c_str());
    }
}

void FindBar::on_search_changed(GtkSearchEntry*, gpointer self) {
    // GLib calls the handlers from C code, which an exception must not unwind through, so it ends
    // here.
    try {
        static_cast<FindBar*>(self)->search();
    } catch (const std::exception&) {
    }
}

gboolean FindBar::on_entry_key(GtkWidget*, GdkEventKey* event, gpointer self) {
    if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter && event->keyval != GDK_KEY_ISO_Enter) {
        // Moving the cursor or the selection is the user's choice to keep.
        if (!event->is_modifier) static_cast<FindBar*>(self)->m_keep_selected = false;
        return FALSE;
    }
    try {
        // Enter alone leaves the masked state 0 and steps forward; Shift+Enter leaves it nonzero
        // and steps back. Neither clears m_keep_selected, so the text stays selected while
        // stepping.
        static_cast<FindBar*>(self)->step((event->state & GDK_SHIFT_MASK) == 0);
    } catch (const std::exception&) {
    }
    // Stops the entry's own handling of Enter.
    return TRUE;
}

void FindBar::on_next(GtkWidget*, gpointer self) {
    try {
        static_cast<FindBar*>(self)->step(true);
    } catch (const std::exception&) {
    }
}

void FindBar::on_previous(GtkWidget*, gpointer self) {
    try {
        static_cast<FindBar*>(self)->step(false);
    } catch (const std::exception&) {
    }
}

// Opened on "cat", typing "d" leaves "d" in the entry. If the flag stayed set, the page taking the
// selection for its match would reselect "d", and the next letter would replace it.
void FindBar::on_edited(GtkEditable*, gpointer self) { static_cast<FindBar*>(self)->m_keep_selected = false; }

gboolean FindBar::on_entry_click(GtkWidget*, GdkEventButton*, gpointer self) {
    static_cast<FindBar*>(self)->m_keep_selected = false;
    // Lets the entry handle the click and place its cursor.
    return FALSE;
}

void FindBar::on_primary_taken(GtkClipboard*, GdkEvent*, gpointer self) {
    auto& bar = *static_cast<FindBar*>(self);
    auto* entry = GTK_EDITABLE(bar.m_entry);
    int start = 0;
    int end = 0;
    // For "cat" this needs the bounds 0 and 3. It is also what ends the cycle: once the text is
    // selected again, the next call changes nothing.
    bool all_selected = gtk_editable_get_selection_bounds(entry, &start, &end) && start == 0 &&
                        end == gtk_entry_get_text_length(bar.m_entry);
    // Only the page takes it while the bar has the keyboard; another program
    // taking it is the user's doing, and keeps it. Selecting claims it back,
    // which comes here again.
    if (bar.m_keep_selected && !all_selected && gtk_widget_has_focus(GTK_WIDGET(bar.m_entry)))
        gtk_editable_select_region(entry, 0, -1);
}

// Serves both Escape in the entry and the close button; close() does nothing if the bar is already
// out of the box.
void FindBar::on_stop(GtkWidget*, gpointer self) { static_cast<FindBar*>(self)->close(); }

void FindBar::on_counted(WebKitFindController* controller, guint count, gpointer self) {
    auto& bar = *static_cast<FindBar*>(self);
    try {
        // An answer for an earlier text: a newer search is on its way.
        const char* asked = webkit_find_controller_get_search_text(controller);
        // While the pause after typing lasts, the entry may hold "cats" when the controller still
        // answers for "cat"; that count is dropped.
        if (!asked || g_strcmp0(asked, gtk_entry_get_text(bar.m_entry)) != 0) return;
        bar.m_counted = true;
        bar.m_matches.counted(count);
        bar.show_count();
    } catch (const std::exception&) {
    }
}

void FindBar::on_not_found(WebKitFindController*, gpointer self) {
    auto& bar = *static_cast<FindBar*>(self);
    try {
        // Not finding the text is an answer too: marking it as counted makes show_count() display
        // the no-matches text rather than a blank.
        bar.m_counted = true;
        bar.m_matches.reset();
        bar.show_count();
    } catch (const std::exception&) {
    }
}

} // namespace shell::gtk
