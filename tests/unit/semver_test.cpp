/*
 * Checks that shell::parse_semver splits a version into its numbers, pre-release and build parts,
 * and refuses malformed text with a version error.
 */
#include "shell/semver.hpp"

#include <gtest/gtest.h>

TEST(SemVer, ParsesValidVersions) {
    // The first hyphen starts the pre-release part and later ones belong to it, so "alpha-1" stays
    // whole.
    struct {
        const char* text;
        shell::SemVer expected;
    } cases[] = {
        {"2.0.0", {2, 0, 0, "", ""}},
        {"10.20.30", {10, 20, 30, "", ""}},
        {"1.2.3-rc.1", {1, 2, 3, "rc.1", ""}},
        {"1.2.3+build.5", {1, 2, 3, "", "build.5"}},
        {"1.2.3-alpha-1+x", {1, 2, 3, "alpha-1", "x"}},
    };
    for (const auto& c : cases) {
        auto parsed = shell::parse_semver(c.text);
        ASSERT_TRUE(parsed.ok()) << "text: " << c.text;
        EXPECT_EQ(parsed.value(), c.expected) << "text: " << c.text;
        // Printing the parsed version must give back the same text.
        EXPECT_EQ(parsed.value().to_string(), c.text);
    }
}

TEST(SemVer, RejectsInvalidVersions) {
    // The last text has a number too large for 64 bits.
    for (const char* text : {"", "2", "2.0", "2.0.0.0", "02.0.0", "2.0.x", "2..0", "2.0.0-", "2.0.0+", "2.0.0-a..b",
                             " 2.0.0", "99999999999999999999.0.0"}) {
        auto parsed = shell::parse_semver(text);
        EXPECT_FALSE(parsed.ok()) << "text: \"" << text << "\"";
        if (!parsed.ok()) {
            EXPECT_EQ(parsed.error().kind, shell::ErrorKind::version);
        }
    }
}
