// URLs from pages and the network: parsing, the normal form and the origin.
#include "shell/url.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto url = shell::parse_url(text);
    if (!url) return 0;
    // The normal form must read back as the same URL, or two spellings of
    // one address could be judged differently.
    std::string normal = url.value().to_string();
    auto again = shell::parse_url(normal);
    if (!again || !(again.value() == url.value())) std::abort();
    if (again.value().origin() != url.value().origin()) std::abort();
    return 0;
}
