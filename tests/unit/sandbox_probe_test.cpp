#include "shell/sandbox_probe.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// A socket path takes at most 107 bytes; the longest the proxy makes is the
// runtime folder followed by 28 more. The display's socket must be a name in
// the runtime folder, the only place the launcher looks.
TEST(SandboxProbe, SocketsReachableFromShortRuntimeFoldersAndDisplayNamesOnly) {
    struct {
        std::string runtime_dir;
        std::string wayland_display;
        bool reachable;
    } cases[] = {
        {"/run/user/1000", "", true}, // not on Wayland
        {"/run/user/1000", "wayland-0", true},
        {"/" + std::string(78, 'r'), "", true},  // 79 + 28 = 107
        {"/" + std::string(79, 'r'), "", false}, // 108: the proxy cannot listen there
        {"/" + std::string(300, 'r'), "wayland-0", false},
        {"/run/user/1000", "/tmp/weston/wayland-1", false},
        {"/run/user/1000", "sub/wayland-1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::sandbox_sockets_reachable(c.runtime_dir, c.wayland_display), c.reachable)
            << c.runtime_dir.size() << " bytes, display \"" << c.wayland_display << '"';
}

TEST(SandboxProbe, NoSandboxWithoutItsProgramsOrItsSockets) {
    EXPECT_FALSE(shell::can_sandbox_web_processes({"/nonexistent/bwrap"}, "/run/user/1000", ""));
    EXPECT_FALSE(shell::can_sandbox_web_processes({"/bin/sh"}, "/" + std::string(79, 'r'), ""));
    EXPECT_FALSE(shell::can_sandbox_web_processes({"/bin/sh"}, "/run/user/1000", "/tmp/wayland-1"));
}

} // namespace
