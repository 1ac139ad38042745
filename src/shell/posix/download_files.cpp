#include "shell/download_files.hpp"

#include "shell/download_names.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace shell {
namespace {

namespace fs = std::filesystem;

// More numbered names than anyone keeps of one file; past them, give up.
constexpr unsigned max_number = 9999;

Error file_error(std::string_view what, const fs::path& path, int code) {
    std::string message(what);
    message += " " + path.string() + ": " + std::strerror(code);
    return Error{ErrorKind::file, std::move(message)};
}

bool is_plain_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

using detail::Taken;

Taken rename_over_placeholder(const fs::path& from, const fs::path& to, int& error) {
    int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno;
        return error == EEXIST ? Taken::name_in_use : Taken::failed;
    }
    ::close(fd);
    // The placeholder is ours: replacing it replaces nobody's file.
    if (std::rename(from.c_str(), to.c_str()) == 0) return Taken::yes;
    error = errno;
    ::unlink(to.c_str());
    return Taken::failed;
}

using TakeName = Taken (*)(const fs::path&, const fs::path&, int&);

Result<fs::path> publish(const fs::path& partial, std::string_view name, TakeName take) {
    if (!is_plain_name(name)) return Error{ErrorKind::file, "not a plain file name: " + std::string(name)};
    fs::path folder = partial.parent_path();
    for (unsigned n = 0; n <= max_number; ++n) {
        fs::path target = folder / numbered_name(name, n);
        int error = 0;
        switch (take(partial, target, error)) {
        case Taken::yes: return target;
        case Taken::name_in_use: continue;
        case Taken::unsupported: return publish(partial, name, rename_over_placeholder);
        case Taken::failed: return file_error("cannot move the download to", target, error);
        }
    }
    return Error{ErrorKind::file, "no free name for " + std::string(name) + " in " + folder.string()};
}

} // namespace

Result<void> make_folder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return Error{ErrorKind::file, "cannot create folder " + folder.string() + ": " + error.message()};
    if (!fs::is_directory(folder, error)) return Error{ErrorKind::file, "not a folder: " + folder.string()};
    return {};
}

Result<fs::path> create_partial_file(const fs::path& folder) {
    constexpr std::string_view suffix = ".part";
    std::string path = (folder / ".download-XXXXXX").string();
    path += suffix;
    int fd = ::mkostemps(path.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) return file_error("cannot create a file in", folder, errno);
    ::close(fd);
    return fs::path(path);
}

Result<fs::path> publish_file(const fs::path& partial, std::string_view name) {
    return publish(partial, name, detail::rename_without_replacing);
}

void remove_file(const fs::path& path) noexcept { ::unlink(path.c_str()); }

namespace detail {
Result<fs::path> publish_file_over_placeholder(const fs::path& partial, std::string_view name) {
    return publish(partial, name, rename_over_placeholder);
}
} // namespace detail

} // namespace shell
