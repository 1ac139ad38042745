#include "shell/semver.hpp"

#include <algorithm>
#include <charconv>

namespace shell {
namespace {

Error version_error(std::string_view text, std::string_view why) {
    return Error{ErrorKind::version, "\"" + std::string(text) + "\": " + std::string(why)};
}

bool is_number(std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           (part.size() == 1 || part.front() != '0');
}

bool is_identifier_list(std::string_view list) {
    if (list.empty()) return false;
    std::size_t start = 0;
    while (true) {
        auto dot = list.find('.', start);
        auto part = list.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        bool valid = !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
        });
        if (!valid) return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

} // namespace

Result<SemVer> parse_semver(std::string_view text) {
    SemVer version;
    std::string_view core = text;
    if (auto plus = core.find('+'); plus != std::string_view::npos) {
        version.build = core.substr(plus + 1);
        if (!is_identifier_list(version.build)) return version_error(text, "invalid build metadata");
        core = core.substr(0, plus);
    }
    if (auto dash = core.find('-'); dash != std::string_view::npos) {
        version.pre_release = core.substr(dash + 1);
        if (!is_identifier_list(version.pre_release)) return version_error(text, "invalid pre-release");
        core = core.substr(0, dash);
    }

    std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        auto dot = core.find('.');
        bool last = i == 2;
        if (last != (dot == std::string_view::npos)) return version_error(text, "expected major.minor.patch");
        auto part = core.substr(0, dot);
        if (!is_number(part)) return version_error(text, "invalid number");
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), *fields[i]);
        if (ec != std::errc{}) return version_error(text, "number too large");
        core = last ? std::string_view{} : core.substr(dot + 1);
    }
    return version;
}

std::string SemVer::to_string() const {
    std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre_release.empty()) text += "-" + pre_release;
    if (!build.empty()) text += "+" + build;
    return text;
}

} // namespace shell
