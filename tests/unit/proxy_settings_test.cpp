#include "shell/proxy_settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string joined(const std::vector<std::string>& proxies) {
    std::string text;
    for (const auto& proxy : proxies)
        text += "[" + proxy + "] ";
    return text;
}

} // namespace

TEST(ProxySettings, NamesTheServersForTheUrlsScheme) {
    const auto url = shell::parse_url("https://www.example.com/latest").value();
    struct {
        const char* servers;
        std::vector<std::string> expected;
    } cases[] = {
        {"", {"direct://"}},
        {"proxy:8080", {"http://proxy:8080"}},
        {"  proxy:8080 ; backup:3128 ", {"http://proxy:8080", "http://backup:3128"}},
        {"http://proxy:8080", {"http://proxy:8080"}},
        {"HTTP://proxy:8080", {"http://proxy:8080"}},
        // An entry for the scheme goes ahead of those for every scheme.
        {"every:1;https=secure:443;http=plain:80", {"http://secure:443", "http://every:1"}},
        {"HTTPS=secure:443", {"http://secure:443"}},
        {"http=plain:80;ftp=files:21", {"direct://"}},
        {"https=", {"direct://"}},
        // SOCKS only serves a scheme that has no proxy of its own.
        {"socks=tunnel:1080", {"socks://tunnel:1080"}},
        {"socks=tunnel:1080;https=secure:443", {"http://secure:443"}},
        {"socks=tunnel:1080;every:1", {"http://every:1"}},
        // A configuration script's answer may end by going direct.
        {"proxy:8080; DIRECT", {"http://proxy:8080", "direct://"}},
    };
    for (const auto& c : cases) {
        auto proxies = shell::configured_proxies(url, c.servers, "");
        EXPECT_EQ(proxies, c.expected) << "servers: \"" << c.servers << "\" gave " << joined(proxies);
    }
}

TEST(ProxySettings, BypassedHostsGoDirect) {
    struct {
        const char* url;
        const char* bypass;
        bool direct;
    } cases[] = {
        {"https://www.example.com/", "", false},
        {"https://www.example.com/", "www.example.com", true},
        {"https://WWW.Example.com/", "www.EXAMPLE.com", true},
        {"https://www.example.com/", "*.example.com", true},
        {"https://example.com/", "*.example.com", false},
        {"https://www.example.com/", "other.org; *.example.*", true},
        {"https://www.example.com/", "other.org,www.example.com", true},
        {"https://www.example.com/", "example.com", false},
        {"https://10.1.2.3/", "10.*", true},
        {"https://www.example.com/", "*", true},
        // "<local>" is every name without a dot.
        {"https://intranet/", "<local>", true},
        {"https://www.example.com/", "<local>", false},
        {"https://[::1]/", "<local>", false},
        {"https://[::1]/", "[::1]", true},
        // A scheme or a port in the pattern must match too.
        {"https://www.example.com/", "https://www.example.com", true},
        {"https://www.example.com/", "http://www.example.com", false},
        {"https://www.example.com/", "www.example.com:443", true},
        {"https://www.example.com:8443/", "www.example.com:8443", true},
        {"https://www.example.com/", "www.example.com:8443", false},
        {"https://[::1]:8443/", "[::1]:8443", true},
    };
    for (const auto& c : cases) {
        auto proxies = shell::configured_proxies(shell::parse_url(c.url).value(), "proxy:8080", c.bypass);
        std::vector<std::string> expected{c.direct ? "direct://" : "http://proxy:8080"};
        EXPECT_EQ(proxies, expected) << c.url << " with bypass \"" << c.bypass << "\"";
    }
}
