#pragma once

#include "shell/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

/// An absolute URL, split into its parts. Scheme and host are lower case;
/// a port equal to the scheme's default is dropped.
struct Url {
    std::string scheme;
    std::string userinfo;
    std::string host;
    std::optional<std::uint16_t> port;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    /// The whole URL in its normal form.
    std::string to_string() const;
    /// "scheme://host[:port]", or "null" for a URL without a host.
    std::string origin() const;

    bool operator==(const Url&) const = default;
};

/// Parses an absolute URL. Leading and trailing spaces and control
/// characters are ignored; bytes that may not stand in a URL are
/// percent-encoded, as browsers do.
Result<Url> parse_url(std::string_view text);

} // namespace shell
