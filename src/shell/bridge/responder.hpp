#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace shell::bridge {

/// Answers one bridge request, exactly once. Move-only; a responder that is
/// dropped without an answer rejects, so no page promise waits forever.
/// resolve and reject may be called from any thread.
class Responder {
public:
    /// Receives the outcome and the JSON text of the value or error message.
    using Finish = std::function<void(bool ok, std::string json)>;

    explicit Responder(Finish finish) : m_finish(std::move(finish)) {}
    Responder(Responder&&) noexcept = default;
    Responder& operator=(Responder&& other) noexcept;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    ~Responder();

    void resolve(const nlohmann::json& value);
    /// The page's promise rejects with `message` itself, a string.
    void reject(std::string_view message);

private:
    void finish(bool ok, const nlohmann::json& value);

    Finish m_finish;
};

} // namespace shell::bridge
