// Packs the front-end files into the program and writes the asset table
// that serves them: as Brotli streams (quality 11, 22-bit window) for a
// backend that decodes them, or as they are for one that links no decoder.
#include "toolkit.hpp"

#include <brotli/encode.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::string_view encoding = argc > 1 ? argv[1] : "";
    if (argc < 6 || (encoding != "brotli" && encoding != "stored")) {
        std::cerr << "usage: pack_assets brotli|stored NAMESPACE OUTPUT.hpp DIST_DIR FILE...\n";
        return 2;
    }
    constexpr std::string_view tool = "pack_assets";
    std::string name_space = argv[2];
    const std::filesystem::path dist = argv[4];
    std::string arrays;
    std::string table;
    for (int i = 5; i < argc; ++i) {
        std::string file = argv[i];
        std::string input = tools::read_input(tool, dist / file);
        std::vector<std::uint8_t> packed(input.begin(), input.end());
        std::size_t packed_size = packed.size();
        if (encoding == "brotli") {
            packed.resize(BrotliEncoderMaxCompressedSize(input.size()));
            packed_size = packed.size();
            if (!BrotliEncoderCompress(11, 22, BROTLI_MODE_TEXT, input.size(),
                                       reinterpret_cast<const std::uint8_t*>(input.data()), &packed_size,
                                       packed.data()))
                tools::fail(tool, file + ": compression failed");
        }
        std::string name = "asset_" + std::to_string(i - 5);
        arrays += "\n" + tools::byte_array(name, {packed.data(), packed_size});
        table += "        {";
        table += tools::cpp_string_view("/" + file);
        table += ", " + name + "},\n";
    }
    std::string out =
        "// Generated from the front-end folder; do not edit.\n#pragma once\n\n"
        "#include \"shell/context.hpp\"\n\n#include <array>\n#include <cstdint>\n#include <string_view>\n\n"
        "namespace " +
        name_space + " {\n" + arrays + "\ninline shell::AssetTable asset_table() {\n    return {\n" + table +
        "    };\n}\n\n} // namespace " + name_space + "\n";
    tools::write_output(tool, argv[3], out);
    return 0;
}
