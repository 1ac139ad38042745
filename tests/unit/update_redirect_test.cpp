#include "main/update_redirect.hpp"

#include <gtest/gtest.h>

#include <string>

using orvela::redirect_target;

TEST(UpdateRedirect, ResolvesTheLocationAgainstTheUrlThatAnswered) {
    const std::string from = "https://www.example.com/api/desktop/releases/latest?app=orvela2&current=2.0.0";
    struct {
        const char* location;
        const char* expected; // nullptr: the redirect is refused
    } cases[] = {
        {"https://mirror.example.net/latest?x=1", "https://mirror.example.net/latest?x=1"},
        {"HTTPS://Mirror.Example.NET:443/a", "https://mirror.example.net/a"},
        {"https://mirror.example.net:8443/a#part", "https://mirror.example.net:8443/a"},
        {"/hop/1", "https://www.example.com/hop/1"},
        {"/hop/1?n=2", "https://www.example.com/hop/1?n=2"},
        {"next", "https://www.example.com/api/desktop/releases/next"},
        {"../v2/latest", "https://www.example.com/api/desktop/v2/latest"},
        {"/a/./b/../c", "https://www.example.com/a/c"},
        {"../../../../x", "https://www.example.com/x"},
        {"?app=orvela2", "https://www.example.com/api/desktop/releases/latest?app=orvela2"},
        {"", "https://www.example.com/api/desktop/releases/latest?app=orvela2&current=2.0.0"},
        {"#top", "https://www.example.com/api/desktop/releases/latest?app=orvela2&current=2.0.0"},
        {"//mirror.example.net/latest", "https://mirror.example.net/latest"},
        // Leaving https, in any spelling, ends the query.
        {"http://www.example.com/latest", nullptr},
        {"HTTP://www.example.com/latest", nullptr},
        {"ftp://www.example.com/latest", nullptr},
        {"data:text/plain,hi", nullptr},
        {"https://", nullptr},
        {"https://bad host/", nullptr},
    };
    for (const auto& c : cases) {
        auto target = redirect_target(from, c.location);
        if (c.expected) {
            ASSERT_TRUE(target) << "location: " << c.location << ": " << target.error().message;
            EXPECT_EQ(target.value(), c.expected) << "location: " << c.location;
        } else {
            EXPECT_FALSE(target) << "location: " << c.location << " led to " << target.value();
        }
    }
}

TEST(UpdateRedirect, SchemeRelativeLinksKeepHttps) {
    auto target = redirect_target("https://www.example.com/a", "//www.example.com:8443/b");
    ASSERT_TRUE(target);
    EXPECT_EQ(target.value(), "https://www.example.com:8443/b");
}

TEST(UpdateRedirect, FollowsTheRedirectStatusesOnly) {
    for (long status : {300L, 301L, 302L, 303L, 307L, 308L})
        EXPECT_TRUE(orvela::follows_redirect(status)) << status;
    // 304 and 305 carry no new address to ask; others are final responses.
    for (long status : {200L, 204L, 304L, 305L, 306L, 309L, 399L, 404L, 500L})
        EXPECT_FALSE(orvela::follows_redirect(status)) << status;
}
