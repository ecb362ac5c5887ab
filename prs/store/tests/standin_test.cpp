// The engine stand-in with a form and a text box run block: windows of the
// right classes, sizes and texts, the messages of property changes and of
// values made live, destruction, and a form as it paints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "kvryx/standin.h"
#include "kvtest/env.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// Fills a form and a text box run block by hand, passes them to the Ryx entries and checks the
// outcome through window calls, the call log and painted pixels. The blocks only point to their
// strings and colours, which the fixture owns, so those must outlive the windows. A form has to be
// created before its child, which needs the form's window as parent. A changed field takes effect
// through a property message, and SetNextResult forces the result of one call. Expected sizes are
// worked out from the resolution of the screen, so no pixel count is fixed.
constexpr COLORREF kFormBack = 0xFFC080;  // a light blue as RGB bytes in COLORREF order

// index picks the direction, LOGPIXELSX or LOGPIXELSY, as the two may differ. The screen's device
// context is borrowed and must be released after each query.
int Dpi(int index) {
    HDC screen = GetDC(0);
    int dpi = GetDeviceCaps(screen, index);
    ReleaseDC(0, screen);
    return dpi;
}

// An inch has 1440 twips: at 96 dots per inch, 4320 twips give 4320 * 96 / 1440 = 288 pixels.
// Multiplying first leaves a single rounding, towards zero, at the end.
int Px(int32_t twips, int index) { return twips * Dpi(index) / 1440; }

// Looks for a part of a line, so a test can leave out what changes from run to run, such as the
// window handle after "RyxCreateForm(Form1,".
bool LogHas(const std::string& text) {
    const auto& log = ryx::CallLog();
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

class StandInTest : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        // The log is shared by the tests of the process; without this a LogHas could find a line
        // from an earlier test.
        ryx::ClearCallLog();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "PrsTestHost";
        RegisterClass(&wc);
        // The host must be visible itself, since IsWindowVisible is false for a child whose parent
        // is hidden.
        host_ = CreateWindow("PrsTestHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, 0, 0, 0, nullptr);
        ASSERT_NE(host_, 0);

        std::strcpy(form_.Name, "Form1");
        form_.baseClassId = static_cast<int16_t>(kPrsClassForm);
        // Left, top, width and height in twips: a form three inches wide and one and a half high.
        form_.Layout = {0, 0, 4320, 2160};
        form_.Visible = form_.Enabled = 1;
        caption_ = "Customers";
        // Points into the string's own buffer. Assigning to caption_ may move that buffer, so the
        // pointer has to be set again after a change.
        form_.Caption = caption_.data();
        back_.Color = kFormBack;
        form_.BackColor = &back_;

        std::strcpy(text_.Name, "Text1");
        text_.baseClassId = static_cast<int16_t>(kPrsClassTextBox);
        text_.Layout = {1440, 720, 1440, 360};
        // Hidden at first, so that one test can see the window created invisible and another can
        // see it shown by a message.
        text_.Visible = 0;
        text_.Enabled = 1;
        value_ = "abc";
        text_.Text = value_.data();
    }
    // Goes from the child outwards to the host. It also runs after tests that created no window or
    // destroyed text_ themselves, so RyxDestroyObject has to accept such blocks.
    void TearDown() override {
        RyxDestroyObject(&text_);
        RyxDestroyObject(&form_);
        DestroyWindow(host_);
    }

    HWND host_ = 0;
    PrsRunBlock form_{};
    PrsRunBlock text_{};
    PrsColorValue back_{};
    std::string caption_, value_;
};

std::string ClassOf(HWND hwnd) {
    char name[64] = "";
    GetClassName(hwnd, name, sizeof name);
    return name;
}

// Where the child's window (its border included) lies in the parent's client area.
POINT PositionIn(HWND child, HWND parent) {
    RECT r;
    GetWindowRect(child, &r);
    POINT pt{r.left, r.top};
    // GetWindowRect gives screen coordinates, while a layout counts from the parent's client area;
    // this converts the one to the other.
    ScreenToClient(parent, &pt);
    return pt;
}

