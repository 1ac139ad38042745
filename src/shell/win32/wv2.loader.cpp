#include "shell/win32/wv2.loader.hpp"

#include "shell/utf16.hpp"
#include "shell/win32/win32.handles.hpp"
#include "shell/win32/win32.text.hpp"

#include <string>

namespace shell::wv2 {
namespace {

template <typename Function>
Function symbol(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

Result<Loader> load() {
    // By its full path beside the executable, so no other folder can supply it.
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return Error{ErrorKind::window, win32::system_message(GetLastError())};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    path.resize(path.find_last_of(L'\\') + 1);
    path += L"WebView2Loader.dll";
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        return Error{ErrorKind::window, "cannot load " + narrow(path) + ": " + win32::system_message(GetLastError())};
    Loader loaded;
    loaded.create_environment = symbol<decltype(loaded.create_environment)>(module, "CreateCoreWebView2EnvironmentWithOptions");
    loaded.runtime_version = symbol<decltype(loaded.runtime_version)>(module, "GetAvailableCoreWebView2BrowserVersionString");
    if (!loaded.create_environment || !loaded.runtime_version)
        return Error{ErrorKind::window, narrow(path) + " lacks the loader's functions"};
    return loaded;
}

} // namespace

Result<const Loader*> loader() {
    // Kept for the process: the runtime's code comes from it.
    static const Result<Loader> loaded = load();
    if (!loaded) return loaded.error();
    return &loaded.value();
}

std::optional<std::wstring> installed_runtime(const Loader& loader) {
    LPWSTR version = nullptr;
    HRESULT hr = loader.runtime_version(nullptr, &version);
    win32::TaskString owned(version);
    if (FAILED(hr) || !version) return std::nullopt;
    return std::wstring(version);
}

} // namespace shell::wv2
