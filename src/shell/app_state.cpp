#include "shell/detail/app_state.hpp"

#include "shell/app_origin.hpp"
#include "shell/detail/app_core.hpp"
#include "shell/page_script.hpp"
#include "shell/site_in_view.hpp"
#include "shell/window.hpp"

#include <algorithm>
#include <string>

namespace shell::detail {

AppState::AppState(AppCore& app_core)
    : core(app_core), page_scripts(shell::page_scripts(core.context.bridge, core.plugins)),
      wake_script(shell::wake_script(core.context.bridge)) {}
AppState::~AppState() = default;

Window* AppState::find_window(std::string_view label) const {
    auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second.get();
}

Window& AppState::add_window(std::unique_ptr<Window> window) {
    std::string label = window->label();
    return *windows.emplace(std::move(label), std::move(window)).first->second;
}

std::string AppState::next_popup_label() {
    std::string label;
    do {
        label = "popup-" + std::to_string(++popups_opened);
    } while (windows.contains(label));
    return label;
}

std::size_t AppState::open_popups() const {
    return static_cast<std::size_t>(std::count_if(
        windows.begin(), windows.end(), [](const auto& entry) { return entry.second->opened_by() == OpenedBy::page; }));
}

void AppState::window_closed(std::string_view label) {
    forget_document(label);
    auto closed = windows.find(label);
    bool program_window_left = std::any_of(windows.begin(), windows.end(), [&](const auto& entry) {
        return entry.first != label && entry.second->opened_by() == OpenedBy::program;
    });
    // Before the window is forgotten: the backend ends its page with the loop.
    if (!program_window_left) quit_native_loop(*native);
    if (closed != windows.end()) windows.erase(closed);
}

bool AppState::may_navigate(const Window& window, std::string_view target) const {
    std::string page = native_page_url(window.native());
    // Before its first document a window stands for whoever opened it: a
    // page, or the program at the window's home.
    std::string opened_by;
    if (window.opener()) {
        if (const Window* opener = find_window(*window.opener())) opened_by = native_page_url(opener->native());
    } else if (window.home()) {
        opened_by = window.home()->to_string();
    }
    return may_load(core.context.bridge, judged_top_level(page, opened_by), target);
}

bool AppState::may_open_popup(const Window& opener, std::string_view target) {
    if (!shell::may_open_popup(core.context.bridge, open_popups(), native_page_url(opener.native()), target))
        return false;
    // A backend that reports no input leaves the rule to its engine.
    return !native_reports_page_input() || popup_inputs.spend(opener.label(), UserGestures::Clock::now());
}

void AppState::page_input(const Window& window) {
    auto now = UserGestures::Clock::now();
    printing.user_input(window.label(), now);
    popup_inputs.user_input(window.label(), now);
}

void AppState::page_committed(Window& window) {
    page_gone(window);
    std::string page = native_page_url(window.native());
    show_native_site_bar(window.native(), site_bar(page, window.home(), core.context.bridge));
    window.downloads().committed(page);
}

void AppState::page_gone(Window& window) {
    forget_document(window.label());
    window.downloads().committed("");
}

void AppState::forget_document(std::string_view label) {
    events.forget(std::string(label));
    printing.page_changed(label);
    popup_inputs.page_changed(label);
}

void AppState::wake_pages(const std::set<std::string>& webviews) {
    for (const auto& label : webviews) {
        if (Window* window = find_window(label)) run_native_script(window->native(), wake_script);
    }
}

} // namespace shell::detail
