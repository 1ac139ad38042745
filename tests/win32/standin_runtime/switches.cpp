#include "switches.hpp"

#include <WebView2.h>

#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace standin {
namespace {

std::wstring variable(const wchar_t* name) {
    wchar_t value[512];
    DWORD length = GetEnvironmentVariableW(name, value, 512);
    if (length == 0 || length >= 512) return {};
    return std::wstring(value, length);
}

std::vector<std::wstring> split(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::wstring::npos) end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The items of $ORVELA_STANDIN_FAIL for `step`, each split at its colons.
std::vector<std::vector<std::wstring>> items_for(const wchar_t* step) {
    std::vector<std::vector<std::wstring>> found;
    std::wstring value = variable(L"ORVELA_STANDIN_FAIL");
    if (value.empty()) return found;
    for (const std::wstring& item : split(value, L',')) {
        std::vector<std::wstring> parts = split(item, L':');
        if (parts.front() == step) found.push_back(parts);
    }
    return found;
}

// The errors the IDL names for environment and controller creation.
std::optional<HRESULT> error_named(const std::wstring& name) {
    static const struct {
        const wchar_t* name;
        HRESULT error;
    } errors[] = {
        {L"fail", E_FAIL},
        {L"access-denied", E_ACCESSDENIED},
        {L"unexpected", E_UNEXPECTED},
        {L"invalid-state", HRESULT_FROM_WIN32(ERROR_INVALID_STATE)},
        {L"disk-full", HRESULT_FROM_WIN32(ERROR_DISK_FULL)},
        {L"file-not-found", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
    };
    for (const auto& known : errors) {
        if (name == known.name) return known.error;
    }
    return std::nullopt;
}

constexpr wchar_t current_version[] = L"130.0.2849.80";

// Where the stand-in draws its lines between runtimes, by major version:
// from the first its web view is ICoreWebView2_22 (the filters with request
// source kinds); from the second, ICoreWebView2_4; before it, ICoreWebView2_3.
constexpr long first_with_22 = 128;
constexpr long first_with_4 = 90;

} // namespace

std::optional<HRESULT> failure_now(const wchar_t* step, HRESULT usual) {
    // Attempts are counted for the process, across environments. Never
    // destroyed: the process ends with the client's other threads cut off.
    static auto& attempts = *new std::map<std::wstring, int>;
    int attempt = ++attempts[step];
    for (const auto& parts : items_for(step)) {
        HRESULT error = usual;
        bool once = false;
        bool other_mode = false;
        for (std::size_t i = 1; i < parts.size(); ++i) {
            if (parts[i] == L"once") {
                once = true;
            } else if (auto named = error_named(parts[i])) {
                error = *named;
            } else {
                other_mode = true;
            }
        }
        if (other_mode || (once && attempt > 1)) continue;
        return error;
    }
    return std::nullopt;
}

bool chosen_mode(const wchar_t* step, const wchar_t* mode) {
    for (const auto& parts : items_for(step)) {
        if (parts.size() == 2 && parts[1] == mode) return true;
    }
    return false;
}

// IDL (BrowserVersionString): "It matches the format of the `GetAvailableCoreWebView2BrowserVersionString` API":
// both give this one, of the stable channel, which names none.
const wchar_t* browser_version() {
    static wchar_t named[64];
    DWORD length = GetEnvironmentVariableW(L"ORVELA_STANDIN_VERSION", named, 64);
    return length == 0 || length >= 64 ? current_version : named;
}

int newest_web_view() {
    long major = std::wcstol(browser_version(), nullptr, 10);
    // IDL: ICoreWebView2_4 is "A continuation of the ICoreWebView2_3 interface to support FrameCreated and
    // DownloadStarting events": a runtime from before it ends at ICoreWebView2_3.
    return major >= first_with_22 ? 22 : major >= first_with_4 ? 4 : 3;
}

} // namespace standin
