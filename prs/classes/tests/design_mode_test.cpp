// The engine stand-in's design mode as the designer meets it: a form loaded
// with flag 1 into a host window fills it with rulers and stacked sections,
// and mouse input selects, moves, sizes and drops, each step told by a design
// event to the form's handler before the layouts are written; the host
// window answers the design-window messages.
#include <algorithm>
#include <string>
#include <vector>

#include "class_procs.h"
#include "class_services.h"
#include "kv/design_metrics.h"
#include "kv/ryx_engine.h"
#include "kvlib/app.h"
#include "kvprs/prs.h"
#include "kvryx/standin.h"
#include "tree_fixture.h"
#include "win/user.h"

namespace {

constexpr int kPpi = 96;
constexpr int kTwipsPerPixel = 1440 / kPpi;
constexpr int kBand = 18;  // the band above each section
constexpr int16_t kHeaderCode = 1, kDetailCode = 500, kFooterCode = 1000;

struct Event {
    int16_t event;
    std::string object;
    PrsLayoutValue layout;  // the object's layout when the event came
    PrsLayoutValue argument{};
    std::string second;
};

// The designer's metrics at 96 pixels per inch: rulers 18 pixels deep, a
// grid of 10 by 12 divisions to the inch.
DesignMetrics MakeMetrics() {
    DesignMetrics m{};
    m.RulerDepthX = m.RulerDepthY = 18;
    m.RulersShown = m.GridShown = m.SnapToGrid = 1;
    m.PixelsPerInchX = m.PixelsPerInchY = kPpi;
    m.RulerDivisions = 16;
    for (int i = 1; i < kDesignRulerEntries; ++i) {
        int16_t step = static_cast<int16_t>(kPpi * i / 16 - kPpi * (i - 1) / 16);
        m.HorizontalRuler[i] = m.VerticalRuler[i] = {step, static_cast<int16_t>(i == 16 ? 0 : 12)};
    }
    m.GridDivisionsX = 10;
    m.GridDivisionsY = 12;
    for (int i = 1; i < kDesignRulerEntries; ++i)
        m.Grid[i] = {static_cast<int16_t>(kPpi * i / 10 - kPpi * (i - 1) / 10),
                     static_cast<int16_t>(kPpi * i / 12 - kPpi * (i - 1) / 12)};
    return m;
}

class DesignModeTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        PrsInstallClassProcedures();
        ASSERT_EQ(db_->CreateNewFile(kPrsModeDesign), 0);
        PrsOb* folder = Make(db_->root, "Folder1", kPrsClassFolder);
        form_ = Make(folder, "Form1", kPrsClassForm);
        form_->SetLayout(PrsLayoutValue{0, 0, 7200, 5760});
        header_ = Section("FormHeader", kHeaderCode, 7200, 720);
        detail_ = Section("Detail", kDetailCode, 7200, 2880);
        // On the grid: x 96, 115 (19 past the inch) and 192 pixels, y 48 and 16.
        text1_ = Control(detail_, "Text1", kPrsClassTextBox, {96 * 15, 48 * 15, 1200, 300});
        text2_ = Control(detail_, "Text2", kPrsClassTextBox, {115 * 15, 16 * 15, 900, 300});
        text3_ = Control(detail_, "Text3", kPrsClassTextBox, {192 * 15, 96 * 15, 600, 450});
        ASSERT_EQ(db_->LoadEngine(), 0);
        metrics_ = MakeMetrics();
        KVGETAPPENVPTR(app_)->Metrics = &metrics_;
        host_ = CreateWindow("STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
        gTest = this;
        ASSERT_EQ(PRSSETEVENTHANDLER(form_, reinterpret_cast<void*>(&Handler), this, 0), 0);
        ASSERT_EQ(PRSLOADFORM(form_, host_, 1), 0);
        win::test::PumpUntilIdle();
        events_.clear();
    }
    void TearDown() override {
        PRSUNLOADFORM(form_);
        db_->CloseTree();
        if (IsWindow(host_)) DestroyWindow(host_);
        PrsSetClassServices(PrsClassServices{});
        KVGETAPPENVPTR(app_)->Metrics = nullptr;
        gTest = nullptr;
        TreeTest::TearDown();
    }
    PrsOb* Section(const char* name, int16_t code, int32_t width, int32_t height) {
        PrsOb* s = Make(form_, name, kPrsClassSection);
        s->StoreValue("ChildId", &code);
        s->SetLayout(PrsLayoutValue{0, 0, width, height});
        return s;
    }
    PrsOb* Control(PrsOb* parent, const char* name, uint16_t cls, PrsLayoutValue layout) {
        PrsOb* c = Make(parent, name, cls);
        c->SetLayout(layout);
        return c;
    }

