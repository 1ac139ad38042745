/*
 * Builds the context on a thread with a large stack, then builds and runs the application on the
 * calling thread. A failure at any of these steps before the run goes to exit_with_report with its
 * reason.
 */
#include "main/client.hpp"

#include "main/build_context.hpp"
#include "main/setup.hpp"
#include "main/texts.hpp"

#include "shell/builder.hpp"
#include "shell/exit.hpp"
#include "shell/plugins/dialog.hpp"
#include "shell/plugins/opener.hpp"
#include "shell/thread.hpp"

#include <exception>
#include <optional>
#include <string>

namespace orvela {
namespace {

// The message for a thread that cannot be created spells this size out as "8MiB", so change both
// together.
constexpr std::size_t context_stack_size = std::size_t{8} * 1024 * 1024;

} // namespace

void run_client() {
    shell::Builder builder;
    builder.plugin(std::make_unique<shell::plugins::Opener>())
        .plugin(std::make_unique<shell::plugins::Dialog>())
        .setup(orvela::setup_application)
        .later_start(orvela::later_start_handler());

    std::optional<shell::Context> context;
    std::string context_failure;
    // The lambda fills this frame's locals by reference, and they are read right after the call.
    // It is noexcept, so an exception that got out would terminate the process; hence the catch
    // that keeps the text.
    auto started = shell::run_on_thread_with_stack(context_stack_size, [&]() noexcept {
        try {
            if (auto built = orvela::build_context())
                context.emplace(std::move(built).value());
            else
                context_failure = to_string(built.error());
        } catch (const std::exception& error) {
            context_failure = error.what();
        }
    });
    if (!started) shell::exit_with_report("unable to create thread with 8MiB stack: " + started.error().message);
    // Empty when build_context returned an error or threw; context_failure then says which.
    if (!context)
        shell::exit_with_report("the generated application context failed during its creation: " + context_failure);

    auto app = std::move(builder).build(std::move(*context));
    if (!app) shell::exit_with_report(std::string(orvela::texts::startup_failure) + ": " + to_string(app.error()));
    app.value().run();
}

} // namespace orvela
