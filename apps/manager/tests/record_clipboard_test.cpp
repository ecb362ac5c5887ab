// The record clipboard on the workspace's result: blocks copied as text,
// rows cut, pasted as updates and as new rows (checked through a second
// connection), the size limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kvlib/streams.h"
#include "narvel_app_fixture.h"
#include "record_clipboard.h"
#include "win/clipboard.h"
#include "win/kernel.h"

using namespace narvel;

namespace {

// Checks copying, cutting and pasting of result rows by way of plain text on the clipboard. A
// block is the stream's cursor information plus a range of rows and columns; CopyRowsToClipboard
// turns it into text, which is read back here. PutClipboardText goes the other way and supplies
// the lines that PasteRowsFromClipboard writes to the table, checked over a direct connection.
// Both text helpers open and close the clipboard themselves, so a caller must not hold it open.
std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(0)) return "(not open)";
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        // Copied into the string while the memory is locked, because the clipboard owns it and the
        // pointer must not be used after closing.
        text = static_cast<const char*>(GlobalLock(h));
        GlobalUnlock(h);
    } else {
        text = "(none)";
    }
    CloseClipboard();
    return text;
}

void PutClipboardText(const std::string& text) {
    // One byte more than the text holds the ending zero, which CF_TEXT needs; clipboard memory has
    // to be movable.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(text.size() + 1));
    std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
    GlobalUnlock(h);
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    // From here the clipboard owns the memory, so it is not freed. Emptying the clipboard first is
    // what makes this window the owner who may set data.
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
}

class RecordClipboardTest : public narvel::test::NarvelAppFixture {
protected:
    // Connects, runs the statement through the SQL window's document and hands back the workspace.
    // The pump lets the execution finish before the result is looked for.
    CSplitDoc* Workspace(const std::string& connect, const std::string& statement) {
        CNarvelApp& app = Start();
        ConnectWith(connect);
        EXPECT_TRUE(app.IsConnected());
        app.m_sqlDoc->SetStatementText(statement);
        app.OnExecute();
        win::test::PumpUntilIdle();
        EXPECT_TRUE(app.m_resultDoc->HasResult());
        return app.m_resultDoc;
    }
    // Rows and columns count from 1 and both ends belong to the block. The range is not checked
    // against the result, which lets the tests ask for more rows than exist.
    static KVCURSORINFO Block(RtHandle stream, int32_t r1, int32_t r2, int16_t c1, int16_t c2) {
        KVCURSORINFO info{};
        EXPECT_GE(KVGETCURSORINFO(stream, &info), 0);
        SetSelection(info, SelectionBlock{r1, r2, c1, c2});
        return info;
    }
    HWND Window() { return app_->m_pMainWnd->m_hWnd; }
};

TEST(RecordClipboardTextTest, FieldAndLineEnds) {
    // Offsets: the tab is at 2, the first line end at 4 and 5, the lone carriage return at 7, the
    // second line end at 9 and 10, and "f" at 11. With no further separator both functions stop at
    // the ending zero.
    const char* text = "ab\tc\r\nd\re\r\nf";
    EXPECT_EQ(NextFieldEnd(text) - text, 2);
    EXPECT_EQ(NextFieldEnd(text + 3) - text, 4);
    EXPECT_EQ(NextLine(text) - text, 6);
    EXPECT_EQ(NextLine(text + 6) - text, 11);  // a lone carriage return does not end a line
    EXPECT_EQ(*NextLine(text + 11), 0);
    EXPECT_EQ(*NextFieldEnd("xyz"), 0);
}

TEST_F(RecordClipboardTest, CopiesBlocksAsTabbedLinesAndRefusesTooMuch) {
    kvtest::SqliteDb db;
    {
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE TABLE letters (id INT, x VARCHAR(5), y VARCHAR(5), z VARCHAR(5))");
        direct.Exec("INSERT INTO letters VALUES (1, 'a', 'b', 'c')");
        direct.Exec("INSERT INTO letters VALUES (2, 'd', 'e', 'f')");
        direct.Exec("INSERT INTO letters VALUES (3, 'g', 'h', 'i')");
    }
    CSplitDoc* doc = Workspace(db.ConnectString(), "SELECT id, x, y, z FROM letters ORDER BY id");
    RtHandle stream = doc->GetStreamHandle();
    ASSERT_EQ(CopyRowsToClipboard(Window(), stream, 57634, Block(stream, 1, 2, 2, 4)), 0);
    ASSERT_TRUE(OpenClipboard(0));
    HANDLE h = GetClipboardData(CF_TEXT);
    ASSERT_NE(h, static_cast<HANDLE>(0));
    const char* raw = static_cast<const char*>(GlobalLock(h));
    // Rows 1 and 2, columns 2 to 4: tabs between fields and a line end between rows, but none
    // after the last row.
    std::string expected = "a\tb\tc\r\nd\te\tf";
    EXPECT_EQ(std::string(raw), expected);
    EXPECT_EQ(raw[expected.size()], 0);
    GlobalUnlock(h);
    CloseClipboard();
    // Of two blocks the last one stays.
    ASSERT_EQ(CopyRowsToClipboard(Window(), stream, 57634, Block(stream, 1, 1, 1, 4)), 0);
    ASSERT_EQ(CopyRowsToClipboard(Window(), stream, 57634, Block(stream, 3, 3, 1, 2)), 0);
    EXPECT_EQ(ClipboardText(), "3\tg");

    // 65,537 rows: the true size passes the limit, nothing is read or written.
    win::ClearShownBoxes();
    // Cut to 16 bits, 65537 would be 1 and the block would seem to fit, so the refusal shows that
    // the row count is reckoned in full.
    EXPECT_EQ(CopyRowsToClipboard(Window(), stream, 57634, Block(stream, 1, 65537, 1, 1)), kClipNoMemory);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes()[0].text, "Selection too large");
    EXPECT_EQ(ClipboardText(), "3\tg");
}