    // What the designer does with the events: notes them, re-parents the
    // selection for a move into another container, makes a TextBox for a drop.
    static int32_t Handler(int16_t event, void* user, int32_t, KVGENEVENT* record) {
        auto* self = static_cast<DesignModeTest*>(user);
        // Only the engine's design events (the store's property event is not one).
        if (event < kRyxDesignEventFirst || event > kRyxDesignEventLast || event == kPrsEventPropChanged) return 0;
        auto* block = static_cast<PrsRunBlock*>(record->hostRecord);
        Event e{event, block->object->Name(), block->Layout, {}, {}};
        intptr_t first = *static_cast<intptr_t*>(record->argument1);
        intptr_t second = *static_cast<intptr_t*>(record->argument2);
        if (event == kRyxEventLineSlant && first) *reinterpret_cast<int32_t*>(first) = 45;
        if ((event == kRyxEventDrop || event == kRyxEventMoved) && first)
            e.argument = *reinterpret_cast<const PrsLayoutValue*>(first);
        if (event == kRyxEventMoved && first) {
            auto* parent = reinterpret_cast<PrsRunBlock*>(second);
            e.second = parent->object->Name();
            std::vector<PrsRunBlock*> selected;
            for (PrsRunBlock* b = nullptr; (b = self->Next(b)) != nullptr;) selected.push_back(b);
            for (PrsRunBlock* b : selected)
                PRSSETPARENTOBJECT(b->object, parent->object, reinterpret_cast<const PrsLayoutValue*>(first), 0x400);
        }
        if (event == kRyxEventDrop) {
            PrsOb* made = nullptr;
            PRSCREATEOBJECT(block->object, "Dropped", kPrsClassTextBox, &e.argument, 0x200, nullptr, &made);
        }
        self->events_.push_back(e);
        return 0;
    }

    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessage(host_, msg, wParam, lParam); }
    PrsRunBlock* Next(PrsRunBlock* after) {
        PrsRunBlock* p = after;
        Send(kRyxDwmNextSelected, 0, reinterpret_cast<LPARAM>(&p));
        return p;
    }
    std::vector<std::string> SelectedNames() {
        std::vector<std::string> names;
        for (PrsRunBlock* b = nullptr; (b = Next(b)) != nullptr;) names.push_back(b->object->Name());
        return names;
    }
    std::string Current() {
        PrsRunBlock* p = nullptr;
        Send(kRyxDwmCurrentObject, 0, reinterpret_cast<LPARAM>(&p));
        return p ? p->object->Name() : "";
    }
    HWND Window(PrsOb* ob) { return ob->runBlock.window; }
    POINT At(PrsOb* ob, int x, int y) { return win::test::ClientPoint(Window(ob), x, y); }
    // Each input a second after the one before: no double clicks meant.
    void Click(POINT p, bool shift = false) {
        clock_->Advance(1000);
        if (shift) win::test::KeyDown(VK_SHIFT);
        win::test::Click(p);
        if (shift) win::test::KeyUp(VK_SHIFT);
        win::test::PumpUntilIdle();
    }
    void Drag(POINT from, POINT to) {
        clock_->Advance(1000);
        win::test::MouseDown(from);
        win::test::PumpUntilIdle();
        win::test::MouseMove(
            POINT{static_cast<int16_t>((from.x + to.x) / 2), static_cast<int16_t>((from.y + to.y) / 2)});
        win::test::PumpUntilIdle();
        win::test::MouseMove(to);
        win::test::PumpUntilIdle();
        win::test::MouseUp(to);
        win::test::PumpUntilIdle();
    }
    static POINT Offset(POINT p, int dx, int dy) {
        return POINT{static_cast<int16_t>(p.x + dx), static_cast<int16_t>(p.y + dy)};
    }
    RECT RectInParent(HWND hwnd) {
        RECT rc;
        GetWindowRect(hwnd, &rc);
        POINT tl{rc.left, rc.top};
        ScreenToClient(GetParent(hwnd), &tl);
        return RECT{tl.x, tl.y, static_cast<int16_t>(tl.x + rc.right - rc.left),
                    static_cast<int16_t>(tl.y + rc.bottom - rc.top)};
    }
    // The sizing handles under a window, in the order of their making.
    std::vector<HWND> Handles(HWND parent) {
        std::vector<HWND> out;
        for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            char cls[64] = {};
            GetClassName(c, cls, sizeof cls);
            if (std::string(cls) == "ZUBCTRLDesignHandle") out.push_back(c);
        }
        return out;
    }
    std::vector<int16_t> EventsSeen() const {
        std::vector<int16_t> out;
        for (const Event& e : events_) out.push_back(e.event);
        return out;
    }
    static void ExpectLayout(PrsOb* ob, PrsLayoutValue want) {
        const PrsLayoutValue& l = ob->runBlock.Layout;
        EXPECT_EQ(l.Left, want.Left) << ob->Name();
        EXPECT_EQ(l.Top, want.Top) << ob->Name();
        EXPECT_EQ(l.Width, want.Width) << ob->Name();
        EXPECT_EQ(l.Height, want.Height) << ob->Name();
        PrsLayoutValue stored{};
        ASSERT_GE(PRSGETPROPERTY(ob, 0, 0, "Layout", 0, &stored, sizeof stored), 0);
        EXPECT_EQ(stored.Left, want.Left) << ob->Name() << " stored";
        EXPECT_EQ(stored.Top, want.Top) << ob->Name() << " stored";
    }

    static DesignModeTest* gTest;
    DesignMetrics metrics_{};
    HWND host_ = 0;
    PrsOb* form_ = nullptr;
    PrsOb* header_ = nullptr;
    PrsOb* detail_ = nullptr;
    PrsOb* text1_ = nullptr;
    PrsOb* text2_ = nullptr;
    PrsOb* text3_ = nullptr;
    std::vector<Event> events_;
};

