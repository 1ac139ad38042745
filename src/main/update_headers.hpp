#pragma once

#include <string_view>

// The update reply's header lines, for a transport that hands them over one
// at a time and follows redirects itself (libcurl's header callback).
namespace orvela {

/// The code of a status line such as "HTTP/1.1 200 OK" or "HTTP/2 200": the
/// number that the three characters after its first space begin with; 0
/// when they begin with none.
long status_code(std::string_view status_line);

/// Follows the responses of one exchange through their header lines, each
/// with its line end, interim 1xx responses and followed redirects included.
class ReplyHeaders {
public:
    enum class Step {
        /// A header line, or one that is not looked at.
        none,
        /// A status line: any response before it was interim or a redirect.
        response_begins,
        /// The blank line that ends the final response's headers.
        final_headers_in,
    };

    Step take(std::string_view line);

private:
    long m_status = 0;
    bool m_has_location = false;
};

} // namespace orvela
