/*
 * Looks up the index page in the assets of the real context, decompresses it and compares the
 * result byte for byte with the file that DIST_INDEX_HTML names, so that file must exist when the
 * test runs.
 */
#include "main/build_context.hpp"
#include "shell/asset_decoding.hpp"
#include "shell/assets.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

TEST(Assets, ServesTheLocalPageAsWritten) {
    auto context = orvela::build_context();
    ASSERT_TRUE(context.ok());
    const auto& assets = context.value().assets;

    std::ifstream file(DIST_INDEX_HTML, std::ios::binary);
    ASSERT_TRUE(file) << DIST_INDEX_HTML;
    std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    for (const char* path : {"/", "", "/index.html"}) {
        const shell::Asset* asset = shell::find_asset(assets, path);
        ASSERT_NE(asset, nullptr) << path;
        auto bytes = shell::decompress(*asset);
        ASSERT_TRUE(bytes.ok()) << to_string(bytes.error());
        EXPECT_EQ(bytes.value(), written) << path;
        EXPECT_EQ(shell::media_type(asset->path), "text/html; charset=utf-8");
    }
    // Apart from the two short forms of the root above, a path must match in full, leading slash
    // included.
    for (const char* path : {"/index.htm", "/other", "/index.html/", "index.html"})
        EXPECT_EQ(shell::find_asset(assets, path), nullptr) << path;
}
