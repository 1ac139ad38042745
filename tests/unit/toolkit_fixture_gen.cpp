// Writes the fixture input through the generator toolkit, so that the test
// can compare what the compiler made of it with the input itself.
#include "toolkit.hpp"
#include "toolkit_fixture_input.hpp"

#include <cstdint>
#include <span>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string input = toolkit_fixture_input();
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    tools::write_output("toolkit_fixture_gen", argv[1],
                        "#pragma once\n\n#include <array>\n#include <cstdint>\n#include <string_view>\n\n"
                        "namespace fixture {\n\ninline constexpr std::string_view text = " +
                            tools::cpp_string_view(input) + ";\n\n" + tools::byte_array("bytes", bytes) +
                            "\n} // namespace fixture\n");
    return 0;
}
