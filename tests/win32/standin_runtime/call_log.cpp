#include "call_log.hpp"

#include <objbase.h>

#include <cstdio>
#include <mutex>

namespace standin {
namespace {

std::mutex g_log_mutex;
long long g_sequence = 0;

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void write_line(const std::string& line) {
    wchar_t path[MAX_PATH * 2];
    DWORD length = GetEnvironmentVariableW(L"ORVELA_STANDIN_LOG", path, MAX_PATH * 2);
    if (length == 0 || length >= MAX_PATH * 2) return;
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    // One write per line, so a reader never sees half of one.
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

} // namespace

std::string utf8(const wchar_t* text) {
    if (text == nullptr || *text == L'\0') return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

std::string hex(HRESULT value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
    return text;
}

std::string iid_text(REFIID iid) {
    wchar_t text[40];
    if (StringFromGUID2(iid, text, 40) == 0) return "?";
    return utf8(text);
}

Call::Call(std::string_view name, std::string_view kind) {
    m_head = "\"thread\":" + std::to_string(GetCurrentThreadId()) + ",";
    append_json_string(m_head, kind);
    m_head += ':';
    append_json_string(m_head, name);
}

void Call::key(std::string_view name) {
    if (!m_args.empty()) m_args += ',';
    append_json_string(m_args, name);
    m_args += ':';
}

Call& Call::arg(std::string_view name, const wchar_t* text) {
    key(name);
    if (text == nullptr) {
        m_args += "null";
    } else {
        append_json_string(m_args, utf8(text));
    }
    return *this;
}

Call& Call::arg(std::string_view name, std::string_view text) {
    key(name);
    append_json_string(m_args, text);
    return *this;
}

Call& Call::arg(std::string_view name, long long number) {
    key(name);
    m_args += std::to_string(number);
    return *this;
}

Call& Call::arg(std::string_view name, bool flag) {
    key(name);
    m_args += flag ? "true" : "false";
    return *this;
}

Call& Call::arg(std::string_view name, double number) {
    key(name);
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", number);
    m_args += text;
    return *this;
}

Call& Call::arg(std::string_view name, const RECT& rect) {
    key(name);
    m_args += "{\"left\":" + std::to_string(rect.left) + ",\"top\":" + std::to_string(rect.top) +
              ",\"right\":" + std::to_string(rect.right) + ",\"bottom\":" + std::to_string(rect.bottom) + "}";
    return *this;
}

Call& Call::hresult(std::string_view name, HRESULT value) { return arg(name, std::string_view(hex(value))); }

Call& Call::window(std::string_view name, HWND window) {
    return arg(name, static_cast<long long>(reinterpret_cast<INT_PTR>(window)));
}

Call& Call::placement(std::string_view name, HWND window) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(window, &placement)) return arg(name, static_cast<const wchar_t*>(nullptr));
    key(name);
    m_args += "{\"show\":" + std::to_string(placement.showCmd) + ",\"normal\":";
    const RECT& normal = placement.rcNormalPosition;
    m_args += "{\"left\":" + std::to_string(normal.left) + ",\"top\":" + std::to_string(normal.top) +
              ",\"right\":" + std::to_string(normal.right) + ",\"bottom\":" + std::to_string(normal.bottom) + "}}";
    return *this;
}

Call& Call::small_icon(std::string_view name, HWND window) {
    auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
    if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM));
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return arg(name, static_cast<const wchar_t*>(nullptr));
    BITMAP colour{};
    std::string pixels;
    if (info.hbmColor && GetObjectW(info.hbmColor, sizeof colour, &colour)) {
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof format.bmiHeader;
        format.bmiHeader.biWidth = colour.bmWidth;
        format.bmiHeader.biHeight = -colour.bmHeight;
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        pixels.resize(static_cast<size_t>(colour.bmWidth) * static_cast<size_t>(colour.bmHeight) * 4);
        HDC screen = GetDC(nullptr);
        if (GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(colour.bmHeight), pixels.data(), &format,
                      DIB_RGB_COLORS) != colour.bmHeight)
            pixels.clear();
        ReleaseDC(nullptr, screen);
    }
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (pixels.empty()) return arg(name, static_cast<const wchar_t*>(nullptr));
    key(name);
    m_args += "{\"width\":" + std::to_string(colour.bmWidth) + ",\"height\":" + std::to_string(colour.bmHeight) +
              ",\"argb\":[";
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // Blue, green, red, alpha in memory.
        auto byte = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(pixels[i + k])); };
        char word[16];
        std::snprintf(word, sizeof word, "%s\"%08x\"", i ? "," : "",
                      (byte(3) << 24) | (byte(2) << 16) | (byte(1) << 8) | byte(0));
        m_args += word;
    }
    m_args += "]}";
    return *this;
}

HRESULT Call::result(HRESULT value) {
    write(hex(value));
    return value;
}

void Call::write() { write({}); }

void Call::write(std::string_view result) {
    std::lock_guard lock(g_log_mutex);
    std::string line = "{\"seq\":" + std::to_string(++g_sequence) + "," + m_head + ",\"args\":{" + m_args + "}";
    if (!result.empty()) {
        line += ",\"result\":";
        append_json_string(line, result);
    }
    line += "}\n";
    write_line(line);
}

HRESULT wrong_thread(Call& call, DWORD owner) {
    if (GetCurrentThreadId() == owner) return S_OK;
    return call.result(RPC_E_WRONG_THREAD);
}

} // namespace standin
