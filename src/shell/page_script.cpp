#include "shell/page_script.hpp"

#include "shell/context.hpp"
#include "shell/permission_check.hpp"
#include "shell/plugin.hpp"

#include "shell/generated/scripts.hpp"

namespace shell {

std::string bind_page_script(std::string_view function_source, const nlohmann::json& constants) {
    std::string script = "(";
    script += function_source;
    // On a line of its own: the source may end in a line comment.
    script += "\n)(";
    script += constants.dump();
    script += ");";
    return script;
}

std::vector<std::string> page_scripts(const BridgeNames& names, const std::vector<std::unique_ptr<Plugin>>& plugins) {
    std::vector<std::string> scripts{bind_page_script(
        scripts::bridge,
        {{"global", names.page_global},
         {"endpoint", names.ipc_endpoint()},
         {"channel", response_channel_command},
         {"refusal", {refusal_prefix, refusal_suffix}}})};
    for (const auto& plugin : plugins) {
        if (auto script = plugin->page_script(names); !script.empty()) scripts.push_back(std::move(script));
    }
    return scripts;
}

std::string wake_script(const BridgeNames& names) {
    return bind_page_script(scripts::wake, {{"global", names.page_global}});
}

} // namespace shell
