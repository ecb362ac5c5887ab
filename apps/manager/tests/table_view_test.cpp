// The grid view's Find and Copy on the workspace's result: the search
// conditions, the searches down and up from the current cell, and Copy of
// the grid's selected blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kv/grid.h"
#include "kvlib/streams.h"
#include "narvel_app_fixture.h"
#include "record_clipboard.h"
#include "win/clipboard.h"
#include "win/kernel.h"

using namespace narvel;

namespace {

// Each row pairs a typed text with the condition it must give. Without whole word, a text column
// searches by prefix, so "ab" becomes like 'ab%', but a text that already holds % or * passes
// through with nothing added. The rows of type 4 and 9 compare with = even when whole is false. An
// apostrophe is doubled in both forms, since a single one would end the SQL literal.
TEST(FindConditionTest, TextLikeWholeWordNumbersAndApostrophes) {
    struct Case {
        const char* column;
        int16_t type;
        const char* text;
        bool whole;
        const char* condition;
    } cases[] = {
        {"NAME", 12, "ab", false, "NAME like 'ab%'"},
        {"NAME", 12, "a%b", false, "NAME like 'a%b'"},
        {"NAME", 1, "a*", false, "NAME like 'a*'"},
        {"NAME", 12, "ab", true, "NAME = 'ab'"},
        {"ID", 4, "5", false, "ID = 5"},
        {"D", 9, "2020-01-02", false, "D = '2020-01-02'"},
        {"NAME", 12, "O'Brien", true, "NAME = 'O''Brien'"},
        {"NAME", 12, "it's", false, "NAME like 'it''s%'"},
    };
    for (const Case& c : cases) EXPECT_EQ(FindCondition(c.column, c.type, c.text, c.whole), c.condition) << c.text;
}

class TableViewTest : public narvel::test::NarvelAppFixture {
protected:
    // Goes the way of a user: start, connect, set the statement, Execute, then pump the messages
    // before the view is asked for. Tables must exist beforehand. A missing result is recorded
    // with EXPECT, as ASSERT cannot be used in a function that returns a value, so callers check
    // the pointer themselves.
    CTableView* Workspace(const std::string& connect, const std::string& statement) {
        CNarvelApp& app = Start();
        ConnectWith(connect);
        app.m_sqlDoc->SetStatementText(statement);
        app.OnExecute();
        win::test::PumpUntilIdle();
        EXPECT_TRUE(app.m_resultDoc->HasResult());
        return app.m_resultDoc->GetGridView();
    }
    // Moves the grid's own current cell by message, with rows and columns counted from 1. A failed
    // ASSERT in here leaves this helper but not the test that called it.
    void SetCell(CTableView* view, int32_t row, int32_t col) {
        HWND grid = narvel::test::FindGridWindow(view->m_hWnd);
        ASSERT_NE(grid, static_cast<HWND>(0));
        KVGRIDCELL to{};
        to.row = row;
        to.col = col;
        SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&to));
    }
    // Reads the row from the cursor of the stream rather than from the grid, so a test can tell
    // that the data followed the move on screen.
    int32_t CurrentRow(CTableView* view) {
        KVCURSORINFO info{};
        KVGETCURSORINFO(view->GetSplitDoc()->GetStreamHandle(), &info);
        return info.currency;
    }
};

