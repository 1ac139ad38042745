// Turns config/app.json into a C++ header of compiled-in records, refusing
// settings that the shell cannot honour rather than silently ignoring them.
#include "toolkit.hpp"

#include <nlohmann/json.hpp>

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

using nlohmann::json;
using tools::cpp_string_view;

namespace {

const json& member(const json& object, const std::string& path) {
    const json* node = &object;
    std::string::size_type start = 0;
    while (true) {
        auto dot = path.find('.', start);
        auto key = path.substr(start, dot - start);
        if (!node->is_object() || !node->contains(key)) throw std::runtime_error(path + ": missing");
        node = &(*node)[key];
        if (dot == std::string::npos) return *node;
        start = dot + 1;
    }
}

std::string text(const json& config, const std::string& path) {
    const json& value = member(config, path);
    if (!value.is_string() || value.get<std::string>().empty())
        throw std::runtime_error(path + ": expected a non-empty string");
    return value.get<std::string>();
}

// A setting the shell has no feature for must keep its "off" value.
void require_off(const json& config, const std::string& path, const json& off) {
    if (member(config, path) != off)
        throw std::runtime_error(path + ": must be " + off.dump() + ", the shell has no such feature");
}

std::string generate(const json& config) {
    for (const auto& [path, off] : std::initializer_list<std::pair<std::string, json>>{
             {"identity.main_executable_name", nullptr},
             {"application.windows", json::array()},
             {"application.development_content_security_policy", nullptr},
             {"application.freeze_prototype", false},
             {"application.page_isolation", false},
             {"application.file_protocol", json{{"enabled", false}, {"scope", json::array()}}},
             {"application.inline_capabilities", json::array()},
             {"application.extra_response_headers", json::object()},
             {"application.tray_icon", nullptr},
             {"application.global_script_interface", false},
             {"build.development_url", nullptr},
             {"plugins", json::object()},
         }) {
        require_off(config, path, off);
    }

    const json& csp = member(config, "application.content_security_policy");
    if (!csp.is_null() && !csp.is_string())
        throw std::runtime_error("application.content_security_policy: expected null or a string");
    std::string csp_value = csp.is_null() ? "std::nullopt" : cpp_string_view(csp.get<std::string>());

    std::ostringstream out;
    out << "// Generated from config/app.json; do not edit.\n"
        << "#pragma once\n\n#include <optional>\n#include <string_view>\n\n"
        << "namespace orvela::records {\n\n"
        << "inline constexpr std::string_view product_name = " << cpp_string_view(text(config, "identity.product_name"))
        << ";\n"
        << "inline constexpr std::string_view version = " << cpp_string_view(text(config, "identity.version")) << ";\n"
        << "inline constexpr std::string_view identifier = " << cpp_string_view(text(config, "identity.identifier"))
        << ";\n"
        << "inline constexpr std::optional<std::string_view> content_security_policy = " << csp_value << ";\n"
        << "inline constexpr std::string_view package_name = " << cpp_string_view(text(config, "package.name")) << ";\n"
        << "inline constexpr std::string_view authors = " << cpp_string_view(text(config, "package.authors")) << ";\n"
        << "inline constexpr std::string_view description = " << cpp_string_view(text(config, "package.description"))
        << ";\n"
        << "\n} // namespace orvela::records\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: gen_records CONFIG.json OUTPUT.hpp\n";
        return 2;
    }
    constexpr std::string_view tool = "gen_records";
    std::string header;
    try {
        header = generate(json::parse(tools::read_input(tool, argv[1])));
    } catch (const std::exception& error) {
        tools::fail(tool, std::string(argv[1]) + ": " + error.what());
    }
    tools::write_output(tool, argv[2], header);
    return 0;
}
