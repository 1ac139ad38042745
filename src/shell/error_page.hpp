#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

/// What went wrong when a window's page could not be loaded, in the terms
/// its error page uses.
enum class LoadFailure {
    offline,     ///< no network: the name did not resolve or the network is unreachable
    unanswered,  ///< the server did not answer: refused, timed out, or broke off
    certificate, ///< the server's certificate was refused
    crashed,     ///< the page's process kept dying as it was shown
};

/// The word by which the error page's template selects its text:
/// "offline", "unanswered", "certificate" or "crashed".
std::string_view failure_keyword(LoadFailure failure);

/// The error page for a failed load of `address`: `page` with every
/// "{{failure}}", "{{host}}" (host and port, for display) and "{{address}}"
/// (the whole address, to retry) filled in and HTML-escaped. Nothing when
/// `address` is not an http or https URL: only web addresses get an error
/// page and a retry.
std::optional<std::string> render_error_page(std::string_view page, LoadFailure failure, std::string_view address);

} // namespace shell
