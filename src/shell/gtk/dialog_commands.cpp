/*
 * Registers the page's dialog commands and turns their JSON arguments into native dialogs. Each
 * handler returns while its dialog is still open, so the responder is moved out of the call and
 * travels with the dialog until the user answers. A message resolves to true or false through
 * show_message; open and save share choose_file and resolve to a path, an array of paths or null.
 * Arguments are read before the responder is moved, so a rejected argument leaves it in the call.
 */
#include "shell/plugins/dialog.hpp"

#include "shell/app.hpp"
#include "shell/bridge/args.hpp"
#include "shell/bridge/command_table.hpp"
#include "shell/gtk/glib_ptr.hpp"

#include "shell/generated/scripts.hpp"

#include <gtk/gtk.h>

namespace shell::plugins {
namespace {

using bridge::Invocation;
using nlohmann::json;

// A missing kind counts as "info"; the match is exact, so "Warning" throws.
MessageKind message_kind(const json& args) {
    auto kind = bridge::optional<std::string>(args, "kind").value_or("info");
    if (kind == "info") return MessageKind::info;
    if (kind == "warning") return MessageKind::warning;
    if (kind == "error") return MessageKind::error;
    throw bridge::ArgumentError("unknown kind `" + kind + "`");
}

// Button captions: a named set, or {"ok": ..., "cancel": ...}.
std::pair<std::string, std::string> message_buttons(const json& args) {
    auto it = args.find("buttons");
    // The pair is accept, then decline; an empty decline makes show_message leave that button out.
    if (it == args.end() || it->is_null()) return {"确定", ""};
    if (it->is_object()) {
        // {"ok": "Save"} gives ("Save", ""), a single button; without "ok" the object is refused.
        return {bridge::required<std::string>(*it, "ok"), bridge::optional<std::string>(*it, "cancel").value_or("")};
    }
    auto name = bridge::required<std::string>(args, "buttons");
    if (name == "Ok") return {"确定", ""};
    if (name == "OkCancel") return {"确定", "取消"};
    if (name == "YesNo") return {"是", "否"};
    throw bridge::ArgumentError("unknown buttons `" + name + "`");
}

// Allocated by choose_file and deleted by on_chooser_response, which ends the chooser too.
struct ChooserState {
    bridge::Responder responder;
    bool multiple = false;
};

void on_chooser_response(GtkNativeDialog* chooser, gint response, gpointer data) {
    auto* state = static_cast<ChooserState*>(data);
    // Cancelling and closing both land here, and the page gets null, not an error.
    if (response != GTK_RESPONSE_ACCEPT) {
        state->responder.resolve(nullptr);
    } else if (state->multiple) {
        // An array even for one chosen file, so the page can rely on the shape it asked for.
        json paths = json::array();
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser));
        for (GSList* f = files; f; f = f->next)
            paths.push_back(static_cast<const char*>(f->data));
        // The caller owns both the list and its strings; the JSON array already holds copies.
        g_slist_free_full(files, g_free);
        state->responder.resolve(paths);
    } else {
        // Null when the choice has no local path, which then reads like a cancel.
        gtk::GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser)));
        state->responder.resolve(path ? json(path.get()) : json(nullptr));
    }
    delete state;
    // Drops the reference that gtk_file_chooser_native_new gave choose_file; no parent widget
    // holds the chooser.
    g_object_unref(chooser);
}

// A native file chooser for open and save; answers with the chosen path(s)
// or null when cancelled.
void choose_file(Invocation& call, GtkFileChooserAction action) {
    const json& args = call.args;
    auto title = bridge::optional<std::string>(args, "title").value_or("");
    bool multiple = bridge::optional<bool>(args, "multiple").value_or(false);
    auto default_path = bridge::optional<std::string>(args, "defaultPath");
    // Every argument is read before the chooser exists, so a bad one leaks nothing.
    std::vector<std::pair<std::string, std::vector<std::string>>> filters;
    for (const auto& entry : bridge::optional<std::vector<json>>(args, "filters").value_or(std::vector<json>{}))
        filters.emplace_back(bridge::required<std::string>(entry, "name"),
                             bridge::required<std::vector<std::string>>(entry, "extensions"));

    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(title.c_str(), nullptr, action, nullptr, nullptr);
    auto* as_chooser = GTK_FILE_CHOOSER(chooser);
    // GTK does not allow multiple selection when saving, so the argument is ignored there.
    gtk_file_chooser_set_select_multiple(as_chooser, multiple && action != GTK_FILE_CHOOSER_ACTION_SAVE);
    gtk_file_chooser_set_do_overwrite_confirmation(as_chooser, TRUE);
    if (default_path) {
        // The order of the tests matters. An existing directory is opened as the folder, in any
        // mode; when saving, a relative "report.txt" only fills in the name; anything else is
        // taken as a file to point at.
        if (g_file_test(default_path->c_str(), G_FILE_TEST_IS_DIR))
            gtk_file_chooser_set_current_folder(as_chooser, default_path->c_str());
        else if (action == GTK_FILE_CHOOSER_ACTION_SAVE && !g_path_is_absolute(default_path->c_str()))
            gtk_file_chooser_set_current_name(as_chooser, default_path->c_str());
        else
            gtk_file_chooser_set_filename(as_chooser, default_path->c_str());
    }
    for (const auto& [name, extensions] : filters) {
        // The new filter's reference is floating and the chooser takes it over, so it is not
        // released here.
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, name.c_str());
        // Extensions come without the dot: "png" becomes "*.png".
        for (const auto& extension : extensions)
            gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
        gtk_file_chooser_add_filter(as_chooser, filter);
    }

    auto* state =
        new ChooserState{std::move(call.responder), gtk_file_chooser_get_select_multiple(as_chooser) != FALSE};
    g_signal_connect(chooser, "response", G_CALLBACK(on_chooser_response), state);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

} // namespace

std::string_view Dialog::page_script() const { return scripts::dialog; }

void Dialog::add_commands(bridge::CommandTable& table, const AppHandle&) const {
    // The handler keeps `this`, so the Dialog must outlive the table.
    table.add("dialog", "message", [this](Invocation& call) {
        auto [accept, decline] = message_buttons(call.args);
        MessageDialog dialog{
            .title = bridge::optional<std::string>(call.args, "title").value_or(""),
            .message = bridge::required<std::string>(call.args, "message"),
            .kind = message_kind(call.args),
            .accept_label = std::move(accept),
            .decline_label = std::move(decline),
        };
        // std::function needs a copyable callback, and answer copies it for its thread; sharing
        // lets the copies use one responder.
        auto responder = std::make_shared<bridge::Responder>(std::move(call.responder));
        show_message(std::move(dialog), [responder](bool accepted) { responder->resolve(accepted); });
    });
    table.add("dialog", "open", [](Invocation& call) {
        bool directory = bridge::optional<bool>(call.args, "directory").value_or(false);
        choose_file(call, directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN);
    });
    // Takes the same arguments as "open", but "directory" is not read.
    table.add("dialog", "save", [](Invocation& call) { choose_file(call, GTK_FILE_CHOOSER_ACTION_SAVE); });
}

} // namespace shell::plugins
