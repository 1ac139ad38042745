// The user's folders, as the desktop names them.
#include "shell/detail/platform.hpp"

#include <glib.h>

namespace shell::detail {
namespace {

std::optional<std::string> special_dir(GUserDirectory which) {
    const char* path = g_get_user_special_dir(which);
    return path ? std::optional<std::string>(path) : std::nullopt;
}

} // namespace

std::optional<std::string> native_user_folder(UserFolder folder) {
    switch (folder) {
    case UserFolder::home: return g_get_home_dir();
    case UserFolder::data: return g_get_user_data_dir();
    case UserFolder::config: return g_get_user_config_dir();
    case UserFolder::cache: return g_get_user_cache_dir();
    case UserFolder::runtime: return g_get_user_runtime_dir();
    case UserFolder::temp: return g_get_tmp_dir();
    case UserFolder::desktop: return special_dir(G_USER_DIRECTORY_DESKTOP);
    case UserFolder::documents: return special_dir(G_USER_DIRECTORY_DOCUMENTS);
    case UserFolder::downloads: return special_dir(G_USER_DIRECTORY_DOWNLOAD);
    case UserFolder::music: return special_dir(G_USER_DIRECTORY_MUSIC);
    case UserFolder::pictures: return special_dir(G_USER_DIRECTORY_PICTURES);
    case UserFolder::public_share: return special_dir(G_USER_DIRECTORY_PUBLIC_SHARE);
    case UserFolder::templates: return special_dir(G_USER_DIRECTORY_TEMPLATES);
    case UserFolder::videos: return special_dir(G_USER_DIRECTORY_VIDEOS);
    }
    return std::nullopt;
}

} // namespace shell::detail