DesignModeTest* DesignModeTest::gTest = nullptr;

TEST_F(DesignModeTest, TheFormFillsItsHostWithRulersAndStackedSections) {
    RECT client, form;
    GetClientRect(host_, &client);
    GetClientRect(Window(form_), &form);
    EXPECT_EQ(form.right, client.right);
    EXPECT_EQ(form.bottom, client.bottom);
    EXPECT_EQ(GetParent(Window(form_)), host_);
    // Header (720 twips = 48 pixels) first below the ruler and its band,
    // then Detail below the header's area and its own band.
    RECT header = RectInParent(Window(header_)), detail = RectInParent(Window(detail_));
    EXPECT_EQ(header.left, 18);
    EXPECT_EQ(header.top, 18 + kBand);
    EXPECT_EQ(header.bottom - header.top, 48);
    EXPECT_EQ(header.right - header.left, 480);
    EXPECT_EQ(detail.top, header.bottom + kBand);
    EXPECT_EQ(detail.bottom - detail.top, 192);
    // Controls keep their places inside their section.
    RECT text1 = RectInParent(Window(text1_));
    EXPECT_EQ(text1.left, 96);
    EXPECT_EQ(text1.top, 48);

    // Without rulers the sections move to the window's edge.
    // (The designer tells the windows first and then flips its word.)
    Send(kRyxDwmRulers, 0);
    metrics_.RulersShown = 0;
    header = RectInParent(Window(header_));
    EXPECT_EQ(header.left, 0);
    EXPECT_EQ(header.top, kBand);

    // A footer made now (the designer sets the section word) goes to the end,
    // and a page header between them.
    metrics_.SectionCreating = kFooterCode;
    PrsOb* footer = nullptr;
    ASSERT_EQ(PRSCREATEOBJECT(form_, "FormFooter", kPrsClassSection, nullptr, 0, nullptr, &footer), 0);
    metrics_.SectionCreating = 2;
    PrsOb* page = nullptr;
    ASSERT_EQ(PRSCREATEOBJECT(form_, "PageHdr", kPrsClassSection, nullptr, 0, nullptr, &page), 0);
    metrics_.SectionCreating = 0;
    detail = RectInParent(Window(detail_));
    RECT pageRect = RectInParent(Window(page)), footerRect = RectInParent(Window(footer));
    header = RectInParent(Window(header_));
    EXPECT_EQ(pageRect.top, header.bottom + kBand);
    EXPECT_EQ(detail.top, pageRect.bottom + kBand);
    EXPECT_EQ(footerRect.top, detail.bottom + kBand);
    PrsRunBlock* found = nullptr;
    EXPECT_EQ(Send(kRyxDwmFindSection, kFooterCode, reinterpret_cast<LPARAM>(&found)), 0);
    EXPECT_EQ(found, &footer->runBlock);
    found = nullptr;
    EXPECT_EQ(static_cast<int32_t>(Send(kRyxDwmFindSection, 999, reinterpret_cast<LPARAM>(&found))), -1);
    EXPECT_EQ(found, nullptr);
}

