#include "setup.hpp"

#include "main/generated/build_constants.hpp"
#include "texts.hpp"
#include "update.hpp"

#include "shell/exit.hpp"
#include "shell/window.hpp"

#include <string>
#include <system_error>
#include <thread>

namespace orvela {

shell::Result<void> setup_application(shell::App& app) {
    auto origin = shell::parse_url(SERVICE_ORIGIN);
    if (!origin) shell::exit_with_report("Orvela URL 无效: " + origin.error().message);

    auto window = shell::WindowBuilder(app, "main", std::move(origin).value())
                      .title(std::string(texts::window_title))
                      .inner_size(1500, 900)
                      .min_inner_size(720, 520)
                      .maximized(true)
                      .centered()
                      .build();
    if (!window) return window.error();

    shell::AppHandle handle = app.handle();
    try {
        std::thread(check_for_update, std::move(handle)).detach();
    } catch (const std::system_error& error) {
        shell::exit_with_report(std::string("failed to spawn the update thread: ") + error.what());
    }
    return {};
}

} // namespace orvela
