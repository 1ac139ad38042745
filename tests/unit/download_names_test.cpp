/*
 * Checks that a suggested download name is reduced to a plain, visible file name, that long names
 * are cut to a byte limit, and that a counter lands before the extension. Two hand-written tables
 * pin the result for whole names, while a table of code point ranges drives a generated check at
 * the edges of each range. That check encodes a code point as UTF-8, puts it between two letters,
 * cleans the name and compares it with what the range table predicts. The range table states the
 * expected rules a second time, so a rule changed in the cleaner has to be changed here as well.
 */
#include "shell/download_names.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// The rows fix how the rules combine. What follows the last slash or backslash counts, so
// "reports/" leaves nothing and falls back to "download". Leading dots and blanks are dropped
// together, so ". . .profile" gives "profile", but a replaced control stands as a visible
// character: "\x01.bashrc" keeps its dot behind the underscore.
TEST(CleanFileName, LeavesAPlainNameThatShowsWhatItIs) {
    struct {
        // Read up to its zero terminator, so a name holding U+0000 cannot be written in this
        // table; the range test further down builds one as a std::string.
        const char* suggested;
        const char* expected;
    } cases[] = {
        {"报告.csv", "报告.csv"},
        {"R&D summary (final).xlsx", "R&D summary (final).xlsx"},
        // Folders, whichever way they are written.
        {"../../.bashrc", "bashrc"},
        {"/etc/passwd", "passwd"},
        {"..\\..\\AppData\\evil.bat", "evil.bat"},
        {"reports/", "download"},
        // No hidden files.
        {".bashrc", "bashrc"},
        {". . .profile", "profile"},
        {"\u3000\u00A0报告.csv", "报告.csv"},
        // Nothing left.
        {"", "download"},
        {".", "download"},
        {"..", "download"},
        {"...", "download"},
        {"   ", "download"},
        // Controls and characters that hide or reorder text become visible.
        {"line\nbreak.txt", "line_break.txt"},
        {"bell\x07\x7f.txt", "bell__.txt"},
        {"\x01.bashrc", "_.bashrc"},
        {"c1\xC2\x85.txt", "c1_.txt"},
        {"invoice\u202Efdp.exe", "invoice_fdp.exe"},
        {"zero\u200Bwidth.txt", "zero_width.txt"},
        {"bom\uFEFF.txt", "bom_.txt"},
        // Bytes that are not UTF-8, one "_" each.
        {"bad\xFF\xFE.txt", "bad__.txt"},
        {"overlong\xC0\xAF.txt", "overlong__.txt"},
        {"surrogate\xED\xA0\x80.txt", "surrogate___.txt"},
        {"cut\xE6\x8A", "cut__"},
        // Spaces inside stay, one for a run; at the end they go.
        {"  a b  .txt  ", "a b .txt"},
        {"报告\u3000", "报告"},
        {"\u2800\u1680报告.csv", "报告.csv"},
        {"report.pdf\u2003\u2003\u2003\u2003\u2003.desktop", "report.pdf .desktop"},
        {"a \u00A0\u202F\u3000b.txt", "a b.txt"},
        {"a_ _b.txt", "a_ _b.txt"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
    for (const auto& c : cases)
        EXPECT_EQ(shell::clean_file_name(c.suggested), c.expected) << "suggested: " << c.suggested;
}

// Each would keep the name from showing its real ending or its real folder.
TEST(CleanFileName, ReplacesCharactersThatHideOrFakeWhatANameIs) {
    // Replacement gives one underscore per character, not per run: three U+2028 become "___",
    // whereas a run of blanks shrinks to a single space.
    struct {
        const char* suggested;
        const char* expected;
    } cases[] = {
        // Line and paragraph separators push the real ending out of view.
        {"report.pdf\u2028\u2028\u2028.desktop", "report.pdf___.desktop"},
        {"report.pdf\u2029.sh", "report.pdf_.sh"},
        {"next\u0085line.txt", "next_line.txt"},
        // Characters that render as nothing.
        {"soft\u00ADhyphen.txt", "soft_hyphen.txt"},
        {"cgj\u034F.txt", "cgj_.txt"},
        {"alm\u061C.txt", "alm_.txt"},
        {"\u115F\u1160hangul.txt", "__hangul.txt"},
        {"khmer\u17B4\u17B5.txt", "khmer__.txt"},
        {"mongolian\u180B\u180F.txt", "mongolian__.txt"},
        {"joiner\u200D.txt", "joiner_.txt"},
        {"word\u2060\u206Fjoiner.txt", "word__joiner.txt"},
        {"filler\u3164\uFFA0.txt", "filler__.txt"},
        {"vs\uFE00\uFE0F.txt", "vs__.txt"},
        {"reserved\uFFF0\uFFF8.txt", "reserved__.txt"},
        {"shorthand\U0001BCA0\U0001BCA3.txt", "shorthand__.txt"},
        {"music\U0001D173\U0001D17A.txt", "music__.txt"},
        // Tag characters, and the rest of their block.
        {"report.pdf\U000E0001\U000E0065\U000E007F.exe", "report.pdf___.exe"},
        {"vs\U000E0100\U000E0FFF.txt", "vs__.txt"},
        // Slashes in looks only: no folder, and none pretended.
        {"home\u2215user\u2044docs\u29F8x\uFF0Freport.pdf", "home_user_docs_x_report.pdf"},
        // Their neighbours stay.
        {"\u00AC\u00AE\u2027\u2030\u2043\u2045\u2214\u2217\u3163\uFF0E\uFFF9.txt",
         "\u00AC\u00AE\u2027\u2030\u2043\u2045\u2214\u2217\u3163\uFF0E\uFFF9.txt"},
        {"\U0001D172\U0001D17B\U000E1000.txt", "\U0001D172\U0001D17B\U000E1000.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::clean_file_name(c.suggested), c.expected) << "suggested: " << c.suggested;
}

namespace {

// The value space means an ordinary U+0020 in the result, whichever blank went in. It holds for a
// blank between visible characters; at either end of a name blanks are removed instead.
enum class Becomes { kept, underscore, space };

// Both ends are inclusive, so a single code point is written with first equal to last.
struct CodeRange {
    char32_t first;
    char32_t last;
    Becomes becomes;
};

// What the cleaner does to each range it does not keep as it is; every
// other code point stays.
constexpr CodeRange changed_ranges[] = {
    // Controls, separators and text direction.
    {0x0000, 0x001F, Becomes::underscore},
    {0x007F, 0x009F, Becomes::underscore},
    {0x2028, 0x2029, Becomes::underscore},
    {0x202A, 0x202E, Becomes::underscore},
    {0x2066, 0x2069, Becomes::underscore},
    // What renders as nothing.
    {0x00AD, 0x00AD, Becomes::underscore},
    {0x034F, 0x034F, Becomes::underscore},
    {0x061C, 0x061C, Becomes::underscore},
    {0x115F, 0x1160, Becomes::underscore},
    {0x17B4, 0x17B5, Becomes::underscore},
    {0x180B, 0x180F, Becomes::underscore},
    {0x200B, 0x200F, Becomes::underscore},
    {0x2060, 0x2065, Becomes::underscore},
    {0x206A, 0x206F, Becomes::underscore},
    {0x3164, 0x3164, Becomes::underscore},
    {0xFE00, 0xFE0F, Becomes::underscore},
    {0xFEFF, 0xFEFF, Becomes::underscore},
    {0xFFA0, 0xFFA0, Becomes::underscore},
    {0xFFF0, 0xFFF8, Becomes::underscore},
    {0x1BCA0, 0x1BCA3, Becomes::underscore},
    {0x1D173, 0x1D17A, Becomes::underscore},
    {0xE0000, 0xE0FFF, Becomes::underscore},
    // Slashes and backslashes in looks only.
    {0x0337, 0x0338, Becomes::underscore},
    {0x2044, 0x2044, Becomes::underscore},
    {0x2215, 0x2216, Becomes::underscore},
    {0x2571, 0x2572, Becomes::underscore},
    {0x29F5, 0x29F5, Becomes::underscore},
    {0x29F8, 0x29F9, Becomes::underscore},
    {0x30CE, 0x30CE, Becomes::underscore},
    {0xFE68, 0xFE68, Becomes::underscore},
    {0xFF0F, 0xFF0F, Becomes::underscore},
    {0xFF3C, 0xFF3C, Becomes::underscore},
    // Spaces and blanks.
    {0x0020, 0x0020, Becomes::space},
    {0x00A0, 0x00A0, Becomes::space},
    {0x1680, 0x1680, Becomes::space},
    {0x2000, 0x200A, Becomes::space},
    {0x202F, 0x202F, Becomes::space},
    {0x205F, 0x205F, Becomes::space},
    {0x2800, 0x2800, Becomes::space},
    {0x3000, 0x3000, Becomes::space},
};

// Scans from the top and returns the first range that contains the code point, so the rows need no
// sorting but must not overlap with different outcomes. The real slash and backslash are not in
// the table although the cleaner cuts folders at them; the range test never asks about them
// because no range ends next to either.
Becomes expected_for(char32_t c) {
    for (const auto& range : changed_ranges) {
        if (c >= range.first && c <= range.last) return range.becomes;
    }
    return Becomes::kept;
}

// Encodes without checking: a surrogate or a value above U+10FFFF would yield bytes that are not
// valid UTF-8, so the caller has to keep those out. U+0000 becomes one zero byte, which the
// std::string keeps.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Two bytes carry 5 and 6 bits: U+00A0 gives C2 A0.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+202E gives E2 80 AE.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Four bytes carry 3, 6, 6 and 6 bits: U+1D173 gives F0 9D 85 B3.
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Makes invisible characters readable in failure messages. Four digits are the minimum, not the
// limit: U+00A0 is padded, U+1BCA0 prints five.
std::string code_name(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

} // namespace

// Each range at both of its ends and just outside them, between two letters.
TEST(CleanFileName, EachRangeAtItsEndsAndJustOutside) {
    for (const auto& range : changed_ranges) {
        // For the range that starts at zero this wraps to 0xFFFFFFFF, which the upper bound check
        // in the loop skips.
        auto below = static_cast<char32_t>(range.first - 1);
        auto above = static_cast<char32_t>(range.last + 1);
        for (char32_t c : {below, range.first, range.last, above}) {
            if (c > 0x10FFFF) continue; // U+0000 has nothing below it
            // The letters keep the probe away from the start and the end of the name, where blanks
            // would be dropped instead of turned into a space.
            std::string suggested = "a" + utf8(c) + "b.txt";
            std::string expected;
            // The outcome is looked up in the whole table, not taken from the current range,
            // because neighbours can touch: the code point above U+001F is U+0020, a space, and
            // the one above U+2029 is U+202A, which opens the next range.
            switch (expected_for(c)) {
            case Becomes::kept: expected = suggested; break;
            case Becomes::underscore: expected = "a_b.txt"; break;
            case Becomes::space: expected = "a b.txt"; break;
            }
            EXPECT_EQ(shell::clean_file_name(suggested), expected)
                << code_name(c) << " by the range " << code_name(range.first) << ".." << code_name(range.last);
        }
    }
}

TEST(CleanFileName, ShortensLongNamesKeepingTheExtensionAndWholeCharacters) {
    std::string chinese;
    for (int i = 0; i < 100; ++i)
        chinese += "报"; // three bytes each
    auto cleaned = shell::clean_file_name(chinese + ".xls");
    // One byte short of the limit because the limit less the 4 bytes of ".xls" leaves a remainder
    // of 1 when divided by 3. A different limit may need a different number here.
    EXPECT_EQ(cleaned.size(), shell::max_file_name_bytes - 1) << "the last character that fits is cut off";
    EXPECT_TRUE(cleaned.ends_with("报.xls")) << cleaned;
    EXPECT_EQ((cleaned.size() - 4) % 3, 0U) << "a character was cut in half: " << cleaned;

    // The double ending counts as one extension of 7 bytes, so the cut falls on the letters before
    // it.
    auto archive = shell::clean_file_name(std::string(300, 'a') + ".tar.gz");
    EXPECT_EQ(archive, std::string(shell::max_file_name_bytes - 7, 'a') + ".tar.gz");

    // An "extension" that long is part of the name.
    auto dotted = shell::clean_file_name("a." + std::string(300, 'b'));
    // With no extension to protect, the cut simply takes bytes off the end, and the 2 bytes of
    // "a." count towards the limit.
    EXPECT_EQ(dotted, "a." + std::string(shell::max_file_name_bytes - 2, 'b'));

    // A name of exactly the limit is left alone, so the limit itself is allowed.
    EXPECT_EQ(shell::clean_file_name(std::string(shell::max_file_name_bytes, 'c')),
              std::string(shell::max_file_name_bytes, 'c'));
}

// Zero means no number, so the name comes back unchanged. The extension starts at the last dot, as
// in "v1.2.report.pdf", except that ".tar.gz" stays together. A dot at the very end starts no
// extension, so the number follows it.
TEST(NumberedName, PutsTheNumberBeforeTheExtension) {
    struct {
        const char* name;
        unsigned n;
        const char* expected;
    } cases[] = {
        {"报告.csv", 0, "报告.csv"},
        {"报告.csv", 1, "报告 (1).csv"},
        {"报告.csv", 12, "报告 (12).csv"},
        {"download", 2, "download (2)"},
        {"archive.tar.gz", 1, "archive (1).tar.gz"},
        {"my.tar", 1, "my (1).tar"},
        {"v1.2.report.pdf", 3, "v1.2.report (3).pdf"},
        {"ends with dot.", 1, "ends with dot. (1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::numbered_name(c.name, c.n), c.expected) << "name: " << c.name << " n: " << c.n;
}
