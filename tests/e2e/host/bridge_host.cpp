// A test host on the real shell and the client's real context: it opens one
// web-view window with the label and address it is given, so the end-to-end
// tests can put a page of the application's own origin into a window of any
// label. Its extra asset, /probe.html, runs bridge requests on command.
#include "main/build_context.hpp"

#include "probe_assets.hpp"

#include "shell/builder.hpp"
#include "shell/exit.hpp"
#include "shell/plugins/dialog.hpp"
#include "shell/plugins/opener.hpp"
#include "shell/window_builder.hpp"

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 5) shell::exit_with_report("usage: bridge_host LABEL URL WIDTH HEIGHT");
    std::string label = argv[1];
    auto url = shell::parse_url(argv[2]);
    if (!url) shell::exit_with_report(to_string(url.error()));
    int width = std::atoi(argv[3]);
    int height = std::atoi(argv[4]);

    auto context = orvela::build_context();
    if (!context) shell::exit_with_report(to_string(context.error()));
    for (const auto& asset : probe::asset_table())
        context.value().assets.push_back(asset);

    shell::Builder builder;
    builder.plugin(std::make_unique<shell::plugins::Opener>())
        .plugin(std::make_unique<shell::plugins::Dialog>())
        .setup([&](shell::App& app) -> shell::Result<void> {
            auto window = shell::WindowBuilder(app, label, url.value())
                              .title("bridge host")
                              .inner_size(width, height)
                              .centered()
                              .build();
            if (!window) return window.error();
            return {};
        });
    auto app = std::move(builder).build(std::move(context).value());
    if (!app) shell::exit_with_report(to_string(app.error()));
    app.value().run();
}
