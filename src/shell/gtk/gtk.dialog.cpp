#include "shell/detail/platform.hpp"
#include "shell/gtk/gtk.handles.hpp"
#include "shell/message_fit.hpp"
#include "shell/plugins/dialog.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

namespace shell::detail {
namespace {

using plugins::MessageKind;

// The message window's spacing, in pixels.
constexpr int border_width = 18;
constexpr int section_spacing = 18; // between the message and the buttons
constexpr int icon_spacing = 12;

// A plain window rather than a GtkDialog: the dialog has no owner window on
// purpose, and GtkDialog complains on standard error about exactly that.
struct MessageWindow {
    GtkWidget* window = nullptr;
    std::function<void(bool)> on_close;
};

void answer(MessageWindow& state, bool accepted) {
    if (!state.on_close) return;
    auto on_close = std::move(state.on_close);
    state.on_close = nullptr;
    gtk_widget_destroy(state.window); // frees `state`
    on_close(accepted);
}

const char* icon_name(MessageKind kind) {
    switch (kind) {
    case MessageKind::warning: return "dialog-warning";
    case MessageKind::error: return "dialog-error";
    case MessageKind::info: break;
    }
    return "dialog-information";
}

GtkWidget* make_button(MessageWindow* state, const std::string& label, bool accepts) {
    GtkWidget* button = gtk_button_new_with_label(label.c_str());
    g_signal_connect(
        button, "clicked",
        accepts ? G_CALLBACK(+[](GtkButton*, gpointer data) { answer(*static_cast<MessageWindow*>(data), true); })
                : G_CALLBACK(+[](GtkButton*, gpointer data) { answer(*static_cast<MessageWindow*>(data), false); }),
        state);
    return button;
}

// GTK centres a window on the monitor under the pointer; the work area is what
// that monitor leaves free of panels.
GdkRectangle opening_work_area(GtkWidget* window) {
    GdkDisplay* display = gtk_widget_get_display(window);
    GdkMonitor* monitor = nullptr;
    if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
        if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
            int x = 0;
            int y = 0;
            gdk_device_get_position(pointer, nullptr, &x, &y);
            monitor = gdk_display_get_monitor_at_point(display, x, y);
        }
    }
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle area{0, 0, 0, 0};
    if (monitor) gdk_monitor_get_workarea(monitor, &area);
    return area;
}

// Room for the window manager's frame, which is unknown until the window
// maps: generous, as a title bar may be pushed down by its own height when
// the frame is placed where the window asked to be.
constexpr int frame_allowance = 96;

// The widest a message goes before it wraps, in average characters.
constexpr int message_chars = 60;

// Sizes the message's scrolled area to the wrapped message, but no larger
// than what the work area leaves once the icon, the buttons, the borders and
// the frame are placed. GTK 3's scrolled window asks its child for a height
// without a width, which a wrapping label answers for its narrowest wrap, so
// the height is measured here at the width the label will have. A text view
// holds a message too long to measure, which overflows the room anyway.
void size_message_area(GtkScrolledWindow* scroller, GtkWidget* text, GtkWidget* icon, GtkWidget* buttons,
                       const GdkRectangle& area) {
    constexpr int borders = 2 * border_width;
    int icon_width = 0;
    int buttons_height = 0;
    gtk_widget_get_preferred_width(icon, nullptr, &icon_width);
    gtk_widget_get_preferred_height(buttons, nullptr, &buttons_height);
    const int max_width = std::max(1, area.width - frame_allowance - borders - icon_width - icon_spacing);
    const int max_height = std::max(1, area.height - frame_allowance - borders - section_spacing - buttons_height);

    if (GTK_IS_TEXT_VIEW(text)) {
        PangoFontMetrics* metrics = pango_context_get_metrics(gtk_widget_get_pango_context(text), nullptr, nullptr);
        const int char_width = pango_font_metrics_get_approximate_char_width(metrics);
        pango_font_metrics_unref(metrics);
        gtk_scrolled_window_set_min_content_width(scroller,
                                                  std::clamp(message_chars * char_width / PANGO_SCALE, 1, max_width));
        gtk_scrolled_window_set_min_content_height(scroller, max_height);
        return;
    }
    int natural_width = 0;
    gtk_widget_get_preferred_width(text, nullptr, &natural_width);
    const int width = std::clamp(natural_width, 1, max_width);
    int natural_height = 0;
    gtk_widget_get_preferred_height_for_width(text, width, nullptr, &natural_height);
    gtk_scrolled_window_set_min_content_width(scroller, width);
    gtk_scrolled_window_set_min_content_height(scroller, std::clamp(natural_height, 1, max_height));
}

