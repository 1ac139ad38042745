#include "shell/page_script.hpp"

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

} // namespace shell
