// Drops a combo's list down with a real click on its button (xdotool) under
// xvfb-run: the xwd screenshot shows the list's own window at its placed
// position with the headless golden's pixels, and a real click outside
// closes it.
#include <cstdio>
#include <deque>
#include <string>

#include "kv/combo.h"
#include "kvgridtest/recording_host.h"
#include "kvtest/golden.h"
#include "kvtest/xvfb.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// Moves the pointer and clicks in a single xdotool command, so (400, 300) becomes "mousemove 400
// 300 click 1". The point must be in screen coordinates.
bool ClickAt(POINT p) {
    return kvtest::XdotoolAndSettle("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
}

// Searches the top-level windows for one owned by the given window and returns 0 when there is
// none. If several match, the last one enumerated wins.
HWND FindList(HWND owner) {
    struct Find {
        HWND owner;
        HWND found;
    } find{owner, 0};
    // The lambda captures nothing, because it must convert to a plain callback pointer, so the
    // search state travels through the LPARAM.
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
            auto* f = reinterpret_cast<Find*>(p);
            if (GetWindow(h, GW_OWNER) == f->owner) f->found = h;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.found;
}

int Child(const std::string&) {
    // The host of the headless golden: two columns of 80, eight rows.
    kvgridtest::RecordingHost host;
    // The cells handed out below point into these strings. A deque keeps its elements in place
    // when it grows, whereas a vector could move them and leave earlier cell pointers dangling.
    std::deque<std::string> texts;
    host.onCall = [&texts](const kvgridtest::Call& call, KVGRIDINFO* info) -> std::optional<int16_t> {
        if (!info || !info->value) return std::nullopt;
        if (call.code == KVCN_GETLISTCOLUMN) {
            reinterpret_cast<KVGRIDCOLUMN*>(info->value)->width = 80;
        } else if (call.code == KVCN_GETLISTROW) {
            auto* row = reinterpret_cast<KVGRIDROW*>(info->value);
            // A request past the end is pulled back to the last row and answered with -1, so
            // asking for row 20 gives row 8 and -1.
            if (row->row > 8) {
                row->row = 8;
                return -1;
            }
        } else if (call.code == KVCN_GETLISTCELL) {
            auto* cell = reinterpret_cast<KVGRIDCELL*>(info->value);
            texts.push_back(kvgridtest::RecordingHost::CellText(cell->row, cell->col));
            cell->text = texts.back().data();
        }
        return std::nullopt;
    };
    kvtest::XvfbFrame window("kvgrd30.DLL", "ComboFrame", "Combo");
    if (!window) return 1;
    HWND frame = window.frame();
    HWND combo = CreateWindow(kComboClassName, "", WS_CHILD | WS_VISIBLE, 10, 10, 150, 20, frame, 0, 0, nullptr);
    KVCOMBODEF def = host.ComboDefinition();
    def.style = KVCS_DROPDOWN | KVGS_NOROWHEADERS;
    def.columnCount = 2;
    def.visibleColumns = 2;
    def.visibleRows = 5;
    if (!combo || !SendMessage(combo, KVCOMBOMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def))) {
        std::fprintf(stderr, "FAIL: no combo\n");
        return 1;
    }
    // Text and selection are set before the click, so the list opens with row 2 already chosen.
    SetWindowText(combo, "R2C1");
    SendMessage(combo, KVCOMBOMSG_SELECTROW, 0, 2);
    kvtest::Settle();
    // The point lies inside the button's own client area and is turned into screen coordinates for
    // xdotool.
    POINT button{5, 5};
    ClientToScreen(GetDlgItem(combo, kComboButtonId), &button);
    if (!ClickAt(button)) return 1;
    // The search uses the frame and not the combo, since the system makes the top-level parent the
    // owner when a child window is named.
    HWND list = FindList(frame);
    if (!list || !IsWindowVisible(list)) {
        std::fprintf(stderr, "FAIL: the real click on the button opened no list\n");
        return 1;
    }
    kvtest::Settle(100);
    RECT placed{};
    GetWindowRect(list, &placed);
    RECT below{};
    GetWindowRect(combo, &below);
    // RECT bottoms are exclusive, so a combo with top 10 and height 20 ends at 30, and the list
    // must start at exactly 30.
    if (placed.top != below.bottom || placed.left != below.left) {
        std::fprintf(stderr, "FAIL: the list is at (%d, %d), not below the combo\n", placed.left, placed.top);
        return 1;
    }
    win::Surface shot;
    if (!kvtest::Screenshot(&shot)) return 1;
    win::Surface golden;
    if (!win::ReadPng(std::string(KV_COMBO_FIXTURES) + "/combo_list.png", &golden)) {
        std::fprintf(stderr, "FAIL: no golden picture\n");
        return 1;
    }
    // The crop starts at the list's real position but takes its size from the golden, so both
    // pictures have equal dimensions.
    win::Surface part = kvtest::Crop(shot, placed.left, placed.top, golden.width, golden.height);
    if (!kvtest::SamePicture(part, golden)) {
        win::SavePng(part, "combo_list_xvfb.actual.png");
        std::fprintf(stderr, "FAIL: the list on the X display differs from its golden\n");
        return 1;
    }
    // A real click elsewhere closes it.
    if (!ClickAt(POINT{400, 300})) return 1;
    // IsWindowVisible is false for a hidden window and for a destroyed one, so either way of
    // closing passes.
    if (IsWindowVisible(list)) {
        std::fprintf(stderr, "FAIL: a click outside left the list open\n");
        return 1;
    }
    window.Close();
    std::printf("combo_xvfb: the dropped-down list on the X display equals its golden and closes on a click outside\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd", "xdotool"}); }
