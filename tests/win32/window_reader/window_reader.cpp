// Prints what Win32 shows of the visible top-level windows under the prefix's
// wineserver, as one JSON document: the texts, styles and screen rectangles
// of each window and its controls. X sees a task dialog only as a window with
// a title; its message, buttons and default button are Win32 controls.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string text_of(HWND window) {
    // WM_GETTEXT reaches other processes' controls; GetWindowText would not.
    LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()));
    return utf8(text.c_str());
}

std::string class_of(HWND window) {
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return utf8(name);
}

std::string rect_json(const RECT& rect) {
    return "{\"x\":" + std::to_string(rect.left) + ",\"y\":" + std::to_string(rect.top) +
           ",\"width\":" + std::to_string(rect.right - rect.left) +
           ",\"height\":" + std::to_string(rect.bottom - rect.top) + "}";
}

std::string common_json(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    return "\"hwnd\":" + std::to_string(reinterpret_cast<INT_PTR>(window)) +
           ",\"class\":" + json_string(class_of(window)) + ",\"text\":" + json_string(text_of(window)) +
           ",\"style\":" + std::to_string(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE))) +
           ",\"exstyle\":" + std::to_string(static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE))) +
           ",\"id\":" + std::to_string(GetDlgCtrlID(window)) + ",\"visible\":" +
           (IsWindowVisible(window) ? "true" : "false") + ",\"enabled\":" + (IsWindowEnabled(window) ? "true" : "false") +
           ",\"rect\":" + rect_json(rect);
}

BOOL CALLBACK add_child(HWND child, LPARAM out) {
    auto& json = *reinterpret_cast<std::string*>(out);
    if (json.back() != '[') json += ',';
    json += "{" + common_json(child) + ",\"parent\":" + std::to_string(reinterpret_cast<INT_PTR>(GetParent(child))) + "}";
    return TRUE;
}

BOOL CALLBACK add_window(HWND window, LPARAM out) {
    if (!IsWindowVisible(window)) return TRUE;
    auto& json = *reinterpret_cast<std::string*>(out);
    if (json.back() != '[') json += ',';
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(window, &placement);
    RECT client;
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    // The X window behind it, as the X11 driver records it.
    auto x11 = reinterpret_cast<INT_PTR>(GetPropW(window, L"__wine_x11_whole_window"));
    json += "{" + common_json(window) + ",\"pid\":" + std::to_string(pid) +
            ",\"owner\":" + std::to_string(reinterpret_cast<INT_PTR>(GetWindow(window, GW_OWNER))) +
            ",\"x11\":" + std::to_string(x11) + ",\"show\":" + std::to_string(placement.showCmd) +
            ",\"normal\":" + rect_json(placement.rcNormalPosition) + ",\"client\":" + rect_json(client);
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &gui)) {
        json += ",\"focus\":" + std::to_string(reinterpret_cast<INT_PTR>(gui.hwndFocus)) +
                ",\"active\":" + std::to_string(reinterpret_cast<INT_PTR>(gui.hwndActive));
    }
    if (class_of(window) == "#32770") {
        LRESULT default_id = SendMessageW(window, DM_GETDEFID, 0, 0);
        json += ",\"default_id\":" + std::to_string(HIWORD(default_id) == DC_HASDEFID ? LOWORD(default_id) : -1);
    }
    json += ",\"children\":[";
    EnumChildWindows(window, add_child, out);
    json += "]}";
    return TRUE;
}

} // namespace

int main() {
    std::string json = "[";
    EnumWindows(add_window, reinterpret_cast<LPARAM>(&json));
    json += "]\n";
    std::fwrite(json.data(), 1, json.size(), stdout);
    return 0;
}
