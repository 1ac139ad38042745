#include "update_offer.hpp"

#include <gtest/gtest.h>

#include <optional>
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
        // Only the four lowercase letters mark an absolute link; everything
        // else is joined to the site as it stands.
        {reply(R"({"has_update":true,"url":"HTTPS://x/y"})"), {"", "", "https://www.tarvik.comHTTPS://x/y"}},
        {reply(R"({"has_update":true,"url":"download.exe"})"), {"", "", "https://www.tarvik.comdownload.exe"}},
        {reply(R"({"has_update":true,"url":"httpfoo"})"), {"", "", "httpfoo"}},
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
        ASSERT_TRUE(offer.has_value()) << "body: " << c.body;
        EXPECT_EQ(*offer, c.expected) << "body: " << c.body;
    }
}

TEST(UpdateReply, NoOffer) {
    const std::string valid = reply(R"({"has_update":true,"url":"/a"})");
    ASSERT_TRUE(orvela::interpret_update_reply(valid, site).has_value());

    struct {
        const char* why;
        std::string body;
    } cases[] = {
        {"has_update false", reply(R"({"has_update":false,"url":"/a"})")},
        {"has_update absent", reply(R"({"url":"/a"})")},
        {"has_update null", reply(R"({"has_update":null,"url":"/a"})")},
        {"has_update a string", reply(R"({"has_update":"true","url":"/a"})")},
        {"has_update a number", reply(R"({"has_update":1,"url":"/a"})")},
        {"url absent", reply(R"({"has_update":true})")},
        {"url null", reply(R"({"has_update":true,"url":null})")},
        {"url empty", reply(R"({"has_update":true,"url":""})")},
        {"url not a string", reply(R"({"has_update":true,"url":["/a"]})")},
        {"members at the top level", R"({"has_update":true,"url":"/a","data":{}})"},
        {"data absent", R"({"has_update":true,"url":"/a"})"},
        {"data not an object", R"({"data":[{"has_update":true,"url":"/a"}]})"},
        {"data a string", R"({"data":"{\"has_update\":true,\"url\":\"/a\"}"})"},
        {"top level an array", "[" + valid + "]"},
        {"top level a string", "\"" + valid + "\""},
        {"empty body", ""},
        {"only whitespace", " \n"},
        {"an HTML error page", "<html><body>502 Bad Gateway</body></html>"},
        {"text after the value", valid + "x"},
        {"a second value", valid + " {}"},
        {"a trailing comma", valid.substr(0, valid.size() - 1) + ",}"},
        {"a comment", "/* c */" + valid},
        {"a byte-order mark", "\xEF\xBB\xBF" + valid},
        {"a form feed around the value", "\f" + valid},
        {"a non-breaking space around the value", valid + "\xC2\xA0"},
        {"a NUL after the value", valid + std::string(1, '\0')},
        {"invalid UTF-8 in a string", reply("{\"has_update\":true,\"url\":\"/a\xFF\"}")},
        {"an overlong encoding", reply("{\"has_update\":true,\"url\":\"/\xC0\xAF\"}")},
        {"a lone surrogate escape", reply(R"({"has_update":true,"url":"/a\ud800"})")},
        {"a raw control character", reply("{\"has_update\":true,\"url\":\"/a\x01\"}")},
        {"single quotes", "{'data':{'has_update':true,'url':'/a'}}"},
        {"truncated", valid.substr(0, valid.size() - 1)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(orvela::interpret_update_reply(c.body, site).has_value()) << c.why;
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
