/*
 * Turns logical geometry into the JSON that pages receive, and folder names into paths. Sizes and
 * positions go through one rounding helper, and a monitor's reply is assembled from the smaller
 * replies with that monitor's own scale. Folder names are matched against a fixed table, whose row
 * says which user folder to ask for and what to append to it; the caller supplies the lookup that
 * finds the folder itself.
 */
#include "shell/bridge/window_replies.hpp"

#include <cmath>

namespace shell::bridge {
namespace {

using nlohmann::json;

// Halves round away from zero: 5 at scale 1.5 is 7.5 and gives 8, and -5 gives -8.
int physical(int logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }

// A folder as pages name it: one of the user's, or the program's own beneath
// one of them.
struct NamedFolder {
    std::string_view name;
    UserFolder folder;
    bool in_app = false;
    std::string_view below; ///< beneath the program's own folder
};

// Several names may share one user folder: data and local_data give the same path. Each name must
// stay unique, as the search would keep the last match.
constexpr NamedFolder named_folders[] = {
    {"home", UserFolder::home, false, ""},
    {"data", UserFolder::data, false, ""},
    {"local_data", UserFolder::data, false, ""},
    {"config", UserFolder::config, false, ""},
    {"cache", UserFolder::cache, false, ""},
    {"runtime", UserFolder::runtime, false, ""},
    {"temp", UserFolder::temp, false, ""},
    {"desktop", UserFolder::desktop, false, ""},
    {"document", UserFolder::documents, false, ""},
    {"download", UserFolder::downloads, false, ""},
    {"audio", UserFolder::music, false, ""},
    {"picture", UserFolder::pictures, false, ""},
    {"public", UserFolder::public_share, false, ""},
    {"template", UserFolder::templates, false, ""},
    {"video", UserFolder::videos, false, ""},
    {"app_data", UserFolder::data, true, ""},
    {"app_local_data", UserFolder::data, true, ""},
    {"app_config", UserFolder::config, true, ""},
    {"app_cache", UserFolder::cache, true, ""},
    {"app_log", UserFolder::data, true, "logs"},
};

} // namespace

json size_reply(Size size, double scale) {
    return {{"width", physical(size.width, scale)}, {"height", physical(size.height, scale)}};
}

json position_reply(Point position, double scale) {
    return {{"x", physical(position.x, scale)}, {"y", physical(position.y, scale)}};
}

json scale_reply(double scale) {
    // A double would be written as 2.0; the cast makes it 2, while 1.25 has a fraction and stays a
    // double.
    if (double whole; std::modf(scale, &whole) == 0.0) return static_cast<int>(whole);
    return scale;
}

json monitor_reply(const std::optional<shell::Monitor>& monitor) {
    if (!monitor) return nullptr;
    const Rect& bounds = monitor->bounds;
    const Rect& work = monitor->work_area;
    double scale = monitor->scale;
    return {{"name", monitor->name ? json(*monitor->name) : json(nullptr)},
            {"size", size_reply({bounds.width, bounds.height}, scale)},
            {"position", position_reply({bounds.x, bounds.y}, scale)},
            {"workArea",
             {{"size", size_reply({work.width, work.height}, scale)},
              {"position", position_reply({work.x, work.y}, scale)}}},
            {"scaleFactor", scale_reply(scale)}};
}

Result<std::string> resolve_directory(std::string_view name, const std::optional<std::string>& path,
                                      std::string_view identifier, const FolderLookup& lookup) {
    const NamedFolder* named = nullptr;
    for (const auto& candidate : named_folders) {
        if (candidate.name == name) named = &candidate;
    }
    if (!named) return Error{ErrorKind::file, "unknown directory `" + std::string(name) + "`"};
    auto base = lookup(named->folder);
    // An empty folder counts as unset, since joining onto it would give a path that starts at the
    // root.
    if (!base || base->empty())
        return Error{ErrorKind::file, "the directory `" + std::string(name) + "` is not set for this user"};
    std::string dir = std::move(*base);
    // The order of these steps is the order of the path: with data at /home/u/data and identifier
    // demo, app_log with path a.txt gives /home/u/data/demo/logs/a.txt.
    if (named->in_app) (dir += '/') += identifier;
    if (!named->below.empty()) (dir += '/') += named->below;
    if (path && !path->empty()) (dir += '/') += *path;
    return dir;
}

} // namespace shell::bridge