GtkWidget* make_label(const std::string& message) {
    GtkWidget* text = gtk_label_new(nullptr);
    gtk_label_set_text(GTK_LABEL(text), message.c_str()); // plain text, no markup
    gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
    // A line with no space in it must wrap too, or the window widens with it.
    gtk_label_set_line_wrap_mode(GTK_LABEL(text), PANGO_WRAP_WORD_CHAR);
    // Without a least width GTK measures the label wrapped as narrow as it
    // goes, one character a line: far too slow for a long message.
    gtk_label_set_width_chars(GTK_LABEL(text), 30);
    gtk_label_set_max_width_chars(GTK_LABEL(text), message_chars);
    gtk_label_set_xalign(GTK_LABEL(text), 0.0f);
    return text;
}

// A label's size negotiation lays the whole text out several times over, at
// a cost that grows faster than the text; a text view lays out what it shows.
GtkWidget* make_long_text(const std::string& message) {
    GtkWidget* text = gtk_text_view_new();
    GtkTextView* view = GTK_TEXT_VIEW(text);
    gtk_text_view_set_editable(view, FALSE);
    gtk_text_view_set_cursor_visible(view, FALSE);
    gtk_text_view_set_wrap_mode(view, GTK_WRAP_WORD_CHAR);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(view), message.data(), static_cast<gint>(message.size()));
    // Read-only text in an alert: assistive technology meets it as the
    // message label it stands for, not as a field to type in.
    atk_object_set_role(gtk_widget_get_accessible(text), ATK_ROLE_LABEL);
    return text;
}

struct ChooserState {
    std::function<void(Result<plugins::ChosenFiles>)> on_chosen;
    bool multiple = false;
};

void free_file_list(GSList* list) { g_slist_free_full(list, g_free); }
using FileList = gtk::Owned<GSList, free_file_list>;

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    // The chooser's reference, handed over when it was shown; releasing it
    // also frees `data` with the signal's closure.
    auto chooser = gtk::adopt(dialog);
    auto& state = *static_cast<ChooserState*>(data);
    if (response != GTK_RESPONSE_ACCEPT) return state.on_chosen(plugins::ChosenFiles());
    std::vector<std::string> paths;
    if (state.multiple) {
        FileList files(gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog)));
        for (GSList* f = files.get(); f; f = f->next)
            paths.emplace_back(static_cast<const char*>(f->data));
    } else if (gtk::GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))); path) {
        paths.emplace_back(path.get());
    }
    state.on_chosen(plugins::ChosenFiles(std::move(paths)));
}

GtkFileChooserAction chooser_action(plugins::FileChoice::Action action) {
    switch (action) {
    case plugins::FileChoice::Action::open_folder: return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    case plugins::FileChoice::Action::save: return GTK_FILE_CHOOSER_ACTION_SAVE;
    case plugins::FileChoice::Action::open: break;
    }
    return GTK_FILE_CHOOSER_ACTION_OPEN;
}

} // namespace

