// The text box, check box, option button and frame on windows of the Visual
// Basic host stand-in, each with its table of cases: the time part of a
// timestamp, check states by type, adoption by overlap, an empty group.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "button_controls.h"
#include "column.h"
#include "entry_layer.h"
#include "kvlib/app.h"
#include "kvrttest/test_host.h"
#include "kvtest/env.h"
#include "vbhost/vbhost.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// Controls here have an application as owner but no attached form. Make builds them through the
// factory and notes them in made_, which TearDown uses to destroy them.
class ControlCases : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        int32_t version = 0;
        ASSERT_EQ(KVCONNECT(&appHandle_, &version), 0);
        app_ = RtAppFromHandle(appHandle_);
        window_ = vbhost::MakeForm("Cases", 0, 0, 400, 300);
    }
    void TearDown() override {
        // The controls go first because their owner is the application that is disconnected next.
        // A test that destroys a control itself must also take it out of made_, or it would be
        // destroyed twice.
        for (CVisualControl* c : made_) c->Destroy();
        if (RtHandle app = KVGETAPPHAND()) KVDISCONNECT(app);
        if (IsWindow(window_)) DestroyWindow(window_);
    }
    // A control of the factory over a new stand-in window of `cls`.
    template <typename T>
    T* Make(const char* cls, int x = 10, int y = 10, int cx = 40, int cy = 20) {
        HWND w = vbhost::WindowOf(vbhost::AddControl(window_, cls, "", x, y, cx, cy));
        CVisualControl* control = CreateVisualControl(0, w);
        // The ASSERT macros work only in functions returning void, so the helper uses EXPECT.
        EXPECT_NE(control, nullptr);
        control->owner = app_;
        // The names are C0, C1 and so on, from the number of controls made before.
        control->SetName(("C" + std::to_string(made_.size())).c_str());
        EXPECT_EQ(control->ParseBinding(control->name, w, 0), 0);
        // The control is noted before the cast, so it is cleaned up even if the factory chose
        // another class and the caller gets null.
        made_.push_back(control);
        return dynamic_cast<T*>(control);
    }
    static std::string Text(HWND w) {
        char text[64] = "";
        GetWindowText(w, text, sizeof text);
        return text;
    }

    RtHandle appHandle_ = 0;
    CRtApplication* app_ = nullptr;
    HWND window_ = 0;
    std::vector<CVisualControl*> made_;
};

TEST_F(ControlCases, ATimeTextBoxShowsAndEditsTheTimeOfATimestamp) {
    auto* box = Make<CTextBoxControl>("ThunderTextBox", 10, 10, 120, 24);
    ASSERT_NE(box, nullptr);
    CColumn* column = box->GetColumn(1);
    // Type 11 is a timestamp column, which holds date and time in one text.
    column->sqlType = 11;
    column->SetValue("1995-03-01 10:20", 0);
    box->dataType = CTextBoxControl::kTextBoxTime;
    ASSERT_EQ(box->ShowColumn(column), 0);
    EXPECT_EQ(Text(box->window), "10:20");
    // The user types only a time. ReadColumn has to take the date from the value the column still
    // holds, giving "1995-03-01 11:05".
    SetWindowText(box->window, "11:05");
    ASSERT_EQ(box->ReadColumn(column), 0);
    EXPECT_STREQ(column->GetValue(false), "1995-03-01 11:05");
    // As text the whole value shows.
    box->dataType = CTextBoxControl::kTextBoxText;
    ASSERT_EQ(box->ShowColumn(column), 0);
    EXPECT_EQ(Text(box->window), "1995-03-01 11:05");
    // A right-aligned value is trimmed.
    column->sqlType = 1;
    // Blanks go on both sides: the five characters "  42 " show as "42".
    column->alignment = kAlignRight;
    column->SetValue("  42 ", 0);
    box->ShowColumn(column);
    EXPECT_EQ(Text(box->window), "42");
}

