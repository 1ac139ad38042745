#pragma once

#include "shell/url.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace shell {

/// The proxies that a manual proxy setting in the notation of Windows'
/// internet settings names for `url`, best first, spelled as
/// system_proxies spells them.
///
/// `servers` holds entries apart by ';' or white space: "host:port" serves
/// every scheme, "https=host:port" one scheme (ahead of those for every
/// scheme), "socks=host:port" every scheme that has no other; "DIRECT"
/// stands for none. `bypass` holds the hosts that go direct: patterns where
/// "*" stands for any run of characters, optionally with a scheme and a
/// port, and "<local>" for any name without a dot. Gives "direct://" when
/// nothing applies.
std::vector<std::string> configured_proxies(const Url& url, std::string_view servers, std::string_view bypass);

} // namespace shell
