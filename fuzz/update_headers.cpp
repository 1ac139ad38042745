// The update reply's header lines as libcurl hands them over: one at a time,
// each with its line end. Each response starts afresh, so what is read from
// a status line on must not depend on the lines before it.
#include "main/update_headers.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvela::ReplyHeaders;
    std::string_view block(reinterpret_cast<const char*>(data), size);
    ReplyHeaders whole;
    std::optional<ReplyHeaders> latest; // from the latest status line on
    while (!block.empty()) {
        auto end = block.find('\n');
        auto line = block.substr(0, end == std::string_view::npos ? block.size() : end + 1);
        block.remove_prefix(line.size());
        long status = orvela::status_code(line);
        if (status < -99 || status > 999) std::abort();
        auto step = whole.take(line);
        if (step == ReplyHeaders::Step::response_begins) latest.emplace();
        if (latest && latest->take(line) != step) std::abort();
    }
    return 0;
}