TEST_F(ControlCases, ACheckBoxChecksForTrueOnlyWithABitType) {
    struct Case {
        int16_t sqlType;
        const char* value;
        const char* inExpression;
        int16_t checked;
    };
    // In an in-expression, "this" stands for the column's value, so "TRUE" makes this = 'TRUE'
    // true and "no" makes it false. The result counts as a bit even when the column itself is of
    // character type.
    const Case cases[] = {
        {1, "TRUE", "", 0},   // a character column: not checked
        {-7, "TRUE", "", 1},  // a bit column
        {-7, "1", "", 1},     // as the driver gives a bit
        {-7, "false", "", 0},
        {1, "TRUE", "this = 'TRUE'", 1},  // the in-expression makes it a bit
        {1, "no", "this = 'TRUE'", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " " + c.inExpression);
        auto* box = Make<CCheckBoxControl>("ThunderCheckBox");
        ASSERT_NE(box, nullptr);
        CColumn* column = box->GetColumn(1);
        column->sqlType = c.sqlType;
        column->SetValue(c.value, 0);
        TextBufSet(&column->inExpression, c.inExpression);
        // ShowColumn answers with the check state it set, and the window is asked as well to see
        // that both agree.
        EXPECT_EQ(box->ShowColumn(column), c.checked);
        EXPECT_EQ(SendMessage(box->window, BM_GETCHECK, 0, 0), c.checked);
    }
}

TEST_F(ControlCases, ACheckBoxStoresItsState) {
    auto* box = Make<CCheckBoxControl>("ThunderCheckBox");
    ASSERT_NE(box, nullptr);
    CColumn* column = box->GetColumn(1);
    struct Case {
        int16_t sqlType;
        WPARAM state;
        const char* stored;
    };
    // State 2, the greyed one, is stored like unchecked, but ReadColumn still returns it as 2. A
    // character column gets true or false, a bit column 1 or 0.
    const Case cases[] = {{1, 1, "true"}, {1, 0, "false"}, {1, 2, "false"}, {-7, 1, "1"}, {-7, 2, "0"}};
    for (const Case& c : cases) {
        column->sqlType = c.sqlType;
        SendMessage(box->window, BM_SETCHECK, c.state, 0);
        EXPECT_EQ(box->ReadColumn(column), static_cast<int16_t>(c.state));
        EXPECT_STREQ(column->GetValue(false), c.stored) << c.state;
        // The binding type becomes that of a bit, also for the character column.
        EXPECT_EQ(column->bindingType, -7);
    }
    // The last case left the box greyed and the column with bit type. Clear unchecks the box and
    // stores "false", not the "0" that ReadColumn stored for the same type.
    EXPECT_EQ(box->Clear(), 0);
    EXPECT_STREQ(column->GetValue(false), "false");
    EXPECT_EQ(SendMessage(box->window, BM_GETCHECK, 0, 0), 0);
}

TEST_F(ControlCases, FramesAdoptTheButtonsMostlyInside) {
    auto* frame = Make<CFrameControl>("ThunderFrame", 10, 10, 100, 100);
    ASSERT_NE(frame, nullptr);
    struct Case {
        int x;
        int16_t answer;
    };
    // The frame's client area ends at x = 110; the buttons are 40 wide.
    const Case cases[] = {{20, 1}, {90, -1}, {200, 0}, {78, 1}, {80, -1}};
    // The share of the width inside decides, as the height fits in every case. At 78, 32 of 40
    // pixels are inside (80%) and the button is adopted; at 80 it is 30 (75%) and the answer is
    // -1, as it is for the half at 90. Nothing inside gives 0.
    for (const Case& c : cases) {
        auto* button = Make<COptionButtonControl>("ThunderOptionButton", c.x, 20, 40, 20);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(frame->AdoptOptionButton(button), c.answer) << c.x;
        // Only an adopted button gets a link to the frame; -1 and 0 both leave it without this
        // owner.
        EXPECT_EQ(button->owningFrame == frame, c.answer == 1) << c.x;
    }
    // What is no option button is refused.
    EXPECT_EQ(frame->AdoptOptionButton(Make<CTextBoxControl>("ThunderTextBox")), -1);
    // The two are the buttons at 20 and 78. The text box lies inside the frame too, so it was
    // refused for its type and not its place.
    EXPECT_EQ(frame->buttons.Size(), 2u);
}

