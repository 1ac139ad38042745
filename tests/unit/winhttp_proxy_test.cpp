#include "main/winhttp/winhttp.proxy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(WinHttpProxy, TakesTheSystemsFirstChoiceThatWinHttpCanUse) {
    struct {
        std::vector<std::string> system;
        const char* expected; // "": no proxy at all; nullptr: WinHTTP looks it up itself
    } cases[] = {
        {{}, nullptr},
        // The system's "none" is final.
        {{"direct://"}, ""},
        {{"http://127.0.0.1:3128"}, "127.0.0.1:3128"},
        {{"http://proxy:3128/"}, "proxy:3128"},
        {{"http://[::1]:3128"}, "[::1]:3128"},
        {{"http://proxy"}, "proxy"},
        // WinHTTP speaks neither TLS nor SOCKS to a proxy, and sends no credentials.
        {{"https://proxy:443", "socks5://proxy:1080", "socks://proxy:1080", "http://proxy:3128"}, "proxy:3128"},
        {{"http://user:secret@proxy:8080", "http://proxy:3128"}, "proxy:3128"},
        {{"socks4://proxy:1080"}, nullptr},
        {{"direct://", "http://proxy:3128"}, ""},
        {{"http://proxy:3128", "direct://"}, "proxy:3128"},
        {{"gopher://proxy:70", "direct://", "http://proxy:3128"}, ""},
        {{"", "proxy:3128", "://proxy", "http://", "http:///", "http://proxy:3128"}, "proxy:3128"},
    };
    for (const auto& c : cases) {
        std::string listed;
        for (const auto& proxy : c.system)
            listed += "[" + proxy + "] ";
        auto chosen = orvela::winhttp_proxy(c.system);
        if (c.expected)
            EXPECT_EQ(chosen, std::optional<std::string>(c.expected)) << "system: " << listed;
        else
            EXPECT_EQ(chosen, std::nullopt) << "system: " << listed;
    }
}
