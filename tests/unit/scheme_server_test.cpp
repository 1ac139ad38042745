#include "shell/scheme_server.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace {

// A stream of `body` in chunks of `chunk` bytes that fails once `fail_at`
// bytes have been handed over.
struct Stream {
    std::string body;
    std::size_t chunk;
    std::size_t fail_at = std::string::npos;
    std::size_t at = 0;

    std::ptrdiff_t operator()(char* buffer, std::size_t size) {
        if (at >= fail_at) return -1;
        std::size_t n = std::min({size, chunk, body.size() - at});
        std::copy_n(body.data() + at, n, buffer);
        at += n;
        return static_cast<std::ptrdiff_t>(n);
    }
};

// The bridge's body is read whole within its limit and never past it; the
// engines hand it over in chunks of their own size.
TEST(SchemeServer, ReadsABodyWithinItsLimitOnly) {
    const std::string big(40000, 'x');
    struct {
        const char* name;
        Stream stream;
        std::size_t limit;
        std::optional<std::string> expected;
    } cases[] = {
        {"empty", {"", 7}, 10, ""},
        {"under the limit", {"abc", 2}, 10, "abc"},
        {"at the limit, in chunks", {big, 1000}, big.size(), big},
        {"one byte over", {big, 16384}, big.size() - 1, std::nullopt},
        {"over in its first chunk", {big, 40000}, 100, std::nullopt},
        {"a stream that fails ends the body", {"abcdef", 2, 4}, 10, "abcd"},
    };
    for (auto& c : cases) {
        std::size_t handed_over_most = 0;
        auto read = [&](char* buffer, std::size_t size) {
            auto got = c.stream(buffer, size);
            handed_over_most = std::max(handed_over_most, c.stream.at);
            return got;
        };
        EXPECT_EQ(shell::read_bounded(c.limit, read), c.expected) << "case: " << c.name;
        EXPECT_LE(handed_over_most, c.limit + 16384) << "case: " << c.name << " read on past its limit";
    }
}

} // namespace
