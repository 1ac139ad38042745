#pragma once

#include "shell/context.hpp"
#include "shell/url.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace shell {

/// The bar above a page that says which site the window shows.
struct SiteBar {
    std::string site; ///< site_name of the page
    /// What its button loads to bring the window's home back; none in
    /// windows that pages open, which would become a second window on it.
    std::optional<std::string> back_to;

    bool operator==(const SiteBar&) const = default;
};

/// How a page at `page_url` is named to the user: its host as the address
/// gives it (punycode stays punycode), with a port other than the scheme's
/// default, and with its scheme unless that is https, so that no other
/// origin reads like an https one. Never a user name or password. Pages
/// without a host are named by their scheme ("data:"), about: pages by
/// their address without query ("about:blank"), blob: pages by the origin
/// that made them.
std::string site_name(std::string_view page_url);

/// Whether a page at `page_url` belongs to the program: of `home_origin`
/// ("https://host") or of the application's own origin.
bool is_own_page(std::string_view page_url, std::string_view home_origin, const BridgeNames& names);

/// The bar for a window opened at `home` whose top-level document is at
/// `page_url`: none before it shows anything, nor on the program's own
/// pages. Windows that pages opened (no home) always name their site, since
/// nothing else in them does.
std::optional<SiteBar> site_bar(std::string_view page_url, const std::optional<Url>& home, const BridgeNames& names);

} // namespace shell
