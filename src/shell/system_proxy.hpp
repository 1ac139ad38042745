#pragma once

#include "shell/result.hpp"

#include <chrono>
#include <string>
#include <vector>

namespace shell {

/// The proxies the system names for `url`, best first, as the web view
/// takes them: from the desktop's settings where the system can read them,
/// else from the `*_proxy` environment variables. URIs such as
/// "http://host:port" or "socks5://host:port"; "direct://" stands for none.
/// Blocks while the settings are read, which may mean running a
/// configuration script, but not past `deadline`: call it from a worker
/// thread, never the UI thread. Thread-safe. Fails with kind network when
/// the settings cannot be read in time.
Result<std::vector<std::string>> system_proxies(const std::string& url, std::chrono::steady_clock::time_point deadline);

} // namespace shell