TEST_F(DesignModeTest, ClicksSelectShiftAddsAndTheHostAnswersTheSelection) {
    Click(At(text1_, 5, 5));
    EXPECT_EQ(Send(kRyxDwmSelectedCount), 1);
    EXPECT_EQ(Current(), "Text1");
    EXPECT_EQ(Handles(Window(detail_)).size(), 8u);
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].event, kRyxEventSelected);
    EXPECT_EQ(events_[0].object, "Text1");

    Click(At(text2_, 5, 5), true);
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Text1", "Text2"}));
    EXPECT_EQ(Current(), "Text2");
    EXPECT_EQ(Handles(Window(detail_)).size(), 16u);
    int32_t origin[2] = {-1, -1};
    Send(kRyxDwmSelectionOrigin, 0, reinterpret_cast<LPARAM>(origin));
    EXPECT_EQ(origin[0], 96 * 15);
    EXPECT_EQ(origin[1], 16 * 15);

    // Shift on a selected control takes it out again.
    Click(At(text1_, 5, 5), true);
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Text2"}));
    // A click on the section's empty part selects nothing and makes it current.
    Click(At(detail_, 400, 180));
    EXPECT_EQ(Send(kRyxDwmSelectedCount), 0);
    EXPECT_EQ(Current(), "Detail");
    EXPECT_TRUE(Handles(Window(detail_)).empty());
    EXPECT_EQ(events_.back().event, kRyxEventSelected);
    EXPECT_EQ(events_.back().object, "Detail");

    // A double click asks for the properties.
    events_.clear();
    win::test::DoubleClick(At(text3_, 5, 5));
    win::test::PumpUntilIdle();
    EXPECT_EQ(EventsSeen(), (std::vector<int16_t>{kRyxEventSelected, kRyxEventDoubleClicked}));

    // A selected control that is deleted leaves the selection.
    Click(At(text1_, 5, 5));
    ASSERT_EQ(Send(kRyxDwmSelectedCount), 1);
    PRSDELETEOBJECT(text1_);
    EXPECT_EQ(Send(kRyxDwmSelectedCount), 0);
    EXPECT_EQ(Current(), "");
}

TEST_F(DesignModeTest, ADragMovesTheSelectionOnTheGridAfterTellingTheDesigner) {
    Click(At(text1_, 5, 5));
    Click(At(text3_, 5, 5), true);
    events_.clear();
    // Text3 is under the cursor: 21 pixels right lands on 211 (19 past the
    // second inch), 9 down on 104 (eight to the division).
    Drag(At(text3_, 5, 5), Offset(At(text3_, 5, 5), 21, 9));
    ASSERT_EQ(EventsSeen(), (std::vector<int16_t>{kRyxEventMoved}));
    EXPECT_EQ(events_[0].object, "Text3");
    EXPECT_EQ(events_[0].layout.Left, 192 * 15) << "the event comes before the layout is written";
    ExpectLayout(text3_, {211 * 15, 104 * 15, 600, 450});
    ExpectLayout(text1_, {(96 + 19) * 15, (48 + 8) * 15, 1200, 300});
    EXPECT_EQ(RectInParent(Window(text3_)).left, 211);
    EXPECT_EQ(Send(kRyxDwmSelectedCount), 2);

    // Without snapping the move is the cursor's; rolled back, the window
    // goes back too.
    ASSERT_EQ(PRSCOMMIT(form_, 1), 0);
    metrics_.SnapToGrid = 0;
    events_.clear();
    Drag(At(text3_, 5, 5), Offset(At(text3_, 5, 5), 7, 3));
    ExpectLayout(text3_, {218 * 15, 107 * 15, 600, 450});
    ASSERT_EQ(PRSROLLBACK(form_), 0);
    ExpectLayout(text3_, {211 * 15, 104 * 15, 600, 450});
    EXPECT_EQ(RectInParent(Window(text3_)).left, 211);
}

