#pragma once

#include "shell/result.hpp"

#include <string>
#include <string_view>

// Redirects of the update query, for a transport that follows them itself.
namespace orvela {

/// The most redirects one query follows; one more fails it.
inline constexpr int max_update_redirects = 10;

/// Whether a response with `status` and a location header is a redirect to
/// follow, rather than the final response.
bool follows_redirect(long status);

/// The absolute URL that a location header names, resolved against `from`,
/// the URL that answered with it. Fails with kind network when it does not
/// parse or leaves https: a plain-text hop would let anyone on the path
/// forge the offer.
shell::Result<std::string> redirect_target(const std::string& from, std::string_view location);

} // namespace orvela
