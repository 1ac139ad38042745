#include "shell/message_fit.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string lines(int count, const std::string& text) {
    std::string joined;
    for (int n = 1; n <= count; ++n)
        joined += std::to_string(n) + ". " + text + "\n";
    return joined;
}

std::string repeated(int count, const std::string& text) {
    std::string joined;
    for (int n = 0; n < count; ++n)
        joined += text;
    return joined;
}

bool valid_utf8(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        if (length == 0 || at + length > text.size()) return false;
        for (std::size_t i = 1; i < length; ++i)
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return false;
        at += length;
    }
    return true;
}

} // namespace

TEST(MessageFit, KeepsWhatFitsAndCutsTheRest) {
    const std::string mark(shell::shortened_mark);
    struct {
        const char* what;
        std::string message;
        shell::TextRoom room;
        std::string expected;
    } cases[] = {
        {"empty", "", {1, 10}, ""},
        {"short", "发现新版本\n\n更新说明：\n修复", {10, 40}, "发现新版本\n\n更新说明：\n修复"},
        {"exactly as tall as the room", lines(9, "x"), {10, 40}, lines(9, "x")},
        {"one line too many", lines(10, "x"), {10, 40}, lines(8, "x") + mark},
        // A wide character takes two columns: ten of them fill a row of twenty.
        {"wide characters wrap sooner", repeated(10, "修") + "\n" + repeated(11, "修"), {3, 20},
         repeated(10, "修") + "\n" + repeated(11, "修")},
        {"wide characters past the room", repeated(10, "修") + "\n" + repeated(21, "修"), {3, 20},
         "" + mark},
        // A line taller than the room is shown up to where the room ends.
        {"one line without breaks", "ab\n" + repeated(100, "x"), {6, 10}, "ab\n" + repeated(10, "x") + mark},
        {"one wide line without breaks", repeated(100, "说"), {6, 10}, repeated(10, "说") + mark},
        {"room for one line and the mark", lines(50, "x"), {3, 40}, lines(1, "x") + mark},
        {"no room at all", "x", {0, 40}, "" + mark},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::fit_message(c.message, c.room), c.expected) << "case: " << c.what;
    }
}

TEST(MessageFit, ShortenedMessagesFitTheirRoomAndStayUtf8) {
    const std::string changelogs[] = {
        lines(60000, "修复了一个问题"),
        "更新说明：\n" + repeated(300000, "说x"),
        repeated(1 << 20, "x"),
        lines(5000, repeated(50, "é")),
    };
    const shell::TextRoom rooms[] = {{40, 60}, {8, 30}, {60, 200}};
    for (const auto& changelog : changelogs) {
        for (const auto& room : rooms) {
            const std::string shown = shell::fit_message(changelog, room);
            const std::string context = "rows " + std::to_string(room.rows) + ", columns " +
                                        std::to_string(room.columns) + ", begins " + changelog.substr(0, 20);
            ASSERT_LT(shown.size(), changelog.size()) << context;
            EXPECT_TRUE(shown.ends_with(shell::shortened_mark)) << context;
            EXPECT_EQ(changelog.compare(0, shown.size() - shell::shortened_mark.size(), shown, 0,
                                        shown.size() - shell::shortened_mark.size()),
                      0)
                << "not a beginning of the message: " << context;
            EXPECT_TRUE(valid_utf8(shown)) << context;
            // What is shown fits as it is: fitting it again changes nothing.
            EXPECT_EQ(shell::fit_message(shown, room), shown) << context;
        }
    }
}

TEST(MessageFit, CutsALineTooLongToLayOut) {
    const std::string mark(shell::shortened_mark);
    const std::size_t longest = shell::longest_line;
    const std::string at_most = repeated(static_cast<int>(longest), "x");
    struct {
        const char* what;
        std::string message;
        std::string expected;
    } cases[] = {
        {"lines of any number", lines(70000, "修复"), lines(70000, "修复")},
        {"a line at the limit", "更新\n" + at_most + "\nend", "更新\n" + at_most + "\nend"},
        {"a line past the limit", "更新\n" + at_most + "yz\nend", "更新\n" + at_most + mark},
        // Characters, not bytes, and never half of one.
        {"wide characters past the limit", repeated(static_cast<int>(longest) + 1, "说"),
         repeated(static_cast<int>(longest), "说") + mark},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::cut_long_line(c.message), c.expected) << "case: " << c.what;
    }
}

TEST(MessageFit, OnlyShortMessagesGoToALabel) {
    struct {
        const char* what;
        std::string message;
        bool expected;
    } cases[] = {
        {"a few lines", lines(10, "修复了一个问题"), true},
        {"a screenful and more", lines(399, "x"), true},
        {"many lines", lines(400, "x"), false},
        {"one long line", repeated(16 << 10, "x"), true},
        {"one longer line", repeated((16 << 10) + 1, "x"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::lays_out_at_once(c.message), c.expected) << "case: " << c.what;
    }
}
