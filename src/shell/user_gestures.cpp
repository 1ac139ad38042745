#include "shell/user_gestures.hpp"

namespace shell {

void UserGestures::user_input(std::string_view label, Clock::time_point at) {
    auto it = m_last_input.find(label);
    if (it == m_last_input.end()) {
        m_last_input.emplace(std::string(label), at);
    } else {
        it->second = at;
    }
}

void UserGestures::page_changed(std::string_view label) {
    if (auto it = m_last_input.find(label); it != m_last_input.end()) m_last_input.erase(it);
}

bool UserGestures::spend(std::string_view label, Clock::time_point now) {
    auto it = m_last_input.find(label);
    if (it == m_last_input.end() || now < it->second || now - it->second > gesture_lasts) return false;
    m_last_input.erase(it);
    return true;
}

} // namespace shell
