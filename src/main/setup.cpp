#include "main/setup.hpp"

#include "main/generated/build_constants.hpp"
#include "main/start_label.hpp"
#include "main/texts.hpp"
#include "main/update.hpp"

#include "shell/error.hpp"
#include "shell/exit.hpp"
#include "shell/window_builder.hpp"

#include <cstdint>
#include <string>
#include <system_error>
#include <thread>

namespace orvela {
namespace {

// Once the window's web view exists: a start whose view cannot be made ends
// before the query goes out.
void start_update_check(const shell::AppHandle& handle) {
    try {
        std::thread(check_for_update, handle).detach();
    } catch (const std::system_error& error) {
        shell::exit_with_report(to_string(shell::Error{
            shell::ErrorKind::thread, std::string("failed to spawn the update thread: ") + error.what()}));
    }
}

// One start's share of the program: its window, then its update check.
shell::Result<void> start_on_service(shell::App& app, std::string label) {
    auto origin = shell::parse_url(SERVICE_ORIGIN);
    if (!origin) return shell::Error{shell::ErrorKind::url, "Orvela URL 无效: " + origin.error().message};

    auto window = shell::WindowBuilder(app, std::move(label), std::move(origin).value())
                      .title(std::string(texts::window_title))
                      .inner_size(1500, 900)
                      .min_inner_size(720, 520)
                      .maximized(true)
                      .centered()
                      .when_view_exists([handle = app.handle()] { start_update_check(handle); })
                      .build();
    if (!window) return window.error();
    return {};
}

} // namespace

shell::Result<void> setup_application(shell::App& app) { return start_on_service(app, start_window_label(1)); }

shell::SetupHook later_start_handler() {
    return [starts = std::uint64_t{1}](shell::App& app) mutable {
        return start_on_service(app, start_window_label(++starts));
    };
}

} // namespace orvela
