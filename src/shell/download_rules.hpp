#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which downloads a page may start, and where they go. The engine reports
// no initiating frame for a download, only facts it sets itself on the
// request; these rules decide on those facts alone.
namespace shell {

/// Whether a Content-Disposition value asks for the body to be saved, read
/// as the engine reads it: the type before any ";" is "attachment".
bool is_attachment(std::string_view content_disposition);

/// The origin a URL's content comes from: its own, or for a blob: URL the
/// origin of the page that made the blob; nullopt for URLs without one
/// (data:, about:) and for text that is no URL.
std::optional<std::string> source_origin(std::string_view url);

/// What the engine tells of a response that asks to be saved.
struct SavedResponse {
    std::string url;         ///< after redirects
    std::string fetch_site;  ///< the Sec-Fetch-Site request header, or empty
    std::string referrer;    ///< the Referer request header, or empty
    bool main_frame = false; ///< for the page itself, not for a frame in it
};

/// Whether the page of `page_origin` may save the response: a page of its
/// origin started the navigation, and a frame in it (unlike the main frame)
/// shows its own origin, not another's. Sec-Fetch-Site "same-origin" says
/// the starter has the URL's origin; the Referer carries the starter's
/// origin unless a policy removed it. A page can remove the Referer but
/// forge neither, so a navigation that shows neither counts as another's.
bool may_save_response(const SavedResponse& response, std::string_view page_origin);

/// Whether the page of `page_origin` may save what a link points to, for a
/// download that the engine began at a link (the download attribute, a
/// blob: or data: link). The engine honours the attribute only on links to
/// the linking page's own origin, and a blob: URL names the origin that made
/// it; a data: URL names no origin, so it counts as another page's.
bool may_save_link(std::string_view url, std::string_view page_origin);

/// What the download rules know of one window's page, from the engine's
/// events in their order. UI thread only.
class PageDownloads {
public:
    /// How many approved responses are kept: those whose download never
    /// started (the engine gave up) are forgotten after this many newer ones.
    static constexpr std::size_t remembered_approvals = 16;

    /// For a window that saves only what pages of `home_origin` offer while
    /// one of them is its top-level document; an empty origin saves nothing.
    explicit PageDownloads(std::string home_origin);

    /// The main frame committed a document at `url`. A page still loading
    /// does not count until then.
    void committed(std::string_view url);
    /// Whether `response`, which asks to be saved, may become a download: a
    /// page of the home origin is shown, and may_save_response allows it. If
    /// so it is remembered until its download starts, or another site commits.
    bool approve(const SavedResponse& response);
    /// Whether a download of `url` that the engine started may go on: a
    /// response approved and not started yet, or, while a page of the home
    /// origin is shown, a link that may_save_link allows.
    bool may_start(std::string_view url);
    /// Whom to name when a download of `url` is refused: the site shown, when
    /// it is not the home origin's, else where the URL's content comes from;
    /// empty when neither has an origin.
    std::string refused_source(std::string_view url) const;

private:
    bool shows_home() const;

    std::string m_home;
    std::string m_origin;
    std::vector<std::string> m_approved;
};

/// What the engine tells of a transfer when it ends.
struct TransferEnd {
    bool finished = false;        ///< it reported success, not failure
    std::string url;              ///< the response's, after redirects
    std::string content_length;   ///< the Content-Length response header, or empty
    std::string content_encoding; ///< the Content-Encoding response header, or empty
    std::uint64_t received = 0;   ///< bytes written, after the engine undid any content coding
    /// The content codings this engine undoes; it undoes a list only when it
    /// knows every coding in it, and otherwise writes the body as it came.
    std::vector<std::string> decoded_codings;
};

/// Whether a transfer that ended brought the whole file, so that it may be
/// kept. The engine must have reported success. A body sent as it was
/// stored, with a length, must have brought all of it. A body the engine
/// decoded counts decoded bytes, which no length tells; there, and without
/// a length, the engine's own end decides, as in browsers. A body made in
/// the page (blob:) cannot be cut short.
bool is_whole(const TransferEnd& end);

/// Where downloads go: the desktop's download folder, unless there is none,
/// it is relative, or it is the home folder itself; then `home`/Downloads.
std::filesystem::path choose_download_folder(const std::optional<std::filesystem::path>& desktop_folder,
                                             const std::filesystem::path& home);

} // namespace shell
