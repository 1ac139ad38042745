// Embeds text files (page scripts) as string constants, so that the scripts
// stay .js files in the sources and none is read from disk at run time.
#include "toolkit.hpp"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: embed_text NAMESPACE OUTPUT.hpp NAME=FILE...\n";
        return 2;
    }
    constexpr std::string_view tool = "embed_text";
    std::string out = "// Generated; do not edit.\n#pragma once\n\n#include <string_view>\n\nnamespace ";
    out += argv[1];
    out += " {\n\n";
    for (int i = 3; i < argc; ++i) {
        std::string argument = argv[i];
        auto equals = argument.find('=');
        if (equals == std::string::npos) {
            std::cerr << argument << ": expected NAME=FILE\n";
            return 2;
        }
        std::string text = tools::read_input(tool, argument.substr(equals + 1));
        out += "inline constexpr std::string_view " + argument.substr(0, equals) + " = " +
               tools::cpp_string_view(text) + ";\n";
    }
    out += "\n} // namespace ";
    out += argv[1];
    out += "\n";
    tools::write_output(tool, argv[2], out);
    return 0;
}
