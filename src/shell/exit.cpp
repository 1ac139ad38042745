#include "shell/exit.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace shell {

void write_report(std::string_view report) {
    std::string line(report);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void exit_with_report(std::string_view report) {
    write_report(report);
    exit_now(101);
}

void exit_now(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace shell
