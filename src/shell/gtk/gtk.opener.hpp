#pragma once

#include <functional>
#include <optional>
#include <string>

namespace shell::gtk {

/// Shows the file or folder at absolute `path` in the file manager, with it
/// selected where the file manager can, else opens its folder. `done` runs
/// once, on the UI thread, with the reason it failed or nullopt. UI thread.
void reveal_item(const std::string& path, std::function<void(std::optional<std::string> failure)> done);

} // namespace shell::gtk
