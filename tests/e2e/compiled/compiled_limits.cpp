// The limits the client is built with, as text in this object file, for the
// end-to-end tests to read instead of restating them (read_limits.cmake).
// Never linked; nothing calls it.
#include "main/update_limits.hpp"
#include "main/update_redirect.hpp"
#include "shell/bridge/dispatch.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvela::e2e {

struct LimitLine {
    char text[64];
};

// "\0orvela-limit NAME=VALUE\0...": the NULs keep each line apart from
// whatever bytes lie around it.
constexpr LimitLine limit_line(std::string_view name, std::uint64_t value) noexcept {
    LimitLine line{};
    std::size_t at = 1;
    for (char c : std::string_view{"orvela-limit "}) line.text[at++] = c;
    for (char c : name) line.text[at++] = c;
    line.text[at++] = '=';
    char digits[20]{};
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count != 0) line.text[at++] = digits[--count];
    return line;
}

constexpr auto phase = std::chrono::duration_cast<std::chrono::seconds>(update_check_limits.phase);
static_assert(phase == update_check_limits.phase, "the tests count whole seconds");
constexpr auto phase_seconds = static_cast<std::uint64_t>(phase.count());

// constinit: the text must be in the object's bytes, not made when a program starts.
extern constinit const LimitLine compiled_limits[] = {
    limit_line("update_reply_bytes", update_check_limits.reply_bytes),
    limit_line("update_phase_seconds", phase_seconds),
    limit_line("update_redirects", static_cast<std::uint64_t>(max_update_redirects)),
    limit_line("bridge_body_bytes", shell::bridge::max_body_size),
};

} // namespace orvela::e2e