// The window's size, its border included, as a rectangle from (0, 0).
RECT WindowSize(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    // right and bottom hold the width and height themselves. The differences are int, and the
    // casts avoid a narrowing inside the braces.
    return RECT{0, 0, static_cast<int16_t>(r.right - r.left), static_cast<int16_t>(r.bottom - r.top)};
}

TEST_F(StandInTest, WindowsTakeClassSizeVisibilityAndText) {
    ASSERT_EQ(RyxCreateForm(&form_, host_, 0, 0), 0);
    ASSERT_EQ(RyxCreateChildWindow(&text_, &form_), 0);
    ASSERT_NE(form_.window, 0);
    ASSERT_NE(text_.window, 0);
    EXPECT_NE(form_.engineObject, nullptr);
    EXPECT_NE(text_.engineObject, nullptr);
    EXPECT_EQ(GetParent(form_.window), host_);
    EXPECT_EQ(GetParent(text_.window), form_.window);
    EXPECT_EQ(ClassOf(form_.window), kRyxFormClass);
    EXPECT_EQ(ClassOf(text_.window), "ZUBCTRLTextBox");

    RECT rc;
    // The form is measured by its client area and the text box by its whole window, border
    // included. At 96 dots per inch that is 288 by 144 for the form, and 96 by 24 at (96, 48) for
    // the text box.
    GetClientRect(form_.window, &rc);
    EXPECT_EQ(rc.right, Px(4320, LOGPIXELSX));
    EXPECT_EQ(rc.bottom, Px(2160, LOGPIXELSY));
    rc = WindowSize(text_.window);
    EXPECT_EQ(rc.right, Px(1440, LOGPIXELSX));
    EXPECT_EQ(rc.bottom, Px(360, LOGPIXELSY));
    POINT at = PositionIn(text_.window, form_.window);
    EXPECT_EQ(at.x, Px(1440, LOGPIXELSX));
    EXPECT_EQ(at.y, Px(720, LOGPIXELSY));

    EXPECT_TRUE(IsWindowVisible(form_.window));
    EXPECT_FALSE(IsWindowVisible(text_.window));
    char text[32];
    GetWindowText(form_.window, text, sizeof text);
    EXPECT_STREQ(text, "Customers");
    GetWindowText(text_.window, text, sizeof text);
    EXPECT_STREQ(text, "abc");
    EXPECT_TRUE(LogHas("RyxCreateForm(Form1,"));
    EXPECT_TRUE(LogHas("RyxCreateChildWindow(Text1,Form1)"));
}

TEST_F(StandInTest, ControlClassNamesFollowTheBindingTable) {
    struct Case {
        uint16_t cls;
        const char* name;
    };
    // The last row uses an id one above kPrsClassPanel and still expects the panel's class, so the
    // lookup must accept more than the base id.
    const Case kCases[] = {
        {kPrsClassTextBox, "ZUBCTRLTextBox"},       {kPrsClassCheckBox, "ZUBCTRLKVCheck"},
        {kPrsClassRadioButton, "ZUBCTRLKVRadio"},   {kPrsClassFrame, "ZUBCTRLKVFrame"},
        {kPrsClassKVCombo, "ZUBCTRLKVCombo"},       {kPrsClassKVGrid, "ZUBCTRLKVGrid"},
        {kPrsClassKVList, "ZUBCTRLKVList"},         {kPrsClassPushButton, "ZUBCTRLCommandButton"},
        {kPrsClassStaticText, "ZUBCTRLStaticText"}, {kPrsClassPanel + 1, "ZUBCTRLPanel"},
    };
    for (const Case& c : kCases) EXPECT_EQ(ryx::ChildClassName(c.cls), c.name);
}

