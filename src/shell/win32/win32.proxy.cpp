#include "shell/detail/platform.hpp"
#include "shell/proxy_settings.hpp"
#include "shell/url.hpp"
#include "shell/utf16.hpp"
#include "shell/win32/win32.text.hpp"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace shell::detail {
namespace {

using Clock = std::chrono::steady_clock;

// The texts WinHTTP allocates for the settings are the caller's to free.
struct GlobalText {
    LPWSTR text = nullptr;
    GlobalText() = default;
    GlobalText(const GlobalText&) = delete;
    GlobalText& operator=(const GlobalText&) = delete;
    ~GlobalText() {
        if (text) GlobalFree(text);
    }
};

struct UserSettings {
    BOOL auto_detect = FALSE;
    GlobalText script;
    GlobalText servers;
    GlobalText bypass;
};

struct WinHttpClose {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};

std::string narrow(LPCWSTR text) { return text ? shell::narrow(text) : std::string(); }

// What the detected or configured script names for the URL; nothing when no
// script can be found or run.
std::optional<std::vector<std::string>> run_script(const Url& url, const std::wstring& wide_url, bool auto_detect,
                                                   const std::wstring& script, Clock::time_point deadline) {
    std::unique_ptr<void, WinHttpClose> session(
        WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return std::nullopt;
    // Fetching the script ends by the deadline too, so that an abandoned
    // lookup winds down.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    auto limit = static_cast<int>(std::clamp<decltype(left)>(left, 1, INT_MAX));
    WinHttpSetTimeouts(session.get(), limit, limit, limit, limit);
    WINHTTP_AUTOPROXY_OPTIONS options{};
    // Detection first, then the configured script, as the system's own settings page says.
    if (auto_detect) {
        options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    if (!script.empty()) {
        options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = script.c_str();
    }
    options.fAutoLogonIfChallenged = FALSE;
    WINHTTP_PROXY_INFO info{};
    if (!WinHttpGetProxyForUrl(session.get(), wide_url.c_str(), &options, &info)) return std::nullopt;
    GlobalText servers, bypass;
    servers.text = info.lpszProxy;
    bypass.text = info.lpszProxyBypass;
    if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY || !servers.text)
        return std::vector<std::string>{"direct://"};
    return configured_proxies(url, narrow(servers.text), narrow(bypass.text));
}

// What a script thread hands back; either side may be the last to let go.
struct ScriptAnswer {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<std::vector<std::string>> proxies;
};

// run_script until the deadline: a script that takes longer is left to its
// thread, and the settings count as unread.
Result<std::optional<std::vector<std::string>>> run_script_in_time(const Url& url, bool auto_detect, LPCWSTR script,
                                                                   Clock::time_point deadline) {
    auto answer = std::make_shared<ScriptAnswer>();
    try {
        std::thread([answer, url, wide_url = widen(url.to_string()), auto_detect,
                     wide_script = std::wstring(script ? script : L""), deadline] {
            std::optional<std::vector<std::string>> proxies;
            try {
                proxies = run_script(url, wide_url, auto_detect, wide_script, deadline);
            } catch (...) {
                // Out of memory: as if there were no script.
            }
            std::lock_guard lock(answer->mutex);
            answer->proxies = std::move(proxies);
            answer->finished = true;
            answer->done.notify_one();
        }).detach();
    } catch (const std::system_error&) {
        return std::optional<std::vector<std::string>>();
    }
    std::unique_lock lock(answer->mutex);
    if (!answer->done.wait_until(lock, deadline, [&] { return answer->finished; }))
        return Error{ErrorKind::network, "the proxy settings took longer than the time limit"};
    return std::move(answer->proxies);
}

} // namespace

Result<std::vector<std::string>> native_proxies(const std::string& url, Clock::time_point deadline) {
    auto parsed = parse_url(url);
    if (!parsed) return Error{ErrorKind::network, "cannot look up the proxy for an address that does not parse"};
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) {
        DWORD error = GetLastError();
        return Error{ErrorKind::network, "cannot read the proxy settings: " + win32::system_message(error)};
    }
    UserSettings settings;
    settings.auto_detect = config.fAutoDetect;
    settings.script.text = config.lpszAutoConfigUrl;
    settings.servers.text = config.lpszProxy;
    settings.bypass.text = config.lpszProxyBypass;
    // As the system's settings page says: a script that cannot be had leaves
    // the manual setting.
    if (settings.auto_detect || settings.script.text) {
        auto proxies =
            run_script_in_time(parsed.value(), settings.auto_detect != FALSE, settings.script.text, deadline);
        if (!proxies) return proxies.error();
        if (proxies.value()) return std::move(*proxies.value());
    }
    if (!settings.servers.text) return std::vector<std::string>{"direct://"};
    return configured_proxies(parsed.value(), narrow(settings.servers.text), narrow(settings.bypass.text));
}

} // namespace shell::detail
