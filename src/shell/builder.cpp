#include "shell/builder.hpp"

#include "shell/detail/app_core.hpp"
#include "shell/detail/app_state.hpp"

namespace shell {

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
    m_plugins.push_back(std::move(plugin));
    return *this;
}

Builder& Builder::setup(SetupHook hook) {
    m_setup = std::move(hook);
    return *this;
}

Builder& Builder::later_start(SetupHook hook) {
    m_later_start = std::move(hook);
    return *this;
}

Result<App> Builder::build(Context context) && {
    auto core = std::make_shared<detail::AppCore>();
    core->context = std::move(context);
    core->plugins = std::move(m_plugins);
    auto state = std::make_unique<detail::AppState>(*core);
    state->setup = std::move(m_setup);
    state->later_start = std::move(m_later_start);
    auto native = detail::connect_native(*core, *state);
    if (!native) return native.error();
    state->native = std::move(native).value();
    core->native = state->native.get();
    core->dispatcher.attach(*state->native);
    // Two instances would share one web-view profile, which the engine does
    // not coordinate between processes: the first one opens the later
    // starts' windows instead.
    state->forwarded = detail::claim_native_instance(*state->native) == detail::Instance::forwarded;
    bool forwarded = state->forwarded;
    App app(std::move(core), std::move(state));
    if (!forwarded) app.add_commands();
    return app;
}

} // namespace shell
