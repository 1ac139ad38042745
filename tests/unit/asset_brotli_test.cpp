/*
 * Feeds decompress four bytes that are no valid compressed stream and expects an asset error
 * instead of a value.
 */
#include "shell/asset_decoding.hpp"

#include <gtest/gtest.h>

#include <cstdint>

TEST(Assets, CorruptStreamIsAnError) {
    static const std::uint8_t garbage[] = {0xff, 0x00, 0x13, 0x37};
    auto bytes = shell::decompress(shell::Asset{"/x.html", garbage});
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.error().kind, shell::ErrorKind::asset);
}
