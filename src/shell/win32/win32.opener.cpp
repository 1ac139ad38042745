#include "shell/detail/platform.hpp"
#include "shell/utf16.hpp"
#include "shell/win32/win32.handles.hpp"
#include "shell/win32/win32.text.hpp"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstdint>

namespace shell::detail {

Result<void> open_native_url(NativeApp&, const std::string& url) {
    // The shell may hand the URL to extensions that need COM in a
    // single-threaded apartment; callers come from any thread (a dialog's
    // answer arrives on one without COM), and the UI thread's apartment nests.
    auto apartment = win32::ComApartment::enter();
    if (!apartment) return Error{ErrorKind::open, "cannot open " + url + ": " + apartment.error().message};
    // The URL is the one thing handed over: no command line is built.
    std::wstring target = widen(url);
    auto code = reinterpret_cast<std::intptr_t>(
        ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // Values up to 32 are errors, in GetLastError's words.
    if (code > 32) return {};
    return Error{ErrorKind::open, "cannot open " + url + ": " + win32::system_message(GetLastError())};
}

void reveal_native_item(NativeApp&, const std::string& path, bridge::Responder responder) {
    PIDLIST_ABSOLUTE item = ILCreateFromPathW(widen(path).c_str());
    if (!item) return responder.reject("cannot reveal the item: no such file or folder");
    HRESULT hr = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    ILFree(item);
    if (FAILED(hr)) return responder.reject("cannot reveal the item: " + win32::system_message(static_cast<DWORD>(hr)));
    responder.resolve(nullptr);
}

} // namespace shell::detail