TEST_F(DesignModeTest, ADragIntoAnotherSectionReparentsTheWholeSelection) {
    ASSERT_EQ(PRSCOMMIT(form_, 1), 0);
    Click(At(text1_, 5, 5));
    Click(At(text2_, 5, 5), true);
    events_.clear();
    // Text2 (y 16 in Detail) up into the header: the header's area ends one
    // band above Detail's.
    POINT from = At(text2_, 5, 5);
    POINT to = win::test::ClientPoint(Window(header_), 115 + 5, 8 + 5);
    Drag(from, to);
    ASSERT_EQ(EventsSeen(), (std::vector<int16_t>{kRyxEventMoved}));
    EXPECT_EQ(events_[0].second, "FormHeader");
    PrsOb* parent = nullptr;
    PRSGETOBJECT(text1_, 4, &parent);
    EXPECT_EQ(parent, header_);
    PRSGETOBJECT(text2_, 4, &parent);
    EXPECT_EQ(parent, header_);
    EXPECT_EQ(text2_->runBlock.Layout.Left, 115 * 15);
    EXPECT_EQ(text2_->runBlock.Layout.Top, 8 * 15);
    // Both moved by the same shift.
    EXPECT_EQ(text1_->runBlock.Layout.Top - text2_->runBlock.Layout.Top, (48 - 16) * 15);
    EXPECT_EQ(GetParent(Window(text2_)), Window(header_));
    EXPECT_EQ(Send(kRyxDwmSelectedCount), 2) << "the selection survives the windows made anew";

    // Rolled back, both are in Detail again with their windows.
    ASSERT_EQ(PRSROLLBACK(form_), 0);
    PRSGETOBJECT(text2_, 4, &parent);
    EXPECT_EQ(parent, detail_);
    EXPECT_EQ(GetParent(Window(text2_)), Window(detail_));
    EXPECT_EQ(GetParent(Window(text1_)), Window(detail_));
    EXPECT_EQ(RectInParent(Window(text2_)).top, 16);
}

TEST_F(DesignModeTest, AHandleSizesAfterTellingTheDesigner) {
    Click(At(text1_, 5, 5));
    std::vector<HWND> handles = Handles(Window(detail_));
    ASSERT_EQ(handles.size(), 8u);
    // Clockwise from the top left: the fifth is the bottom right corner.
    HWND corner = 0;
    RECT text = RectInParent(Window(text1_));
    for (HWND h : handles) {
        RECT r = RectInParent(h);
        if (r.left < text.right && r.right > text.right && r.top < text.bottom && r.bottom > text.bottom) corner = h;
    }
    ASSERT_NE(corner, 0);
    events_.clear();
    POINT from = win::test::ClientPoint(corner, 3, 3);
    Drag(from, Offset(from, 20, 10));
    ASSERT_EQ(EventsSeen(), (std::vector<int16_t>{kRyxEventSized}));
    EXPECT_EQ(events_[0].layout.Width, 1200);
    // Right edge 176 + 20 = 196 snaps to 192, bottom 68 + 10 = 78 to 80.
    ExpectLayout(text1_, {96 * 15, 48 * 15, (192 - 96) * 15, (80 - 48) * 15});
}

TEST_F(DesignModeTest, APaletteToolDropsByClickOrDrag) {
    metrics_.ToolClassId = kPrsClassTextBox;
    Click(At(detail_, 301, 131));
    ASSERT_EQ(EventsSeen(), (std::vector<int16_t>{kRyxEventDrop}));
    EXPECT_EQ(events_[0].object, "Detail");
    // 301 snaps to 297 (105 past the second inch... 9 steps: 288 + 9), 131 to 128.
    EXPECT_EQ(events_[0].argument.Left, 297 * 15);
    EXPECT_EQ(events_[0].argument.Top, 128 * 15);
    EXPECT_EQ(events_[0].argument.Width, 0) << "a click";
    EXPECT_EQ(events_[0].argument.Height, 0);

    events_.clear();
    Drag(At(header_, 10, 4), At(header_, 110, 30));
    ASSERT_EQ(EventsSeen(), (std::vector<int16_t>{kRyxEventDrop}));
    EXPECT_EQ(events_[0].object, "FormHeader");
    EXPECT_EQ(events_[0].argument.Left, 9 * 15);
    EXPECT_EQ(events_[0].argument.Top, 0);
    // 110 snaps to 105 (the nearer of 105 and 115 found first).
    EXPECT_EQ(events_[0].argument.Width, (105 - 9) * 15);
    EXPECT_EQ(events_[0].argument.Height, 32 * 15);

    // A Line asks for its slant first.
    metrics_.ToolClassId = kPrsClassLine;
    events_.clear();
    ryx::ClearCallLog();
    Click(At(detail_, 20, 20));
    EXPECT_EQ(EventsSeen(), (std::vector<int16_t>{kRyxEventLineSlant, kRyxEventDrop}));
    const auto& log = ryx::CallLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "DesignLineSlant(45)"), log.end());
}

