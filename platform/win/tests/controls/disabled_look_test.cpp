// Disabled controls as they are seen: grey text on their usual faces, and a
// disabled combo box with a grey arrow and a grey face text, whether it was
// created disabled or disabled later.
#include <cstdlib>

#include "control_fixture.h"

using namespace ctltest;

namespace {

// How many pixels of `rc` in the picture have the colour.
int CountOf(const win::Surface& shot, RECT rc, COLORREF color) {
    uint32_t want = win::PixelFromColor(color);
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            if (shot.At(x, y) == want) ++n;
    return n;
}

win::Surface Shot(HWND host, HWND h) {
    UpdateWindow(host);
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        InvalidateRect(c, nullptr, TRUE);
        UpdateWindow(c);
    }
    return win::CaptureWindow(h);
}

struct Plain {
    const char* name;
    const char* cls;
    DWORD style;
    RECT inside;  // the text's room, within any frame
};

TEST_F(ControlTest, DisabledEditListAndButtonShowGreyText) {
    for (const Plain& c : {Plain{"edit", "EDIT", 0, {0, 0, 120, 24}}, Plain{"list", "LISTBOX", 0, {0, 0, 120, 24}},
                           Plain{"button", "BUTTON", BS_PUSHBUTTON, {3, 3, 117, 21}}}) {
        SCOPED_TRACE(c.name);
        HWND h = Make(c.cls, c.style | WS_DISABLED, "Main", 60, 120, 24);
        if (lstrcmp(c.cls, "LISTBOX") == 0) SendMessage(h, LB_ADDSTRING, 0, Str("Main"));
        win::Surface shot = Shot(host_, h);
        EXPECT_EQ(CountOf(shot, c.inside, RGB(0, 0, 0)), 0) << "no black text";
        EXPECT_GT(CountOf(shot, c.inside, GetSysColor(COLOR_GRAYTEXT)), 5) << "grey text";
        DestroyWindow(h);
    }
}

struct ComboCase {
    const char* name;
    DWORD style;
    bool createDisabled;
};

class DisabledCombo : public ControlTest, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(DisabledCombo, HasAGreyArrowAndGreyText) {
    const ComboCase& k = GetParam();
    HWND cb = Make("COMBOBOX", k.style | WS_VSCROLL | (k.createDisabled ? WS_DISABLED : 0), "", 61, 150, 120);
    for (const char* s : {"main", "temp"}) SendMessage(cb, CB_ADDSTRING, 0, Str(s));
    SendMessage(cb, CB_SETCURSEL, 0, 0);
    if (!k.createDisabled) EnableWindow(cb, FALSE);
    win::Surface off = Shot(host_, cb);
    if (const char* dir = std::getenv("KV_TEST_PICTURES"))
        win::SavePng(off, std::string(dir) + "/disabled_" + k.name + ".png");
    EnableWindow(cb, TRUE);
    win::Surface on = Shot(host_, cb);
    ASSERT_EQ(off.width, 150);
    ASSERT_EQ(off.height, on.height);

    int bw = GetSystemMetrics(SM_CXVSCROLL);
    // Inside the button's frame and bevel: the arrow alone is black, or grey.
    RECT arrow{static_cast<int16_t>(150 - bw + 3), 3, 147, static_cast<int16_t>(off.height - 3)};
    int blackArrow = CountOf(on, arrow, RGB(0, 0, 0));
    EXPECT_GT(blackArrow, 5) << "an enabled box's arrow is black";
    EXPECT_EQ(CountOf(off, arrow, RGB(0, 0, 0)), 0) << "a disabled box's arrow is not";
    for (int y = arrow.top; y < arrow.bottom; ++y)
        for (int x = arrow.left; x < arrow.right; ++x)
            if (on.At(x, y) == 0u) {
                EXPECT_EQ(off.At(x, y), win::PixelFromColor(GetSysColor(COLOR_GRAYTEXT))) << x << "," << y;
            }
    // The face keeps the window colour, as a disabled edit does; its text turns grey.
    RECT face{2, 2, static_cast<int16_t>(150 - bw - 2), static_cast<int16_t>(off.height - 2)};
    EXPECT_EQ(off.At(face.right - 2, face.top + 1), win::PixelFromColor(GetSysColor(COLOR_WINDOW)));
    EXPECT_EQ(CountOf(off, face, RGB(0, 0, 0)), 0) << "no black text";
    EXPECT_GT(CountOf(off, face, GetSysColor(COLOR_GRAYTEXT)), 5) << "grey text";
    EXPECT_GT(CountOf(on, face, RGB(0, 0, 0)), 5) << "enabled again, the text is black";
}

INSTANTIATE_TEST_SUITE_P(Kinds, DisabledCombo,
                         ::testing::Values(ComboCase{"dropdown_created", CBS_DROPDOWN, true},
                                           ComboCase{"dropdownlist_created", CBS_DROPDOWNLIST, true},
                                           ComboCase{"dropdown_later", CBS_DROPDOWN, false},
                                           ComboCase{"dropdownlist_later", CBS_DROPDOWNLIST, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
