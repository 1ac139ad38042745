#include "shell/null/null.app.hpp"

#include "shell/app.hpp"
#include "shell/detail/app_state.hpp"
#include "shell/plugins/dialog.hpp"

#include <algorithm>
#include <utility>

namespace shell::detail {

void NativeAppDelete::operator()(NativeApp* app) const { delete app; }

Result<NativeAppPtr> connect_native(AppCore& core, AppState& state) {
    NativeAppPtr app(new NativeApp{core, state, {}, false, {}, {}, {}, {}, {}, true});
    app->monitors.push_back(Monitor{"null-0", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1});
    return app;
}

Instance claim_native_instance(NativeApp&) { return Instance::first; }

// Runs what is queued until the shell quits; a loop that runs dry before is
// one a real backend would wait in for ever, which a test must not.
// NOLINTNEXTLINE(performance-unnecessary-value-param): the backends' signature
void run_native_loop(NativeApp& app, std::function<void()> on_ready, std::function<void()>) {
    on_ready();
    while (!app.quit && app.tasks.run_all() > 0) {
    }
}

void quit_native_loop(NativeApp& app) { app.quit = true; }

void enqueue_native_task(NativeApp& app, std::function<void()> task) { app.tasks.push(std::move(task)); }

std::vector<Monitor> native_monitors(NativeApp& app) { return app.monitors; }

std::optional<Monitor> native_primary_monitor(NativeApp& app) {
    if (app.monitors.empty()) return std::nullopt;
    return app.monitors.front();
}

std::optional<Monitor> native_monitor_at(NativeApp& app, Point point) {
    auto found = std::find_if(app.monitors.begin(), app.monitors.end(), [&](const Monitor& m) {
        const Rect& b = m.bounds;
        return point.x >= b.x && point.y >= b.y && point.x < b.x + b.width && point.y < b.y + b.height;
    });
    if (found == app.monitors.end()) return std::nullopt;
    return *found;
}

Point native_cursor_position(NativeApp& app) { return app.cursor; }

std::optional<std::string> native_user_folder(UserFolder) { return std::nullopt; }

void show_native_message(NativeApp& app, const plugins::MessageDialog& dialog,
                         std::function<void(bool accepted)> on_close) {
    app.messages.push_back(dialog.message);
    app.tasks.push([on_close = std::move(on_close), accepted = app.accept_messages] { on_close(accepted); });
}

void choose_native_file(NativeApp& app, const plugins::FileChoice&,
                        std::function<void(Result<plugins::ChosenFiles>)> on_chosen) {
    app.tasks.push([on_chosen = std::move(on_chosen), chosen = app.chosen_files] { on_chosen(chosen); });
}

Result<void> open_native_url(NativeApp& app, const std::string& url) {
    app.opened.push_back(url);
    return {};
}

void reveal_native_item(NativeApp& app, const std::string& path, bridge::Responder responder) {
    app.opened.push_back(path);
    responder.resolve(nullptr);
}

Result<std::vector<std::string>> native_proxies(const std::string&, std::chrono::steady_clock::time_point) {
    return std::vector<std::string>{};
}

} // namespace shell::detail

namespace shell::null {

detail::NativeApp& native_app(App& app) { return detail::native_of(app.handle()); }

} // namespace shell::null
