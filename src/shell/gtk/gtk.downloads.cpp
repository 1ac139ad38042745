#include "shell/gtk/gtk.downloads.hpp"

#include "shell/download_files.hpp"
#include "shell/download_names.hpp"
#include "shell/download_rules.hpp"
#include "shell/gtk/gtk.app.hpp"
#include "shell/gtk/gtk.notifications.hpp"
#include "shell/gtk/gtk.window.hpp"

#include <libsoup/soup.h>

#include <exception>
#include <filesystem>

namespace shell::gtk {
namespace {

namespace fs = std::filesystem;

constexpr guint no_content = 204;

// Where the engine writes until the transfer completes, then moves the file
// to the destination. It removes it on failure itself; a crash may not.
constexpr std::string_view engine_partial_suffix = ".wkdownload";

/// One accepted download, from its start to its end.
struct Transfer {
    detail::NativeApp& app;
    std::string name; // the cleaned name, once the response suggested one
    fs::path partial; // where the engine writes, once decided
    bool failed = false;
    bool reported = false;
};

std::string header(SoupMessageHeaders* headers, const char* name) {
    const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
    return value ? value : "";
}

Notifier& notifier(detail::NativeApp& app) {
    if (!app.notifier) {
        const ApplicationSettings& settings = app.core.context.settings;
        app.notifier = std::make_unique<Notifier>(settings.product_name, settings.identifier);
    }
    return *app.notifier;
}

const DownloadTexts& texts(const detail::NativeApp& app) { return app.core.context.download_texts; }

void report_blocked(detail::NativeApp& app, std::string source) {
    notifier(app).send(
        Notice{.summary = texts(app).blocked,
               .body = std::move(source),
               .reveal_path = {},
               .reveal_caption = {},
               .tag = "blocked"});
}

void report_failed(Transfer& transfer) {
    transfer.reported = true;
    notifier(transfer.app)
        .send(Notice{.summary = texts(transfer.app).failed,
                     .body = transfer.name,
                     .reveal_path = {},
                     .reveal_caption = {},
                     .tag = {}});
}

void report_finished(detail::NativeApp& app, const fs::path& file) {
    notifier(app).send(Notice{.summary = texts(app).finished,
                              .body = file.filename().string(),
                              .reveal_path = file.string(),
                              .reveal_caption = texts(app).show_in_folder,
                              .tag = {}});
}

Result<fs::path> download_folder() {
    const char* desktop_folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    fs::path folder = choose_download_folder(desktop_folder ? std::optional<fs::path>(desktop_folder) : std::nullopt,
                                             g_get_home_dir());
    if (auto made = make_folder(folder); !made) return made.error();
    return folder;
}

void remove_partial_files(const fs::path& partial) {
    remove_file(partial);
    fs::path engine_partial = partial;
    engine_partial += engine_partial_suffix;
    remove_file(engine_partial);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
    auto& transfer = *static_cast<Transfer*>(data);
    try {
        transfer.name = clean_file_name(suggested ? suggested : "");
        auto folder = download_folder();
        auto partial = folder ? create_partial_file(folder.value()) : Result<fs::path>(folder.error());
        if (partial) {
            transfer.partial = std::move(partial).value();
            // The destination is our own empty file, made for this transfer:
            // the engine may replace it, and nothing else.
            webkit_download_set_allow_overwrite(download, TRUE);
            webkit_download_set_destination(download, transfer.partial.c_str());
            return TRUE;
        }
    } catch (const std::exception&) {
        // Handled as a download that could not be saved.
    }
    // Cancelled before anything was written; the engine's own choice of
    // destination never runs, as this handler returns TRUE.
    transfer.failed = true;
    report_failed(transfer);
    webkit_download_cancel(download);
    return TRUE;
}

void on_failed(WebKitDownload*, GError*, gpointer data) { static_cast<Transfer*>(data)->failed = true; }

// What the engine says of how the transfer ended; "finished" follows
// "failed" too. libsoup's content decoder undoes the codings named here.
TransferEnd transfer_end(WebKitDownload* download, const Transfer& transfer) {
    WebKitURIResponse* response = webkit_download_get_response(download);
    SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
    const char* uri = response ? webkit_uri_response_get_uri(response) : nullptr;
    return TransferEnd{.finished = !transfer.failed,
                       .url = uri ? uri : "",
                       .content_length = header(headers, "Content-Length"),
                       .content_encoding = header(headers, "Content-Encoding"),
                       .received = webkit_download_get_received_data_length(download),
                       .decoded_codings = {"gzip", "x-gzip", "deflate", "br"}};
}

void on_finished(WebKitDownload* download, gpointer data) {
    auto& transfer = *static_cast<Transfer*>(data);
    try {
        if (!transfer.partial.empty() && detail::download_ended(transfer_end(download, transfer))) {
            if (auto published = publish_file(transfer.partial, transfer.name)) {
                report_finished(transfer.app, published.value());
                return;
            }
        }
        if (!transfer.partial.empty()) remove_partial_files(transfer.partial);
        if (!transfer.reported) report_failed(transfer);
    } catch (const std::exception&) {
        // Nothing more can be done for this download.
    }
}

void accept(detail::NativeApp& app, WebKitDownload* download) {
    auto* transfer = new Transfer{app, {}, {}, false, false};
    // Freed with the download, after its last signal.
    g_object_set_data_full(G_OBJECT(download), "shell-transfer", transfer,
                           [](gpointer data) { delete static_cast<Transfer*>(data); });
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), transfer);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), transfer);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), transfer);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    auto& app = *static_cast<detail::NativeApp*>(data);
    try {
        WebKitURIRequest* request = webkit_download_get_request(download);
        const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
        std::string url = uri ? uri : "";
        WebKitWebView* webview = webkit_download_get_web_view(download);
        auto verdict = detail::download_starting(webview ? app.find_window(webview) : nullptr, url);
        if (verdict.allowed) return accept(app, download);
        webkit_download_cancel(download);
        report_blocked(app, std::move(verdict.refused_source));
    } catch (const std::exception&) {
        webkit_download_cancel(download);
    }
}

