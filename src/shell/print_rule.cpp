/*
 * Grants one print dialog at a time: both begin calls set a flag that print_ended clears.
 */
#include "shell/print_rule.hpp"

namespace shell {

bool PrintRule::begin_page_print(std::string_view label, Clock::time_point now) {
    // An open dialog is tested first, so that refusal spends no input.
    if (m_open || !m_inputs.spend(label, now)) return false;
    m_open = true;
    return true;
}

bool PrintRule::begin_shortcut_print(std::string_view label) {
    if (m_open) return false;
    m_inputs.page_changed(label);
    m_open = true;
    return true;
}

} // namespace shell
