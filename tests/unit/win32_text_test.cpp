#include "shell/win32/win32.text.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(Win32Text, Utf8AndUtf16RoundTrip) {
    struct {
        const char* utf8;
        std::wstring utf16;
    } cases[] = {
        {"", L""},
        {"TarvikOrvela2.0", L"TarvikOrvela2.0"},
        {"立即下载", L"\u7acb\u5373\u4e0b\u8f7d"},
        // Outside the BMP: one code point, two UTF-16 units.
        {"a\xf0\x9f\x98\x80z", L"a\xd83d\xde00z"},
        {"C:\\users\\名前\\AppData", L"C:\\users\\\u540d\u524d\\AppData"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::win32::widen(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(shell::win32::narrow(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(Win32Text, SystemMessageNamesTheCode) {
    // ERROR_FILE_NOT_FOUND; the words depend on the system's language.
    std::string message = shell::win32::system_message(2);
    EXPECT_NE(message.find("0x00000002"), std::string::npos) << message;
    EXPECT_GT(message.size(), std::string("0x00000002").size()) << message;
}
