#pragma once

#include <string_view>

// Texts that repeat the application's identity. They are literals on purpose
// (the program never reads its records back); a test keeps them equal to the
// records.
namespace orvela::texts {

inline constexpr std::string_view window_title = "TarvikOrvela2.0";
inline constexpr std::string_view startup_failure = "TarvikOrvela2.0 启动失败";
inline constexpr std::string_view update_dialog_title = "TarvikOrvela2.0 升级提醒";
inline constexpr std::string_view current_version = "2.0.0";

} // namespace orvela::texts
