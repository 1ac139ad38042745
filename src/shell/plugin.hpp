#pragma once

#include <string_view>

namespace shell {

/// A named facility registered with the builder. Plugins are immutable once
/// the application is built, so they may be reached from any thread.
class Plugin {
public:
    virtual ~Plugin() = default;
    virtual std::string_view key() const = 0;
};

} // namespace shell
