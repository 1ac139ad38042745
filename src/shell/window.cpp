#include "shell/window.hpp"

namespace shell {

Window::Window(std::string label, detail::NativeWindowPtr native, const Url& home)
    : m_label(std::move(label)), m_native(std::move(native)), m_home(home), m_downloads(home.origin()) {}

// Windows that pages open have no home: nothing they show is the program's.
Window::Window(std::string label, detail::NativeWindowPtr native, std::string opener)
    : m_label(std::move(label)), m_native(std::move(native)), m_opener(std::move(opener)), m_downloads("") {}

} // namespace shell
