// The record form view: captions, field widths, the generated form of a
// result (its property-set objects dumped as text and compared with a
// golden dump), the row-move guards and New Record's enabling.
#include <gtest/gtest.h>

#include <functional>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kvlib/streams.h"
#include "kvprs/prs.h"
#include "narvel_app_fixture.h"
#include "resources.h"

using namespace narvel;

namespace {

// Tests the record form from its small helpers up to a saved edit. The first tests call the
// caption, width and font functions without an application; the later ones start one through the
// fixture, run a query and look at the form's objects, its commands and the record it stands on.
// Row moves reach the form as OnUpdate hints and are judged by the currency of its own stream. The
// last test types into a field with simulated input and follows the value into the grid and the
// table.
TEST(RecordFormTest, CaptionsAreWordsOfTheColumnName) {
    struct Case {
        const char* name;
        const char* caption;
    } cases[] = {{"ORDER_DATE", "Order Date"},          {"cust-id", "Cust Id"}, {"a b", "A B"}, {"x", "X"}, {"", ""},
                 {"mIxEd_CASE-name", "Mixed Case Name"}};
    for (const Case& c : cases) {
        std::string caption;
        // The return value is the caption's length, 0 for an empty name. Underscores and hyphens
        // become spaces, and each word gets one capital with the rest in small letters:
        // "mIxEd_CASE-name" gives "Mixed Case Name", 15.
        EXPECT_EQ(CCursFrmView::MakeCaption(&caption, c.name), static_cast<int16_t>(std::strlen(c.caption)));
        EXPECT_EQ(caption, c.caption);
    }
}

TEST(RecordFormTest, FieldWidthsFromFixedMetrics) {
    // The view has no window here; the two widths set by hand stand in for measured ones, which
    // makes the results exact.
    CCursFrmView view;
    view.m_averageWidth = 100;
    view.m_digitWidth = 60;
    struct Case {
        int16_t characters, digit;
        int32_t width;
        int16_t cut;
    } cases[] = {{0, 0, 0, 0}, {30, 0, 3000, 0}, {31, 0, 3000, 1}, {31, 1, 1800, 1}, {5, 1, 300, 0}};
    for (const Case& c : cases) {
        // Starts at a value that is never expected, so a call that left cut unwritten would show.
        int16_t cut = -1;
        EXPECT_EQ(view.GetFieldWidth(c.characters, &cut, c.digit), c.width) << c.characters;
        EXPECT_EQ(cut, c.cut) << c.characters;
    }
    for (int16_t t : {2, 4, 8, 9, 11}) EXPECT_EQ(IsDigitSqlType(t), 1) << t;
    for (int16_t t : {1, 12, -1, 0, 12, -7}) EXPECT_EQ(IsDigitSqlType(t), 0) << t;
}

TEST(RecordFormTest, TimesNewRomanIsMeasuredAsItsMatch) {
    FontDesc desc{};
    std::strcpy(desc.faceName, "Times New Roman");
    desc.pointSize = 10;
    int32_t average = 0, digit = 0;
    // The average width comes back both as the result and through the pointer. EXPECT_EQ takes its
    // arguments by reference, so average is read after the call has filled it.
    EXPECT_EQ(MeasureFontWidths(&desc, &average, &digit), average);
    // Measuring leaves no font handle behind in the description.
    EXPECT_EQ(desc.font, static_cast<HFONT>(0));
    // Liberation Serif 10 points at 96 ppi: 13 pixels high.
    EXPECT_GT(average, 60);
    EXPECT_LT(average, 200);
    EXPECT_GT(digit, 60);
    EXPECT_LT(digit, 150);
}

// The objects under `object`, one line each: class name, caption or
// binding, layout; children indented.
void Dump(PrsObPtr object, int depth, std::ostringstream& out) {
    // Selector 5 fetches the first child and selector 2, below, the next sibling; a null object
    // ends the list. An error ends this level without a line in the dump.
    PrsObPtr child = nullptr;
    if (PRSGETOBJECT(object, 5, &child) < 0) return;
    while (child) {
        PrsClassInfo info{};
        PRSGETCLASSDEF(child, &info);
        out << std::string(2 * depth, ' ') << info.name;
        // Zeroed, and read with one byte less than its size, so the text is ended whatever length
        // comes back.
        char text[128] = {};
        if (CDataObject::GetObjectProperty(child, "Caption", text, sizeof text - 1) >= 0 && text[0])
            out << " Caption=" << text;
        // Without this a caption would stay in the buffer and could be printed as the object's
        // BindList.
        std::memset(text, 0, sizeof text);
        if (CDataObject::GetObjectProperty(child, "BindList", text, sizeof text - 1) >= 0 && text[0])
            out << " BindList=" << text;
        PrsLayoutValue layout{};
        if (CDataObject::GetObjectProperty(child, "LayOut", &layout, sizeof layout) >= 0)
            out << " LayOut=" << layout.Left << "," << layout.Top << "," << layout.Width << "," << layout.Height;
        out << "\n";
        // Children follow their parent directly and before its siblings, two spaces further in, so
        // the golden text depends on the order of the objects too.
        Dump(child, depth + 1, out);
        PrsObPtr next = nullptr;
        if (PRSGETOBJECT(child, 2, &next) < 0) break;
        child = next;
    }
}

class RecordFormAppTest : public narvel::test::NarvelAppFixture {};

bool Enabled(CCmdTarget* target, UINT id) {
    struct Probe : CCmdUI {
        // Starts as disabled, so a command whose update nobody handles counts as disabled.
        bool enabled = false;
        void Enable(bool on = true) override { enabled = on; }
    } ui;
    ui.m_nID = id;
    // Asks the way a menu or toolbar does before showing the command, without running it.
    target->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
    return ui.enabled;
}

TEST_F(RecordFormAppTest, TheGeneratedFormOfAThreeColumnResultAndItsGuards) {
    kvtest::SqliteDb db;
    {
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE TABLE orders (ORDER_ID INT, cust_name VARCHAR(12), ORDER_DATE DATE)");
        direct.Exec("INSERT INTO orders VALUES (1, 'Ann', '2020-01-02')");
        direct.Exec("INSERT INTO orders VALUES (2, 'Bob', '2020-03-04')");
    }
    CNarvelApp& app = Start();
    ConnectWith(db.ConnectString());
    CSplitDoc* doc = app.m_resultDoc;
    CCursFrmView* form = doc->GetFormView();
    ASSERT_NE(form, nullptr);
    // Without a result New Record is disabled.
    EXPECT_FALSE(Enabled(form, kCmdNewRecord));
    app.m_sqlDoc->SetStatementText("SELECT ORDER_ID, cust_name, ORDER_DATE FROM orders ORDER BY ORDER_ID");
    app.OnExecute();
    win::test::PumpUntilIdle();
    ASSERT_TRUE(doc->HasResult());
    ASSERT_NE(form->m_form.object, nullptr);
    std::ostringstream dump;
    Dump(form->m_form.object, 0, dump);
    std::string golden = std::string(KV_NARVEL_GOLDEN) + "/record_form_three_columns.txt";
    // With KV_UPDATE_GOLDEN set the file is rewritten first and the comparison below reads the new
    // text. The temporary stream closes at the end of the statement, so the file is complete
    // before it is opened for reading.
    if (std::getenv("KV_UPDATE_GOLDEN")) std::ofstream(golden) << dump.str();
    std::ifstream in(golden);
    std::stringstream expected;
    // A golden file that cannot be opened leaves this empty, and the comparison fails.
    expected << in.rdbuf();
    EXPECT_EQ(dump.str(), expected.str());
    // The workspace is built without inserts: New Record stays disabled.
    EXPECT_FALSE(Enabled(form, kCmdNewRecord));
    // Hint 4 moves the record form's record, except when the form view
    // sent it, without a record, before hint 2, or while the pane is closed.
    auto currency = [&] {
        KVCURSORINFO info{};
        KVGETCURSORINFO(form->m_recordStream.GetHandle(), &info);
        return info.currency;
    };
    // The pane needs a height above zero to count as open, which the first move relies on.
    SetWindowPos(form->m_hWnd, 0, 0, 0, 400, 200, SWP_NOZORDER | SWP_NOMOVE);
    CRowHint two, one;
    two.row = 2;
    one.row = 1;
    ASSERT_TRUE(form->IsOpen());
    form->OnUpdate(doc->GetGridView(), kHintMoveToRow, &two);
    EXPECT_EQ(currency(), 2);
    form->OnUpdate(form, kHintMoveToRow, &one);
    EXPECT_EQ(currency(), 2) << "own sender";
    form->OnUpdate(doc->GetGridView(), kHintMoveToRow, nullptr);
    EXPECT_EQ(currency(), 2) << "no record";
    // This hint shuts row moves off, and kHintQueryByFormEnded below lets them through again;
    // without the latter the collapsed pane would not be what stops the next move.
    form->OnUpdate(doc->GetGridView(), kHintRunBegins, nullptr);
    form->OnUpdate(doc->GetGridView(), kHintMoveToRow, &one);
    EXPECT_EQ(currency(), 2) << "before hint 2";
    form->OnUpdate(doc->GetGridView(), kHintQueryByFormEnded, nullptr);
    SetWindowPos(form->m_hWnd, 0, 0, 0, 400, 0, SWP_NOZORDER | SWP_NOMOVE);
    form->OnUpdate(doc->GetGridView(), kHintMoveToRow, &one);
    EXPECT_EQ(currency(), 2) << "collapsed pane";
    SetWindowPos(form->m_hWnd, 0, 0, 0, 400, 200, SWP_NOZORDER | SWP_NOMOVE);
    // The same hint that was ignored above now moves the record, so it was the closed pane that
    // held it back.
    form->OnUpdate(doc->GetGridView(), kHintMoveToRow, &one);
    EXPECT_EQ(currency(), 1);
}

// In a browse window the record form follows the grid's row; a click into
// one of its fields makes it the active pane, and a value typed there and
// saved with the toolbar's Save Record reaches the table.
TEST_F(RecordFormAppTest, ASavedFieldOfTheRecordFormReachesTheTable) {
    kvtest::SqliteDb db;
    {
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE TABLE stock (id INTEGER PRIMARY KEY, name VARCHAR(20), qty INTEGER)");
        direct.Exec("INSERT INTO stock VALUES (1, 'nuts', 10)");
        direct.Exec("INSERT INTO stock VALUES (2, 'screws', 20)");
    }
    CNarvelApp& app = Start();
    ConnectWith(db.ConnectString());
    CSplitDoc* doc = app.OpenBrowseWindow("stock", "Browse Table - stock", "Select * from stock", false);
    ASSERT_NE(doc, nullptr);
    SendMessage(doc->GetGridView()->GetParentFrame()->m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    win::test::PumpUntilIdle();
    // Moves the result's stream to row 2; the pump lets the record form follow before its fields
    // are read.
    doc->m_stream.Fetch(4, 2);
    win::test::PumpUntilIdle();
    std::vector<HWND> boxes;
    // A std::function, because the lambda has to call itself by name. Boxes are gathered in window
    // order, parents before their children.
    std::function<void(HWND)> walk = [&](HWND parent) {
        for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char name[64] = {};
            GetClassName(child, name, sizeof name);
            if (std::string(name) == "ZUBCTRLTextBox") boxes.push_back(child);
            walk(child);
        }
    };
    walk(doc->GetFormView()->m_hWnd);
    // One box for each column of the table, id, name and qty, so index 2 is the quantity, which is
    // 20 in row 2.
    ASSERT_EQ(boxes.size(), 3u);
    char shown[32] = {};
    GetWindowText(boxes[2], shown, sizeof shown);
    EXPECT_STREQ(shown, "20");
    win::test::Click(win::test::ClientPoint(boxes[2], 5, 5));
    win::test::PumpUntilIdle();
    // End puts the caret behind "20", two backspaces remove both digits, and "99" is typed into
    // the empty field.
    win::test::PressKey(VK_END);
    win::test::PressKey(VK_BACK);
    win::test::PressKey(VK_BACK);
    win::test::Type("99");
    win::test::PumpUntilIdle();
    // The click made the record form the active pane: Save Record is its.
    EXPECT_EQ(doc->GetGridView()->GetParentFrame()->GetActiveView(), doc->GetFormView());
    CToolBar& bar = app.MainFrame()->m_wndToolBar;
    int save = bar.CommandToIndex(kCmdSaveRecord);
    ASSERT_GE(save, 0);
    RECT button{};
    bar.GetItemRect(save, &button);
    // Emptied before the click, so that a box found afterwards came from this save and is reported
    // as a failure with its text.
    win::ClearShownBoxes();
    win::test::Click(
        win::test::ClientPoint(bar.m_hWnd, (button.left + button.right) / 2, (button.top + button.bottom) / 2));
    win::test::PumpUntilIdle();
    for (const win::ShownBox& b : win::ShownBoxes()) ADD_FAILURE() << b.caption << ": " << b.text;
    // The grid shows the saved value too: the result stream's row took it.
    HWND grid = narvel::test::FindGridWindow(doc->GetGridView()->m_hWnd);
    // The grid's cells are checked by what it draws: the recording is cleared, the whole window is
    // made to repaint at once, and the drawn text is searched for the quoted value.
    win::RecordWindow(grid, true);
    win::ClearWindowRecording(grid);
    InvalidateRect(grid, nullptr, true);
    UpdateWindow(grid);
    bool shows99 = false;
    for (const std::string& line : win::WindowRecording(grid))
        if (line.find("\"99\"") != std::string::npos) shows99 = true;
    win::RecordWindow(grid, false);
    EXPECT_TRUE(shows99);
    kvtest::OdbcConnection check(db.ConnectString());
    auto rows = check.Query("SELECT qty FROM stock WHERE id = 2");
    ASSERT_EQ(rows.size(), 1u);
    // A NULL quantity reads as an empty string and fails the comparison instead of being
    // dereferenced.
    EXPECT_EQ(rows[0][0].value_or(""), "99");
}

}  // namespace