// Only responses that a page of the main frame's origin asked for, in the
// main frame or in a frame of that origin, become downloads; everything else
// is decided as the engine would.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    try {
        auto& native = *static_cast<detail::NativeWindow*>(data);
        auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
        if (!is_attachment(header(webkit_uri_response_get_http_headers(response), "Content-Disposition"))) {
            if (webkit_response_policy_decision_is_mime_type_supported(response_decision) ||
                webkit_uri_response_get_status_code(response) == no_content)
                webkit_policy_decision_use(decision);
            else
                webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        WebKitURIRequest* request = webkit_response_policy_decision_get_request(response_decision);
        SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
        const char* uri = webkit_uri_request_get_uri(request);
        SavedResponse facts{
            .url = uri ? uri : "",
            .fetch_site = header(headers, "Sec-Fetch-Site"),
            .referrer = header(headers, "Referer"),
            .main_frame = webkit_response_policy_decision_is_main_frame_main_resource(response_decision) != FALSE,
        };
        auto verdict = detail::response_to_save(native, facts);
        if (verdict.allowed) {
            webkit_policy_decision_download(decision);
        } else {
            webkit_policy_decision_ignore(decision);
            report_blocked(native.app, std::move(verdict.refused_source));
        }
    } catch (const std::exception&) {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

} // namespace

void watch_downloads(detail::NativeWindow& window) {
    g_signal_connect(window.webview, "decide-policy", G_CALLBACK(on_decide_policy), &window);
}

void handle_downloads(WebKitWebContext* context, detail::NativeApp& app) {
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), &app);
}

} // namespace shell::gtk
