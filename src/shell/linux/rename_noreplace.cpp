#include "shell/download_files.hpp"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

namespace shell::detail {

Taken rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to, int& error) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Taken::yes;
    error = errno;
    if (error == EEXIST) return Taken::name_in_use;
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) return Taken::unsupported;
    return Taken::failed;
}

} // namespace shell::detail
