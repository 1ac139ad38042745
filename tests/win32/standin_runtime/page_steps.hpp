#pragma once
// Steps of the play script (pages.hpp) that live beside the behaviour they
// drive.

#include <string>
#include <vector>

namespace standin {

class WebView;

// permission KIND ORIGIN [user]: the page asks for a permission.
void play_permission(WebView& view, int step, const std::vector<std::string>& fields);
// fullscreen-button: the page gets a button that takes an element full screen.
void play_full_screen_button(WebView& view, int step);

} // namespace standin
