#pragma once

#include <string>
#include <string_view>

namespace shell {

class AppHandle;
struct BridgeNames;

namespace bridge {
class CommandTable;
} // namespace bridge

/// A named facility registered with the builder. Plugins are immutable once
/// the application is built, so they may be reached from any thread.
class Plugin {
public:
    virtual ~Plugin() = default;
    virtual std::string_view key() const = 0;

    /// Script added to every page of every web view, or empty. `names`
    /// says where pages find the bridge.
    virtual std::string page_script(const BridgeNames&) const { return {}; }

    /// Adds the facility's commands that pages may ask for through the
    /// bridge; the permission set decides who may.
    virtual void add_commands(bridge::CommandTable&, const AppHandle&) const {}
};

} // namespace shell
