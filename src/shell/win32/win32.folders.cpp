#include "shell/win32/win32.folders.hpp"

#include "shell/detail/platform.hpp"
#include "shell/utf16.hpp"
#include "shell/win32/win32.handles.hpp"
#include "shell/win32/win32.text.hpp"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <optional>

namespace shell::win32 {
namespace {

std::optional<std::wstring> known_folder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
    // Ours to free whether the call succeeded or not.
    TaskString owned(path);
    if (FAILED(hr) || !path) return std::nullopt;
    return std::wstring(path);
}

} // namespace

Result<std::wstring> profile_folder(const std::string& identifier) {
    auto base = known_folder(FOLDERID_LocalAppData);
    if (!base) return Error{ErrorKind::file, "the user has no local application data folder"};
    std::wstring folder = *base + L"\\" + widen(identifier);
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return Error{ErrorKind::file, "cannot make " + narrow(folder) + ": " + system_message(GetLastError())};
    return folder;
}

} // namespace shell::win32

namespace shell::detail {

std::optional<std::string> native_user_folder(UserFolder folder) {
    const KNOWNFOLDERID* id = nullptr;
    switch (folder) {
    case UserFolder::home: id = &FOLDERID_Profile; break;
    case UserFolder::data:
    case UserFolder::config: id = &FOLDERID_RoamingAppData; break;
    case UserFolder::cache: id = &FOLDERID_LocalAppData; break;
    case UserFolder::desktop: id = &FOLDERID_Desktop; break;
    case UserFolder::documents: id = &FOLDERID_Documents; break;
    case UserFolder::downloads: id = &FOLDERID_Downloads; break;
    case UserFolder::music: id = &FOLDERID_Music; break;
    case UserFolder::pictures: id = &FOLDERID_Pictures; break;
    case UserFolder::public_share: id = &FOLDERID_Public; break;
    case UserFolder::templates: id = &FOLDERID_Templates; break;
    case UserFolder::videos: id = &FOLDERID_Videos; break;
    case UserFolder::temp: {
        wchar_t temp[MAX_PATH + 1];
        DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        if (length == 0 || length > MAX_PATH) return std::nullopt;
        // Without the trailing separator, as the other folders come.
        return narrow(std::wstring_view(temp, length - 1));
    }
    case UserFolder::runtime: return std::nullopt; // Windows has none
    }
    if (!id) return std::nullopt;
    auto path = win32::known_folder(*id);
    if (!path) return std::nullopt;
    return narrow(*path);
}

} // namespace shell::detail
