#pragma once

#include "shell/result.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;
    std::string build;

    /// "major.minor.patch[-pre][+build]"
    std::string to_string() const;

    bool operator==(const SemVer&) const = default;
};

/// Parses a semantic version ("2.0.0", "1.2.3-rc.1+abc"): numbers without
/// leading zeros, identifiers of [0-9A-Za-z-].
Result<SemVer> parse_semver(std::string_view text);

} // namespace shell
