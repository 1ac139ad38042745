#include "shell/utf16.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The units of a wide string, for a failure's message.
std::string units(const std::wstring& text) {
    std::string shown;
    char unit[8];
    for (wchar_t c : text) {
        std::snprintf(unit, sizeof unit, " %04x", static_cast<unsigned>(c));
        shown += unit;
    }
    return shown;
}

} // namespace

TEST(Utf16, Utf8AndUtf16RoundTrip) {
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
        // The edges of each length.
        {"\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
         L"\x7f\x80\x7ff\x800\xffff\xd800\xdc00\xdbff\xdfff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::widen(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(shell::narrow(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(Utf16, KeepsNulsWithinTheText) {
    EXPECT_EQ(shell::widen(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
    EXPECT_EQ(shell::narrow(std::wstring(L"a\0b", 3)), std::string("a\0b", 3));
}

TEST(Utf16, ReplacesIllFormedUtf8) {
    struct {
        const char* name;
        std::string utf8;
        std::wstring utf16;
    } cases[] = {
        {"a stray continuation byte", "a\x80z", L"a\xfffdz"},
        {"a byte that never begins a sequence", "\xc0\xc1\xf5\xff", L"\xfffd\xfffd\xfffd\xfffd"},
        {"a sequence cut short at the end", "a\xe2\x82", L"a\xfffd"},
        {"a sequence cut short by ASCII", "\xf0\x9f\x98z", L"\xfffdz"},
        {"an overlong form", "\xe0\x80\xaf", L"\xfffd\xfffd\xfffd"},
        {"an encoded surrogate", "\xed\xa0\x80", L"\xfffd\xfffd\xfffd"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", L"\xfffd\xfffd\xfffd\xfffd"},
        {"Unicode's own example",
         "a\xf1\x80\x80\xe1\x80\xc2"
         "b\x80"
         "c\x80\xbf"
         "d",
         L"a\xfffd\xfffd\xfffd"
         L"b\xfffd"
         L"c\xfffd\xfffd"
         L"d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(units(shell::widen(c.utf8)), units(c.utf16)) << c.name;
}

TEST(Utf16, ReplacesLoneSurrogates) {
    struct {
        const char* name;
        std::wstring utf16;
        std::string utf8;
    } cases[] = {
        {"a high one at the end", L"a\xd83d", "a\xef\xbf\xbd"},
        {"a high one before another unit", L"\xd83dz", "\xef\xbf\xbdz"},
        {"a low one alone", L"\xde00", "\xef\xbf\xbd"},
        {"a pair in the wrong order", L"\xde00\xd83d", "\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::narrow(c.utf16), c.utf8) << c.name;
}
