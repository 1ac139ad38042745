/*
 * Finds the moment in a run of header lines when the final response's headers are complete.
 * ReplyHeaders::take keeps the current response's status and whether it named a location, and
 * judges both at the blank line.
 */
#include "main/update_headers.hpp"

#include "main/update_redirect.hpp"

#include <charconv>
#include <cstddef>

namespace orvela {
namespace {

// Only `text` is folded, and only A to Z, so the prefix must already be in lower case.
bool starts_with_ignoring_case(std::string_view text, std::string_view lower_prefix) {
    if (text.size() < lower_prefix.size()) return false;
    for (std::size_t i = 0; i < lower_prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower_prefix[i]) return false;
    }
    return true;
}

} // namespace

long status_code(std::string_view status_line) {
    long status = 0;
    auto space = status_line.find(' ');
    if (space == std::string_view::npos) return status;
    // "HTTP/2 200" gives "200"; a line that ends at the space gives an empty view, and status
    // stays 0.
    auto code = status_line.substr(space + 1, 3);
    std::from_chars(code.data(), code.data() + code.size(), status);
    return status;
}

ReplyHeaders::Step ReplyHeaders::take(std::string_view line) {
    if (line.starts_with("HTTP/")) {
        m_status = status_code(line);
        // Reset for each response, or a followed redirect's location would still count for the
        // next one.
        m_has_location = false;
        return Step::response_begins;
    }
    if (starts_with_ignoring_case(line, "location:")) {
        m_has_location = true;
        return Step::none;
    }
    if (line != "\r\n" && line != "\n") return Step::none;
    // Only the final response's blank line counts: not an interim one's, nor a followed redirect's.
    bool interim = m_status >= 100 && m_status < 200;
    // A redirect status without a location counts as final, as there is nowhere to go.
    bool redirect = m_has_location && follows_redirect(m_status);
    return interim || redirect ? Step::none : Step::final_headers_in;
}

} // namespace orvela
