// Version numbers, as the update service and the build report them.
#include "shell/semver.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto version = shell::parse_semver(text);
    if (!version) return 0;
    auto again = shell::parse_semver(version.value().to_string());
    if (!again || !(again.value() == version.value())) std::abort();
    return 0;
}