void choose_native_file(NativeApp&, const plugins::FileChoice& choice,
                        std::function<void(Result<plugins::ChosenFiles>)> on_chosen) {
    GtkFileChooserAction action = chooser_action(choice.action);
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(choice.title.c_str(), nullptr, action, nullptr, nullptr);
    auto* as_chooser = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_select_multiple(as_chooser, choice.multiple);
    gtk_file_chooser_set_do_overwrite_confirmation(as_chooser, TRUE);
    if (const auto& path = choice.default_path) {
        if (g_file_test(path->c_str(), G_FILE_TEST_IS_DIR))
            gtk_file_chooser_set_current_folder(as_chooser, path->c_str());
        else if (action == GTK_FILE_CHOOSER_ACTION_SAVE && !g_path_is_absolute(path->c_str()))
            gtk_file_chooser_set_current_name(as_chooser, path->c_str());
        else
            gtk_file_chooser_set_filename(as_chooser, path->c_str());
    }
    for (const auto& [name, extensions] : choice.filters) {
        GtkFileFilter* filter = gtk_file_filter_new(); // floating: the chooser takes it
        gtk_file_filter_set_name(filter, name.c_str());
        for (const auto& extension : extensions)
            gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
        gtk_file_chooser_add_filter(as_chooser, filter);
    }

    auto* state = new ChooserState{std::move(on_chosen), choice.multiple};
    g_signal_connect_data(
        chooser, "response", G_CALLBACK(on_chooser_response), state,
        [](gpointer data, GClosure*) { delete static_cast<ChooserState*>(data); }, G_CONNECT_DEFAULT);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void show_native_message(NativeApp&, const plugins::MessageDialog& dialog,
                         std::function<void(bool accepted)> on_close) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    auto* state = new MessageWindow{window, std::move(on_close)};
    // The window owns its state and frees it as it goes.
    g_object_set_data_full(G_OBJECT(window), "message-window", state,
                           [](gpointer data) { delete static_cast<MessageWindow*>(data); });
    GtkWindow* as_window = GTK_WINDOW(window);
    gtk_window_set_title(as_window, dialog.title.c_str());
    gtk_window_set_type_hint(as_window, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_resizable(as_window, FALSE);
    gtk_window_set_position(as_window, GTK_WIN_POS_CENTER);
    // An alert, as the system's message dialogs are: screen readers read its
    // message when it appears, not only its title and a button.
    AtkObject* accessible = gtk_widget_get_accessible(window);
    atk_object_set_role(accessible, ATK_ROLE_ALERT);

    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, section_spacing);
    gtk_container_set_border_width(GTK_CONTAINER(content), border_width);
    GtkWidget* body = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, icon_spacing);
    GtkWidget* icon = gtk_image_new_from_icon_name(icon_name(dialog.kind), GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(icon, GTK_ALIGN_START);
    const bool short_message = lays_out_at_once(dialog.message);
    const std::string shown = short_message ? dialog.message : cut_long_line(dialog.message);
    GtkWidget* text = short_message ? make_label(shown) : make_long_text(shown);
    atk_object_set_description(accessible, shown.c_str());
    AtkObject* message = gtk_widget_get_accessible(text);
    atk_object_add_relationship(accessible, ATK_RELATION_DESCRIBED_BY, message);
    atk_object_add_relationship(message, ATK_RELATION_DESCRIPTION_FOR, accessible);
    gtk_box_pack_start(GTK_BOX(body), icon, FALSE, FALSE, 0);
    // A long message scrolls instead of making the window outgrow the screen.
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    // Neither way fixed, so that the content sizes size_message_area sets
    // bound it both ways; the text wraps to the width, so only the height scrolls.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    if (GTK_IS_LABEL(text)) {
        GtkWidget* viewport = gtk_viewport_new(nullptr, nullptr);
        gtk_viewport_set_shadow_type(GTK_VIEWPORT(viewport), GTK_SHADOW_NONE);
        gtk_container_add(GTK_CONTAINER(viewport), text);
        gtk_container_add(GTK_CONTAINER(scroller), viewport);
    } else {
        gtk_container_add(GTK_CONTAINER(scroller), text); // scrolls by itself
    }
    gtk_box_pack_start(GTK_BOX(body), scroller, TRUE, TRUE, 0);

    GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
    gtk_box_set_spacing(GTK_BOX(buttons), 6);
    GtkWidget* accept = make_button(state, dialog.accept_label, true);
    GtkWidget* decline = dialog.decline_label.empty() ? nullptr : make_button(state, dialog.decline_label, false);
    if (decline) gtk_container_add(GTK_CONTAINER(buttons), decline);
    gtk_container_add(GTK_CONTAINER(buttons), accept);

    gtk_box_pack_start(GTK_BOX(content), body, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(content), buttons, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), content);
    // Measured once shown: hidden widgets ask for no room at all.
    gtk_widget_show_all(content);
    size_message_area(GTK_SCROLLED_WINDOW(scroller), text, icon, buttons, opening_work_area(window));

    g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         answer(*static_cast<MessageWindow*>(data), false);
                         return TRUE;
                     }),
                     state);
    g_signal_connect(window, "key-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer data) -> gboolean {
                         if (event->keyval != GDK_KEY_Escape) return FALSE;
                         answer(*static_cast<MessageWindow*>(data), false);
                         return TRUE;
                     }),
                     state);

    // Something the user did not ask for must not catch keys typed for the
    // page, nor be answered yes by a stray Return or Space once it has them.
    GtkWidget* preferred = accept;
    if (dialog.unasked) {
        gtk_window_set_focus_on_map(as_window, FALSE);
        if (decline) preferred = decline;
    }
    gtk_widget_set_can_default(preferred, TRUE);
    gtk_widget_show(window);
    gtk_widget_grab_default(preferred);
    gtk_widget_grab_focus(preferred);
}

} // namespace shell::detail
