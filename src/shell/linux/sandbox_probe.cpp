#include "shell/sandbox_probe.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <string_view>
#include <system_error>
#include <thread>

namespace shell {
namespace {

int try_sandbox_mounts(void* report) {
    // A slave of the parent's mounts, so that nothing made here leaks back.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_SLAVE, nullptr) != 0) _exit(1);
    if (mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) _exit(1);
    const char done = 1;
    (void)!write(*static_cast<int*>(report), &done, 1);
    _exit(0);
}

// The longest name the engine gives a proxy socket in the runtime folder.
constexpr std::string_view longest_proxy_socket = "/webkitgtk/a11y-proxy-XXXXXX";

void reap(pid_t child) {
    while (waitpid(child, nullptr, __WALL) < 0 && errno == EINTR) {
    }
}

} // namespace

bool sandbox_sockets_reachable(std::string_view runtime_dir, std::string_view wayland_display) {
    // The path and its terminating NUL.
    if (runtime_dir.size() + longest_proxy_socket.size() >= sizeof(sockaddr_un::sun_path)) return false;
    return wayland_display.find('/') == std::string_view::npos;
}

bool can_sandbox_web_processes(std::initializer_list<const char*> programs, std::string_view runtime_dir,
                               std::string_view wayland_display) {
    for (const char* program : programs)
        if (access(program, X_OK) != 0) return false;
    if (!sandbox_sockets_reachable(runtime_dir, wayland_display)) return false;

    std::array<int, 2> report{};
    if (pipe2(report.data(), O_CLOEXEC) != 0) return false;
    int flags = CLONE_NEWNS | CLONE_NEWPID | CLONE_NEWIPC | CLONE_NEWUTS | SIGCHLD;
    if (getuid() != 0) flags |= CLONE_NEWUSER;
    // The child shares our memory and we sleep until it is done with it, so
    // nothing is copied; it only makes system calls, on a stack of its own.
    alignas(16) std::array<char, std::size_t{16} * 1024> stack{};
    pid_t child = clone(try_sandbox_mounts, stack.data() + stack.size(), flags | CLONE_VM | CLONE_VFORK, &report[1]);
    close(report[1]);
    bool built = false;
    if (child > 0) {
        // Its report is written, or its end of the pipe about to close.
        char byte = 0;
        built = read(report[0], &byte, 1) == 1;
        // Tearing its namespaces down can take many milliseconds: not on the
        // way to the first window.
        try {
            std::thread(reap, child).detach();
        } catch (const std::system_error&) {
            reap(child);
        }
    }
    close(report[0]);
    return built;
}

} // namespace shell
