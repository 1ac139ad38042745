#include "shell/error_page.hpp"

#include "main/build_context.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using shell::LoadFailure;
using shell::render_error_page;

constexpr std::string_view fields = "{{failure}}|{{host}}|{{address}}";

TEST(ErrorPage, FillsInFailureHostAndAddress) {
    struct {
        LoadFailure failure;
        const char* address;
        const char* page;
    } cases[] = {
        {LoadFailure::offline, "https://orvela.tarvik.com/", "offline|orvela.tarvik.com|https://orvela.tarvik.com/"},
        {LoadFailure::unanswered, "http://host:8080/a?b=c#d", "unanswered|host:8080|http://host:8080/a?b=c#d"},
        {LoadFailure::certificate, "https://[::1]:8443/", "certificate|[::1]:8443|https://[::1]:8443/"},
        // Credentials and tokens are not shown, only kept for the retry.
        {LoadFailure::offline, "https://user:secret@host/login?token=abc",
         "offline|host|https://user:secret@host/login?token=abc"},
    };
    for (const auto& c : cases) {
        auto page = render_error_page(fields, c.failure, c.address);
        ASSERT_TRUE(page.has_value()) << "address: " << c.address;
        EXPECT_EQ(*page, c.page) << "address: " << c.address;
    }
}

TEST(ErrorPage, EscapesWhatItFillsIn) {
    // Hosts may hold quotes and ampersands; paths may arrive unencoded.
    auto page = render_error_page(fields, LoadFailure::offline, "https://a\"b'c&d.invalid/<img src=x>");
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(*page, "offline|a&quot;b&#39;c&amp;d.invalid|https://a&quot;b&#39;c&amp;d.invalid/&lt;img src=x&gt;");
}

TEST(ErrorPage, FillsInOnceAndLeavesOtherBracesAlone) {
    auto page = render_error_page("{{other}} {{address}} {{host", LoadFailure::offline, "https://x/{{host}}");
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(*page, "{{other}} https://x/{{host}} {{host");
}

TEST(ErrorPage, OnlyWebAddressesGetOne) {
    const char* addresses[] = {
        "weixin://dl/chat",
        "mailto:someone@example.com",
        "orvela://localhost/index.html",
        "file:///etc/passwd",
        "about:blank",
        "data:text/html,x",
        "",
        "not an address",
    };
    for (const char* address : addresses)
        EXPECT_FALSE(render_error_page(fields, LoadFailure::unanswered, address).has_value()) << address;
}

// The program's page must know every word the shell fills in and keep
// everything it is given inside quoted attributes or text.
TEST(ErrorPage, ProgramPageHasATextForEveryFailure) {
    auto context = orvela::build_context();
    ASSERT_TRUE(context.ok()) << to_string(context.error());
    const std::string& program_page = context.value().load_error_page;
    for (auto failure :
         {LoadFailure::offline, LoadFailure::unanswered, LoadFailure::certificate, LoadFailure::crashed}) {
        std::string keyword(shell::failure_keyword(failure));
        auto page = render_error_page(program_page, failure, "https://orvela.tarvik.com/?a=1&b=2");
        ASSERT_TRUE(page.has_value());
        EXPECT_NE(page->find("data-failure=\"" + keyword + "\""), std::string::npos) << keyword;
        EXPECT_NE(page->find("class=\"failure " + keyword + "\""), std::string::npos) << keyword;
        EXPECT_NE(page->find("href=\"https://orvela.tarvik.com/?a=1&amp;b=2\""), std::string::npos);
        EXPECT_EQ(page->find("{{"), std::string::npos) << "a placeholder left unfilled";
        EXPECT_EQ(page->find("<script"), std::string::npos);
    }
}

} // namespace