TEST_F(DesignModeTest, ADragOnASectionSelectsWhatItsBandTouchesAndDropsShowTheirBand) {
    // From (100, 10) to (120, 50) in Detail: Text2 (y 16..36) and Text1 (y 48..68), not Text3.
    clock_->Advance(1000);
    win::test::MouseDown(At(detail_, 100, 10));
    win::test::PumpUntilIdle();
    win::test::MouseMove(At(detail_, 110, 30));
    win::test::MouseMove(At(detail_, 120, 50));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Handles(Window(detail_)).size(), 4u) << "the band's four edges";
    win::test::MouseUp(At(detail_, 120, 50));
    win::test::PumpUntilIdle();
    std::vector<std::string> names = SelectedNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Text1", "Text2"}));
    EXPECT_EQ(Handles(Window(detail_)).size(), 16u) << "the band went, the handles came";
    EXPECT_TRUE(Current() == "Text1" || Current() == "Text2");

    // A palette drag shows its band until the drop.
    Click(At(detail_, 400, 180));
    metrics_.ToolClassId = kPrsClassTextBox;
    clock_->Advance(1000);
    win::test::MouseDown(At(detail_, 300, 100));
    win::test::PumpUntilIdle();
    win::test::MouseMove(At(detail_, 360, 140));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Handles(Window(detail_)).size(), 4u);
    win::test::MouseUp(At(detail_, 360, 140));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(Handles(Window(detail_)).empty());
    EXPECT_EQ(events_.back().event, kRyxEventDrop);
}

TEST_F(DesignModeTest, DraggingABandSizesTheSectionAboveIt) {
    RECT header = RectInParent(Window(header_)), detail = RectInParent(Window(detail_));
    // Detail's band lies between the header's area and Detail's: 21 pixels
    // down makes the header 69 high, on the grid 72.
    POINT band = win::test::ClientPoint(Window(form_), 200, detail.top - kBand / 2);
    Drag(band, Offset(band, 0, 21));
    ASSERT_EQ(EventsSeen(), (std::vector<int16_t>{kRyxEventSized}));
    EXPECT_EQ(events_[0].object, "FormHeader");
    EXPECT_EQ(events_[0].layout.Height, 720) << "told before the write";
    EXPECT_EQ(header_->runBlock.Layout.Height, 72 * 15);
    EXPECT_EQ(RectInParent(Window(header_)).bottom - header.top, 72);
    EXPECT_EQ(RectInParent(Window(detail_)).top, detail.top + 24);
    // The last section's bottom edge sizes it.
    detail = RectInParent(Window(detail_));
    events_.clear();
    POINT edge = win::test::ClientPoint(Window(form_), 200, detail.bottom + 1);
    Drag(edge, Offset(edge, 0, -40));
    ASSERT_EQ(EventsSeen(), (std::vector<int16_t>{kRyxEventSized}));
    EXPECT_EQ(events_[0].object, "Detail");
    EXPECT_EQ(detail_->runBlock.Layout.Height, (192 - 40) * 15);
}

TEST_F(DesignModeTest, ArrowKeysMoveAndShiftArrowsSizeTheSelectionByAGridStep) {
    Click(At(text1_, 5, 5));
    Click(At(text3_, 5, 5), true);
    events_.clear();
    win::test::PressKey(VK_RIGHT);
    win::test::PumpUntilIdle();
    ASSERT_EQ(EventsSeen(), (std::vector<int16_t>{kRyxEventMoved}));
    // One step of the grid: 9 pixels across, 8 down.
    EXPECT_EQ(text1_->runBlock.Layout.Left, (96 + 9) * 15);
    EXPECT_EQ(text3_->runBlock.Layout.Left, (192 + 9) * 15);
    win::test::PressKey(VK_UP);
    win::test::PumpUntilIdle();
    EXPECT_EQ(text1_->runBlock.Layout.Top, (48 - 8) * 15);
    win::test::KeyDown(VK_SHIFT);
    win::test::PressKey(VK_DOWN);
    win::test::KeyUp(VK_SHIFT);
    win::test::PumpUntilIdle();
    EXPECT_EQ(events_.back().event, kRyxEventSized);
    EXPECT_EQ(text1_->runBlock.Layout.Height, 300 + 8 * 15);
    EXPECT_EQ(text3_->runBlock.Layout.Height, 450 + 8 * 15);
    EXPECT_EQ(text1_->runBlock.Layout.Top, (48 - 8) * 15);
}

