#include "main/update_headers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using orvela::ReplyHeaders;

namespace {

// The steps that `block`'s lines give, one character a line: 'b' for a
// response that begins, 'f' for the final headers in, '.' for nothing.
std::string steps_of(std::string_view block) {
    ReplyHeaders headers;
    std::string steps;
    while (!block.empty()) {
        auto end = block.find('\n');
        auto line = block.substr(0, end == std::string_view::npos ? block.size() : end + 1);
        block.remove_prefix(line.size());
        switch (headers.take(line)) {
        case ReplyHeaders::Step::response_begins: steps += 'b'; break;
        case ReplyHeaders::Step::final_headers_in: steps += 'f'; break;
        case ReplyHeaders::Step::none: steps += '.'; break;
        }
    }
    return steps;
}

} // namespace

TEST(UpdateHeaders, StatusCodeIsTheNumberAfterTheFirstSpace) {
    struct {
        const char* line;
        long expected;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\n", 200},
        {"HTTP/2 200\r\n", 200},
        {"HTTP/1.0 404 Not Found\n", 404},
        {"HTTP/1.1 100 Continue\r\n", 100},
        {"HTTP/1.1 302", 302},
        // Three characters at most, and as many of them as are digits.
        {"HTTP/1.1 2000 OK\r\n", 200},
        {"HTTP/1.1 20\r\n", 20},
        {"HTTP/1.1 2x0 OK\r\n", 2},
        // No number right after the first space.
        {"HTTP/1.1  200 OK\r\n", 0},
        {"HTTP/1.1\t200 OK\r\n", 0},
        {"HTTP/1.1 OK\r\n", 0},
        {"HTTP/1.1 +20 OK\r\n", 0},
        {"HTTP/1.1 \r\n", 0},
        {"HTTP/1.1 ", 0},
        {"HTTP/1.1\r\n", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orvela::status_code(c.line), c.expected) << "line: " << c.line;
}

TEST(UpdateHeaders, OnlyTheFinalResponsesBlankLineEndsTheHeaders) {
    struct {
        const char* block;
        const char* expected;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n", "b.f"},
        {"HTTP/1.1 200 OK\nContent-Type: application/json\n\n", "b.f"},
        {"HTTP/2 200\r\n\r\n", "bf"},
        {"HTTP/1.1 404 Not Found\r\n\r\n", "bf"},
        // Interim responses come before the final one.
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\n", "b.bf"},
        {"HTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\nHTTP/2 100\r\n\r\nHTTP/1.1 200 OK\r\n\r\n", "b..b.bf"},
        // A redirect that is followed, in any spelling of the header's name.
        {"HTTP/1.1 302 Found\r\nLocation: /next\r\n\r\nHTTP/1.1 200 OK\r\n\r\n", "b..bf"},
        {"HTTP/2 301\r\nLOCATION: /next\r\n\r\nHTTP/2 200\r\n\r\n", "b..bf"},
        {"HTTP/1.1 308 Permanent Redirect\r\nlocation:/next\r\n\r\nHTTP/1.1 200 OK\r\n\r\n", "b..bf"},
        {"HTTP/1.1 307 Temporary Redirect\nLocation:\n\nHTTP/1.1 200 OK\n\n", "b..bf"},
        // Not followed: no location, or a status that is not a redirect.
        {"HTTP/1.1 302 Found\r\n\r\n", "bf"},
        {"HTTP/1.1 304 Not Modified\r\nLocation: /next\r\n\r\n", "b.f"},
        {"HTTP/1.1 200 OK\r\nLocation: /next\r\n\r\n", "b.f"},
        {"HTTP/1.1 302 Found\r\nLocation : /next\r\n\r\n", "b.f"},
        {"HTTP/1.1 302 Found\r\nContent-Location: /next\r\n\r\n", "b.f"},
        {"HTTP/1.1 302 Found\r\n Location: /next\r\n\r\n", "b.f"},
        // Each response starts afresh: neither the location nor the status carries over.
        {"HTTP/1.1 301 Moved\r\nLocation: /a\r\n\r\nHTTP/1.1 302 Found\r\n\r\n", "b..bf"},
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 OK\r\n\r\n", "b.bf"},
        // A proxy's answer to CONNECT comes first, as a response of its own.
        {"HTTP/1.1 200 Connection established\r\n\r\nHTTP/1.1 200 OK\r\n\r\n", "bfbf"},
        // Status lines are spelled in capitals; lines with anything else are not blank.
        {"http/1.1 100 Continue\r\n\r\n", ".f"},
        {"HTTP/1.1 200 OK\r\n \r\n\t\n\r\r\n", "b..."},
        {"HTTP/1.1 200 OK\r\n\r", "b."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(steps_of(c.block), c.expected) << "block: " << c.block;
}
