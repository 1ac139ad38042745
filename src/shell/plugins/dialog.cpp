#include "shell/plugins/dialog.hpp"

#include "shell/app.hpp"
#include "shell/bridge/args.hpp"
#include "shell/bridge/command_table.hpp"
#include "shell/detail/platform.hpp"
#include "shell/page_script.hpp"

#include "shell/generated/scripts.hpp"

#include <memory>

namespace shell::plugins {
namespace {

using bridge::Invocation;
using nlohmann::json;

MessageKind message_kind(const json& args) {
    auto kind = bridge::optional<std::string>(args, "kind").value_or("info");
    if (kind == "info") return MessageKind::info;
    if (kind == "warning") return MessageKind::warning;
    if (kind == "error") return MessageKind::error;
    throw bridge::ArgumentError("unknown kind `" + kind + "`");
}

// Button captions: a named set, or {"ok": ..., "cancel": ...}.
std::pair<std::string, std::string> message_buttons(const json& args, const DialogCaptions& captions) {
    auto it = args.find("buttons");
    if (it == args.end() || it->is_null()) return {captions.ok, ""};
    if (it->is_object()) {
        return {bridge::required<std::string>(*it, "ok"), bridge::optional<std::string>(*it, "cancel").value_or("")};
    }
    auto name = bridge::required<std::string>(args, "buttons");
    if (name == "Ok") return {captions.ok, ""};
    if (name == "OkCancel") return {captions.ok, captions.cancel};
    if (name == "YesNo") return {captions.yes, captions.no};
    throw bridge::ArgumentError("unknown buttons `" + name + "`");
}

FileChoice file_choice(const json& args, FileChoice::Action action) {
    FileChoice choice;
    choice.action = action;
    choice.title = bridge::optional<std::string>(args, "title").value_or("");
    choice.multiple = action != FileChoice::Action::save && bridge::optional<bool>(args, "multiple").value_or(false);
    choice.default_path = bridge::optional<std::string>(args, "defaultPath");
    for (const auto& entry : bridge::optional<std::vector<json>>(args, "filters").value_or(std::vector<json>{}))
        choice.filters.emplace_back(bridge::required<std::string>(entry, "name"),
                                    bridge::required<std::vector<std::string>>(entry, "extensions"));
    return choice;
}

// The page's answer: null when cancelled, the paths as an array when it
// asked for several, else the one path.
json chosen_reply(const ChosenFiles& files, bool multiple) {
    if (!files) return nullptr;
    if (multiple) return *files;
    return files->empty() ? json(nullptr) : json(files->front());
}

void choose_file(detail::NativeApp& native, const FileChoice& choice, bridge::Responder responder) {
    // Shared, so that a chooser dropped unanswered still rejects.
    auto pending = std::make_shared<bridge::Responder>(std::move(responder));
    detail::choose_native_file(native, choice, [pending, multiple = choice.multiple](Result<ChosenFiles> chosen) {
        if (!chosen) return pending->reject(chosen.error().message);
        pending->resolve(chosen_reply(chosen.value(), multiple));
    });
}

} // namespace

std::string Dialog::page_script(const BridgeNames& names) const {
    return bind_page_script(scripts::dialog,
                            {{"bridge", names.page_global}, {"message", bridge::wire_name(key(), "message")}});
}

void Dialog::show_message(const AppHandle& app, const MessageDialog& dialog,
                          std::function<void(bool accepted)> on_answer) const {
    detail::show_native_message(
        detail::native_of(app), dialog, [this, on_answer = std::move(on_answer)](bool accepted) mutable {
            m_answers.post([on_answer = std::move(on_answer), accepted]() { on_answer(accepted); });
        });
}

void Dialog::add_commands(bridge::CommandTable& table, const AppHandle& app) const {
    const DialogCaptions& captions = app.context().dialog_captions;
    table.add(key(), "message", [this, app, &captions](Invocation& call) {
        auto [accept, decline] = message_buttons(call.args, captions);
        MessageDialog dialog{
            .title = bridge::optional<std::string>(call.args, "title").value_or(""),
            .message = bridge::required<std::string>(call.args, "message"),
            .kind = message_kind(call.args),
            .accept_label = std::move(accept),
            .decline_label = std::move(decline),
        };
        auto responder = std::make_shared<bridge::Responder>(std::move(call.responder));
        show_message(app, dialog, [responder](bool accepted) { responder->resolve(accepted); });
    });
    detail::NativeApp& native = detail::native_of(app);
    table.add(key(), "open", [&native](Invocation& call) {
        bool directory = bridge::optional<bool>(call.args, "directory").value_or(false);
        auto choice = file_choice(call.args, directory ? FileChoice::Action::open_folder : FileChoice::Action::open);
        choose_file(native, choice, std::move(call.responder));
    });
    table.add(key(), "save", [&native](Invocation& call) {
        choose_file(native, file_choice(call.args, FileChoice::Action::save), std::move(call.responder));
    });
}

} // namespace shell::plugins
