#pragma once

#include "shell/permissions.hpp"
#include "shell/result.hpp"

#include <string>
#include <string_view>

namespace shell {

/// The shell's own command by which a page fetches what the shell queued for
/// it on a response channel. It is outside the permission set: `authorize`
/// always lets it through.
inline constexpr std::string_view response_channel_command = "plugin:__bridge|fetch_response";

/// What a page receives for a command it may not run: "Command ", the wire
/// name, " not allowed by ACL". The page script gives the same text for a
/// request that the engine stopped before it left the page.
inline constexpr std::string_view refusal_prefix = "Command ";
inline constexpr std::string_view refusal_suffix = " not allowed by ACL";
std::string refusal_text(std::string_view command);

/// A page's request to run a command, as the bridge sees it.
struct CommandRequest {
    std::string_view command; ///< wire name, "plugin:<facility>|<command>"
    std::string_view window_label;
    std::string_view webview_label;
    std::string_view page_url;
    /// Whether the page is on the application's own origin. The bridge takes
    /// this from the web engine, never from anything the page says.
    bool local_origin = false;
};

/// Decides a request: a matching grant in the denied map refuses it;
/// otherwise it needs a matching grant in the allowed map. A grant matches
/// when its origin kind fits the request (local for a local page; remote for
/// another page whose URL matches the grant's pattern) and its window
/// patterns match the window label or its web-view patterns the web-view
/// label. Refusals carry ErrorKind::denied and the text the page receives.
Result<void> authorize(const PermissionSet& set, const CommandRequest& request);

/// Checks a URL against a facility scope whose entries are maps holding a
/// "url" pattern: it must match an allow entry and no deny entry.
Result<void> check_url_scope(const Scope& scope, std::string_view url);

} // namespace shell
