#pragma once
// The stand-in's call log: one JSON object per line, appended to the file
// that $ORVELA_STANDIN_LOG names (nothing is written without it). The e2e
// tests read it as the record of what the client asked of the runtime.

#include <windows.h>

#include <string>
#include <string_view>

namespace standin {

std::string utf8(const wchar_t* text);

// One logged call: arguments are added in order, the line is written by result().
class Call {
public:
    explicit Call(std::string_view name, std::string_view kind = "call");
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    Call& arg(std::string_view name, const wchar_t* text); // null is logged as null
    Call& arg(std::string_view name, std::string_view text);
    Call& arg(std::string_view name, long long number);
    Call& arg(std::string_view name, bool flag);
    Call& arg(std::string_view name, double number);
    Call& arg(std::string_view name, const RECT& rect);
    Call& hresult(std::string_view name, HRESULT value);
    Call& window(std::string_view name, HWND window);
    // The top-level window's placement: how it is shown and its restored rectangle,
    // which only its own process can read.
    Call& placement(std::string_view name, HWND window);
    // The icon the window's title bar shows (its own small one, else its
    // class's): size and top-down ARGB pixels, one hex word each; null for
    // none. Wine lets no other process read an icon's pixels.
    Call& small_icon(std::string_view name, HWND window);

    // Writes the line with the call's outcome and returns it.
    HRESULT result(HRESULT value);
    // Writes the line of a callback about to be invoked.
    void write();

private:
    void key(std::string_view name);
    void write(std::string_view result);
    std::string m_head;
    std::string m_args;
};

// For the stand-in's interfaces: every call but from the thread that
// created the environment is refused, as the runtime's objects are bound to it.
HRESULT wrong_thread(Call& call, DWORD owner);

std::string hex(HRESULT value);
std::string iid_text(REFIID iid);

} // namespace standin
