#include "shell/download_rules.hpp"

#include "shell/url.hpp"

#include <algorithm>

namespace shell {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_http_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_http_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_http_space(text.back()))
        text.remove_suffix(1);
    return text;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

// An opaque origin ("null") is never the same as another.
bool is_page_origin(const std::optional<std::string>& origin, std::string_view page_origin) {
    return origin && *origin != "null" && *origin == page_origin;
}

std::optional<std::string> origin_of(std::string_view url) {
    auto parsed = parse_url(url);
    if (!parsed) return std::nullopt;
    return parsed.value().origin();
}

// Whether the engine undid the body's content coding, so that `received`
// counts other bytes than the length does. Taken as decoded whenever it may
// be (an engine that also knows "identity", or ignores case): a wrong guess
// only skips a comparison, whereas a body wrongly thought undecoded would
// be refused though whole.
bool is_decoded(const TransferEnd& end) {
    bool decoded = false;
    std::string_view rest = end.content_encoding;
    while (!rest.empty()) {
        auto comma = rest.find(',');
        std::string_view coding = trim(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (coding.empty() || equals_ignoring_ascii_case(coding, "identity")) continue;
        auto known = [&](const std::string& name) { return equals_ignoring_ascii_case(coding, name); };
        if (std::none_of(end.decoded_codings.begin(), end.decoded_codings.end(), known)) return false;
        decoded = true;
    }
    return decoded;
}

} // namespace

bool is_attachment(std::string_view content_disposition) {
    return equals_ignoring_ascii_case(trim(content_disposition.substr(0, content_disposition.find(';'))), "attachment");
}

std::optional<std::string> source_origin(std::string_view url) {
    constexpr std::string_view blob = "blob:";
    if (url.size() > blob.size() && equals_ignoring_ascii_case(url.substr(0, blob.size()), blob))
        url.remove_prefix(blob.size());
    auto origin = origin_of(url);
    if (!origin || *origin == "null") return std::nullopt;
    return origin;
}

bool may_save_response(const SavedResponse& response, std::string_view page_origin) {
    auto from = source_origin(response.url);
    if (!response.main_frame && !is_page_origin(from, page_origin)) return false;
    if (response.fetch_site == "same-origin" && is_page_origin(from, page_origin)) return true;
    return !response.referrer.empty() && is_page_origin(origin_of(response.referrer), page_origin);
}

bool may_save_link(std::string_view url, std::string_view page_origin) {
    return is_page_origin(source_origin(url), page_origin);
}

PageDownloads::PageDownloads(std::string home_origin) : m_home(std::move(home_origin)) {}

bool PageDownloads::shows_home() const { return !m_home.empty() && m_origin == m_home; }

void PageDownloads::committed(std::string_view url) {
    m_origin = source_origin(url).value_or("");
    // What the home page had approved is not for another site to start.
    if (!shows_home()) m_approved.clear();
}

bool PageDownloads::approve(const SavedResponse& response) {
    if (!shows_home() || !may_save_response(response, m_origin)) return false;
    m_approved.push_back(response.url);
    if (m_approved.size() > remembered_approvals) m_approved.erase(m_approved.begin());
    return true;
}

bool PageDownloads::may_start(std::string_view url) {
    auto it = std::find(m_approved.begin(), m_approved.end(), url);
    if (it == m_approved.end()) return shows_home() && may_save_link(url, m_origin);
    m_approved.erase(it);
    return true;
}

std::string PageDownloads::refused_source(std::string_view url) const {
    if (!m_origin.empty() && m_origin != m_home) return m_origin;
    return source_origin(url).value_or("");
}

bool is_whole(const TransferEnd& end) {
    if (!end.finished) return false;
    auto starts_with = [&](std::string_view prefix) {
        return equals_ignoring_ascii_case(std::string_view(end.url).substr(0, prefix.size()), prefix);
    };
    if (!starts_with("http:") && !starts_with("https:")) return true;

    std::string_view length = trim(end.content_length);
    if (length.empty()) return true;
    // Digits only: a list or a sign is no length that can be trusted.
    if (length.size() > 19 || !std::all_of(length.begin(), length.end(), is_digit)) return false;
    if (is_decoded(end)) return true;
    return end.received == std::stoull(std::string(length));
}

std::filesystem::path choose_download_folder(const std::optional<std::filesystem::path>& desktop_folder,
                                             const std::filesystem::path& home) {
    auto normal = [](const std::filesystem::path& path) {
        auto plain = path.lexically_normal();
        // "/home/user/" and "/home/user" are the same folder.
        return plain.has_filename() ? plain : plain.parent_path();
    };
    if (desktop_folder && desktop_folder->is_absolute() && normal(*desktop_folder) != normal(home))
        return *desktop_folder;
    return home / "Downloads";
}

} // namespace shell