TEST_F(DesignModeTest, AFormWithoutSectionsHoldsItsControlsInsideTheRulers) {
    PRSUNLOADFORM(form_);
    PrsOb* plain = Make(form_->parentOb, "Plain", kPrsClassForm);
    plain->SetLayout(PrsLayoutValue{0, 0, 4800, 2880});
    PrsOb* box = Control(plain, "Box", kPrsClassTextBox, {480, 240, 900, 300});
    ASSERT_EQ(PRSSETEVENTHANDLER(plain, reinterpret_cast<void*>(&Handler), this, 0), 0);
    ASSERT_EQ(PRSLOADFORM(plain, host_, 1), 0);
    win::test::PumpUntilIdle();
    RECT rc = RectInParent(Window(box));
    EXPECT_EQ(rc.left, 18 + 32);
    EXPECT_EQ(rc.top, 18 + 16);
    // A drop on the form's own area goes to the form, in its coordinates.
    events_.clear();
    metrics_.ToolClassId = kPrsClassCheckBox;
    Click(win::test::ClientPoint(Window(plain), 18 + 100, 18 + 60));
    ASSERT_EQ(EventsSeen(), (std::vector<int16_t>{kRyxEventDrop}));
    EXPECT_EQ(events_[0].object, "Plain");
    EXPECT_EQ(events_[0].argument.Left, 96 * 15) << "100 on the grid is 96";
    EXPECT_EQ(events_[0].argument.Top, 56 * 15);
    // A move keeps the place relative to the form's content.
    metrics_.ToolClassId = 0;
    Click(At(box, 3, 3));
    events_.clear();
    Drag(At(box, 3, 3), Offset(At(box, 3, 3), 19, 8));
    ASSERT_EQ(EventsSeen(), (std::vector<int16_t>{kRyxEventMoved}));
    EXPECT_EQ(box->runBlock.Layout.Left, 48 * 15) << "32 + 19 lands on the grid at 48";
    EXPECT_EQ(box->runBlock.Layout.Top, (16 + 8) * 15);
    PRSUNLOADFORM(plain);
}

struct ArrangeCase {
    uint16_t message;
    // Layouts of Text1, Text2, Text3 after it (Text3 current).
    PrsLayoutValue text1, text2, text3;
};

TEST_F(DesignModeTest, TheArrangingMessagesWriteTheLayoutsBack) {
    const PrsLayoutValue t1{1440, 720, 1200, 300}, t2{1725, 240, 900, 300}, t3{2880, 1440, 600, 450};
    const ArrangeCase cases[] = {
        {kRyxDwmAlignLeft, {1440, 720, 1200, 300}, {1440, 240, 900, 300}, {1440, 1440, 600, 450}},
        {kRyxDwmAlignTop, {1440, 240, 1200, 300}, {1725, 240, 900, 300}, {2880, 240, 600, 450}},
        {kRyxDwmAlignRight, {2280, 720, 1200, 300}, {2580, 240, 900, 300}, {2880, 1440, 600, 450}},
        {kRyxDwmAlignBottom, {1440, 1590, 1200, 300}, {1725, 1590, 900, 300}, {2880, 1440, 600, 450}},
        // The selection spans 1440..3480 (2040 wide) in Detail's 7200: centred at 2580.
        {kRyxDwmCenterHorizontally, {2580, 720, 1200, 300}, {2865, 240, 900, 300}, {4020, 1440, 600, 450}},
        // 240..1890 (1650 high) in 2880: moved down by 375.
        {kRyxDwmCenterVertically, {1440, 1095, 1200, 300}, {1725, 615, 900, 300}, {2880, 1815, 600, 450}},
        // 1440..3480 holds 2700 of widths: the gaps are -330 each.
        {kRyxDwmSpaceHorizontally, {1440, 720, 1200, 300}, {2310, 240, 900, 300}, {2880, 1440, 600, 450}},
        // 240..1890 holds 1050: gaps of 300.
        {kRyxDwmSpaceVertically, {1440, 840, 1200, 300}, {1725, 240, 900, 300}, {2880, 1440, 600, 450}},
        {kRyxDwmSameWidth, {1440, 720, 600, 300}, {1725, 240, 600, 300}, {2880, 1440, 600, 450}},
        {kRyxDwmSameHeight, {1440, 720, 1200, 450}, {1725, 240, 900, 450}, {2880, 1440, 600, 450}},
        {kRyxDwmSameSize, {1440, 720, 600, 450}, {1725, 240, 600, 450}, {2880, 1440, 600, 450}},
    };
    Click(At(text1_, 5, 5));
    Click(At(text2_, 5, 5), true);
    Click(At(text3_, 5, 5), true);
    auto set = [](PrsOb* ob, PrsLayoutValue layout) { PRSSETPROPERTY(ob, 0, 0, "Layout", 0, &layout); };
    for (const ArrangeCase& c : cases) {
        SCOPED_TRACE(c.message);
        set(text1_, t1);
        set(text2_, t2);
        set(text3_, t3);
        Send(c.message);
        ExpectLayout(text1_, c.text1);
        ExpectLayout(text2_, c.text2);
        ExpectLayout(text3_, c.text3);
    }
    // The windows follow the written layouts.
    EXPECT_EQ(RectInParent(Window(text2_)).right - RectInParent(Window(text2_)).left, 600 / kTwipsPerPixel);

    // Two selected: spacing needs three and leaves the layouts.
    Click(At(text3_, 5, 5), true);
    set(text2_, t2);
    Send(kRyxDwmSpaceHorizontally);
    ExpectLayout(text2_, t2);
}

