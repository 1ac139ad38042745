#include "main/update_offer.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

using orvela::UpdateOffer;

namespace {

constexpr std::string_view site = "https://www.tarvik.com";

std::string reply(const std::string& data) { return R"({"code":0,"data":)" + data + "}"; }

} // namespace

TEST(UpdateReply, Offers) {
    struct {
        std::string body;
        UpdateOffer expected;
    } cases[] = {
        {reply(R"({"has_update":true,"version":"2.1.0","url":"/download/setup.exe","changelog":""})"),
         {"2.1.0", "", "https://www.tarvik.com/download/setup.exe"}},
        {reply(R"({"has_update":true,"version":"2.1.0","url":"https://cdn.example/a.exe","changelog":"x"})"),
         {"2.1.0", "x", "https://cdn.example/a.exe"}},
        {reply(R"({"has_update":true,"url":"http://plain.example/a.exe"})"), {"", "", "http://plain.example/a.exe"}},
        // Wrong types read as empty texts.
        {reply(R"({"has_update":true,"version":2.1,"url":"/a","changelog":["x"]})"),
         {"", "", "https://www.tarvik.com/a"}},
        {reply(R"({"has_update":true,"version":null,"url":"/a","changelog":null})"),
         {"", "", "https://www.tarvik.com/a"}},
        // Strings as the reader decodes them, untrimmed, line breaks kept.
        {reply(R"({"has_update":true,"version":" v3\u00e9 ","url":"/a","changelog":"line 1\nline 2\r\n\t"})"),
         {" v3\xC3\xA9 ", "line 1\nline 2\r\n\t", "https://www.tarvik.com/a"}},
        {reply(R"({"has_update":true,"version":"\ud83d\ude00","url":"/a"})"),
         {"\xF0\x9F\x98\x80", "", "https://www.tarvik.com/a"}},
        // Other members, at any level, are ignored; JSON whitespace around.
        {" \t\r\n" + reply(R"({"has_update":true,"url":"/a","extra":{"has_update":false}})") + "\r\n\t ",
         {"", "", "https://www.tarvik.com/a"}},
    };
    for (const auto& c : cases) {
        auto offer = orvela::interpret_update_reply(c.body, site);
        ASSERT_TRUE(offer.ok()) << "body: " << c.body << "\nrefused: " << offer.error().message;
        EXPECT_EQ(offer.value(), c.expected) << "body: " << c.body;
    }
}

TEST(UpdateReply, NoOfferSaysWhy) {
    const std::string valid = reply(R"({"has_update":true,"url":"/a"})");
    ASSERT_TRUE(orvela::interpret_update_reply(valid, site).ok());

    const std::string no_update = "data.has_update is not true";
    const std::string no_url = "data.url is not a non-empty string";
    const std::string not_json = "the reply is not one JSON document";
    struct {
        const char* why;
        std::string body;
        std::string reason;
    } cases[] = {
        {"has_update false", reply(R"({"has_update":false,"url":"/a"})"), no_update},
        {"has_update absent", reply(R"({"url":"/a"})"), no_update},
        {"has_update null", reply(R"({"has_update":null,"url":"/a"})"), no_update},
        {"has_update a string", reply(R"({"has_update":"true","url":"/a"})"), no_update},
        {"has_update a number", reply(R"({"has_update":1,"url":"/a"})"), no_update},
        {"url absent", reply(R"({"has_update":true})"), no_url},
        {"url null", reply(R"({"has_update":true,"url":null})"), no_url},
        {"url empty", reply(R"({"has_update":true,"url":""})"), no_url},
        {"url not a string", reply(R"({"has_update":true,"url":["/a"]})"), no_url},
        {"members at the top level", R"({"has_update":true,"url":"/a","data":{}})", no_update},
        {"data absent", R"({"has_update":true,"url":"/a"})", no_update},
        {"data not an object", R"({"data":[{"has_update":true,"url":"/a"}]})", no_update},
        {"data a string", R"({"data":"{\"has_update\":true,\"url\":\"/a\"}"})", no_update},
        {"top level an array", "[" + valid + "]", no_update},
        {"top level a string", "\"" + valid + "\"", not_json},
        {"empty body", "", not_json},
        {"only whitespace", " \n", not_json},
        {"an HTML error page", "<html><body>502 Bad Gateway</body></html>", not_json},
        {"text after the value", valid + "x", not_json},
        {"a second value", valid + " {}", not_json},
        {"a trailing comma", valid.substr(0, valid.size() - 1) + ",}", not_json},
        {"a comment", "/* c */" + valid, not_json},
        {"a byte-order mark", "\xEF\xBB\xBF" + valid, "the reply begins with a byte-order mark"},
        {"a form feed around the value", "\f" + valid, not_json},
        {"a non-breaking space around the value", valid + "\xC2\xA0", not_json},
        {"a NUL after the value", valid + std::string(1, '\0'), "the reply holds a NUL byte"},
        {"invalid UTF-8 in a string", reply("{\"has_update\":true,\"url\":\"/a\xFF\"}"), not_json},
        {"an overlong encoding", reply("{\"has_update\":true,\"url\":\"/\xC0\xAF\"}"), not_json},
        {"a lone surrogate escape", reply(R"({"has_update":true,"url":"/a\ud800"})"), not_json},
        {"a raw control character", reply("{\"has_update\":true,\"url\":\"/a\x01\"}"), not_json},
        {"single quotes", "{'data':{'has_update':true,'url':'/a'}}", not_json},
        {"truncated", valid.substr(0, valid.size() - 1), not_json},
    };
    for (const auto& c : cases) {
        auto offer = orvela::interpret_update_reply(c.body, site);
        ASSERT_FALSE(offer.ok()) << c.why;
        EXPECT_EQ(offer.error().kind, shell::ErrorKind::reply) << c.why;
        EXPECT_EQ(offer.error().message, c.reason) << c.why;
    }
}

// The link goes to the browser as one web address: an http or https URL
// with a host, in its normal form, or a path on the update site.
TEST(UpdateReply, TheLinkIsAWebAddressInItsNormalForm) {
    struct {
        const char* url;
        const char* opened; // nullptr: no offer
    } cases[] = {
        {"/download/setup.exe", "https://www.tarvik.com/download/setup.exe"},
        {"/", "https://www.tarvik.com/"},
        {"/a?b=c#d", "https://www.tarvik.com/a?b=c#d"},
        {"/@evil.example/a", "https://www.tarvik.com/@evil.example/a"},
        {"https://cdn.example/a.exe", "https://cdn.example/a.exe"},
        {"http://plain.example/a.exe", "http://plain.example/a.exe"},
        // The normal form: scheme and host in lower case, the default port
        // dropped, an empty path as "/", what may not stand in a URL encoded.
        {"HTTPS://CDN.Example:443", "https://cdn.example/"},
        {"http://h:8080/a", "http://h:8080/a"},
        {"https://h/%E6%8A%A5%20x.exe", "https://h/%E6%8A%A5%20x.exe"},
        {"https://h/报告.exe?名=值#节", "https://h/%E6%8A%A5%E5%91%8A.exe?%E5%90%8D=%E5%80%BC#%E8%8A%82"},
        {"https://h/a\"b<c>`", "https://h/a%22b%3Cc%3E%60"},
        {"https://[::1]:8443/a", "https://[::1]:8443/a"},
        // Other schemes, whatever they begin with.
        {"httpfoo:evil", nullptr},
        {"https-evil:x", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://h/a.exe", nullptr},
        {"ms-settings:", nullptr},
        // No host, or one the browser might read otherwise.
        {"https:", nullptr},
        {"https://", nullptr},
        {"https:///a", nullptr},
        {"https:h/a", nullptr},
        {"https://h:99999/a", nullptr},
        {"https://exаmple.com/a", nullptr},
        {"https://www.tarvik.com@evil.example/a", nullptr},
        {"https://evil.example\\@www.tarvik.com/a", nullptr},
        // Relative links other than a path from the site's root.
        {"download.exe", nullptr},
        {"//evil.example/a.exe", nullptr},
        {"?a", nullptr},
        {"#a", nullptr},
        {"\\\\evil.example\\a", nullptr},
        // Spaces, controls and direction marks anywhere.
        {"https://h/a b.exe", nullptr},
        {" https://h/a.exe", nullptr},
        {"https://h/a.exe ", nullptr},
        {"https://h/a\n.exe", nullptr},
        {"https://h/a\t.exe", nullptr},
        {"https://h/a\x7f.exe", nullptr},
        {"https://h/a\xC2\x85.exe", nullptr},
        {"https://h/a\xC2\x9F.exe", nullptr},
        {"/a\r\nb", nullptr},
        {"https://h/\u202eexe.pdf", nullptr},
        {"https://h/\u202a\u202b\u202c\u202d", nullptr},
        {"https://h/\u200e", nullptr},
        {"https://h/\u200f", nullptr},
        {"https://h/\u061c", nullptr},
        {"https://h/\u2066a\u2069", nullptr},
        {"https://h/\u2067\u2068", nullptr},
        // Their neighbours are encoded like any other character.
        {"https://h/\u00a0\u00a1\u2029\u202f\u2065\u206a",
         "https://h/%C2%A0%C2%A1%E2%80%A9%E2%80%AF%E2%81%A5%E2%81%AA"},
    };
    for (const auto& c : cases) {
        // Written with JSON's escapes, as a service would send controls.
        auto offer =
            orvela::interpret_update_reply(reply(nlohmann::json{{"has_update", true}, {"url", c.url}}.dump()), site);
        if (c.opened) {
            ASSERT_TRUE(offer.ok()) << "url: " << c.url << "\nrefused: " << offer.error().message;
            EXPECT_EQ(offer.value().download_url, c.opened) << "url: " << c.url;
        } else {
            ASSERT_FALSE(offer.ok()) << "url: " << c.url << "\noffered: " << offer.value().download_url;
            EXPECT_EQ(offer.error().kind, shell::ErrorKind::reply) << "url: " << c.url;
        }
    }
}

TEST(UpdatePrompt, MessageJoinsItsFourPieces) {
    struct {
        UpdateOffer offer;
        const char* expected;
    } cases[] = {
        {{"2.1.0", "修复问题\n提升速度", "u"},
         "发现新版本 v2.1.0，是否立即下载更新？\n\n更新说明：\n修复问题\n提升速度"},
        {{"2.1.0", "", "u"}, "发现新版本 v2.1.0，是否立即下载更新？\n\n更新说明：\n"},
        {{"", "x", "u"}, "发现新版本 v，是否立即下载更新？\n\n更新说明：\nx"},
        {{"v2.1.0", " %s <b>", "u"}, "发现新版本 vv2.1.0，是否立即下载更新？\n\n更新说明：\n %s <b>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orvela::update_prompt_message(c.offer), c.expected) << "version: " << c.offer.version;
    }
}
