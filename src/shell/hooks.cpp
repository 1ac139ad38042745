// What the shell decides when a backend reports what its engine is about to
// do (detail/platform.hpp, "Hooks").
#include "shell/detail/app_core.hpp"
#include "shell/detail/app_state.hpp"
#include "shell/detail/platform.hpp"
#include "shell/window.hpp"

#include <exception>
#include <memory>
#include <string>

namespace shell::detail {
namespace {

// The shell's side of the window; nothing while it is being torn down.
Window* shell_window(const NativeWindow& native) {
    WindowLink link = native_window_link(native);
    return link.state.find_window(link.label);
}

std::string refused_source(const Window* window, std::string_view url) {
    return window ? window->downloads().refused_source(url) : source_origin(url).value_or("");
}

void serve_bridge(AppState& state, const SchemeRequest& request, SchemeAnswerSink answer) {
    // The answer may come from another thread; engines want it on ours. Once
    // the loop has ended the answer has nowhere to go and is dropped.
    bridge::Responder responder(
        [origin = request.origin, answer = std::move(answer), &dispatcher = state.core.dispatcher](bool ok,
                                                                                                  std::string json) {
            (void)dispatcher.post([answer, reply = bridge_answer(origin, ok, std::move(json))]() mutable {
                answer(std::move(reply));
            });
        });
    const Context& context = state.core.context;
    try {
        bridge::serve(state.commands, context.permissions, context.bridge.local_origin(), bridge_request(request),
                      request.read_body, std::move(responder));
    } catch (const std::exception&) {
        // The responder, if still unanswered, rejects as it is destroyed.
    }
}

// Whatever asks, a document, a frame or an image: the app's scheme serves a
// window only while its top-level document is the app's own (may_load).
// Navigation events are not the only guard, as not every frame raises them.
bool may_serve_app(const AppState& state, const SchemeRequest& request) {
    const Window* window = state.find_window(request.window_label);
    return window && state.may_navigate(*window, request.scheme + ":" + request.path);
}

} // namespace

const std::vector<std::string>& document_scripts(const AppState& state) { return state.page_scripts; }

bool navigation_starting(NativeWindow& native, std::string_view target) {
    const Window* window = shell_window(native);
    return window && native_window_link(native).state.may_navigate(*window, target);
}

std::optional<std::string> new_window_requested(NativeWindow& opener, std::string_view target) {
    AppState& state = native_window_link(opener).state;
    const Window* window = shell_window(opener);
    if (!window || !state.may_open_popup(*window, target)) return std::nullopt;
    return state.next_popup_label();
}

void new_window_made(NativeWindow& opener, NativeWindowPtr window) {
    WindowLink link = native_window_link(opener);
    std::string label(native_window_link(*window).label);
    link.state.add_window(std::make_unique<Window>(std::move(label), std::move(window), std::string(link.label)));
}

void main_frame_committed(NativeWindow& native) {
    if (Window* window = shell_window(native)) native_window_link(native).state.page_committed(*window);
}

PageRecovery page_process_died(NativeWindow& native) {
    Window* window = shell_window(native);
    if (!window) return {};
    native_window_link(native).state.page_gone(*window);
    bool too_many = window->page_deaths().died(PageDeaths::Clock::now());
    return recover_page(window->home(), native_page_url(native), too_many);
}

void page_input(NativeWindow& native) {
    if (const Window* window = shell_window(native)) native_window_link(native).state.page_input(*window);
}

bool page_print_requested(NativeWindow& native) {
    WindowLink link = native_window_link(native);
    return link.state.printing.begin_page_print(link.label, PrintRule::Clock::now());
}

bool print_shortcut_pressed(NativeWindow& native) {
    WindowLink link = native_window_link(native);
    return link.state.printing.begin_shortcut_print(link.label);
}

void print_dialog_closed(AppState& state) { state.printing.print_ended(); }

DownloadVerdict response_to_save(NativeWindow& native, const SavedResponse& response) {
    Window* window = shell_window(native);
    if (window && window->downloads().approve(response)) return {true, {}};
    return {false, refused_source(window, response.url)};
}

DownloadVerdict download_starting(NativeWindow* native, std::string_view url) {
    Window* window = native ? shell_window(*native) : nullptr;
    // Responses were judged when they arrived; what else becomes a download
    // began at a link, whose URL tells whose it is.
    if (window && window->downloads().may_start(url)) return {true, {}};
    return {false, refused_source(window, url)};
}

bool download_ended(const TransferEnd& end) { return is_whole(end); }

void scheme_requested(AppState& state, const SchemeRequest& request, SchemeAnswerSink answer) {
    const Context& context = state.core.context;
    if (request.scheme == context.bridge.ipc_scheme) return serve_bridge(state, request, std::move(answer));
    if (request.scheme != context.bridge.app_scheme) return answer(refused_answer());
    answer(may_serve_app(state, request) ? asset_answer(context, request.path) : refused_answer());
}

void window_destroyed(NativeWindow& native) {
    WindowLink link = native_window_link(native);
    std::string label(link.label); // `native` goes with the window
    link.state.window_closed(label);
}

} // namespace shell::detail