TEST_F(TableViewTest, FindSearchesDownAndUpFromTheCurrentCell) {
    kvtest::SqliteDb db;
    {
        // The block closes this connection again, so the rows are in place before the program
        // opens its own.
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE TABLE people (id INT, name VARCHAR(20))");
        const char* names[] = {"abc", "xyz", "ab", "O'Brien", "azb", "abd", "q"};
        for (int i = 0; i < 7; ++i)
            direct.Exec("INSERT INTO people VALUES (" + std::to_string(i + 1) + ", '" +
                        (std::string(names[i]) == "O'Brien" ? "O''Brien" : names[i]) + "')");
    }
    // Ordering by id makes result row n hold the nth name, so the row numbers below can be checked
    // against the list: row 3 is "ab", row 5 "azb", row 6 "abd".
    CTableView* view = Workspace(db.ConnectString(), "SELECT id, name FROM people ORDER BY id");
    ASSERT_NE(view, nullptr);
    // A search leaves out its starting row: "a%b" down from row 3 gives 5, although row 3 matches
    // too. It does not wrap round either, so "xyz" down from row 6 gives 0, the value for no
    // match.
    struct Case {
        int32_t fromRow;
        int16_t column;
        const char* text;
        bool down, whole;
        int32_t found;
    } cases[] = {
        {1, 2, "ab", true, false, 3},      // NAME like 'ab%' after row 1
        {1, 2, "a%b", true, false, 3},     // like 'a%b': "ab" is row 3
        {3, 2, "a%b", true, false, 5},     // then "azb"
        {1, 2, "ab", true, true, 3},       // NAME = 'ab'
        {1, 1, "5", true, false, 5},       // ID = 5
        {1, 2, "O'Brien", true, true, 4},  // an apostrophe in the value
        {6, 2, "xyz", true, true, 0},      // the only match lies above
        {7, 2, "ab", false, false, 6},     // up: the nearest above
        {5, 2, "ab", false, false, 3},    {1, 2, "ab", false, false, 0},
    };
    for (const Case& c : cases) {
        SetCell(view, c.fromRow, c.column);
        // Emptied before each search, or the message of an earlier failed case could pass for this
        // one's.
        app_->SetStatusText("");
        EXPECT_EQ(view->FindNext(c.text, c.down, c.whole), c.found) << c.text << " from " << c.fromRow;
        if (c.found == 0) {
            EXPECT_EQ(StatusText(), "No match found") << c.text;
        } else {
            // The returned number alone would not show that the cursor moved there.
            EXPECT_EQ(CurrentRow(view), c.found) << c.text;
        }
    }
}

TEST_F(TableViewTest, CopyPutsTheSelectedBlockOnTheClipboard) {
    kvtest::SqliteDb db;
    {
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE TABLE t (a VARCHAR(5), b VARCHAR(5), c VARCHAR(5))");
        direct.Exec("INSERT INTO t VALUES ('a', 'b', 'c')");
        direct.Exec("INSERT INTO t VALUES ('d', 'e', 'f')");
    }
    CTableView* view = Workspace(db.ConnectString(), "SELECT a, b, c FROM t ORDER BY a");
    ASSERT_NE(view, nullptr);
    // Something on the clipboard before: Copy without a block leaves it.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    // Four bytes are the three letters and the closing NUL that CF_TEXT data needs.
    std::memcpy(GlobalLock(h), "old", 4);
    GlobalUnlock(h);
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    // Once this succeeds the clipboard owns the memory, so the test must not free it.
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
    view->OnEditCopy();
    // Copies the text while the clipboard is still open, because the handle belongs to the
    // clipboard and may not be used after closing. Without text on it the result is empty.
    auto text = [] {
        std::string s;
        OpenClipboard(0);
        if (HANDLE d = GetClipboardData(CF_TEXT)) {
            s = static_cast<const char*>(GlobalLock(d));
            GlobalUnlock(d);
        }
        CloseClipboard();
        return s;
    };
    EXPECT_EQ(text(), "old");
    // The grid's block of rows 1-2, columns 1-3.
    HWND grid = narvel::test::FindGridWindow(view->m_hWnd);
    ASSERT_NE(grid, static_cast<HWND>(0));
    KVGRIDINFO range{};
    range.row1 = 1;
    range.col1 = 1;
    range.row2 = 2;
    range.col2 = 3;
    range.value2 = ')';
    ASSERT_NE(SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_SELECT, reinterpret_cast<LPARAM>(&range)), 0);
    view->OnEditCopy();
    // Tabs part the columns and CR LF the rows, with nothing after the last row.
    EXPECT_EQ(text(), "a\tb\tc\r\nd\te\tf");
}

