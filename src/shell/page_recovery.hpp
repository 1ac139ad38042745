#pragma once

#include "shell/url.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

/// The deaths of one window's page process: a page whose process keeps
/// dying is not loaded again and again. UI thread only.
class PageDeaths {
public:
    using Clock = std::chrono::steady_clock;
    /// Three deaths within this long are one too many.
    static constexpr std::chrono::seconds window{60};
    static constexpr std::size_t too_many = 3;

    /// The process died at `at` (not before the previous death): whether
    /// that makes too many. Saying so starts the count again, so that the
    /// user's own retry gets as many chances as the first load did.
    bool died(Clock::time_point at);

private:
    std::vector<Clock::time_point> m_recent;
};

/// What a window does once its page's process has died.
struct PageRecovery {
    enum class Step {
        reload,     ///< load `address`
        error_page, ///< show the error page for `address`, with its retry
        close,      ///< a window that a page opened: its opener starts afresh without it
    };
    Step step = Step::close;
    std::string address;
};

/// For a window that the program opened at `home` (nothing for windows that
/// pages open) and showed `shown` (empty before its first document): the
/// home again while it showed the home's origin, the page it showed
/// otherwise; the error page when `too_many`.
PageRecovery recover_page(const std::optional<Url>& home, std::string_view shown, bool too_many);

} // namespace shell
