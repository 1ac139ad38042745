#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class Plugin;
struct BridgeNames;

/// A page script ready to run: `function_source` is a script file's text,
/// one function expression, called with `constants` as its argument. The
/// constants are the shell's own names, serialised as JSON data, so a script
/// and the C++ that answers it read the same values.
std::string bind_page_script(std::string_view function_source, const nlohmann::json& constants);

/// The scripts that go into every document of every web view, in the order
/// they run: the bridge first, which the others use, then each plugin's
/// that has one, in the order the plugins were registered.
std::vector<std::string> page_scripts(const BridgeNames& names, const std::vector<std::unique_ptr<Plugin>>& plugins);

/// The script that tells a page that messages wait for it.
std::string wake_script(const BridgeNames& names);

} // namespace shell
