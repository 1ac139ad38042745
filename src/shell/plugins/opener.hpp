#pragma once

#include "shell/plugin.hpp"

namespace shell::plugins {

/// Opens URLs with the desktop's default handler for their scheme.
class Opener final : public Plugin {
public:
    std::string_view key() const override { return "opener"; }
};

} // namespace shell::plugins
