// Resolves the permission catalog and the program's capability into a header
// of constant records, so that no permission name is looked up while the
// program runs. A name the catalog does not know and a default set that
// includes itself stop the build.
#include "permission_catalog.hpp"
#include "permission_resolution.hpp"
#include "toolkit.hpp"

#include <exception>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tools::permissions;
using tools::cpp_string_view;

constexpr std::string_view tool = "resolve_permissions";

std::string string_array(const std::string& name, const std::vector<std::string>& items) {
    std::string out =
        "inline constexpr std::array<std::string_view, " + std::to_string(items.size()) + "> " + name + "{";
    for (const std::string& item : items)
        out += "\n    " + cpp_string_view(item) + ",";
    return out + (items.empty() ? "};\n" : "\n};\n");
}

// The capability grants only to the program's own origin.
std::string grant_records(const std::string& name, const std::set<std::string>& commands) {
    std::string out =
        "inline constexpr std::array<shell::GrantRecord, " + std::to_string(commands.size()) + "> " + name + "{{";
    for (const std::string& command : commands)
        out +=
            "\n    {" + cpp_string_view(command) + ", shell::OriginKind::Kind::local, grant_windows, grant_webviews},";
    return out + (commands.empty() ? "}};\n" : "\n}};\n");
}

std::string scope_records(const std::map<std::string, UrlScope>& scopes) {
    std::string arrays;
    std::string rows;
    for (const auto& [facility, scope] : scopes) {
        // Facility keys are plain names, so they can be part of identifiers.
        const std::string allow = "scope_" + facility + "_allow";
        const std::string deny = "scope_" + facility + "_deny";
        arrays += string_array(allow, scope.allow) + string_array(deny, scope.deny);
        rows += "\n    {" + cpp_string_view(facility);
        rows += ", " + allow;
        rows += ", " + deny + "},";
    }
    return arrays + "\ninline constexpr std::array<shell::ScopeRecord, " + std::to_string(scopes.size()) +
           "> facility_scopes{{" + rows + (scopes.empty() ? "}};\n" : "\n}};\n");
}

std::string header_text(const Catalog& catalog, const Capability& capability, const Resolution& resolution) {
    return "// Generated from config/permissions; do not edit.\n#pragma once\n\n"
           "#include \"shell/permission_records.hpp\"\n\n#include <array>\n#include <string_view>\n\n"
           "namespace orvela::records {\n\n" +
           string_array("grant_windows", capability.windows) + string_array("grant_webviews", capability.webviews) +
           "\n" + grant_records("allowed_grants", resolution.allowed) + "\n" +
           grant_records("denied_grants", resolution.denied) + "\n" + scope_records(resolution.facility_scopes) +
           "\n/// The permission set the program hands to the shell, resolved from the\n"
           "/// catalog when the program was built.\n"
           "inline constexpr shell::PermissionRecords permissions{allowed_grants, denied_grants, facility_scopes};\n\n"
           "/// The wire name of every command in the catalog, granted or not.\n" +
           string_array("catalog_commands", catalog_commands(catalog)) + "\n} // namespace orvela::records\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: resolve_permissions CATALOG.json CAPABILITY.json OUTPUT.hpp\n";
        return 2;
    }
    std::string header;
    try {
        Catalog catalog = load_catalog(tools::read_input(tool, argv[1]), argv[1]);
        Capability capability = load_capability(tools::read_input(tool, argv[2]), argv[2]);
        header = header_text(catalog, capability, resolve(catalog, capability));
    } catch (const std::exception& failure) {
        tools::fail(tool, failure.what());
    }
    tools::write_output(tool, argv[3], header);
    return 0;
}
