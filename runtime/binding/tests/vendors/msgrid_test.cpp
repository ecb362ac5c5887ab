// Visual Basic's grid of the stand-in bound to a table of 30 rows: record
// numbers in the fixed column and the values after it, widths of the widest
// values in the host's unit, the alignments after the last row, nine blank
// rows before a refill, the rows taken out when the stream goes.
#include <gtest/gtest.h>

#include <string>

#include "application.h"
#include "cursor.h"
#include "entry_layer.h"
#include "kv/ascii.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvlib/streams.h"
#include "kvrttest/run_app.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "ms_grid_control.h"
#include "rt_form.h"
#include "rt_registry.h"
#include "text_box_control.h"
#include "vbhost/vbhost.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

constexpr int kRowCount = 30;

// The value of row n: one of them far the longest, some with blanks after.
std::string NameOf(int n) {
    if (n == 7) return "a much longer name";
    if (n == 3) return "ab ";
    if (n == 4) return "abc   ";
    return "name" + std::to_string(n);
}

class MsGrid : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        direct_ = std::make_unique<kvtest::OdbcConnection>(db_.ConnectString());
        ASSERT_TRUE(direct_->Exec("CREATE TABLE g (id INTEGER PRIMARY KEY, name VARCHAR(30), qty INTEGER)"));
        for (int n = 1; n <= kRowCount; ++n) {
            ASSERT_TRUE(direct_->Exec("INSERT INTO g VALUES (" + std::to_string(n) + ", '" + NameOf(n) + "', " +
                                      std::to_string(n * 10) + ")"));
        }
        app_ = rttest::ConnectRunApp(db_.ConnectString(), &appHandle_);
        ASSERT_NE(app_, nullptr);
        window_ = vbhost::MakeForm("Grid", 0, 0, 500, 400);
        ASSERT_EQ(KVATTACHFORM(appHandle_, "frmGrid", &form_, window_), 0);
    }
    void TearDown() override {
        if (RtHandle app = KVGETAPPHAND()) KVDISCONNECT(app);
        if (IsWindow(window_)) DestroyWindow(window_);
        direct_.reset();
        EXPECT_EQ(vbhost::LiveStrings(), 0);
    }
    CSqlCursor* Stream(RtHandle* handle) {
        EXPECT_EQ(DataStreamCreate(*app_, "q1", 0, form_, handle), 0);
        auto* cursor = dynamic_cast<CSqlCursor*>(RtHandleLookup(*handle, kKindStream));
        EXPECT_NE(cursor, nullptr);
        if (cursor) {
            EXPECT_EQ(cursor->BuildCursor("select name, qty from g order by id", kCursorSelect, "main", kAccBrowse,
                                          nullptr, nullptr),
                      0);
        }
        return cursor;
    }
    static size_t MethodCalls(uint16_t method) {
        size_t n = 0;
        for (const vbhost::Call& c : vbhost::CallsOf(kVbSendMessage))
            n += c.args[1] == kVbGridMethod && c.args[2] == method;
        return n;
    }

    kvtest::OdbcSetup setup_;
    kvtest::SqliteDb db_;
    std::unique_ptr<kvtest::OdbcConnection> direct_;
    RtHandle appHandle_ = 0;
    RtHandle form_ = 0;
    CRtApplication* app_ = nullptr;
    HWND window_ = 0;
};

