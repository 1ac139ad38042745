#include "shell/find_matches.hpp"

namespace shell {

void FindMatches::counted(unsigned total) {
    m_total = total;
    m_current = total ? 1 : 0;
}

void FindMatches::next() {
    if (m_total) m_current = m_current % m_total + 1;
}

void FindMatches::previous() {
    if (m_total) m_current = m_current > 1 ? m_current - 1 : m_total;
}

std::string FindMatches::position() const {
    if (!m_total) return {};
    return std::to_string(m_current) + "/" + std::to_string(m_total);
}

} // namespace shell
