#include "shell/page_recovery.hpp"

#include <algorithm>

namespace shell {

bool PageDeaths::died(Clock::time_point at) {
    std::erase_if(m_recent, [at](Clock::time_point death) { return at - death >= window; });
    m_recent.push_back(at);
    if (m_recent.size() < too_many) return false;
    m_recent.clear();
    return true;
}

PageRecovery recover_page(const std::optional<Url>& home, std::string_view shown, bool too_many) {
    if (!home) return {PageRecovery::Step::close, {}};
    std::string address(shown);
    // Where in the service the page was may be what killed it; its home is
    // where the service starts afresh.
    if (auto url = parse_url(shown); !url || url.value().origin() == home->origin()) address = home->to_string();
    return {too_many ? PageRecovery::Step::error_page : PageRecovery::Step::reload, std::move(address)};
}

} // namespace shell
