#pragma once

#include "shell/permissions.hpp"
#include "shell/semver.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

/// The settings the shell honours at run time. Features that the shell does
/// not have (declared windows, page isolation, a global script object, ...)
/// are refused when the records are generated, so they cannot be set here.
struct ApplicationSettings {
    std::string product_name;
    std::string version;
    std::string identifier; ///< names the per-user web-view profile folder
    std::optional<std::string> content_security_policy;
};

/// The program described as a package.
struct PackageIdentity {
    std::string name;
    SemVer version;
    std::string_view authors;
    std::string_view description;
    std::string_view package_name;
};

/// Straight (not premultiplied) 8-bit RGBA, rows top to bottom, in static
/// storage.
struct Image {
    unsigned width = 0;
    unsigned height = 0;
    std::span<const std::uint8_t> rgba;
};

/// A front-end file compiled into the program.
struct Asset {
    std::string_view path; ///< with a leading slash, e.g. "/index.html"
    /// A Brotli stream where the backend links the decoder (the gtk one),
    /// else the file as it is (decompress reads either).
    std::span<const std::uint8_t> bytes;
};

using AssetTable = std::vector<Asset>;

/// The names under which pages meet the shell. The application's own
/// origin is `app_scheme`://localhost; pages send bridge requests to
/// `ipc_scheme`://localhost and find the bridge as window[`page_global`].
struct BridgeNames {
    std::string app_scheme;
    std::string ipc_scheme;
    std::string page_global;

    std::string local_origin() const { return app_scheme + "://localhost"; }
    std::string ipc_endpoint() const { return ipc_scheme + "://localhost/"; }
};

/// Button captions of the dialogs that pages ask for without captions of
/// their own.
struct DialogCaptions {
    std::string ok;
    std::string cancel;
    std::string yes;
    std::string no;
};

/// What the desktop's notifications say about downloads.
struct DownloadTexts {
    std::string finished;       ///< a download was saved; the body is its file name
    std::string failed;         ///< a download broke off or could not be saved
    std::string blocked;        ///< a page of another origin tried to download
    std::string show_in_folder; ///< the action that shows a saved file
};

/// The find bar's texts: the search entry's accessible name, its buttons'
/// names and what it shows when nothing matches.
struct FindBarTexts {
    std::string entry;
    std::string previous;
    std::string next;
    std::string close;
    std::string no_matches;
};

/// Everything the shell needs to know about the program, built once at
/// start-up and moved into the builder.
struct Context {
    ApplicationSettings settings;
    PackageIdentity package;
    PermissionSet permissions;
    AssetTable assets;
    Image default_window_icon;
    BridgeNames bridge;
    DialogCaptions dialog_captions;
    DownloadTexts download_texts;
    FindBarTexts find_bar_texts;
    /// The button of the bar that names another site: it loads the window's
    /// home again.
    std::string back_home;
    /// HTML that a window shows in place of a page that cannot be loaded;
    /// the shell fills in "{{failure}}" (see failure_keyword in
    /// error_page.hpp), "{{host}}" and "{{address}}", escaped. It runs no
    /// script and has no bridge. Empty: the engine's own text.
    std::string load_error_page;
};

} // namespace shell
