// A window class whose procedure logs every message it gets, for the window
// manager's tests.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace wintest {

struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// The static of an inline function is one object for all the files that include this header. It
// grows until cleared, so a test clears it before the step it measures.
inline std::vector<Logged>& Log() {
    static std::vector<Logged> log;
    return log;
}

inline LRESULT LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Logged before the default handling, so messages sent from inside DefWindowProc come after
    // the one that caused them.
    Log().push_back({hwnd, msg, wParam, lParam});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The messages `hwnd` got, in order, leaving out those named in `skip`.
inline std::vector<UINT> MessagesOf(HWND hwnd, std::vector<UINT> skip = {}) {
    std::vector<UINT> out;
    for (const Logged& l : Log())
        if (l.hwnd == hwnd && std::find(skip.begin(), skip.end(), l.msg) == skip.end()) out.push_back(l.msg);
    return out;
}

inline int CountOf(HWND hwnd, UINT msg) {
    int n = 0;
    for (const Logged& l : Log())
        if (l.hwnd == hwnd && l.msg == msg) ++n;
    return n;
}

// The test class is registered under this instance, so windows of it must be created with the same
// one.
constexpr HINSTANCE kInstance = 0x1234;

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the registration, so that each test starts with its own class. A
        // fixture that overrides SetUp must call this one first.
        win::test::ResetWindowSystem();
        Log().clear();
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = LoggingProc;
        wc.hInstance = kInstance;
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "TestWindow";
        ASSERT_NE(RegisterClass(&wc), 0);
    }
    void TearDown() override { win::test::ResetWindowSystem(); }

    // Creation itself is logged, through the class's LoggingProc.
    HWND Top(int x, int y, int cx, int cy, DWORD style = WS_OVERLAPPED | WS_VISIBLE, const char* title = "Top") {
        return CreateWindow("TestWindow", title, style, x, y, cx, cy, 0, 0, kInstance, nullptr);
    }
    HWND Child(HWND parent, int id, int x, int y, int cx, int cy, DWORD style = WS_CHILD | WS_VISIBLE) {
        return CreateWindow("TestWindow", "", style, x, y, cx, cy, parent, static_cast<HMENU>(id), kInstance, nullptr);
    }
};

}  // namespace wintest
