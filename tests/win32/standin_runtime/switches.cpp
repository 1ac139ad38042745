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

bool old_runtime() { return variable(L"ORVELA_STANDIN_VERSION") == L"old"; }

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
const wchar_t* browser_version() { return old_runtime() ? L"89.0.774.77" : L"130.0.2849.80"; }

bool lacks_interface(REFIID iid) {
    // IDL: ICoreWebView2_4 is "A continuation of the ICoreWebView2_3 interface to support FrameCreated and
    // DownloadStarting events": a runtime from before it ends at ICoreWebView2_3, and has none of the later ones.
    static const IID* const later[] = {
        &IID_ICoreWebView2_4,  &IID_ICoreWebView2_5,  &IID_ICoreWebView2_6,  &IID_ICoreWebView2_7,
        &IID_ICoreWebView2_8,  &IID_ICoreWebView2_9,  &IID_ICoreWebView2_10, &IID_ICoreWebView2_11,
        &IID_ICoreWebView2_12, &IID_ICoreWebView2_13, &IID_ICoreWebView2_14, &IID_ICoreWebView2_15,
        &IID_ICoreWebView2_16, &IID_ICoreWebView2_17, &IID_ICoreWebView2_18, &IID_ICoreWebView2_19,
        &IID_ICoreWebView2_20, &IID_ICoreWebView2_21, &IID_ICoreWebView2_22, &IID_ICoreWebView2_23,
        &IID_ICoreWebView2_24, &IID_ICoreWebView2_25, &IID_ICoreWebView2_26, &IID_ICoreWebView2_27,
        &IID_ICoreWebView2_28,
    };
    if (!old_runtime()) return false;
    for (const IID* newer : later) {
        if (IsEqualIID(iid, *newer)) return true;
    }
    return false;
}

} // namespace standin
