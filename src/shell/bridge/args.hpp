#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>

namespace shell::bridge {

/// A command's arguments did not have the expected shape; the bridge turns
/// it into a rejection naming the field.
struct ArgumentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// The member `name` of `args` as T; throws ArgumentError when it is
/// missing or of another type.
template <typename T>
T required(const nlohmann::json& args, const char* name) {
    auto it = args.find(name);
    if (it == args.end() || it->is_null()) throw ArgumentError(std::string("missing field `") + name + "`");
    try {
        return it->get<T>();
    } catch (const nlohmann::json::exception&) {
        throw ArgumentError(std::string("invalid type for field `") + name + "`");
    }
}

/// Like required, but absent or null gives nullopt.
template <typename T>
std::optional<T> optional(const nlohmann::json& args, const char* name) {
    auto it = args.find(name);
    if (it == args.end() || it->is_null()) return std::nullopt;
    return required<T>(args, name);
}

} // namespace shell::bridge
