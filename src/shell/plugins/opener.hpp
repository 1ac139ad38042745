#pragma once

#include "shell/plugin.hpp"
#include "shell/result.hpp"

#include <string>

namespace shell::plugins {

/// Opens URLs with the desktop's default handler for their scheme.
class Opener final : public Plugin {
public:
    std::string_view key() const override { return "opener"; }
    /// Sends links that ask for a new window to the default handler.
    std::string page_script(const BridgeNames& names) const override;
    /// open_url, checked against the opener's URL scope, and
    /// reveal_item_in_dir.
    void add_commands(bridge::CommandTable& table, const AppHandle& app) const override;

    /// Hands `url` to the default application for its scheme; the URL goes
    /// to the application as one argument, never through a shell. Safe to
    /// call from any thread.
    Result<void> open_url(const AppHandle& app, const std::string& url) const;
};

} // namespace shell::plugins
