#include "shell/print_rule.hpp"

namespace shell {

void PrintRule::user_input(std::string_view label, Clock::time_point at) {
    auto it = m_last_input.find(label);
    if (it == m_last_input.end()) {
        m_last_input.emplace(std::string(label), at);
    } else {
        it->second = at;
    }
}

void PrintRule::page_changed(std::string_view label) {
    if (auto it = m_last_input.find(label); it != m_last_input.end()) m_last_input.erase(it);
}

bool PrintRule::begin_page_print(std::string_view label, Clock::time_point now) {
    if (m_open) return false;
    auto it = m_last_input.find(label);
    if (it == m_last_input.end() || now < it->second || now - it->second > gesture_lasts) return false;
    m_last_input.erase(it);
    m_open = true;
    return true;
}

bool PrintRule::begin_shortcut_print(std::string_view label) {
    if (m_open) return false;
    page_changed(label);
    m_open = true;
    return true;
}

} // namespace shell
