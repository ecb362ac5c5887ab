// The clipboard's text on an Xvfb display: text set as CF_TEXT is offered as
// the X11 CLIPBOARD selection, so another X client (xclip) reads it, and text
// that xclip puts there comes back as CF_TEXT. Without xvfb-run or xclip it
// says so and succeeds.

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "kvtest/xvfb.h"
#include "win/clipboard.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

int g_failures = 0;

void Expect(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "FAIL: %s\n", what.c_str());
        ++g_failures;
    }
}

// Runs `command` on a thread while the window system answers the display.
std::string RunWhilePumping(const std::string& command) {
    std::string out;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        if (FILE* p = popen(command.c_str(), "r")) {
            char buf[256];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
            pclose(p);
        }
        done = true;
    });
    for (int i = 0; i < 500 && !done; ++i) kvtest::Settle(1, 10);
    reader.join();
    return out;
}

void SetText(HWND owner, const char* text) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(std::strlen(text) + 1));
    std::memcpy(GlobalLock(h), text, std::strlen(text) + 1);
    GlobalUnlock(h);
    OpenClipboard(owner);
    EmptyClipboard();
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
}

std::string GetText(HWND owner) {
    std::string text;
    if (!OpenClipboard(owner)) return "(not open)";
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return text;
}

int Child(const std::string&) {
    if (!kvtest::UseXDisplay()) return 1;
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = 1;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "ClipTest";
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("ClipTest", "", WS_POPUP | WS_VISIBLE, 10, 10, 100, 80, 0, 0, 1, nullptr);
    kvtest::Settle(10, 20);

    const char* rows = "a\tb\tc\r\nd\te\tf";
    SetText(hwnd, rows);
    std::string read = RunWhilePumping("xclip -o -selection clipboard 2>&1");
    Expect(read == rows, "xclip read \"" + read + "\"");
    Expect(GetText(hwnd) == rows, "the program still reads its own text");

    // Another client takes the selection: its text is the clipboard's now.
    RunWhilePumping("printf 'from xclip' | xclip -i -selection clipboard >/dev/null 2>&1");
    kvtest::Settle(10, 20);
    Expect(IsClipboardFormatAvailable(CF_TEXT), "text is available");
    std::string back = GetText(hwnd);
    Expect(back == "from xclip", "the program read \"" + back + "\"");

    DestroyWindow(hwnd);
    if (g_failures == 0) std::printf("clipboard_xvfb: text went to xclip and came back\n");
    return g_failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xclip"}); }
