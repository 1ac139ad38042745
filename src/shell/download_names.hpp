#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shell {

/// Longest name clean_file_name gives, in bytes: with a " (9999)" added it
/// still fits every common file system's 255-byte limit.
inline constexpr std::size_t max_file_name_bytes = 200;

/// A name a page suggested for a download, cut down to a plain file name:
/// no folders, no leading dots or spaces, no control, line-separating,
/// invisible, text-direction or slash-like characters (each becomes "_"),
/// every other space or blank as a plain space, one between words and none
/// at the end, valid UTF-8, at most max_file_name_bytes
/// with the extension kept; "download" when nothing is left.
std::string clean_file_name(std::string_view suggested);

/// `name` with " (n)" before its extension ("报告.csv", 1 -> "报告 (1).csv";
/// "a.tar.gz" keeps ".tar.gz" together); `name` itself for n == 0.
std::string numbered_name(std::string_view name, unsigned n);

} // namespace shell
