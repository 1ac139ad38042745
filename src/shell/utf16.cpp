#include "shell/utf16.hpp"

namespace shell {

// Built only where wide strings are UTF-16 (Windows).
static_assert(sizeof(wchar_t) == sizeof(char16_t));

namespace {

constexpr char32_t replacement = 0xFFFD;

void append_utf16(std::wstring& out, char32_t code_point) {
    if (code_point < 0x10000) {
        out += static_cast<wchar_t>(code_point);
        return;
    }
    code_point -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (code_point >> 10));
    out += static_cast<wchar_t>(0xDC00 + (code_point & 0x3FF));
}

void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

std::wstring widen(std::string_view text) {
    std::wstring wide;
    wide.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            wide += static_cast<wchar_t>(lead);
            ++at;
            continue;
        }
        // The sequence's length, and the range of its second byte that
        // leaves out overlong forms, surrogates and what lies past U+10FFFF.
        std::size_t length = 0;
        unsigned char second_low = 0x80;
        unsigned char second_high = 0xBF;
        char32_t code_point = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code_point = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code_point = lead & 0x0F;
            if (lead == 0xE0) second_low = 0xA0;
            if (lead == 0xED) second_high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code_point = lead & 0x07;
            if (lead == 0xF0) second_low = 0x90;
            if (lead == 0xF4) second_high = 0x8F;
        } else {
            wide += static_cast<wchar_t>(replacement);
            ++at;
            continue;
        }
        std::size_t used = 1;
        for (; used < length && at + used < text.size(); ++used) {
            auto next = static_cast<unsigned char>(text[at + used]);
            unsigned char low = used == 1 ? second_low : 0x80;
            unsigned char high = used == 1 ? second_high : 0xBF;
            if (next < low || next > high) break;
            code_point = (code_point << 6) | (next & 0x3F);
        }
        // A broken sequence is replaced as far as it went right.
        if (used < length) code_point = replacement;
        append_utf16(wide, code_point);
        at += used;
    }
    return wide;
}

std::string narrow(std::wstring_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        auto unit = static_cast<char32_t>(static_cast<char16_t>(text[at]));
        if (is_high_surrogate(unit) && at + 1 < text.size() && is_low_surrogate(static_cast<char16_t>(text[at + 1]))) {
            auto low = static_cast<char32_t>(static_cast<char16_t>(text[++at]));
            append_utf8(utf8, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else {
            append_utf8(utf8, is_high_surrogate(unit) || is_low_surrogate(unit) ? replacement : unit);
        }
    }
    return utf8;
}

} // namespace shell
