#include "main/curl/curl.proxy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(UpdateProxy, TakesTheSystemsFirstChoiceThatLibcurlCanUse) {
    struct {
        std::vector<std::string> system;
        const char* expected; // "": no proxy at all; nullptr: libcurl keeps to the environment
    } cases[] = {
        {{}, nullptr},
        // The desktop's "none" holds against the environment's proxy.
        {{"direct://"}, ""},
        {{"http://127.0.0.1:3128"}, "http://127.0.0.1:3128"},
        {{"http://user:secret@proxy:8080"}, "http://user:secret@proxy:8080"},
        {{"https://proxy:443"}, "https://proxy:443"},
        {{"http://[::1]:3128"}, "http://[::1]:3128"},
        // GIO lets a SOCKS5 proxy resolve names; so must libcurl.
        {{"socks5://proxy:1080", "socks4a://proxy:1080", "socks4://proxy:1080"}, "socks5h://proxy:1080"},
        {{"socks4a://proxy:1080"}, "socks4a://proxy:1080"},
        {{"socks4://proxy:1080"}, "socks4://proxy:1080"},
        {{"direct://", "http://proxy:3128"}, ""},
        {{"http://proxy:3128", "direct://"}, "http://proxy:3128"},
        {{"gopher://proxy:70", "socks://proxy:1080", "http://proxy:3128"}, "http://proxy:3128"},
        {{"gopher://proxy:70", "direct://", "http://proxy:3128"}, ""},
        {{"gopher://proxy:70", "socks://proxy:1080"}, nullptr},
        {{"", "proxy:3128", "://proxy", "http://", "http://proxy:3128"}, "http://proxy:3128"},
    };
    for (const auto& c : cases) {
        std::string listed;
        for (const auto& proxy : c.system)
            listed += "[" + proxy + "] ";
        auto chosen = orvela::curl_proxy(c.system);
        if (c.expected)
            EXPECT_EQ(chosen, std::optional<std::string>(c.expected)) << "system: " << listed;
        else
            EXPECT_EQ(chosen, std::nullopt) << "system: " << listed;
    }
}
