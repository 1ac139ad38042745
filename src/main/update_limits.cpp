#include "main/update_limits.hpp"

namespace orvela {

ReplyBudget::ReplyBudget(UpdateLimits limits, Clock::time_point start)
    : m_limits(limits), m_headers_deadline(start + limits.phase) {}

void ReplyBudget::response_begins() { m_body_deadline.reset(); }

void ReplyBudget::final_headers_in(Clock::time_point now) { m_body_deadline = now + m_limits.phase; }

bool ReplyBudget::take_body(std::string_view bytes) {
    if (bytes.size() > m_limits.reply_bytes - m_body.size()) return false;
    m_body.append(bytes);
    return true;
}

bool ReplyBudget::expired(Clock::time_point now) const { return now > deadline(); }

ReplyBudget::Clock::time_point ReplyBudget::deadline() const { return m_body_deadline.value_or(m_headers_deadline); }

shell::Result<UpdateReply> ReplyBudget::reply() && {
    if (!m_body_deadline) return shell::Error{shell::ErrorKind::network, "no final response"};
    return UpdateReply{std::move(m_body), *m_body_deadline};
}

} // namespace orvela
