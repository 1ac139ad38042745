#include "shell/context.hpp"
#include "shell/page_script.hpp"
#include "shell/plugin.hpp"

#include <gtest/gtest.h>

namespace {

// A facility whose page script is its key, or none.
class Facility final : public shell::Plugin {
public:
    Facility(std::string key, bool has_script) : m_key(std::move(key)), m_has_script(has_script) {}
    std::string_view key() const override { return m_key; }
    std::string page_script(const shell::BridgeNames& names) const override {
        return m_has_script ? m_key + "@" + names.page_global : "";
    }

private:
    std::string m_key;
    bool m_has_script;
};

} // namespace

TEST(PageScripts, TheBridgeComesFirstThenEachFacilitysInTheirOrder) {
    const shell::BridgeNames names{"orvela", "orvela-ipc", "__ORVELA_BRIDGE__"};
    std::vector<std::unique_ptr<shell::Plugin>> plugins;
    plugins.push_back(std::make_unique<Facility>("opener", true));
    plugins.push_back(std::make_unique<Facility>("quiet", false));
    plugins.push_back(std::make_unique<Facility>("dialog", true));

    auto scripts = shell::page_scripts(names, plugins);
    ASSERT_EQ(scripts.size(), 3u) << "a facility without a script adds none";
    // The bridge, bound to where pages find it and where it sends requests.
    EXPECT_TRUE(scripts[0].starts_with("(")) << scripts[0].substr(0, 80);
    EXPECT_NE(scripts[0].find(R"("global":"__ORVELA_BRIDGE__")"), std::string::npos);
    EXPECT_NE(scripts[0].find(R"("endpoint":"orvela-ipc://localhost/")"), std::string::npos);
    EXPECT_EQ(scripts[1], "opener@__ORVELA_BRIDGE__");
    EXPECT_EQ(scripts[2], "dialog@__ORVELA_BRIDGE__");

    EXPECT_EQ(shell::page_scripts(names, {}).size(), 1u) << "the bridge goes into every page";
}
