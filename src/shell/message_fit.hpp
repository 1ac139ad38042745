#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How much of a message a dialog shows. Plain text in, plain text out; the
// backends measure their fonts and work areas, this decides where to cut.
namespace shell {

/// Room for text: rows of it, each as wide as `columns` narrow characters
/// (a wide one, as in Chinese, takes two).
struct TextRoom {
    std::size_t rows = 0;
    std::size_t columns = 0;
};

/// Ends a shortened message: what follows the kept part.
inline constexpr std::string_view shortened_mark = "…\n（内容过长，其余部分未显示）";

/// `message` unchanged when it fits `room`; otherwise its beginning, cut at
/// the end of a line (inside a line only when that line alone is taller than
/// the room, and then between characters), followed by shortened_mark, all
/// within the room.
std::string fit_message(std::string_view message, TextRoom room);

/// The most characters of one line that a text layout takes: past this the
/// positions of its glyphs overflow before the line is wrapped.
inline constexpr std::size_t longest_line = std::size_t{1} << 16;

/// `message` unchanged when no line of it is longer than longest_line;
/// otherwise cut after that many characters of the first such line, followed
/// by shortened_mark.
std::string cut_long_line(std::string_view message);

/// Whether a wrapping label lays `message` out in a moment: few lines and
/// few bytes. Its cost grows faster than the text, so a longer one needs a
/// view that lays out only what it shows.
bool lays_out_at_once(std::string_view message);

} // namespace shell
