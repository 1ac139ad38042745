// Embeds text files (page scripts) as string constants, so that no script
// lives in a C++ string literal and none is read from disk at run time.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: embed_text NAMESPACE OUTPUT.hpp NAME=FILE...\n";
        return 2;
    }
    std::ostringstream out;
    out << "// Generated; do not edit.\n#pragma once\n\n#include <string_view>\n\nnamespace " << argv[1] << " {\n";
    for (int i = 3; i < argc; ++i) {
        std::string argument = argv[i];
        auto equals = argument.find('=');
        if (equals == std::string::npos) {
            std::cerr << argument << ": expected NAME=FILE\n";
            return 2;
        }
        std::string name = argument.substr(0, equals);
        std::ifstream in(argument.substr(equals + 1), std::ios::binary);
        if (!in) {
            std::cerr << argument.substr(equals + 1) << ": cannot read the file\n";
            return 1;
        }
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        out << "\ninline constexpr char " << name << "_text[] = {";
        for (std::size_t j = 0; j < text.size(); ++j)
            out << (j % 24 ? " " : "\n   ") << static_cast<int>(text[j]) << ",";
        out << " 0};\ninline constexpr std::string_view " << name << "{" << name << "_text, " << text.size() << "};\n";
    }
    out << "\n} // namespace " << argv[1] << "\n";
    std::ofstream(argv[2], std::ios::binary) << out.str();
    return 0;
}
