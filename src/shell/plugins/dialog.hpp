#pragma once

#include "shell/plugin.hpp"

namespace shell::plugins {

/// Native message dialogs.
class Dialog final : public Plugin {
public:
    std::string_view key() const override { return "dialog"; }
};

} // namespace shell::plugins
