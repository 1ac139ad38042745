#pragma once

#include "shell/geometry.hpp"
#include "shell/result.hpp"
#include "shell/window_system.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The replies of the window, web-view and folder commands: what pages
// receive, built from what the window system says.
namespace shell::bridge {

/// {"width", "height"} in physical pixels: `size` in logical pixels times
/// `scale`, rounded.
nlohmann::json size_reply(Size size, double scale);
/// {"x", "y"} in physical pixels.
nlohmann::json position_reply(Point position, double scale);
/// A scale factor: a whole number where it is one.
nlohmann::json scale_reply(double scale);
/// {"name", "size", "position", "workArea", "scaleFactor"}, in the
/// monitor's physical pixels; null for no monitor.
nlohmann::json monitor_reply(const std::optional<Monitor>& monitor);

/// Looks up a user folder; nothing where the desktop sets none.
using FolderLookup = std::function<std::optional<std::string>(UserFolder)>;

/// The folder that pages name `name` ("download", "app_config", ...), with
/// `path` appended when it is not empty. The app_* folders are the program's
/// own, named by `identifier`, beneath the user's. Fails for a name that
/// names no folder, or one that the desktop does not set.
Result<std::string> resolve_directory(std::string_view name, const std::optional<std::string>& path,
                                      std::string_view identifier, const FolderLookup& lookup);

} // namespace shell::bridge
