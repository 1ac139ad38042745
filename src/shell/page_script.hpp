#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace shell {

/// A page script ready to run: `function_source` is a script file's text,
/// one function expression, called with `constants` as its argument. The
/// constants are the shell's own names, serialised as JSON data, so a script
/// and the C++ that answers it read the same values.
std::string bind_page_script(std::string_view function_source, const nlohmann::json& constants);

} // namespace shell
