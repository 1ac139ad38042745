#include "shell/download_names.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace shell {
namespace {

constexpr std::string_view fallback_name = "download";
constexpr std::size_t max_extension_bytes = 32;

// The code point of valid UTF-8 at `text[at]` and its length in bytes;
// length 0 where no valid sequence starts.
struct Decoded {
    char32_t code_point = 0;
    std::size_t length = 0;
};

Decoded decode(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
    std::uint8_t lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size()) return {};
    char32_t code_point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {};
        code_point = (code_point << 6) | (byte(i) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr std::array<char32_t, 5> smallest{0, 0, 0x80, 0x800, 0x10000};
    if (code_point < smallest[length] || (code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF)
        return {};
    return {code_point, length};
}

struct Range {
    char32_t first;
    char32_t last;
};

// Characters a name must not carry, as they would keep it from showing what
// it is ("\u202Efdp.exe" reads as "exe.pdf", "report.pdf\u2028.desktop"
// shows only its first line): controls, line and paragraph separators, the
// code points that render as nothing (tag characters among them), and
// characters that look like a slash or a backslash.
constexpr std::array<Range, 32> hidden_characters{{
    // Controls, U+0085 among them; line and paragraph separators; text direction.
    {0x0000, 0x001F},
    {0x007F, 0x009F},
    {0x2028, 0x2029},
    {0x202A, 0x202E},
    {0x2066, 0x2069},
    // What renders as nothing, the tag characters among it.
    {0x00AD, 0x00AD},
    {0x034F, 0x034F},
    {0x061C, 0x061C},
    {0x115F, 0x1160},
    {0x17B4, 0x17B5},
    {0x180B, 0x180F},
    {0x200B, 0x200F},
    {0x2060, 0x2065},
    {0x206A, 0x206F},
    {0x3164, 0x3164},
    {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF},
    {0xFFA0, 0xFFA0},
    {0xFFF0, 0xFFF8},
    {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A},
    {0xE0000, 0xE0FFF},
    // What looks like a slash or a backslash, the overlays that draw one
    // across the character before among them.
    {0x0337, 0x0338},
    {0x2044, 0x2044},
    {0x2215, 0x2216},
    {0x2571, 0x2572},
    {0x29F5, 0x29F5},
    {0x29F8, 0x29F9},
    {0x30CE, 0x30CE},
    {0xFE68, 0xFE68},
    {0xFF0F, 0xFF0F},
    {0xFF3C, 0xFF3C},
}};

bool is_hidden_character(char32_t c) {
    return std::any_of(hidden_characters.begin(), hidden_characters.end(),
                       [c](Range range) { return c >= range.first && c <= range.last; });
}

// Every space of Unicode's but U+0020, and the blanks that show as one: each
// becomes a plain space, so that a run of wide or odd spaces cannot push an
// ending out of view nor pass for something else.
constexpr std::array<Range, 7> other_spaces{{
    {0x00A0, 0x00A0},
    {0x1680, 0x1680},
    {0x2000, 0x200A},
    {0x202F, 0x202F},
    {0x205F, 0x205F},
    {0x2800, 0x2800},
    {0x3000, 0x3000},
}};

bool is_other_space(char32_t c) {
    return std::any_of(other_spaces.begin(), other_spaces.end(),
                       [c](Range range) { return c >= range.first && c <= range.last; });
}

void trim_trailing_spaces(std::string& text) {
    while (text.ends_with(' '))
        text.pop_back();
}

// Where the extension starts (its dot), or npos: at the last dot that is neither
// first nor last, taking ".tar" along with what follows it.
std::size_t extension_start(std::string_view name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::string_view::npos;
    constexpr std::string_view tar = ".tar";
    if (dot > tar.size() && name.substr(dot - tar.size(), tar.size()) == tar) return dot - tar.size();
    return dot;
}

// The longest prefix of valid UTF-8 `text` of at most `limit` bytes.
std::string_view cut_at_character(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<std::uint8_t>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

std::string clean_file_name(std::string_view suggested) {
    // Folders are dropped first: whatever stood before the last separator
    // names where the page wanted the file, not the file.
    if (std::size_t slash = suggested.find_last_of("/\\"); slash != std::string_view::npos)
        suggested.remove_prefix(slash + 1);

    std::string name;
    name.reserve(suggested.size());
    for (std::size_t at = 0; at < suggested.size();) {
        Decoded next = decode(suggested, at);
        std::string_view bytes = suggested.substr(at, next.length == 0 ? 1 : next.length);
        at += bytes.size();
        if (next.length == 0 || is_hidden_character(next.code_point)) {
            name += '_';
        } else if (next.code_point == ' ' || is_other_space(next.code_point)) {
            // No hidden files (leading spaces and dots go), and one space
            // between words.
            if (!name.empty() && !name.ends_with(' ')) name += ' ';
        } else if (next.code_point == '.' && name.empty()) {
            continue;
        } else {
            name.append(bytes);
        }
    }
    trim_trailing_spaces(name);
    if (name.empty()) return std::string(fallback_name);

    if (name.size() > max_file_name_bytes) {
        std::size_t dot = extension_start(name);
        std::string extension;
        if (dot != std::string::npos && name.size() - dot <= max_extension_bytes) extension = name.substr(dot);
        std::string stem(cut_at_character(name, max_file_name_bytes - extension.size()));
        trim_trailing_spaces(stem);
        name = stem.empty() ? std::string(fallback_name) + extension : stem + extension;
    }
    return name;
}

std::string numbered_name(std::string_view name, unsigned n) {
    if (n == 0) return std::string(name);
    std::size_t dot = extension_start(name);
    std::string_view stem = name.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
    std::string numbered(stem);
    numbered += " (" + std::to_string(n) + ")";
    numbered += extension;
    return numbered;
}

} // namespace shell
