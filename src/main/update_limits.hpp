#pragma once

#include "shell/result.hpp"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvela {

/// How long and how large the update reply may be.
struct UpdateLimits {
    /// The final response's headers must arrive within one phase, its body
    /// within one more.
    std::chrono::steady_clock::duration phase;
    /// The longest body; a longer one fails the fetch unread.
    std::size_t reply_bytes;
};

/// The update check's limits; the size is far above any real reply.
inline constexpr UpdateLimits update_check_limits{std::chrono::seconds(30), std::size_t{1} << 20};

struct UpdateReply {
    std::string body;
    /// The body must be read and understood by then.
    std::chrono::steady_clock::time_point deadline;
};

/// Keeps one fetch within its UpdateLimits: the transport reports what
/// arrives, and asks whether to go on. One fetch's thread only.
class ReplyBudget {
public:
    using Clock = std::chrono::steady_clock;

    /// The headers' phase starts at `start`.
    ReplyBudget(UpdateLimits limits, Clock::time_point start);

    /// A response begins. Any before it was interim or a redirect, so the
    /// body's phase has not started after all.
    void response_begins();
    /// The final response's headers are complete at `now`: the body's phase starts.
    void final_headers_in(Clock::time_point now);
    /// Appends `bytes` to the body; false, appending nothing, when the body
    /// would then pass the size limit.
    bool take_body(std::string_view bytes);
    /// Whether the phase that runs at `now` is over.
    bool expired(Clock::time_point now) const;
    /// When the phase that runs now ends.
    Clock::time_point deadline() const;
    const UpdateLimits& limits() const { return m_limits; }
    /// The body and the time by which it must be understood, once the
    /// exchange has ended. Fails with kind network without a final response.
    shell::Result<UpdateReply> reply() &&;

private:
    UpdateLimits m_limits;
    Clock::time_point m_headers_deadline;
    std::optional<Clock::time_point> m_body_deadline; // set once the final headers are in
    std::string m_body;
};

} // namespace orvela
