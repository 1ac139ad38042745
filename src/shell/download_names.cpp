#include "shell/download_names.hpp"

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

// Controls, and the invisible characters that reorder or hide text: a name
// must show what it is ("\u202Efdp.exe" would read as "exe.pdf").
bool is_hidden_character(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

bool is_space(char32_t c) { return c == ' ' || c == 0xA0 || c == 0x3000; }

void trim_trailing_spaces(std::string& text) {
    static constexpr std::array<std::string_view, 3> spaces{" ", "\u00A0", "\u3000"};
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (std::string_view space : spaces) {
            if (text.ends_with(space)) {
                text.resize(text.size() - space.size());
                trimmed = true;
            }
        }
    }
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
    bool leading = true;
    for (std::size_t at = 0; at < suggested.size();) {
        Decoded next = decode(suggested, at);
        std::string_view bytes = suggested.substr(at, next.length == 0 ? 1 : next.length);
        at += bytes.size();
        bool replaced = next.length == 0 || is_hidden_character(next.code_point);
        // No hidden files: leading dots and spaces go.
        if (leading && !replaced && (next.code_point == '.' || is_space(next.code_point))) continue;
        leading = false;
        if (replaced)
            name += '_';
        else
            name.append(bytes);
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
