#include "shell/win32/win32.text.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(Win32Text, SystemMessageNamesTheCode) {
    // ERROR_FILE_NOT_FOUND; the words depend on the system's language.
    std::string message = shell::win32::system_message(2);
    EXPECT_NE(message.find("0x00000002"), std::string::npos) << message;
    EXPECT_GT(message.size(), std::string("0x00000002").size()) << message;
}
