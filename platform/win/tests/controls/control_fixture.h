// A host window that records the notifications its controls send, for the
// tests of the standard controls.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "win/clipboard.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace ctltest {

// Notifications and owner-draw requests that a control sends to its parent end up in two
// process-wide lists, which the tests read back to see what the control reported. HostProc fills
// the lists while a message is being sent or pumped, and ControlTest empties them, registers the
// window class and creates the parent before each test. Make then places child controls in that
// parent, so a test acts on a control and looks at Count or OwnerMessages afterwards.
struct Note {
    int id;
    WORD code;
};

inline std::vector<Note>& Notes() {
    static std::vector<Note> notes;
    return notes;
}
inline std::vector<UINT>& OwnerMessages() {
    static std::vector<UINT> m;
    return m;
}

inline LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
        // A menu command has a zero lParam and is skipped. For a control, Win16 packs the
        // notification code in the high word of lParam and leaves wParam to the id alone.
        if (lParam) Notes().push_back({static_cast<int>(wParam), HIWORD(static_cast<DWORD>(lParam))});
        return 0;
    case WM_MEASUREITEM:
        OwnerMessages().push_back(msg);
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 21;
        return TRUE;
    case WM_DRAWITEM:
    case WM_DELETEITEM:
        OwnerMessages().push_back(msg);
        return TRUE;
    case WM_COMPAREITEM: {
        OwnerMessages().push_back(msg);
        auto* ci = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
        // Compared rather than subtracted, so large item data cannot overflow: 10 against 30 gives
        // -1, equal values give 0.
        return ci->itemData1 < ci->itemData2 ? -1 : ci->itemData1 > ci->itemData2 ? 1 : 0;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

constexpr HINSTANCE kInstance = 0x2345;

inline void Chars(HWND h, const std::string& s) {
    // Without the cast, a character above 127 would be sign-extended where char is signed.
    for (char c : s) SendMessage(h, WM_CHAR, static_cast<unsigned char>(c), 1);
}

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::test::ResetWindowSystem();
        Notes().clear();
        OwnerMessages().clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = kInstance;
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "CtlHost";
        ASSERT_NE(RegisterClass(&wc), 0);
        host_ = CreateWindow("CtlHost", "Host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, 0, 0, kInstance, nullptr);
        ASSERT_NE(host_, 0);
    }
    void TearDown() override { win::test::ResetWindowSystem(); }

    HWND Make(const char* cls, DWORD style, const char* text = "", int id = 100, int cx = 150, int cy = 24) {
        return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, cx, cy, host_, static_cast<HMENU>(id),
                            kInstance, nullptr);
    }
    static std::string Text(HWND h) {
        char buf[512];
        GetWindowText(h, buf, sizeof buf);
        return buf;
    }
    static int Count(WORD code) {
        int n = 0;
        for (const Note& note : Notes())
            if (note.code == code) ++n;
        return n;
    }
    static LPARAM Str(const char* s) { return reinterpret_cast<LPARAM>(s); }

    HWND host_ = 0;
};

}  // namespace ctltest
