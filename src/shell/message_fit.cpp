#include "shell/message_fit.hpp"

#include <algorithm>
#include <cstdint>

namespace shell {
namespace {

// Past these a wrapping label takes longer than a glance to measure, and the
// message is far taller than any screen anyway.
constexpr std::size_t label_lines = 400;
constexpr std::size_t label_bytes = std::size_t{16} << 10;

// The length of the UTF-8 sequence that `lead` begins, or 1 for a byte that
// begins none, so that a cut never splits a character.
std::size_t sequence_length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    std::size_t length = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
    if (at + length > text.size()) return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<std::uint8_t>(text[at + i]) & 0xC0) != 0x80) return 1;
    return length;
}

char32_t code_point(std::string_view text, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<std::uint8_t>(text[at + i])); };
    switch (length) {
    case 2: return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3: return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    case 4: return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    default: return byte(0);
    }
}

// East Asian wide and full-width characters take two columns.
std::size_t columns_of(char32_t c) {
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                      (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || c >= 0x20000;
    if (wide) return 2;
    return c == U'\t' ? 4 : 1;
}

// Rows that `line` (no line feed) takes once wrapped at `columns`.
std::size_t rows_of(std::string_view line, std::size_t columns) {
    std::size_t used = 0;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t length = sequence_length(line, at);
        used += columns_of(code_point(line, at, length));
        at += length;
    }
    return std::max<std::size_t>(1, (used + columns - 1) / columns);
}

// The end of the longest beginning of `line` that `rows` rows hold.
std::size_t prefix_within(std::string_view line, std::size_t rows, std::size_t columns) {
    const std::size_t budget = rows * columns;
    std::size_t used = 0;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t length = sequence_length(line, at);
        const std::size_t width = columns_of(code_point(line, at, length));
        if (used + width > budget) break;
        used += width;
        at += length;
    }
    return at;
}

// Where `message` must be cut to fit `rows`, or npos when it fits whole.
// Stops reading once past the room, so a huge message costs only its kept part.
std::size_t cut_within(std::string_view message, std::size_t rows, std::size_t columns) {
    std::size_t used = 0;
    for (std::size_t start = 0;;) {
        const std::size_t feed = message.find('\n', start);
        const std::string_view line =
            message.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
        const std::size_t line_rows = rows_of(line.substr(0, std::min(line.size(), (rows + 1) * columns * 4)), columns);
        if (used + line_rows > rows) {
            if (line_rows <= rows) return start;
            return start + prefix_within(line, rows - used, columns);
        }
        used += line_rows;
        if (feed == std::string_view::npos) return std::string_view::npos;
        start = feed + 1;
    }
}

} // namespace

std::string fit_message(std::string_view message, TextRoom room) {
    const std::size_t columns = std::max<std::size_t>(1, room.columns);
    if (cut_within(message, room.rows, columns) == std::string_view::npos) return std::string(message);
    const std::size_t mark_rows = 1 + rows_of(shortened_mark.substr(shortened_mark.find('\n') + 1), columns);
    std::size_t cut = 0;
    if (room.rows > mark_rows) {
        cut = cut_within(message, room.rows - mark_rows, columns);
        if (cut == std::string_view::npos) cut = message.size();
    }
    std::string shortened(message.substr(0, cut));
    shortened += shortened_mark;
    return shortened;
}

std::string cut_long_line(std::string_view message) {
    std::size_t in_line = 0;
    for (std::size_t at = 0; at < message.size();) {
        if (message[at] == '\n') {
            in_line = 0;
            ++at;
            continue;
        }
        if (in_line == longest_line) {
            std::string shortened(message.substr(0, at));
            shortened += shortened_mark;
            return shortened;
        }
        ++in_line;
        at += sequence_length(message, at);
    }
    return std::string(message);
}

bool lays_out_at_once(std::string_view message) {
    return message.size() <= label_bytes &&
           static_cast<std::size_t>(std::count(message.begin(), message.end(), '\n')) < label_lines;
}

} // namespace shell
