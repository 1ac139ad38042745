#include "switches.hpp"

#include <WebView2.h>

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
    static const std::map<std::wstring, HRESULT> errors = {
        {L"fail", E_FAIL},
        {L"access-denied", E_ACCESSDENIED},
        {L"unexpected", E_UNEXPECTED},
        {L"invalid-state", HRESULT_FROM_WIN32(ERROR_INVALID_STATE)},
        {L"disk-full", HRESULT_FROM_WIN32(ERROR_DISK_FULL)},
        {L"file-not-found", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
    };
    auto found = errors.find(name);
    if (found == errors.end()) return std::nullopt;
    return found->second;
}

bool old_runtime() { return variable(L"ORVELA_STANDIN_VERSION") == L"old"; }

} // namespace

std::optional<HRESULT> failure_now(const wchar_t* step, HRESULT usual) {
    // Attempts are counted for the process, across environments.
    static std::map<std::wstring, int> attempts;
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

const wchar_t* browser_version() { return old_runtime() ? L"89.0.774.77" : L"130.0.2849.80"; }

bool lacks_interface(REFIID iid) {
    // The old runtime's web view ends at ICoreWebView2_3.
    return old_runtime() && IsEqualIID(iid, IID_ICoreWebView2_4);
}

} // namespace standin
