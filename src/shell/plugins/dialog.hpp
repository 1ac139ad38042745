#pragma once

#include "shell/plugin.hpp"

#include <functional>
#include <string>

namespace shell::plugins {

enum class MessageKind { info, warning, error };

struct MessageDialog {
    std::string title;
    std::string message; ///< shown as plain text, never as markup
    MessageKind kind = MessageKind::info;
    std::string accept_label;
    std::string decline_label; ///< empty: the dialog has the accept button only
};

/// Native message dialogs.
class Dialog final : public Plugin {
public:
    std::string_view key() const override { return "dialog"; }
    /// Turns the page's alert and confirm into native dialogs.
    std::string_view page_script() const override;
    /// message, open and save.
    void add_commands(bridge::CommandTable& table, const AppHandle& app) const override;

    /// Shows `dialog` without an owner window and returns at once; the rest
    /// of the application stays usable. `on_answer` runs exactly once, on a
    /// thread of the facility rather than the UI thread, with true only when
    /// the accept button was pressed (false for the decline button, Escape
    /// or closing the dialog). UI thread only.
    void show_message(MessageDialog dialog, std::function<void(bool accepted)> on_answer) const;
};

} // namespace shell::plugins