// A browse window with its record form open: a name typed into row 1 and
// left with Down reaches the table, and every paint of the grid meanwhile
// shows row 1 with its own values, though the record form read row 2 from
// the same stream.
TEST_F(TableViewTest, ABrowseGridKeepsEachRowsValuesWhileTheRecordFormFollows) {
    kvtest::SqliteDb db;
    {
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE TABLE stock (id INTEGER PRIMARY KEY, name VARCHAR(20), qty INTEGER)");
        direct.Exec("INSERT INTO stock VALUES (1, 'nuts', 10)");
        direct.Exec("INSERT INTO stock VALUES (2, 'screws', 20)");
        direct.Exec("INSERT INTO stock VALUES (3, 'bolts', 30)");
    }
    CNarvelApp& app = Start();
    ConnectWith(db.ConnectString());
    CSplitDoc* doc = app.OpenBrowseWindow("stock", "Browse Table - stock", "Select * from stock", false);
    ASSERT_NE(doc, nullptr);
    SendMessage(doc->GetGridView()->GetParentFrame()->m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    win::test::PumpUntilIdle();
    ASSERT_TRUE(doc->GetFormView()->IsOpen());
    HWND grid = narvel::test::FindGridWindow(doc->GetGridView()->m_hWnd);
    ASSERT_NE(grid, static_cast<HWND>(0));
    KVGRIDCELL cell{};
    cell.row = 1;
    cell.col = 2;
    ASSERT_GE(SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_CELL, reinterpret_cast<LPARAM>(&cell)), 0);
    // The cell's reported edges give its middle, so the editor is opened by a real click and not
    // by setting the cell.
    win::test::Click(win::test::ClientPoint(grid, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    win::test::PumpUntilIdle();
    // Four backspaces remove the four letters of "nuts".
    for (int i = 0; i < 4; ++i) win::test::PressKey(VK_BACK);
    win::test::Type("washers");
    win::test::PumpUntilIdle();
    win::RecordWindow(grid, true);
    win::ClearWindowRecording(grid);
    // Queued ahead of the key, because the question comes up while Down is being handled.
    win::QueueAnswer(IDYES);  // "Continue with Update ?"
    win::test::PressKey(VK_DOWN);
    win::test::PumpUntilIdle();
    std::vector<std::string> drawn = win::WindowRecording(grid);
    win::RecordWindow(grid, false);
    kvtest::OdbcConnection check(db.ConnectString());
    auto rows = check.Query("SELECT name, qty FROM stock WHERE id = 1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].value_or(""), "washers");
    EXPECT_EQ(CurrentRow(doc->GetGridView()), 2);
    // The texts drawn on row 1's line: the line where "washers" was drawn.
    std::string line;
    // The first drawing of "washers" gives the height of row 1. A record that starts
    // ExtTextOut(12,34, would make the search text ",34,".
    for (const std::string& d : drawn) {
        int x = 0, y = 0;
        if (line.empty() && d.find("\"washers\"") != std::string::npos &&
            std::sscanf(d.c_str(), "ExtTextOut(%d,%d,", &x, &y) == 2)
            line = "," + std::to_string(y) + ",";
    }
    // An empty search text would be found in every drawing, and row 2's own texts would then count
    // as row 1's.
    ASSERT_FALSE(line.empty());
    int rowOnes = 0;
    for (const std::string& d : drawn) {
        if (d.find(line) == std::string::npos) continue;
        ++rowOnes;
        // "screws" and 20 are row 2's values, the ones the record form read from the shared
        // stream.
        EXPECT_EQ(d.find("screws"), std::string::npos) << d;
        EXPECT_EQ(d.find("\"20\""), std::string::npos) << d;
    }
    EXPECT_GT(rowOnes, 0);
}

}  // namespace
