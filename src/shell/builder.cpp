#include "shell/builder.hpp"

namespace shell {

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
    m_plugins.push_back(std::move(plugin));
    return *this;
}

Builder& Builder::setup(SetupHook hook) {
    m_setup = std::move(hook);
    return *this;
}

} // namespace shell
