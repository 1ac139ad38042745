#pragma once

#include "shell/plugin.hpp"
#include "shell/serial_worker.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace shell::plugins {

enum class MessageKind { info, warning, error };

struct MessageDialog {
    std::string title;
    std::string message; ///< shown as plain text, never as markup
    MessageKind kind = MessageKind::info;
    std::string accept_label;
    std::string decline_label; ///< empty: the dialog has the accept button only
    /// Shown without the user's doing (not in answer to a page): it leaves the
    /// keyboard where it is, and Return or Space in it declines.
    bool unasked = false;
};

/// What a page asks of a file chooser.
struct FileChoice {
    enum class Action { open, open_folder, save } action = Action::open;
    std::string title;
    bool multiple = false;
    std::optional<std::string> default_path;
    std::vector<std::pair<std::string, std::vector<std::string>>> filters; ///< name, extensions
};

/// Native message dialogs.
class Dialog final : public Plugin {
public:
    std::string_view key() const override { return "dialog"; }
    /// Turns the page's alert and confirm into native dialogs.
    std::string page_script(const BridgeNames& names) const override;
    /// message, open and save.
    void add_commands(bridge::CommandTable& table, const AppHandle& app) const override;

    /// Shows `dialog` without an owner window and returns at once; the rest
    /// of the application stays usable. `on_answer` runs exactly once, on the
    /// facility's own thread rather than the UI thread, with true only when
    /// the accept button was pressed (false for the decline button, Escape
    /// or closing the dialog). UI thread only.
    void show_message(const AppHandle& app, const MessageDialog& dialog,
                      std::function<void(bool accepted)> on_answer) const;

private:
    // Answers leave the UI thread here, one after another.
    mutable SerialWorker m_answers;
};

} // namespace shell::plugins