TEST_F(StandInTest, PropertyChangesTakeEffect) {
    ASSERT_EQ(RyxCreateForm(&form_, host_, 0, 0), 0);
    ASSERT_EQ(RyxCreateChildWindow(&text_, &form_), 0);

    text_.Layout.Left = 2880;
    text_.Layout.Width = 720;
    EXPECT_EQ(RyxSendMessage(&text_, kRyxMsgPropertyChanged, 1, kPrsRefreshLayout), 0);
    RECT rc = WindowSize(text_.window);
    EXPECT_EQ(PositionIn(text_.window, form_.window).x, Px(2880, LOGPIXELSX));
    EXPECT_EQ(rc.right, Px(720, LOGPIXELSX));

    caption_ = "Orders";
    form_.Caption = caption_.data();
    RyxSendMessage(&form_, kRyxMsgPropertyChanged, 4, kPrsRefreshCaption);
    char text[32];
    GetWindowText(form_.window, text, sizeof text);
    EXPECT_STREQ(text, "Orders");

    text_.Visible = 1;
    RyxSendMessage(&text_, kRyxMsgPropertyChanged, 8, kPrsRefreshVisible);
    EXPECT_TRUE(IsWindowVisible(text_.window));
    text_.Enabled = 0;
    RyxSendMessage(&text_, kRyxMsgPropertyChanged, 7, kPrsRefreshEnabled);
    EXPECT_FALSE(IsWindowEnabled(text_.window));
    // The line left by the layout change: block name, message, and the two parameters, with 3843
    // for kRyxMsgPropertyChanged and 8001 for kPrsRefreshLayout.
    EXPECT_TRUE(LogHas("RyxSendMessage(Text1,3843,1,8001)"));

    // Messages the stand-in does not know answer 0.
    EXPECT_EQ(RyxSendMessage(&text_, 3999, 0, 0), 0);
    // The forced result is used up by one call: the same message answers 42 and then 0 again.
    ryx::SetNextResult("RyxSendMessage", 42);
    EXPECT_EQ(RyxSendMessage(&text_, 3999, 0, 0), 42);
    EXPECT_EQ(RyxSendMessage(&text_, 3999, 0, 0), 0);
}

TEST_F(StandInTest, LiveValuesBalance) {
    // SetUp does not reset this count, so the test compares with what was live before it.
    int32_t before = ryx::LiveValueCount();
    PrsColorValue a{}, b{};
    RyxSendMessage(&form_, kRyxMsgValueLive, kPrsTypeColor, reinterpret_cast<intptr_t>(&a));
    RyxSendMessage(&form_, kRyxMsgValueLive, kPrsTypeColor, reinterpret_cast<intptr_t>(&b));
    // Making a value live gives it a number that is not 0 and differs from its neighbour's;
    // releasing it sets the field back to 0. The unary + hands gtest a copy instead of a reference
    // to the field.
    EXPECT_NE(+a.head.Resolved, 0u);
    EXPECT_NE(+a.head.Resolved, +b.head.Resolved);
    EXPECT_EQ(ryx::LiveValueCount(), before + 2);
    RyxSendMessage(&form_, kRyxMsgValueReleased, kPrsTypeColor, reinterpret_cast<intptr_t>(&a));
    RyxSendMessage(&form_, kRyxMsgValueReleased, kPrsTypeColor, reinterpret_cast<intptr_t>(&b));
    EXPECT_EQ(ryx::LiveValueCount(), before);
    EXPECT_EQ(+a.head.Resolved, 0u);

    PrsColorValue stranger{};
    // A number that was not handed out here: its release must be logged as unknown and must not
    // lower the count.
    stranger.head.Resolved = 0x7FFF0000;
    RyxSendMessage(&form_, kRyxMsgValueReleased, kPrsTypeColor, reinterpret_cast<intptr_t>(&stranger));
    EXPECT_TRUE(LogHas(",unknown)"));
    EXPECT_EQ(ryx::LiveValueCount(), before);
}

