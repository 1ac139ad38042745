#include "shell/download_names.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(CleanFileName, LeavesAPlainNameThatShowsWhatItIs) {
    struct {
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
        // Spaces inside stay; at the end they go.
        {"  a b  .txt  ", "a b  .txt"},
        {"报告\u3000", "报告"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::clean_file_name(c.suggested), c.expected) << "suggested: " << c.suggested;
}

TEST(CleanFileName, ShortensLongNamesKeepingTheExtensionAndWholeCharacters) {
    std::string chinese;
    for (int i = 0; i < 100; ++i)
        chinese += "报"; // three bytes each
    auto cleaned = shell::clean_file_name(chinese + ".xls");
    EXPECT_EQ(cleaned.size(), shell::max_file_name_bytes - 1) << "the last character that fits is cut off";
    EXPECT_TRUE(cleaned.ends_with("报.xls")) << cleaned;
    EXPECT_EQ((cleaned.size() - 4) % 3, 0U) << "a character was cut in half: " << cleaned;

    auto archive = shell::clean_file_name(std::string(300, 'a') + ".tar.gz");
    EXPECT_EQ(archive, std::string(shell::max_file_name_bytes - 7, 'a') + ".tar.gz");

    // An "extension" that long is part of the name.
    auto dotted = shell::clean_file_name("a." + std::string(300, 'b'));
    EXPECT_EQ(dotted, "a." + std::string(shell::max_file_name_bytes - 2, 'b'));

    EXPECT_EQ(shell::clean_file_name(std::string(shell::max_file_name_bytes, 'c')),
              std::string(shell::max_file_name_bytes, 'c'));
}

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
