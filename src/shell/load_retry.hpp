#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

/// How long an error page waits before its address is loaded again, after
/// `failures` (at least 1) failed loads in a row: 3 s, doubling up to 60 s.
std::chrono::seconds retry_delay(unsigned failures);

/// When a web view that shows an error page loads the failed address again.
/// The backend reports the main frame's load events in the order the engine
/// gives them and asks before each automatic retry. UI thread only.
class LoadRetry {
public:
    /// A load of `address` failed and its error page is about to load in its
    /// place. Returns how long to wait before retrying.
    std::chrono::seconds failed(std::string address);
    /// A load of `uri` ended without failing: cancelled, or turned into a
    /// download.
    void interrupted(std::string_view uri);
    void started();
    /// A document for `uri` replaced the previous one.
    void committed(std::string_view uri);
    void finished();

    /// The address to load again now: only while the error page shows and
    /// nothing else is loading. The load counts as started.
    std::optional<std::string> retry();
    /// The network is back: as retry(), and the waits start again from the
    /// shortest.
    std::optional<std::string> network_available();

    /// The user asked for a reload: the failed address while its error page
    /// shows (a reload of the page itself would only show it again), even
    /// while a retry loads; nothing otherwise. The load counts as started.
    std::optional<std::string> reload();

    /// Whether an error page shows, or is about to.
    bool showing() const { return m_address.has_value(); }

private:
    std::optional<std::string> m_address;
    unsigned m_failures = 0;
    bool m_page_pending = false;
    bool m_loading = false;
};

} // namespace shell
