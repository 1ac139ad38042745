#pragma once

#include "shell/app.hpp"

namespace shell {

/// Collects the plugins and the setup hook, then builds the application
/// from a context. UI thread only: the thread that builds is the UI thread.
class Builder {
public:
    Builder& plugin(std::unique_ptr<Plugin> plugin);
    Builder& setup(SetupHook hook);
    /// What a later start of the application does in this process, which it
    /// hands over to while this one runs (the profile has one process).
    Builder& later_start(SetupHook hook);

    /// Connects to the windowing system and claims the context's identifier
    /// for the user's session. Fails with kind display when the windowing
    /// system cannot be reached.
    Result<App> build(Context context) &&;

private:
    std::vector<std::unique_ptr<Plugin>> m_plugins;
    SetupHook m_setup;
    SetupHook m_later_start;
};

} // namespace shell
