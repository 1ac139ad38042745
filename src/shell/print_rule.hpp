#pragma once

#include "shell/user_gestures.hpp"

#include <string_view>

namespace shell {

/// When the print dialog may open: the user's shortcut always, a page's
/// print() only on a recent key press or click of the user in that page,
/// each input good for one dialog; never while a dialog is open, in any
/// window. A page that prints from a timer thus opens nothing by itself.
/// UI thread only.
class PrintRule {
public:
    using Clock = UserGestures::Clock;
    static constexpr Clock::duration gesture_lasts = UserGestures::gesture_lasts;

    /// The user pressed a key or a button in the page of window `label`.
    void user_input(std::string_view label, Clock::time_point at) { m_inputs.user_input(label, at); }
    /// Window `label` shows another document, or closed: input in the old
    /// one is not the new one's.
    void page_changed(std::string_view label) { m_inputs.page_changed(label); }

    /// Whether the page of window `label` may open the dialog at `now`; if
    /// so the dialog counts as open, and the input is spent.
    bool begin_page_print(std::string_view label, Clock::time_point now);
    /// Whether the user's shortcut in window `label` may open the dialog;
    /// if so it counts as open, and the key press is spent with it.
    bool begin_shortcut_print(std::string_view label);
    /// The dialog that a begin_* allowed has closed.
    void print_ended() { m_open = false; }

private:
    UserGestures m_inputs;
    bool m_open = false;
};

} // namespace shell
