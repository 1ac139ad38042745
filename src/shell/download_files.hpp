#pragma once

#include "shell/result.hpp"

#include <filesystem>
#include <string_view>

// The files a download goes through: a partial file of a fresh name while
// it is written, then its own name, which never replaces another file.
namespace shell {

/// Creates `folder` and any missing parents; fails with kind file when they
/// cannot be made or something other than a folder is in the way.
Result<void> make_folder(const std::filesystem::path& folder);

/// A new, empty file of a fresh hidden name in `folder`, made for a
/// transfer to be written into until it is complete. Its name never clashes
/// with a cleaned file name, which never starts with a dot.
Result<std::filesystem::path> create_partial_file(const std::filesystem::path& folder);

/// Gives the complete `partial` file the plain name `name` in its folder, or
/// the first free of numbered_name(name, 1), (name, 2), ... Choosing and
/// taking a name is one step, so no file is ever replaced, not even one made
/// meanwhile by someone else. Returns the file's new path.
Result<std::filesystem::path> publish_file(const std::filesystem::path& partial, std::string_view name);

/// Removes the file at `path`; one that is already gone is fine.
void remove_file(const std::filesystem::path& path) noexcept;

namespace detail {
/// How one attempt to give a file a name ended.
enum class Taken { yes, name_in_use, unsupported, failed };
/// Renames `from` to `to` in one step unless `to` exists; unsupported where
/// the system or the file system cannot, `error` the system's code on
/// failure. Each system brings its own.
Taken rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to, int& error);

/// publish_file for file systems that cannot rename without replacing:
/// takes the name by creating it exclusively, then moves `partial` onto its
/// own placeholder. publish_file falls back to it; tests call it directly.
Result<std::filesystem::path> publish_file_over_placeholder(const std::filesystem::path& partial,
                                                            std::string_view name);
} // namespace detail

} // namespace shell
