/*
 * Checks the rules that decide whether a download may be saved, where it goes, and whether what
 * arrived is complete. Origins are the common currency: one is taken from a file's URL, looking
 * inside blob URLs, and compared with that of the page. The stateful tests follow one window: it
 * is created with a home origin, told of each page that commits, asked to approve responses, and
 * then asked whether a download may start. A start passes through an earlier approval of that URL
 * or by being judged as a link, and both need the home origin to be on show. The last tests cover
 * the folder choice and the comparison of received bytes with the announced length.
 */
#include "shell/download_rules.hpp"

#include <gtest/gtest.h>

namespace {
constexpr const char* service = "https://orvela.tarvik.com";
}

// The part before the first semicolon is trimmed of spaces and tabs and compared whole, ignoring
// case. That is why "attachments" fails, and why the word inside a filename parameter of an inline
// response does not count.
TEST(DownloadRules, AttachmentIsTheTypeBeforeAnyParameter) {
    struct {
        const char* value;
        bool expected;
    } cases[] = {
        {"attachment", true},
        {"attachment; filename=\"a.csv\"", true},
        {"ATTACHMENT;filename=a.csv", true},
        {"  attachment  ; filename*=UTF-8''%E6%8A%A5.csv", true},
        {"\tattachment", true},
        {"inline", false},
        {"inline; filename=\"attachment\"", false},
        {"attachments", false},
        {"attachment-like", false},
        {"", false},
        {";attachment", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::is_attachment(c.value), c.expected) << "value: " << c.value;
}

TEST(DownloadRules, SourceOriginLooksInsideBlobUrls) {
    struct {
        const char* url;
        const char* expected; // nullptr: none
    } cases[] = {
        {"https://orvela.tarvik.com/export?id=1", service},
        {"blob:https://orvela.tarvik.com/2f0e1c3a-55aa-4d8e-9c1b-0d6f8b7e9a10", service},
        {"BLOB:https://www.tarvik.com/uuid", "https://www.tarvik.com"},
        {"blob:orvela://localhost/uuid", "orvela://localhost"},
        {"https://orvela.tarvik.com:8443/x", "https://orvela.tarvik.com:8443"},
        {"data:text/plain,hello", nullptr},
        {"blob:null/uuid", nullptr},
        {"about:blank", nullptr},
        {"blob:", nullptr},
        {"not a url", nullptr},
    };
    for (const auto& c : cases) {
        auto origin = shell::source_origin(c.url);
        // A missing origin shows up as "(none)" in the failure instead of being read while empty.
        // In the other branch the message reads the origin as well, but GoogleTest evaluates it
        // only when the expectation fails, which means there is an origin.
        if (c.expected)
            EXPECT_EQ(origin.value_or("(none)"), c.expected) << "url: " << c.url;
        else
            EXPECT_FALSE(origin) << "url: " << c.url << " gave " << *origin;
    }
}

TEST(DownloadRules, ResponseIsThePagesOnlyOnFactsTheEngineSets) {
    // Names for the last field of each response, which would otherwise be a bare true or false in
    // the rows.
    constexpr bool main_frame = true;
    constexpr bool frame = false;
    struct {
        const char* what;
        // Filled in the order URL, fetch site value, Referer, main frame flag. When a Referer is
        // given, its origin has to be the page's. Without one, "same-origin" is accepted if the
        // URL has the page's origin, while "same-site" and "none" are not enough. A main frame
        // response may come from another origin after a redirect if the Referer is the page's; a
        // response in a frame may not.
        shell::SavedResponse response;
        bool expected;
    } cases[] = {
        {"the page's own export",
         {"https://orvela.tarvik.com/export", "same-origin", "https://orvela.tarvik.com/", main_frame},
         true},
        {"the page's export without a Referer",
         {"https://orvela.tarvik.com/export", "same-origin", "", main_frame},
         true},
        {"the page's export redirected elsewhere",
         {"https://files.example.com/a.csv", "cross-site", "https://orvela.tarvik.com/app", main_frame},
         true},
        {"a Referer cut down to the origin",
         {"https://files.example.com/a.csv", "cross-site", "https://orvela.tarvik.com", main_frame},
         true},
        {"a frame of another origin navigating the page to its own file",
         {"https://www.tarvik.com/evil.txt", "same-origin", "https://www.tarvik.com/frame", main_frame},
         false},
        {"the same without a Referer", {"https://www.tarvik.com/evil.txt", "same-origin", "", main_frame}, false},
        {"a frame of another origin navigating the page to the service's export",
         {"https://orvela.tarvik.com/export", "same-site", "https://www.tarvik.com/frame", main_frame},
         false},
        {"the same without a Referer", {"https://orvela.tarvik.com/export", "same-site", "", main_frame}, false},
        {"no page started it", {"https://orvela.tarvik.com/export", "none", "", main_frame}, false},
        {"no facts at all", {"https://orvela.tarvik.com/export", "", "", main_frame}, false},
        {"a Referer that is no URL",
         {"https://files.example.com/a.csv", "cross-site", "orvela.tarvik.com", main_frame},
         false},
        // In a frame the file must come from the page's origin too.
        {"the page's hidden frame of its own origin",
         {"https://orvela.tarvik.com/export", "same-origin", "https://orvela.tarvik.com/", frame},
         true},
        {"the page's hidden frame of another origin",
         {"https://www.tarvik.com/report.pdf", "same-site", "https://orvela.tarvik.com/", frame},
         false},
        {"the page's hidden frame redirected to another origin",
         {"https://files.example.com/a.csv", "cross-site", "https://orvela.tarvik.com/", frame},
         false},
        {"a frame of another origin loading the service's export",
         {"https://orvela.tarvik.com/export", "same-site", "https://www.tarvik.com/frame", frame},
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::may_save_response(c.response, service), c.expected) << c.what;

    // A page without an origin of its own owns nothing.
    EXPECT_FALSE(shell::may_save_response({"data:text/plain,x", "same-origin", "", main_frame}, "null"));
    // An empty page origin has to be refused although the response looks like the service's own,
    // which the table accepts when the page is the service.
    EXPECT_FALSE(shell::may_save_response({"https://orvela.tarvik.com/", "same-origin", "", main_frame}, ""));
}

// A link has no Referer or fetch site value to go by, so the origin of its URL, or of the URL
// inside a blob, is compared with the page's. Two missing origins are no match: a data URL is
// refused even for a page whose origin reads "null".
TEST(DownloadRules, LinkIsThePagesWhenItsUrlHasThePagesOrigin) {
    struct {
        const char* url;
        const char* page_origin;
        bool expected;
    } cases[] = {
        {"https://orvela.tarvik.com/export", service, true},
        {"blob:https://orvela.tarvik.com/uuid", service, true},
        {"blob:orvela://localhost/uuid", "orvela://localhost", true},
        {"https://www.tarvik.com/evil.txt", service, false},
        {"blob:https://www.tarvik.com/uuid", service, false},
        {"http://orvela.tarvik.com/export", service, false},
        {"data:text/plain,hello", service, false},
        {"data:text/plain,hello", "null", false},
        {"about:blank", "null", false},
        {"https://orvela.tarvik.com/export", "", false},
    };
    // The page origin is part of the message because equal URLs occur with different pages, and
    // the URL alone would not identify the row.
    for (const auto& c : cases)
        EXPECT_EQ(shell::may_save_link(c.url, c.page_origin), c.expected)
            << "url: " << c.url << " page: " << c.page_origin;
}

// A window's page, followed through its commits, approvals and downloads.
TEST(DownloadRules, PageDownloadsFollowTheCommittedPageAndTakeEachApprovalOnce) {
    const std::string export_url = "https://orvela.tarvik.com/export?id=1";
    // The last field is false, so this response sits in a frame and its URL must have the page's
    // origin too. It does, which leaves the committed page as the one thing that changes the
    // answer during this test.
    const shell::SavedResponse same_origin{export_url, "same-origin", "", false};
    // The argument is the home origin, the one allowed to save. It does not count as a committed
    // page, so both questions are refused until committed is called.
    shell::PageDownloads page(service);

    EXPECT_FALSE(page.approve(same_origin)) << "nothing is the page's before a page committed";
    EXPECT_FALSE(page.may_start(export_url));

    // Only the origin of the committed URL matters to these checks; path and query differ from the
    // home origin's text without harm.
    page.committed("https://orvela.tarvik.com/reports?tab=2");
    ASSERT_TRUE(page.approve(same_origin));
    EXPECT_TRUE(page.may_start(export_url)) << "the approved response starts";
    // Taken: a second start of the same URL is judged as a link, which a
    // plain https URL of the page's origin passes.
    EXPECT_TRUE(page.may_start(export_url));
    // Never approved and of another origin, so neither way to start a download is open.
    EXPECT_FALSE(page.may_start("https://elsewhere.example/file.bin"));
    EXPECT_FALSE(page.may_start("data:text/plain,hello"));
    EXPECT_TRUE(page.may_start("blob:https://orvela.tarvik.com/2f0e1c3a"));

    // An approval is for the URL it names, and only until it is taken.
    const std::string other = "https://cdn.example/report.csv";
    // The file's origin is foreign, so judging it as a link would refuse it. A start can therefore
    // pass only by using up the approval, which makes the single use visible; with export_url the
    // second start still passed as a link.
    const shell::SavedResponse main_frame{other, "cross-site", "https://orvela.tarvik.com/reports", true};
    ASSERT_TRUE(page.approve(main_frame));
    EXPECT_TRUE(page.may_start(other));
    EXPECT_FALSE(page.may_start(other)) << "an approval is taken once";

    // Another site's page commits: the service's approvals count no more for
    // what it starts itself.
    ASSERT_TRUE(page.approve(same_origin));
    // The approval just given is still unused here. The commit of a foreign page must make it
    // worthless, or that page could start a download the service's page had asked for.
    page.committed("https://elsewhere.example/");
    EXPECT_FALSE(page.may_start(export_url)) << "an approval of the service's page, started after it left";
    EXPECT_FALSE(page.approve(same_origin));
    // A blob URL of the home origin passed as a link earlier in this test; now the page on show is
    // foreign, and that decides.
    EXPECT_FALSE(page.may_start("blob:https://orvela.tarvik.com/2f0e1c3a"));
}

// Another site shown in the window saves nothing, whoever's the file is and
// however the site got there; the service's page saves again once it is back.
TEST(DownloadRules, PageDownloadsSaveOnlyWhileTheHomeOriginIsShown) {
    constexpr bool main_frame = true;
    constexpr bool frame = false;
    struct {
        const char* what;
        // The URL committed as the window's page before either question is asked.
        const char* shown;
        shell::SavedResponse response;
        const char* link; // what the page then starts as a link
        // One answer serves both calls, the approval of the response and the start of the link.
        bool expected;
    } cases[] = {
        {"the service's own export",
         "https://orvela.tarvik.com/reports",
         {"https://orvela.tarvik.com/export", "same-origin", "https://orvela.tarvik.com/reports", main_frame},
         "blob:https://orvela.tarvik.com/uuid",
         true},
        {"another site's attachment from its own page",
         "https://www.tarvik.com/page",
         {"https://www.tarvik.com/evil.txt", "same-origin", "https://www.tarvik.com/page", main_frame},
         "blob:https://www.tarvik.com/uuid",
         false},
        {"another site's frame of its own origin",
         "https://www.tarvik.com/page",
         {"https://www.tarvik.com/evil.txt", "same-origin", "https://www.tarvik.com/page", frame},
         "https://www.tarvik.com/evil.txt",
         false},
        {"another site asking for the service's export",
         "https://www.tarvik.com/page",
         {"https://orvela.tarvik.com/export", "cross-site", "https://www.tarvik.com/page", main_frame},
         "https://orvela.tarvik.com/export",
         false},
        {"another site's page of the service's host on another port",
         "https://orvela.tarvik.com:8443/",
         {"https://orvela.tarvik.com:8443/x", "same-origin", "https://orvela.tarvik.com:8443/", main_frame},
         "blob:https://orvela.tarvik.com:8443/uuid",
         false},
        {"the service's host over plain http",
         "http://orvela.tarvik.com/",
         {"http://orvela.tarvik.com/x", "same-origin", "http://orvela.tarvik.com/", main_frame},
         "blob:http://orvela.tarvik.com/uuid",
         false},
        {"a page without an origin",
         "about:blank",
         {"https://orvela.tarvik.com/export", "", "", main_frame},
         "data:text/plain,x",
         false},
    };
    for (const auto& c : cases) {
        // A new window for each row, so that an approval left unused by one row cannot let a later
        // one start.
        shell::PageDownloads page(service);
        page.committed(c.shown);
        EXPECT_EQ(page.approve(c.response), c.expected) << c.what;
        // In the accepted row the link differs from the approved URL, so it has to pass on its own
        // origin and not through the approval from the line before.
        EXPECT_EQ(page.may_start(c.link), c.expected) << c.what << ", link " << c.link;
    }

    shell::PageDownloads page(service);
    page.committed("https://www.tarvik.com/page");
    // The latest commit replaces the one before it; having shown a foreign page leaves no lasting
    // mark on the window.
    page.committed("https://orvela.tarvik.com/");
    EXPECT_TRUE(page.may_start("blob:https://orvela.tarvik.com/uuid")) << "the service is back";

    // A window without a home saves nothing, whatever it shows.
    shell::PageDownloads popup("");
    // With an empty home origin the committed page cannot match it, even though the same page,
    // response and blob URL are accepted in a window whose home is the service.
    popup.committed("https://orvela.tarvik.com/");
    EXPECT_FALSE(popup.approve({"https://orvela.tarvik.com/export", "same-origin", "", main_frame}));
    EXPECT_FALSE(popup.may_start("blob:https://orvela.tarvik.com/uuid"));
}

TEST(DownloadRules, RefusedDownloadsNameTheSiteShownOrTheFilesOrigin) {
    struct {
        const char* shown; // nullptr: nothing committed yet
        const char* url;
        const char* expected;
    } cases[] = {
        {"https://www.tarvik.com/page", "blob:https://www.tarvik.com/uuid", "https://www.tarvik.com"},
        {"https://www.tarvik.com/page", "data:text/plain,x", "https://www.tarvik.com"},
        {"https://www.tarvik.com/page", "https://orvela.tarvik.com/export", "https://www.tarvik.com"},
        {"https://orvela.tarvik.com/", "https://www.tarvik.com/report.pdf", "https://www.tarvik.com"},
        {"https://orvela.tarvik.com/", "data:text/plain,x", ""},
        {nullptr, "https://www.tarvik.com/report.pdf", "https://www.tarvik.com"},
        {"about:blank", "data:text/plain,x", ""},
    };
    for (const auto& c : cases) {
        shell::PageDownloads page(service);
        // Leaving the call out keeps the window in its state before the first commit, which
        // differs from committing a page without an origin such as about:blank.
        if (c.shown) page.committed(c.shown);
        EXPECT_EQ(page.refused_source(c.url), c.expected)
            << "shown: " << (c.shown ? c.shown : "(none)") << " url: " << c.url;
    }
}

// Approvals that never start would otherwise pile up, so a fixed number is kept and the oldest
// gives way to the newest.
TEST(DownloadRules, PageDownloadsForgetTheOldestApprovalsThatNeverStarted) {
    shell::PageDownloads page(service);
    page.committed(service);
    // Each number gives a distinct URL on a foreign origin, so a start can pass only through its
    // approval. The home Referer and the main frame flag are what get the approval granted.
    auto response = [](std::size_t n) {
        return shell::SavedResponse{"https://cdn.example/" + std::to_string(n), "cross-site",
                                    "https://orvela.tarvik.com/", true};
    };
    const std::size_t kept = shell::PageDownloads::remembered_approvals;
    // Runs to kept inclusive and so approves one more than fits. If the limit were 3, approvals 0
    // to 3 would be given, 0 would drop out, and 1 to 3 would remain.
    for (std::size_t n = 0; n <= kept; ++n)
        ASSERT_TRUE(page.approve(response(n)));
    EXPECT_FALSE(page.may_start(response(0).url)) << "the oldest of " << kept + 1 << " is forgotten";
    // Every approval but the oldest must still be there, which also shows that the refused start
    // above did not use up any of them.
    for (std::size_t n = 1; n <= kept; ++n)
        EXPECT_TRUE(page.may_start(response(n).url)) << "approval " << n;
}

// The desktop's folder is used when it is an absolute path other than the home folder. Otherwise
// Downloads below the home folder is taken: for no setting, an empty or relative path, and the
// home folder in other spellings, so "/home/u/", "/home/u/." and "/home/u/../u" all count as
// "/home/u".
TEST(DownloadRules, DownloadFolderIsNeverTheHomeFolder) {
    struct {
        // An empty optional means that no folder was given, which is a separate case from an empty
        // path; both lead to Downloads.
        std::optional<std::filesystem::path> desktop_folder;
        const char* expected;
    } cases[] = {
        {std::nullopt, "/home/u/Downloads"},   {"/home/u/下载", "/home/u/下载"},   {"/data/exports", "/data/exports"},
        {"/home/u", "/home/u/Downloads"},      {"/home/u/", "/home/u/Downloads"},  {"/home/u/.", "/home/u/Downloads"},
        {"/home/u/../u", "/home/u/Downloads"}, {"Downloads", "/home/u/Downloads"}, {"", "/home/u/Downloads"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::choose_download_folder(c.desktop_folder, "/home/u"), c.expected)
            << "desktop folder: " << c.desktop_folder.value_or("(none)");
}

// A transfer the engine reports as failed is refused even if the byte count fits. A finished one
// is compared with the announced length, unless none was announced or the engine decoded the body.
// The length must be plain digits, with spaces around it allowed: "+1000", "1000, 1000" and a
// number too large for 64 bits make the transfer count as incomplete.
TEST(DownloadRules, OnlyAWholeTransferIsKept) {
    constexpr bool finished = true;
    constexpr bool failed = false;
    const char* url = "https://orvela.tarvik.com/export";
    // What WebKitGTK with libsoup 3 undoes.
    const std::vector<std::string> engine{"gzip", "x-gzip", "deflate", "br"};
    struct {
        const char* what;
        // Filled in the order finished flag, URL, announced length, content coding, bytes in the
        // file, codings the engine undoes. The length is set aside only if the engine undoes all
        // codings other than identity and there is at least one: "br, gzip" with 739 announced and
        // 102400 on disk passes, whereas "gzip, x" with 100 on disk fails because x leaves the
        // body as sent.
        shell::TransferEnd end;
        bool expected;
    } cases[] = {
        {"all of the announced length", {finished, url, "100000", "", 100000, engine}, true},
        {"less than announced", {finished, url, "100000", "", 1000, engine}, false},
        {"more than announced", {finished, url, "100", "", 101, engine}, false},
        {"an empty file, announced", {finished, url, "0", "", 0, engine}, true},
        {"spaces around the length", {finished, url, " 17 ", "", 17, engine}, true},
        {"the engine failed it", {failed, url, "1000", "", 1000, engine}, false},
        {"a length that is no number", {finished, url, "1000, 1000", "", 1000, engine}, false},
        {"a signed length", {finished, url, "+1000", "", 1000, engine}, false},
        {"a length past any file", {finished, url, "99999999999999999999", "", 1000, engine}, false},
        // Without a length only the engine's own end tells, as in browsers.
        {"no length announced", {finished, url, "", "", 1000, engine}, true},
        {"no length, failed", {failed, url, "", "", 1000, engine}, false},
        {"plain http without a length", {finished, "HTTP://orvela.tarvik.com/x", "", "", 10, engine}, true},
        // Decoded: the length counts coded bytes, the file is larger.
        {"a gzip body", {finished, url, "739", "gzip", 102400, engine}, true},
        {"a coded body without a length", {finished, url, "", "br", 102400, engine}, true},
        {"a failed coded body", {failed, url, "739", "gzip", 102400, engine}, false},
        {"two codings the engine undoes", {finished, url, "739", "br, gzip", 102400, engine}, true},
        {"a coding in capitals", {finished, url, "739", "GZip", 739, engine}, true},
        {"identity beside a decoded coding", {finished, url, "739", "identity, gzip", 739, engine}, true},
        {"an empty entry in the list", {finished, url, "739", " gzip , ", 102400, engine}, true},
        // Not decoded: the file is the body as sent, and its length counts.
        {"identity coding counts as none", {finished, url, "739", "Identity", 102400, engine}, false},
        {"identity, sent whole", {finished, url, "200000", "identity", 200000, engine}, true},
        {"an unknown coding, whole", {finished, url, "200000", "x-custom", 200000, engine}, true},
        {"an unknown coding, cut", {finished, url, "200000", "x-custom", 1000, engine}, false},
        {"identity and an unknown coding, cut", {finished, url, "200000", "identity, x", 1000, engine}, false},
        {"a known and an unknown coding, whole", {finished, url, "739", "gzip, x", 739, engine}, true},
        {"a known and an unknown coding, cut", {finished, url, "739", "gzip, x", 100, engine}, false},
        {"a coding this engine does not undo", {finished, url, "739", "zstd", 100, engine}, false},
        {"an engine that undoes nothing", {finished, url, "739", "gzip", 100, {}}, false},
        // Made in the page: nothing on the way can cut it.
        {"a blob", {finished, "blob:https://orvela.tarvik.com/uuid", "", "", 17, engine}, true},
        {"a failed blob", {failed, "blob:https://orvela.tarvik.com/uuid", "", "", 17, engine}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::is_whole(c.end), c.expected) << c.what;
}
