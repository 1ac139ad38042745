#pragma once

#include <string>

// Bytes that a careless escape gets wrong: every byte value, each followed by
// characters that a shorter octal or a hex escape would swallow, then quotes,
// backslashes, trigraph look-alikes and UTF-8 text.
inline std::string toolkit_fixture_input() {
    std::string bytes;
    for (int value = 0; value < 256; ++value) {
        bytes += static_cast<char>(value);
        bytes += "7f";
    }
    bytes += "\"\\\"\\\\?\?=?\?/?\?\?! grüße € \r\n\t\"";
    return bytes;
}