TEST_F(StandInTest, DestructionClearsWindowAndFields) {
    ASSERT_EQ(RyxCreateForm(&form_, host_, 0, 0), 0);
    ASSERT_EQ(RyxCreateChildWindow(&text_, &form_), 0);
    ASSERT_EQ(RyxWriteCell(&text_, "cell text"), 0);
    char cell[32];
    // The result is the length without the closing zero: "cell text" has 9 characters.
    EXPECT_EQ(RyxReadCell(&text_, cell, sizeof cell), 9);
    EXPECT_STREQ(cell, "cell text");
    // Kept aside because the destruction sets text_.window to 0, and the old handle is needed to
    // show that the window is gone.
    HWND window = text_.window;
    RyxDestroyObject(&text_);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(text_.window, 0);
    EXPECT_EQ(text_.engineObject, nullptr);
    EXPECT_EQ(RyxReadCell(&text_, cell, sizeof cell), -1);
    // The engine refuses a child without a parent window.
    PrsRunBlock orphan{};
    // text_ was destroyed above, so it serves as the parent without a window.
    EXPECT_LT(RyxCreateChildWindow(&orphan, &text_), 0);
    ryx::SetNextResult("RyxCreateForm", -7);
    PrsRunBlock other{};
    // A forced failure is returned as it is, and no window is created on the way.
    EXPECT_EQ(RyxCreateForm(&other, host_, 0, 0), -7);
    EXPECT_EQ(other.window, 0);
}

TEST_F(StandInTest, AFormPaintsItsBackColorAndFrameWithItsCaptionAsItsText) {
    ASSERT_EQ(RyxCreateForm(&form_, host_, 0, 0), 0);
    // Has the form painted now, so that the picture does not depend on a message loop.
    UpdateWindow(form_.window);
    std::string path = (tmp() / "form.png").string();
    ASSERT_TRUE(win::SaveWindowPng(form_.window, path));
    win::Surface picture;
    ASSERT_TRUE(win::ReadPng(path, &picture));
    ASSERT_EQ(picture.width, Px(4320, LOGPIXELSX));
    EXPECT_EQ(picture.At(5, 5), win::PixelFromColor(kFormBack));
    // The outermost pixels are the black frame; (5, 5) above lies inside it and shows the back
    // colour.
    EXPECT_EQ(picture.At(0, 0), win::PixelFromColor(0));
    EXPECT_EQ(picture.At(picture.width - 1, picture.height / 2), win::PixelFromColor(0));
    // The caption is the window's text, for its host's title; the form's face
    // stays in its back colour.
    char text[64] = {};
    GetWindowText(form_.window, text, sizeof text);
    EXPECT_STREQ(text, "Customers");
    // Counts other colours in the middle of the form, where a centred caption would fall. At 96
    // dots per inch this covers rows 64 to 79 and columns 72 to 215, or 2304 pixels.
    int dark = 0;
    for (int y = picture.height / 2 - 8; y < picture.height / 2 + 8; ++y)
        for (int x = picture.width / 4; x < picture.width * 3 / 4; ++x)
            if (picture.At(x, y) != win::PixelFromColor(kFormBack)) ++dark;
    EXPECT_EQ(dark, 0);
    // KV_KEEP_PNG may name a file in which to keep the picture for a look by eye.
    if (const char* keep = std::getenv("KV_KEEP_PNG")) win::SaveWindowPng(form_.window, keep);
}

// A running form's section is a band of its form: its caption names the
// band for the designer and is not painted.
TEST_F(StandInTest, ARunningSectionPaintsNoCaption) {
    ASSERT_EQ(RyxCreateForm(&form_, host_, 0, 0), 0);
    PrsRunBlock section{};
    std::strcpy(section.Name, "Detail");
    section.baseClassId = static_cast<int16_t>(kPrsClassSection);
    // As large as the form and in the same back colour, so a painted caption would be the one
    // thing to stand out in the middle.
    section.Layout = {0, 0, 4320, 2160};
    section.Visible = section.Enabled = 1;
    std::string caption = "Detail";
    section.Caption = caption.data();
    section.BackColor = &back_;
    ASSERT_EQ(RyxCreateChildWindow(&section, &form_), 0);
    UpdateWindow(section.window);
    win::Surface picture = win::CaptureWindow(section.window);
    int ink = 0;
    for (int y = picture.height / 2 - 8; y < picture.height / 2 + 8; ++y)
        for (int x = picture.width / 4; x < picture.width * 3 / 4; ++x)
            if (picture.At(x, y) != win::PixelFromColor(kFormBack)) ++ink;
    EXPECT_EQ(ink, 0);
    // TearDown knows only text_ and form_, so the local section has to be destroyed here, before
    // its block goes out of scope and before its parent is destroyed.
    RyxDestroyObject(&section);
}

}  // namespace
