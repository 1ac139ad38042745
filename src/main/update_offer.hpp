#pragma once

#include "shell/result.hpp"

#include <string>
#include <string_view>

namespace orvela {

/// A newer release that the update service offers.
struct UpdateOffer {
    std::string version;
    std::string changelog;
    std::string download_url; ///< an absolute http or https URL, in its normal form

    bool operator==(const UpdateOffer&) const = default;
};

/// Reads the update service's reply. `body` must be exactly one JSON value
/// (UTF-8, only JSON whitespace around it); an offer exists only when
/// data.has_update is the literal true and data.url is a non-empty string
/// that is an absolute http or https URL with an ASCII host and no user
/// name, or a path ("/...") on `site_origin`, with no spaces, controls or
/// direction marks; download_url is its normal form. Without an offer the
/// error, of kind reply, says why.
shell::Result<UpdateOffer> interpret_update_reply(std::string_view body, std::string_view site_origin);

/// The update prompt's message for `offer`.
std::string update_prompt_message(const UpdateOffer& offer);

} // namespace orvela
