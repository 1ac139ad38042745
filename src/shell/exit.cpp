#include "shell/exit.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace shell {

void exit_with_report(std::string_view report) {
    std::string line(report);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    exit_now(101);
}

void exit_now(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace shell
