#include "shell/url.hpp"

#include <gtest/gtest.h>

TEST(Url, ParsesAbsoluteUrls) {
    struct {
        const char* text;
        const char* serialized;
        const char* origin;
    } cases[] = {
        {"https://orvela.tarvik.com", "https://orvela.tarvik.com/", "https://orvela.tarvik.com"},
        {"HTTPS://Orvela.Tarvik.COM/", "https://orvela.tarvik.com/", "https://orvela.tarvik.com"},
        {"https://host:443/a", "https://host/a", "https://host"},
        {"https://host:8443/a?b=c#d", "https://host:8443/a?b=c#d", "https://host:8443"},
        {"http://host:80", "http://host/", "http://host"},
        {"  https://host/ \n", "https://host/", "https://host"},
        {"https://user:pw@host/", "https://user:pw@host/", "https://host"},
        {"https://[::1]:8080/", "https://[::1]:8080/", "https://[::1]:8080"},
        {"https://host/a b", "https://host/a%20b", "https://host"},
        {"orvela://localhost/index.html", "orvela://localhost/index.html", "orvela://localhost"},
        {"mailto:someone@example.com", "mailto:someone@example.com", "null"},
        // The normal form must read back as the same URL.
        {"file:x", "file:///x", "null"},
        {"foo://user@/x", "foo://user@/x", "null"},
        {"foo://:99/x", "foo://:99/x", "null"},
        {"foo:////x", "foo:////x", "null"},
    };
    for (const auto& c : cases) {
        auto url = shell::parse_url(c.text);
        ASSERT_TRUE(url.ok()) << "text: " << c.text << " error: " << to_string(url.error());
        EXPECT_EQ(url.value().to_string(), c.serialized) << "text: " << c.text;
        EXPECT_EQ(url.value().origin(), c.origin) << "text: " << c.text;
        auto again = shell::parse_url(url.value().to_string());
        ASSERT_TRUE(again.ok()) << "text: " << c.text;
        EXPECT_EQ(again.value(), url.value()) << "text: " << c.text;
    }
}

TEST(Url, RejectsWhatIsNotAnAbsoluteUrl) {
    struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "relative URL without a base"},
        {"orvela.tarvik.com", "relative URL without a base"},
        {"/path", "relative URL without a base"},
        {"1https://host", "relative URL without a base"},
        {"https://", "empty host"},
        {"https:///path", "empty host"},
        {"https:host", "expected \"//\" after the scheme"},
        {"https://host:99999", "invalid port number"},
        {"https://host:12ab", "invalid port number"},
        {"https://ho st", "invalid domain character"},
        {"https://ho%st", "invalid domain character"},
        {"https://[::1", "invalid IPv6 address"},
    };
    for (const auto& c : cases) {
        auto url = shell::parse_url(c.text);
        ASSERT_FALSE(url.ok()) << "text: " << c.text;
        EXPECT_EQ(url.error().kind, shell::ErrorKind::url);
        EXPECT_EQ(url.error().message, c.error) << "text: " << c.text;
    }
}