TEST_F(MsGrid, TheRowsOfAStreamFillTheGridWithWidthsAndAlignments) {
    intptr_t control = vbhost::AddControl(window_, "ThunderGrid", "grdRows,bind='q1.1-*'", 10, 10, 460, 300);
    HWND grid = vbhost::WindowOf(control);
    ASSERT_EQ(KVSCANFORMFORVBX(form_, window_), 0);
    auto* adaptor =
        dynamic_cast<CMsGridControl*>(dynamic_cast<CRtForm*>(RtHandleLookup(form_, kKindForm))->FindControl("grdRows"));
    ASSERT_NE(adaptor, nullptr);
    // Pixels of a text in the grid's font, and fifteen twips a pixel.
    auto pixels = [&](const std::string& text) { return adaptor->TextWidth(text.c_str(), nullptr); };
    auto twips = [&](const std::string& text) { return pixels(text) * kVbTwipsPerPixel; };
    ASSERT_GT(pixels("123"), 0);
    EXPECT_NE(pixels("123"), 3 * 7);  // the grid's own font, not the fallback
    // At attach the record-number column gets the width of "123".
    EXPECT_EQ(vbhost::GridColumnValue(grid, "ColWidth", 0), twips("123"));
    RtHandle handle = 0;
    CSqlCursor* q1 = Stream(&handle);
    ASSERT_NE(q1, nullptr);
    ASSERT_EQ(KVGO(appHandle_, 0), 0);
    int16_t result = 0;
    ASSERT_EQ(q1->Open(nullptr, &result), 0);
    vbhost::GridView view = vbhost::GridOf(grid);
    EXPECT_EQ(view.rows, kRowCount + 1);
    EXPECT_EQ(view.cols, 3);
    // The headers in row 0.
    EXPECT_EQ(vbhost::GridCell(grid, 0, 1), "Name");
    EXPECT_EQ(vbhost::GridCell(grid, 0, 2), "Qty");
    for (int n = 1; n <= kRowCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(kv::Trim(vbhost::GridCell(grid, n, 0)), std::to_string(n));
        EXPECT_EQ(vbhost::GridCell(grid, n, 2), std::to_string(n * 10));
    }
    // Trailing blanks go, but never below three characters.
    EXPECT_EQ(vbhost::GridCell(grid, 3, 1), "ab ");
    EXPECT_EQ(vbhost::GridCell(grid, 4, 1), "abc");
    EXPECT_EQ(vbhost::GridCell(grid, 5, 1), "name5");
    // After the last record: the width of the widest value plus two letters.
    auto widest = NameOf(7).size() + 2;
    EXPECT_EQ(vbhost::GridColumnValue(grid, "ColWidth", 1), twips(std::string(widest, 'A')));
    EXPECT_EQ(vbhost::GridColumnValue(grid, "ColWidth", 2), twips("AAAAA"));  // "Qty" and "300"
    for (int col : {1, 2}) EXPECT_EQ(vbhost::GridColumnValue(grid, "FixedAlignment", col), 2) << col;
    EXPECT_EQ(vbhost::GridColumnValue(grid, "FixedAlignment", 0), 1);
    for (int col : {1, 2}) {
        EXPECT_EQ(vbhost::GridColumnValue(grid, "ColAlignment", col),
                  adaptor->GetColumn(static_cast<int16_t>(col))->alignment);
    }

    // What it paints: a plain table, its columns as wide as their widths.
    win::test::PumpUntilIdle();
    ShowWindow(window_, SW_SHOW);
    win::test::PumpUntilIdle();
    win::Surface shot = win::CaptureWindow(grid);
    win::SavePng(shot, "msgrid_filled.png");
    // The line after the record-number column lies at its width in pixels.
    // (The picture is of the whole window, one pixel of border around.)
    int first = pixels("123");
    EXPECT_EQ(shot.At(first, 30) & 0xFFFFFF, 0u);
    EXPECT_EQ(shot.At(first + pixels(std::string(widest, 'A')), 30) & 0xFFFFFF, 0u);

    // A second open: back to nine blank rows, then the rows again.
    vbhost::ClearCalls();
    int32_t none = 0;
    ASSERT_EQ(q1->Act(KVACT_CLOSE, nullptr, &none, 0, 0), 0);
    ASSERT_EQ(q1->Open(nullptr, &result), 0);
    EXPECT_EQ(MethodCalls(kVbRemoveItem), static_cast<size_t>(kRowCount - 9));
    EXPECT_EQ(MethodCalls(kVbAddItem), static_cast<size_t>(kRowCount - 9));
    // Each added row's text went as a string handle made for the control
    // (24) and freed (28); the widths through function 104 with pixels.
    EXPECT_EQ(vbhost::CallsOf(kVbCreateString).size(), static_cast<size_t>(kRowCount - 9));
    for (const vbhost::Call& c : vbhost::CallsOf(kVbCreateString)) EXPECT_EQ(c.args[0], control);
    EXPECT_GE(vbhost::CallsOf(kVbFreeString).size(), static_cast<size_t>(kRowCount - 9));
    ASSERT_FALSE(vbhost::CallsOf(kVbPixelsToColWidth).empty());
    for (const vbhost::Call& c : vbhost::CallsOf(kVbPixelsToColWidth)) {
        EXPECT_EQ(c.result, c.args[0] * kVbTwipsPerPixel);
    }
    EXPECT_EQ(vbhost::GridOf(grid).rows, kRowCount + 1);
    // A row added whole keeps the blank before its next tab.
    EXPECT_EQ(vbhost::GridCell(grid, 30, 1), "name30 ");

    // The stream goes: the rows beyond the design-time two go with it.
    ASSERT_EQ(KVDELETEDATASTREAM(handle), 0);
    EXPECT_EQ(vbhost::GridOf(grid).rows, 2);
}

TEST_F(MsGrid, AHostedGridWithoutAHostRecordIsRefused) {
    HWND grid = vbhost::WindowOf(vbhost::AddControl(window_, "ThunderGrid", "", 10, 10, 200, 100));
    CVisualControl* control = CreateVisualControl(0, grid);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->kindCode, 17);
    control->owner = app_;
    control->hostType = 1;
    control->SetName("grdHosted");
    EXPECT_EQ(control->ParseBinding(control->name, grid, 0), -10925);
    control->Destroy();
}

}  // namespace
