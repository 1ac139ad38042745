/*
 * Escapes bytes into C++ source and moves whole files in and out for the generators. Errors end
 * the process through fail, so callers get no status to check. Because fail never returns, any
 * cleanup has to happen before it is called.
 */
#include "toolkit.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <system_error>

namespace tools {
namespace {

namespace fs = std::filesystem;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Takes the error number as an argument so that callers can save errno before later calls
// overwrite it.
[[noreturn]] void fail_on(std::string_view tool, std::string_view what, const fs::path& file, int error) {
    std::string message(what);
    message += " ";
    message += file.string();
    message += ": ";
    message += std::strerror(error);
    fail(tool, message);
}

} // namespace

std::string cpp_literal(std::string_view bytes) {
    std::string out = "\"";
    char previous = 0;
    for (char c : bytes) {
        // Plain char may be signed; the octal arithmetic below needs a value from 0 to 255.
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '?' && previous == '?') {
            // Not a trigraph in C++20, but the compiler still warns about one.
            out += "\\?";
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20 || byte >= 0x7f) {
            // Three octal digits always end the escape, whatever follows, and
            // mean the same byte whatever the compiler's character sets.
            out += '\\';
            // Byte 0xe9 is 233, which gives 3, 5 and 1, written as \351.
            out += static_cast<char>('0' + (byte >> 6));
            out += static_cast<char>('0' + ((byte >> 3) & 7));
            out += static_cast<char>('0' + (byte & 7));
        } else {
            out += c;
        }
        previous = c;
    }
    return out + "\"";
}

std::string cpp_string_view(std::string_view bytes) {
    // The length keeps a NUL from ending the view early.
    return "std::string_view{" + cpp_literal(bytes) + ", " + std::to_string(bytes.size()) + "}";
}

std::string byte_array(std::string_view name, std::span<const std::uint8_t> bytes) {
    std::string out = "inline constexpr std::array<std::uint8_t, " + std::to_string(bytes.size()) + "> ";
    out += name;
    out += "{";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Starts a new row before every twentieth value, the first included.
        out += i % 20 ? " " : "\n   ";
        out += std::to_string(bytes[i]);
        out += ",";
    }
    out += bytes.empty() ? "};\n" : "\n};\n";
    return out;
}

void fail(std::string_view tool, std::string_view message) {
    std::cerr << tool << ": " << message << "\n";
    std::exit(1);
}

std::string read_input(std::string_view tool, const fs::path& file) {
    File in(std::fopen(file.c_str(), "rb"));
    if (!in) fail_on(tool, "cannot read", file, errno);
    std::string contents;
    char buffer[8192];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, in.get()))
        contents.append(buffer, n);
    // fread returns 0 at the end of the file and on an error alike; without this test a partial
    // read would pass as the whole file.
    if (std::ferror(in.get())) fail_on(tool, "cannot read", file, errno);
    return contents;
}

void write_output(std::string_view tool, const fs::path& file, std::string_view contents) {
    std::error_code created;
    // A bare file name has no parent path, so there is no folder to create.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), created);
    if (created) fail_on(tool, "cannot write", file, created.value());

    // Written beside the output and renamed over it, so that a failed run
    // never leaves a partial file that looks newer than its inputs.
    fs::path partial = file;
    partial += ".partial";
    File out(std::fopen(partial.c_str(), "wb"));
    if (!out) fail_on(tool, "cannot write", file, errno);
    bool written = std::fwrite(contents.data(), 1, contents.size(), out.get()) == contents.size();
    // Saved now because fclose may change errno; it is used only if the write failed.
    int error = errno;
    // Closing flushes buffered data, so a full disk may show up only here. release() keeps
    // FileCloser from closing the file again, and an earlier write error keeps its own number.
    if (std::fclose(out.release()) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && std::rename(partial.c_str(), file.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing and hiding the original
        // error.
        fs::remove(partial, ignored);
        fail_on(tool, "cannot write", file, error);
    }
}

} // namespace tools
