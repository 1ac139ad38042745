// The update service's reply: JSON from the network, and the link built from it.
#include "main/update_offer.hpp"

#include "shell/url.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {
constexpr std::string_view site_origin = "https://update.example";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    auto offer = orvela::interpret_update_reply(body, site_origin);
    if (!offer) return 0;
    const auto& link = offer.value().download_url;
    if (link.empty()) std::abort();
    if (!link.starts_with("http") && !link.starts_with(site_origin)) std::abort();
    (void)orvela::update_prompt_message(offer.value());
    // What the prompt hands to the browser.
    if (auto url = shell::parse_url(link)) (void)url.value().to_string();
    return 0;
}
