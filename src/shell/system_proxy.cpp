#include "shell/system_proxy.hpp"

#include "shell/detail/platform.hpp"

namespace shell {

Result<std::vector<std::string>> system_proxies(const std::string& url,
                                                std::chrono::steady_clock::time_point deadline) {
    return detail::native_proxies(url, deadline);
}

} // namespace shell