TEST_F(ControlCases, AFrameWithNoButtonCheckedStoresAnEmptyValue) {
    auto* frame = Make<CFrameControl>("ThunderFrame", 10, 10, 200, 100);
    auto* a = Make<COptionButtonControl>("ThunderOptionButton", 20, 20, 60, 20);
    auto* b = Make<COptionButtonControl>("ThunderOptionButton", 20, 50, 60, 20);
    ASSERT_EQ(frame->AdoptOptionButton(a), 1);
    ASSERT_EQ(frame->AdoptOptionButton(b), 1);
    // The out-expressions are quoted literals, so evaluating 'B' stores B without the quotes.
    TextBufSet(&a->GetColumn(1)->outExpression, "'A'");
    TextBufSet(&b->GetColumn(1)->outExpression, "'B'");
    CColumn* column = frame->GetColumn(1);
    // A value is put in first, so the empty result shows that the frame overwrote it.
    column->SetValue("old", 0);
    ASSERT_EQ(frame->ReadColumn(column), 0);
    EXPECT_STREQ(column->GetValue(false), "");
    SendMessage(b->window, BM_SETCHECK, 1, 0);
    ASSERT_EQ(frame->ReadColumn(column), 0);
    EXPECT_STREQ(column->GetValue(false), "B");
    // A button that goes leaves its frame.
    b->Destroy();
    // Without this TearDown would destroy the button again.
    std::erase(made_, b);
    EXPECT_EQ(frame->buttons.Size(), 1u);
}

TEST_F(ControlCases, ACheckBoxComparesDatesInIsoForm) {
    struct Case {
        int16_t sqlType;
        const char* displayFormat;
        const char* value;
        int16_t checked;
    };
    // The in-expression sees the date as "%Y-%m-%d" whatever the display format.
    const Case cases[] = {
        {9, "%d.%m.%Y", "01.03.1995", 1},
        {9, "%m/%d/%Y", "03/01/1995", 1},
        {9, "%d.%m.%Y", "02.03.1995", 0},
        {11, "%Y-%m-%d", "1995-03-01 10:20:00", 1},  // a timestamp counts by its date
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto* box = Make<CCheckBoxControl>("ThunderCheckBox");
        ASSERT_NE(box, nullptr);
        CColumn* column = box->GetColumn(1);
        column->sqlType = c.sqlType;
        std::snprintf(column->displayDateFormat, sizeof column->displayDateFormat, "%s", c.displayFormat);
        column->SetValue(c.value, 0);
        TextBufSet(&column->inExpression, "this = '1995-03-01'");
        EXPECT_EQ(box->ShowColumn(column), c.checked);
        // Showing the value in ISO form must leave the column's own display format as it was.
        EXPECT_STREQ(column->displayDateFormat, c.displayFormat);
    }
}

TEST_F(ControlCases, ATextBoxTellsItsHostTheMaskModeAndMeasuresText) {
    kvtest::TestHost host("txt");
    host.AddNumber("MaskEnable", 0);
    HWND w = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 24, window_, 0, 0, nullptr);
    // Kind 16 is asked for outright, so the window's class plays no part in the choice.
    CVisualControl* control = CreateVisualControl(16, w);
    ASSERT_NE(control, nullptr);
    // Noted at once, so a failed ASSERT further down still gets the control destroyed.
    made_.push_back(control);
    control->owner = app_;
    control->hostType = 1;
    control->SetName("txtMasked");
    ASSERT_EQ(control->ParseBinding(control->name, w, reinterpret_cast<intptr_t>(host.Block())), 0);
    // The property starts at 0, so mode 1 comes first to make the change visible.
    for (int16_t mode : {1, 0}) {
        EXPECT_EQ(control->SetMaskEditMode(mode), 0);
        // The host is handed the address of a 16-bit number, not the number itself, so the address
        // is checked before it is read.
        intptr_t told = host.Number("MaskEnable");
        ASSERT_NE(told, 0);
        EXPECT_EQ(*reinterpret_cast<const int16_t*>(told), mode);
    }
    // Without a font of its own a window's text is 7 pixels a character.
    int16_t height = 0;
    // Three characters at 7 pixels give 21.
    EXPECT_EQ(control->TextWidth("ABM", &height), 21);
    EXPECT_GT(height, 0);
    // With one, the font's extent and height.
    HFONT font = CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SendMessage(w, WM_SETFONT, font, 0);
    HDC dc = GetDC(w);
    // A device context does not take over the window's font, so the font is selected before
    // measuring. The old one is put back before the context is released.
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint(dc, "ABM", 3, &extent);
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    EXPECT_EQ(control->TextWidth("ABM", &height), extent.cx);
    EXPECT_EQ(height, metrics.tmHeight);
    EXPECT_GT(height, 16);
    // The window lets go of the font before it is deleted.
    SendMessage(w, WM_SETFONT, 0, 0);
    DeleteObject(font);
    // The control goes before its host record.
    control->Destroy();
    std::erase(made_, control);
}

}  // namespace
