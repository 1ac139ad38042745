#include "shell/plugins/opener.hpp"

#include "shell/app.hpp"
#include "shell/bridge/args.hpp"
#include "shell/bridge/command_table.hpp"
#include "shell/detail/platform.hpp"
#include "shell/page_script.hpp"
#include "shell/permission_check.hpp"

#include "shell/generated/scripts.hpp"

#include <filesystem>
#include <system_error>

namespace shell::plugins {
namespace {

using bridge::Invocation;

void reveal_item(detail::NativeApp& native, Invocation& call) {
    namespace fs = std::filesystem;
    auto path = bridge::required<std::string>(call.args, "path");
    if (!fs::path(path).is_absolute()) return call.responder.reject("not an absolute path: " + path);
    std::error_code error;
    if (!fs::exists(path, error)) return call.responder.reject("no such file: " + path);
    detail::reveal_native_item(native, path, std::move(call.responder));
}

} // namespace

Result<void> Opener::open_url(const AppHandle& app, const std::string& url) const {
    return detail::open_native_url(detail::native_of(app), url);
}

std::string Opener::page_script(const BridgeNames& names) const {
    return bind_page_script(scripts::opener,
                            {{"bridge", names.page_global}, {"openUrl", bridge::wire_name(key(), "open_url")}});
}

void Opener::add_commands(bridge::CommandTable& table, const AppHandle& app) const {
    table.add(key(), "open_url", [this, app](Invocation& call) {
        auto url = bridge::required<std::string>(call.args, "url");
        if (bridge::optional<std::string>(call.args, "with"))
            return call.responder.reject("opening with a named program is not supported");
        static const Scope no_scope;
        const auto& scopes = app.context().permissions.facility_scopes;
        auto scope = scopes.find(std::string(key()));
        if (auto allowed = check_url_scope(scope == scopes.end() ? no_scope : scope->second, url); !allowed)
            return call.responder.reject(allowed.error().message);
        if (auto opened = open_url(app, url); !opened) return call.responder.reject(opened.error().message);
        call.responder.resolve(nullptr);
    });
    table.add(key(), "reveal_item_in_dir",
              [&native = detail::native_of(app)](Invocation& call) { reveal_item(native, call); });
}

} // namespace shell::plugins
