// The runtime the stand-in is: the current one, or the one that
// $ORVELA_STANDIN_VERSION names.
#include "runtime.hpp"

#include <cwchar>

namespace standin {
namespace {

constexpr wchar_t current_version[] = L"130.0.2849.80";
// Where the stand-in draws the line between an old runtime and the current
// one: from this major version its web view is ICoreWebView2_22 (the filters
// with request source kinds); before it, ICoreWebView2 to ICoreWebView2_4.
constexpr long first_with_22 = 128;

} // namespace

const wchar_t* browser_version() {
    static wchar_t named[64];
    DWORD length = GetEnvironmentVariableW(L"ORVELA_STANDIN_VERSION", named, 64);
    return length == 0 || length >= 64 ? current_version : named;
}

int newest_web_view() { return std::wcstol(browser_version(), nullptr, 10) >= first_with_22 ? 22 : 4; }

} // namespace standin
