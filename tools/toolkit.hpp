// What every build-time generator shares: turning bytes into C++ source, and
// reading inputs and writing outputs so that a failure stops the build with
// the tool's name, the path and the reason.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace tools {

/// A C++ string literal whose characters are exactly these bytes.
std::string cpp_literal(std::string_view bytes);

/// A constant expression of type std::string_view holding exactly these
/// bytes, NULs included.
std::string cpp_string_view(std::string_view bytes);

/// `inline constexpr std::array<std::uint8_t, N> name{...};`
std::string byte_array(std::string_view name, std::span<const std::uint8_t> bytes);

/// Prints "tool: message" and ends the process with status 1.
[[noreturn]] void fail(std::string_view tool, std::string_view message);

/// The whole file; an unreadable file fails the tool.
std::string read_input(std::string_view tool, const std::filesystem::path& file);

/// Replaces the file's contents, creating its folder first; a file that
/// cannot be written fails the tool.
void write_output(std::string_view tool, const std::filesystem::path& file, std::string_view contents);

} // namespace tools
