#pragma once

#include "shell/plugin.hpp"
#include "shell/result.hpp"

#include <string>

namespace shell::plugins {

/// Opens URLs with the desktop's default handler for their scheme.
class Opener final : public Plugin {
public:
    std::string_view key() const override { return "opener"; }

    /// Hands `url` to the default application for its scheme; the URL goes
    /// to the application as one argument, never through a shell. Safe to
    /// call from any thread.
    Result<void> open_url(const std::string& url) const;
};

} // namespace shell::plugins
