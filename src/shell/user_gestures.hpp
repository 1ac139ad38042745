#pragma once

#include <chrono>
#include <map>
#include <string>
#include <string_view>

namespace shell {

/// The user's latest key press, button press or touch in each window's page,
/// good for one thing that a page may do only when the user asks (a print
/// dialog, a window) within gesture_lasts, as browsers hold a click to let
/// a page open things. UI thread only.
class UserGestures {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration gesture_lasts = std::chrono::seconds(5);

    /// The user pressed a key or a button in the page of window `label`.
    void user_input(std::string_view label, Clock::time_point at);
    /// Window `label` shows another document, or closed: input in the old
    /// one is not the new one's.
    void page_changed(std::string_view label);
    /// Whether window `label` had an input no longer than gesture_lasts
    /// before `now`; if so it is spent.
    bool spend(std::string_view label, Clock::time_point now);

private:
    std::map<std::string, Clock::time_point, std::less<>> m_last_input;
};

} // namespace shell
