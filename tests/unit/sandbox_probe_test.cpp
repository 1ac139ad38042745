#include "shell/sandbox_probe.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// A socket path takes at most 107 bytes; the longest the proxy makes is the
// runtime folder followed by 28 more.
TEST(SandboxProbe, BusProxySocketsFitUnderShortRuntimeFoldersOnly) {
    struct {
        std::string runtime_dir;
        bool fits;
    } cases[] = {
        {"/run/user/1000", true},
        {"/" + std::string(78, 'r'), true},  // 79 + 28 = 107
        {"/" + std::string(79, 'r'), false}, // 108: the proxy cannot listen there
        {"/" + std::string(300, 'r'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::bus_proxy_sockets_fit(c.runtime_dir), c.fits) << c.runtime_dir.size() << " bytes";
}

TEST(SandboxProbe, NoSandboxWithoutItsProgramsOrWithALongRuntimeFolder) {
    EXPECT_FALSE(shell::can_sandbox_web_processes({"/nonexistent/bwrap"}, "/run/user/1000"));
    EXPECT_FALSE(shell::can_sandbox_web_processes({"/bin/sh"}, "/" + std::string(79, 'r')));
}

} // namespace
