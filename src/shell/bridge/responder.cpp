/*
 * The stored callback doubles as the record that an answer is still owed: it is emptied before it
 * runs, so later answers do nothing.
 */
#include "shell/bridge/responder.hpp"

namespace shell::bridge {

Responder& Responder::operator=(Responder&& other) noexcept {
    if (this != &other) {
        // The request held so far would lose its callback below, so it is answered first.
        if (m_finish) reject("the command gave no answer");
        m_finish = std::move(other.m_finish);
        // A moved-from std::function is left unspecified; clearing it keeps `other` from answering
        // too.
        other.m_finish = nullptr;
    }
    return *this;
}

Responder::~Responder() {
    if (m_finish) reject("the command gave no answer");
}

void Responder::resolve(const nlohmann::json& value) { finish(true, value); }

void Responder::reject(std::string_view message) { finish(false, nlohmann::json(std::string(message))); }

void Responder::finish(bool ok, const nlohmann::json& value) {
    if (!m_finish) return;
    auto finish = std::move(m_finish);
    m_finish = nullptr;
    // Texts from the system may hold invalid UTF-8; the page gets U+FFFD.
    finish(ok, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace shell::bridge