TEST_F(RecordClipboardTest, TwoHundredRowsOfTenWideColumnsAreTooLarge) {
    kvtest::SqliteDb db;
    std::string columns, select;
    for (int c = 1; c <= 10; ++c) {
        columns += (c > 1 ? ", c" : "c") + std::to_string(c) + " VARCHAR(30)";
        select += (c > 1 ? ", c" : "c") + std::to_string(c);
    }
    {
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE TABLE wide (" + columns + ")");
        // One row is enough, since the size is worked out from the selection and the column
        // lengths.
        direct.Exec("INSERT INTO wide (c1) VALUES ('x')");
    }
    CSplitDoc* doc = Workspace(db.ConnectString(), "SELECT " + select + " FROM wide");
    RtHandle stream = doc->GetStreamHandle();
    // The reported length is the column's display size; as many rows as
    // fit in 60000 bytes pass, 200 rows (over 3300 bytes each) do not.
    int64_t rowBytes = 0;
    for (int16_t c = 1; c <= 10; ++c) {
        KVCOLINFO col{};
        ASSERT_GE(KVGETCOLINFO(stream, &col, c), 0);
        EXPECT_GE(col.length, 30u);
        // Three bytes are added to each column's length. At the least length accepted, 30, a row
        // takes 10 * 33 = 330 bytes; 60000 / 330 gives 181 rows, so 200 are too many.
        rowBytes += col.length + 3;
    }
    win::ClearShownBoxes();
    // The division rounds down, so this is the largest number of whole rows within the limit.
    EXPECT_EQ(CopyRowsToClipboard(Window(), stream, 57634,
                                  Block(stream, 1, static_cast<int32_t>(kClipTextLimit / rowBytes), 1, 10)),
              0);
    EXPECT_TRUE(win::ShownBoxes().empty());
    EXPECT_EQ(CopyRowsToClipboard(Window(), stream, 57634, Block(stream, 1, 200, 1, 10)), kClipNoMemory);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes()[0].text, "Selection too large");
}

TEST_F(RecordClipboardTest, CutRemovesRowsAndPasteUpdatesThenInserts) {
    kvtest::SqliteDb db;
    {
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(10))");
        for (int i = 1; i <= 9; ++i)
            direct.Exec("INSERT INTO items VALUES (" + std::to_string(i) + ", 'n" + std::to_string(i) + "')");
    }
    // The statement's result is not used; the call is there to start and connect the application.
    Workspace(db.ConnectString(), "SELECT 1");
    // A browse window: its cursor takes updates, inserts and deletes.
    CSplitDoc* doc = app_->OpenBrowseWindow("items", "items", "SELECT id, name FROM items ORDER BY id", false);
    win::test::PumpUntilIdle();
    ASSERT_NE(doc, nullptr);
    RtHandle stream = doc->GetStreamHandle();
    // With 57635 the rows leave the table as well as reaching the clipboard; 57634 in the tests
    // above copies.
    ASSERT_EQ(CopyRowsToClipboard(Window(), stream, 57635, Block(stream, 5, 7, 1, 2)), 0);
    EXPECT_EQ(ClipboardText(), "5\tn5\r\n6\tn6\r\n7\tn7");
    kvtest::OdbcConnection check(db.ConnectString());
    // Reads the table anew at every call, over a connection of its own, so it shows what was
    // really written. A row comes out as id and name run together, such as "1n1 ".
    auto ids = [&] {
        std::string s;
        for (auto& row : check.Query("SELECT id, name FROM items ORDER BY id")) s += *row[0] + *row[1] + " ";
        return s;
    };
    EXPECT_EQ(ids(), "1n1 2n2 3n3 4n4 8n8 9n9 ");

    // The grid's current row positions the cursor, as the user's pick would.
    ASSERT_GE(doc->m_stream.Fetch(4, 1), 0);
    // Over rows 1 and 2 from column 1: two updates, the third line inserted.
    PutClipboardText("1\tone\r\n2\ttwo\r\n20\ttwenty");
    // Two rows selected against three lines of text: ids 1 and 2 get new names, and the line for
    // 20 has no row left and becomes a new one.
    SelectionBlock rows{1, 2, 1, 2};
    EXPECT_GE(PasteRowsFromClipboard(Window(), stream, &rows), 0);
    EXPECT_EQ(ids(), "1one 2two 3n3 4n4 8n8 9n9 20twenty ");
    // From column 2 the lines left over are not inserted.
    PutClipboardText("three\r\nfour\r\nfive");
    // Two rows, column 2 alone. The lines carry no id, so "five" has no row to go to and is
    // dropped.
    SelectionBlock names{3, 4, 2, 2};
    // The cursor is put on the block's first row, 3 this time, before the paste.
    ASSERT_GE(doc->m_stream.Fetch(4, 3), 0);
    EXPECT_GE(PasteRowsFromClipboard(Window(), stream, &names), 0);
    EXPECT_EQ(ids(), "1one 2two 3three 4four 8n8 9n9 20twenty ");
    // Without a selection every line is a new row.
    PutClipboardText("30\tthirty\r\n31\tthirty-one");
    EXPECT_GE(PasteRowsFromClipboard(Window(), stream), 0);
    EXPECT_EQ(ids(), "1one 2two 3three 4four 8n8 9n9 20twenty 30thirty 31thirty-one ");
    // No clipboard text: 12.
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(PasteRowsFromClipboard(Window(), stream), kClipNoMemory);
}

}  // namespace
