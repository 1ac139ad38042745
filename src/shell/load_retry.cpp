#include "shell/load_retry.hpp"

#include <algorithm>

namespace shell {

std::chrono::seconds retry_delay(unsigned failures) {
    constexpr std::chrono::seconds first{3};
    constexpr std::chrono::seconds longest{60};
    auto delay = first;
    for (unsigned i = 1; i < failures && delay < longest; ++i)
        delay *= 2;
    return std::min(delay, longest);
}

std::chrono::seconds LoadRetry::failed(std::string address) {
    m_address = std::move(address);
    m_page_pending = true;
    m_loading = false;
    return retry_delay(++m_failures);
}

void LoadRetry::interrupted(std::string_view uri) {
    // The error page's own load was cut short by another one.
    if (m_page_pending && m_address == uri) m_page_pending = false;
}

void LoadRetry::started() { m_loading = true; }

void LoadRetry::committed(std::string_view uri) {
    // The error page is shown under the address it stands for; any other
    // document, or that address loaded for real, ends the retries.
    if (m_page_pending && m_address == uri) {
        m_page_pending = false;
        return;
    }
    m_page_pending = false;
    m_address.reset();
    m_failures = 0;
}

void LoadRetry::finished() { m_loading = false; }

std::optional<std::string> LoadRetry::retry() {
    if (!m_address || m_page_pending || m_loading) return std::nullopt;
    m_loading = true;
    return m_address;
}

std::optional<std::string> LoadRetry::reload() {
    if (!m_address) return std::nullopt;
    m_loading = true;
    return m_address;
}

std::optional<std::string> LoadRetry::network_available() {
    if (!m_address) return std::nullopt;
    m_failures = 0;
    return retry();
}

} // namespace shell
