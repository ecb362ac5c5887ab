// Shows a message box on an Xvfb display: while it waits for the user a timer
// takes a screenshot of it (the question icon, its text and buttons must be on
// it, as in the golden picture) and presses No. Then the font dialog with its
// effects: its sample has ink and its colour box shows the colour's swatch;
// the picture is left as font_dialog.screen.png. Without xvfb-run it says so
// and succeeds.
#include <cstdio>
#include <string>

#include "kvtest/golden.h"
#include "kvtest/xvfb.h"
#include "win/commdlg.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// Checks two modal dialogs by looking at them from timers. Each dialog blocks Child until it is
// answered, so Child starts a 300 ms timer first; the callback inspects the active window, takes a
// screenshot and sends the command that closes it. Callbacks return nothing, so they leave their
// findings in globals, which Child reads once the dialog call returns. The exit code is 0 only if
// both dialogs pass.
bool g_matched = false, g_sawButtons = false;
std::string g_why;

// The captions are compared with their ampersands, as GetWindowText returns them. lParam points to
// the caller's counter, and TRUE keeps the enumeration going.
BOOL CollectButtons(HWND hwnd, LPARAM lParam) {
    char cls[16], text[32];
    GetClassName(hwnd, cls, sizeof cls);
    GetWindowText(hwnd, text, sizeof text);
    auto* count = reinterpret_cast<int*>(lParam);
    if (lstrcmpi(cls, "BUTTON") == 0 && (lstrcmp(text, "&Yes") == 0 || lstrcmp(text, "&No") == 0)) ++*count;
    return TRUE;
}

void OnTimer(HWND, UINT, UINT id, DWORD) {
    // Makes the timer fire once; otherwise it could run again while the dialog is still being
    // examined.
    KillTimer(0, id);
    HWND box = GetActiveWindow();
    int buttons = 0;
    EnumChildWindows(box, CollectButtons, reinterpret_cast<LPARAM>(&buttons));
    g_sawButtons = buttons == 2;
    win::Surface screen;
    if (kvtest::Screenshot(&screen)) {
        RECT rc;
        GetWindowRect(box, &rc);
        win::Surface shot = kvtest::Crop(screen, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
        ::testing::AssertionResult same =
            kvtest::MatchesGolden(shot, std::string(KV_DIALOG_FIXTURES) + "/message_box_question.png");
        g_matched = same;
        if (!same) g_why = same.message();
    }
    // Sent even when the screenshot fails, because MessageBox would otherwise keep waiting. In
    // that case g_matched stays false and the run fails.
    SendMessage(box, WM_COMMAND, IDNO, 0);
}

bool g_fontShown = false;
std::string g_fontWhy;

// Counts dark pixels in a half-open rectangle, ignoring the top byte of each pixel. Points off the
// surface are skipped before At is called, so a rectangle partly off the screen is allowed.
int InkIn(const win::Surface& screen, const RECT& r) {
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= 0 && y >= 0 && x < screen.width && y < screen.height && (screen.At(x, y) & 0xFFFFFF) < 0x404040)
                ++ink;
    return ink;
}

void OnFontTimer(HWND, UINT, UINT id, DWORD) {
    KillTimer(0, id);
    HWND dialog = GetActiveWindow();
    win::Surface screen;
    if (kvtest::Screenshot(&screen)) {
        RECT rc;
        GetWindowRect(dialog, &rc);
        win::SavePng(kvtest::Crop(screen, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top),
                     "font_dialog.screen.png");
        RECT sample;
        GetWindowRect(GetDlgItem(dialog, 0x0444), &sample);
        RECT box;
        GetWindowRect(GetDlgItem(dialog, 0x0473), &box);
        int h = box.bottom - box.top;
        // Samples one point at half the box's height. With a box 20 pixels high it is 3 + 18 = 21
        // pixels from the left edge and 10 down.
        COLORREF swatch = win::ColorFromPixel(screen.At(box.left + 3 + (h - 2), box.top + h / 2));
        // The colour must be the one Child puts in rgbColors; change both together.
        g_fontShown = InkIn(screen, sample) > 30 && swatch == RGB(0, 0, 128);
        if (!g_fontShown)
            g_fontWhy = "sample ink " + std::to_string(InkIn(screen, sample)) + ", swatch " + std::to_string(swatch);
    }
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
}

int Child(const std::string&) {
    win::UseDisplay(true);
    if (!win::DisplayConnected()) {
        std::printf("FAIL: no display under xvfb-run\n");
        return 1;
    }
    SetTimer(0, 1, 300, OnTimer);
    int r = MessageBox(0, "Save changes to the query?", "Narvel", MB_YESNO | MB_ICONQUESTION);
    const auto& shown = win::ShownBoxes();
    // Besides the return value, the log of shown boxes must end with this text and the same
    // answer.
    bool recorded = !shown.empty() && shown.back().text == "Save changes to the query?" && shown.back().answer == IDNO;
    bool ok = r == IDNO && recorded && g_matched && g_sawButtons;
    std::printf("%s: answer %d recorded %d buttons %d screenshot %s\n", ok ? "PASS" : "FAIL", r, recorded, g_sawButtons,
                g_matched ? "matches" : g_why.c_str());

    LOGFONT lf{};
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "Arial");
    // A negative height asks for the height of the characters, not of the whole cell.
    lf.lfHeight = -24;
    lf.lfWeight = FW_BOLD;
    CHOOSEFONT cf{};
    cf.lStructSize = sizeof cf;
    cf.lpLogFont = &lf;
    // CF_INITTOLOGFONTSTRUCT makes the dialog start from lf, and CF_EFFECTS brings in the colour
    // choice that starts from rgbColors.
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
    cf.rgbColors = RGB(0, 0, 128);
    SetTimer(0, 2, 300, OnFontTimer);
    ChooseFont(&cf);
    std::printf("%s: the font dialog %s\n", g_fontShown ? "PASS" : "FAIL",
                g_fontShown ? "shows its sample and colour" : g_fontWhy.c_str());
    return ok && g_fontShown ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd"}); }
