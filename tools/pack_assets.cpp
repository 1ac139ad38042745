// Compresses the front-end files into the program as Brotli streams
// (quality 11, 22-bit window) and writes the asset table that serves them.
#include <brotli/encode.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: pack_assets NAMESPACE OUTPUT.hpp DIST_DIR FILE...\n";
        return 2;
    }
    std::string name_space = argv[1];
    std::string dist = argv[3];
    std::ostringstream arrays;
    std::ostringstream table;
    for (int i = 4; i < argc; ++i) {
        std::string file = argv[i];
        std::ifstream in(dist + "/" + file, std::ios::binary);
        if (!in) {
            std::cerr << dist << "/" << file << ": cannot read the file\n";
            return 1;
        }
        std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::uint8_t> packed(BrotliEncoderMaxCompressedSize(input.size()));
        std::size_t packed_size = packed.size();
        if (!BrotliEncoderCompress(11, 22, BROTLI_MODE_TEXT, input.size(),
                                   reinterpret_cast<const std::uint8_t*>(input.data()), &packed_size, packed.data())) {
            std::cerr << file << ": compression failed\n";
            return 1;
        }
        arrays << "\ninline constexpr std::uint8_t asset_" << i - 4 << "[] = {";
        for (std::size_t j = 0; j < packed_size; ++j)
            arrays << (j % 20 ? " " : "\n   ") << static_cast<int>(packed[j]) << ",";
        arrays << "\n};\n";
        table << "        {\"/" << file << "\", asset_" << i - 4 << "},\n";
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << "// Generated from the front-end folder; do not edit.\n#pragma once\n\n#include \"shell/context.hpp\"\n\n"
        << "#include <cstdint>\n\nnamespace " << name_space << " {\n"
        << arrays.str() << "\ninline shell::AssetTable asset_table() {\n    return {\n"
        << table.str() << "    };\n}\n\n"
        << "} // namespace " << name_space << "\n";
    return out ? 0 : 1;
}