TEST_F(DesignModeTest, OrderMessagesMoveTheObjectAmongItsSiblings) {
    Click(At(text1_, 5, 5));
    Send(kRyxDwmBringToFront);
    PrsOb* last = nullptr;
    PRSGETOBJECT(text1_, 1, &last);
    EXPECT_EQ(last, text1_);
    Click(At(text3_, 5, 5));
    Send(kRyxDwmSendToBack);
    PrsOb* first = nullptr;
    PRSGETOBJECT(text1_, 0, &first);
    EXPECT_EQ(first, text3_);
}

TEST_F(DesignModeTest, TabOrderModeNumbersTheClickedControlsAndEnds) {
    Send(kRyxDwmTabOrder);
    events_.clear();
    for (PrsOb* c : {text3_, text1_}) Click(At(c, 5, 5));
    EXPECT_EQ(text3_->runBlock.TabIndex, 0);
    EXPECT_EQ(text1_->runBlock.TabIndex, 1);
    EXPECT_EQ(Send(kRyxDwmSelectedCount), 0) << "clicks number, they do not select";
    EXPECT_TRUE(events_.empty());
    Click(At(text2_, 5, 5));
    EXPECT_EQ(text2_->runBlock.TabIndex, 2);
    // The last control numbered ends the mode.
    EXPECT_EQ(EventsSeen(), (std::vector<int16_t>{kRyxEventTabOrderEnded}));
    Click(At(text1_, 5, 5));
    EXPECT_EQ(Send(kRyxDwmSelectedCount), 1);

    // Ended by the designer: no event; by Escape: the event.
    Send(kRyxDwmTabOrder);
    Send(kRyxDwmTabOrder);
    events_.clear();
    Click(At(text2_, 5, 5));
    EXPECT_EQ(Send(kRyxDwmSelectedCount), 1);
    Send(kRyxDwmTabOrder);
    Click(At(text2_, 5, 5));
    win::test::PressKey(VK_ESCAPE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(events_.back().event, kRyxEventTabOrderEnded);
}

TEST_F(DesignModeTest, ThePasteTargetIsTheCurrentContainer) {
    auto target = [&] {
        PrsRunBlock* p = nullptr;
        Send(kRyxDwmPasteTarget, 0, reinterpret_cast<LPARAM>(&p));
        return p ? p->object->Name() : "";
    };
    EXPECT_EQ(target(), "Detail") << "nothing current: the detail";
    Click(At(text1_, 5, 5));
    EXPECT_EQ(target(), "Detail");
    Click(At(header_, 300, 10));
    EXPECT_EQ(target(), "FormHeader");
}

TEST_F(DesignModeTest, UnloadingGivesTheHostItsOwnProcedureBack) {
    Click(At(text1_, 5, 5));
    ASSERT_EQ(Send(kRyxDwmSelectedCount), 1);
    ASSERT_EQ(PRSUNLOADFORM(form_), 0);
    EXPECT_EQ(Send(kRyxDwmSelectedCount), 0);
    EXPECT_TRUE(IsWindow(host_));
    // A second design load works as the first.
    ASSERT_EQ(PRSLOADFORM(form_, host_, 1), 0);
    Click(At(text2_, 5, 5));
    EXPECT_EQ(Send(kRyxDwmSelectedCount), 1);
}

}  // namespace
