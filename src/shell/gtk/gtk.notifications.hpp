#pragma once

#include <memory>
#include <string>

namespace shell::gtk {

/// One message for the desktop's notification service.
struct Notice {
    std::string summary;
    std::string body; ///< plain text
    /// A file that the notice offers to show in its folder, with the
    /// action's caption; none when empty.
    std::string reveal_path;
    std::string reveal_caption;
    /// A notice replaces the last one of the same non-empty tag, so that a
    /// page repeating itself shows one notice, not a pile.
    std::string tag;
};

/// Sends notices to org.freedesktop.Notifications on the session bus and
/// answers their actions. Without a bus or a service a notice is dropped,
/// quietly. UI thread only.
class Notifier {
public:
    /// `app_id` names the desktop entry and the icon.
    Notifier(std::string app_name, std::string app_id);
    ~Notifier();
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    /// Returns at once; the service hears of it later.
    void send(Notice notice);

    /// Leased to the bus's callbacks, which may come after it has gone.
    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace shell::gtk
