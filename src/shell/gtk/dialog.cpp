/*
 * Shows a message in a GTK window of its own and reports one yes or no. show_message builds the
 * window and returns at once, leaving behind a heap-allocated state that the window owns and its
 * signal handlers point to. The buttons, Escape and the close request all end in answer, which
 * takes the callback out, destroys the window and runs the callback on a new thread. Call it on
 * the thread that runs the GTK loop, and expect the callback on another.
 */
#include "shell/plugins/dialog.hpp"

#include <gtk/gtk.h>

#include <exception>
#include <system_error>
#include <thread>

namespace shell::plugins {
namespace {

// A plain window rather than a GtkDialog: the dialog has no owner window on
// purpose, and GtkDialog complains on standard error about exactly that.
struct MessageWindow {
    GtkWidget* window = nullptr;
    std::function<void(bool)> on_answer;
    bool answered = false;
};

// The callback is moved out first because destroying the window releases the state: nothing after
// that call may touch `state`. The flag makes a second answer a no-op while the window is being
// torn down.
void answer(MessageWindow& state, bool accepted) {
    if (state.answered) return;
    state.answered = true;
    auto on_answer = std::move(state.on_answer);
    gtk_widget_destroy(state.window); // frees `state`

    // The answer belongs to the facility's own thread, never the UI thread.
    auto deliver = [on_answer = std::move(on_answer), accepted]() noexcept {
        try {
            on_answer(accepted);
        } catch (const std::exception&) {
            // A callback's failure has nowhere to go; the dialog is gone.
        }
    };
    try {
        // The thread gets a copy of `deliver`, so the original still holds the callback if no
        // thread can be started.
        std::thread(deliver).detach();
    } catch (const std::system_error&) {
        deliver(); // exactly once matters more than the thread it runs on
    }
}

const char* icon_name(MessageKind kind) {
    switch (kind) {
    case MessageKind::warning: return "dialog-warning";
    case MessageKind::error: return "dialog-error";
    case MessageKind::info: break;
    }
    return "dialog-information";
}

// A lambda that captures cannot become a C callback, and `data` carries only the state, so
// `accepts` picks between two handlers instead.
GtkWidget* make_button(MessageWindow* state, const std::string& label, bool accepts) {
    GtkWidget* button = gtk_button_new_with_label(label.c_str());
    g_signal_connect(
        button, "clicked",
        accepts ? G_CALLBACK(+[](GtkButton*, gpointer data) { answer(*static_cast<MessageWindow*>(data), true); })
                : G_CALLBACK(+[](GtkButton*, gpointer data) { answer(*static_cast<MessageWindow*>(data), false); }),
        state);
    return button;
}

} // namespace

void Dialog::show_message(MessageDialog dialog, std::function<void(bool accepted)> on_answer) const {
    auto* state = new MessageWindow{};
    state->on_answer = std::move(on_answer);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    state->window = window;
    // From here the window frees the state, so the handlers can keep a raw pointer to it for as
    // long as the window lives.
    g_object_set_data_full(G_OBJECT(window), "message-window", state,
                           [](gpointer data) { delete static_cast<MessageWindow*>(data); });
    GtkWindow* as_window = GTK_WINDOW(window);
    gtk_window_set_title(as_window, dialog.title.c_str());
    gtk_window_set_type_hint(as_window, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_resizable(as_window, FALSE);
    gtk_window_set_position(as_window, GTK_WIN_POS_CENTER);
    atk_object_set_role(gtk_widget_get_accessible(window), ATK_ROLE_DIALOG);

    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 18);
    gtk_container_set_border_width(GTK_CONTAINER(content), 18);
    GtkWidget* body = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    GtkWidget* icon = gtk_image_new_from_icon_name(icon_name(dialog.kind), GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(icon, GTK_ALIGN_START);
    GtkWidget* text = gtk_label_new(nullptr);
    gtk_label_set_text(GTK_LABEL(text), dialog.message.c_str()); // plain text, no markup
    gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
    // Caps the natural width at about 60 characters; longer text wraps and makes the window
    // taller, not wider.
    gtk_label_set_max_width_chars(GTK_LABEL(text), 60);
    gtk_label_set_xalign(GTK_LABEL(text), 0.0f);
    gtk_box_pack_start(GTK_BOX(body), icon, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(body), text, TRUE, TRUE, 0);

    GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
    gtk_box_set_spacing(GTK_BOX(buttons), 6);
    GtkWidget* accept = make_button(state, dialog.accept_label, true);
    // An empty caption means a single button, yet Escape and closing the window still answer
    // false.
    if (!dialog.decline_label.empty())
        gtk_container_add(GTK_CONTAINER(buttons), make_button(state, dialog.decline_label, false));
    gtk_container_add(GTK_CONTAINER(buttons), accept);

    gtk_box_pack_start(GTK_BOX(content), body, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(content), buttons, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), content);

    g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         answer(*static_cast<MessageWindow*>(data), false);
                         // TRUE stops GTK's default handling, which would destroy the window that
                         // answer has already destroyed.
                         return TRUE;
                     }),
                     state);
    g_signal_connect(window, "key-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer data) -> gboolean {
                         // Other keys pass on, so Return still reaches the default button.
                         if (event->keyval != GDK_KEY_Escape) return FALSE;
                         answer(*static_cast<MessageWindow*>(data), false);
                         return TRUE;
                     }),
                     state);

    // A widget must be allowed to be the default, and be inside its window, before it can grab
    // that role.
    gtk_widget_set_can_default(accept, TRUE);
    gtk_widget_show_all(window);
    gtk_widget_grab_default(accept);
    gtk_widget_grab_focus(accept);
}

} // namespace shell::plugins
