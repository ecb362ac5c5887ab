// "Grid Column Attributes" over a design-time grid whose "BindList" binds
// columns of a cursor on SQLite, played by clicks and keys: the entries in
// binding order, the buttons, and the "BindList" and "ColAttr" written back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cursor.h"
#include "entry_layer.h"
#include "grid_caller.h"
#include "host_interface.h"
#include "kv/grid.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvlib/streams.h"
#include "kvtest/dialog_player.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "rt_registry.h"
#include "vbhost/vbhost.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// Control ids the tests hand to GetDlgItem and to the player. kApply is 3, next to the standard
// IDOK (1) and IDCANCEL (2), which the tests use by name.
constexpr int kList = 1073, kMoveUp = 1013, kMoveDown = 1009, kRemove = 1010, kWidth = 1015, kHeader = 1074, kApply = 3;

// Each test gets its own database, open cursor, form and grid window from SetUp, then gives the
// grid its two texts through MakeGrid. After that a test queues steps on a DialogPlayer, calls
// Start, opens the dialog with ColumnDialog, and reads the host texts back once Finish has
// reported on the steps.
class GridColumnDialog : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        library_ = LoadLibrary("kvgrd30.DLL");
        // LoadLibrary reports an error as a value up to 32, so only a larger value is a module
        // handle. TearDown makes the same test before it frees the library.
        ASSERT_GT(library_, static_cast<HINSTANCE>(32));
        kvtest::OdbcConnection direct(db_.ConnectString());
        ASSERT_TRUE(direct.Exec("CREATE TABLE orders (name VARCHAR(20), id INTEGER, qty INTEGER)"));
        ASSERT_TRUE(direct.Exec("INSERT INTO orders VALUES ('one', 1, 5)"));
        int32_t version = 0;
        ASSERT_EQ(KVCONNECT(&app_, &version), 0);
        char completed[400] = "";
        DbOdbcHandle hdbc = nullptr;
        ASSERT_EQ(KVATTACHDATABASE(app_, "main", db_.ConnectString().c_str(), nullptr, nullptr, 0, completed,
                                   sizeof completed, &hdbc, 0),
                  0);
        form_ = vbhost::MakeForm("Design", 0, 0, 520, 360);
        ShowWindow(form_, SW_SHOW);
        RtHandle formHandle = 0;
        ASSERT_EQ(KVATTACHFORM(app_, "frmDesign", &formHandle, form_), 0);
        RtHandle stream = 0;
        // The stream's name is what the bind texts refer to: "ORDERS.1" is column 1 of this
        // stream.
        ASSERT_EQ(DataStreamCreate(*RtAppFromHandle(app_), "ORDERS", 0, formHandle, &stream), 0);
        auto* cursor = dynamic_cast<CSqlCursor*>(RtHandleLookup(stream, kKindStream));
        ASSERT_NE(cursor, nullptr);
        // The order of the select list sets the column numbers: name is 1, id is 2 and qty is 3.
        // Changing it changes what every bind text below means.
        ASSERT_EQ(cursor->BuildCursor("select name, id, qty from orders", kCursorSelect, "main", kAccBrowse, nullptr,
                                      nullptr),
                  0);
        int16_t result = 0;
        ASSERT_EQ(cursor->Open(nullptr, &result), 0);
        // Column 3 is qty. Its display width and header are kept for the test in which qty has no
        // "ColAttr" item and takes its defaults from the cursor.
        displayWidth_ = cursor->GetColumn(3)->displayWidth;
        qtyHeader_ = cursor->GetColumn(3)->header.c_str();
        grid_ = CreateWindow(kGridClassName, "", WS_CHILD | WS_VISIBLE, 5, 5, 500, 300, form_, 0, 0, nullptr);
        ASSERT_NE(grid_, 0);
    }
    void TearDown() override {
        // gtest runs TearDown even after a failed assertion in SetUp, hence the checks on each
        // handle. The grid gets message 130 while its window still exists, and the library is
        // freed last, when the form and its child grid are gone and the queue is drained.
        if (process_) process_->Send(130, 0, 0);
        process_.reset();
        if (app_) KVDISCONNECT(app_);
        if (IsWindow(form_)) DestroyWindow(form_);
        win::test::PumpUntilIdle();
        if (library_ > static_cast<HINSTANCE>(32)) FreeLibrary(library_);
    }
    // The design-time grid with its two texts, created (4096).
    void MakeGrid(const char* bindList, const char* colAttr) {
        if (process_) process_->Send(130, 0, 0);  // the layout goes with the window
        process_ = std::make_unique<gridtest::GridCaller>(grid_);
        process_->host.runMode = kHostModeDesign;
        // The record holds a bare pointer into this string, so the text lives in the fixture and
        // the pointer is taken only after the assignment, which may move the buffer.
        colAttr_ = colAttr;
        process_->record.ColAttr = colAttr_.data();
        ASSERT_EQ(HostText("BindList", bindList), 0);
        ASSERT_EQ(HostText("ColAttr", colAttr), 0);
        ASSERT_EQ(process_->Created(), 0);
    }
    int16_t HostText(const char* name, const char* text) {
        return HostSetPropertyByName(process_->host.Block(), name, reinterpret_cast<intptr_t>(text), kHostTypeHosted,
                                     true);
    }
    std::string Host(const char* name) const { return process_->host.Text(name); }
    // The entries of the dialog's list.
    static std::vector<std::string> Entries(HWND dialog) {
        std::vector<std::string> entries;
        HWND list = GetDlgItem(dialog, kList);
        auto n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[64] = "";
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            entries.push_back(text);
        }
        return entries;
    }
    static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
    static std::string Text(HWND dialog, int id) {
        char text[100] = "";
        GetDlgItemText(dialog, id, text, sizeof text);
        return text;
    }
    // Asks the grid for columns 1, 2, 3 and so on until it answers zero or less; a null title is
    // listed as an empty one. The limit on n ends the loop after 51 titles should the grid never
    // refuse.
    std::vector<std::string> GridTitles() const {
        std::vector<std::string> titles;
        for (int32_t n = 1;; ++n) {
            KVGRIDCOLUMN c = KvGridColumnInitial();
            c.number = n;
            if (SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_COLUMN, reinterpret_cast<LPARAM>(&c)) <= 0) break;
            titles.push_back(c.title ? c.title : "");
            if (n > 50) break;
        }
        return titles;
    }

    kvtest::OdbcSetup setup_;
    kvtest::SqliteDb db_;
    HINSTANCE library_ = 0;
    RtHandle app_ = 0;
    HWND form_ = 0, grid_ = 0;
    // TearDown resets this while colAttr_, whose buffer the record points into, is still alive.
    std::unique_ptr<gridtest::GridCaller> process_;
    std::string colAttr_;
    int16_t displayWidth_ = 0;
    std::string qtyHeader_;
};

// The list goes from name, id, qty to qty, name, id by two moves, then to qty, name by removing
// id. The texts must follow: columns 3 and 1, with their header and width items in the same order.
TEST_F(GridColumnDialog, MovingRemovingAndEditingWriteBothTextsOnApplyAndOk) {
    MakeGrid("bind=\"ORDERS.1,.2,.3\"", "{Name,80},{Id,40},{Quantity,15}");
    kvtest::DialogPlayer player;
    std::vector<std::string> seen;
    // Each flag starts as the opposite of what is expected at the end, so a step that never ran
    // fails the test.
    bool firstUp = true, lastDown = true, lastUp = false;
    player.Do([&](HWND d) {
        seen = Entries(d);
        firstUp = Enabled(d, kMoveUp);
        EXPECT_TRUE(Enabled(d, kMoveDown));
        EXPECT_EQ(Text(d, kHeader), "Name");
        EXPECT_EQ(Text(d, kWidth), "80");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 1012)));
    });
    player.Choose(kList, "qty").Do([&](HWND d) {
        lastDown = Enabled(d, kMoveDown);
        lastUp = Enabled(d, kMoveUp);
        EXPECT_EQ(Text(d, kHeader), "Quantity");
    });
    // Two clicks take qty from index 2 to index 0. The selection moves with the entry, so the text
    // typed next belongs to qty.
    player.Click(kMoveUp).Click(kMoveUp).Do([&](HWND d) {
        EXPECT_EQ(Entries(d), (std::vector<std::string>{"qty", "name", "id"}));
        EXPECT_EQ(SendDlgItemMessage(d, kList, LB_GETCURSEL, 0, 0), 0);
    });
    // These edits must survive the choice of another entry, which the "{Qty,60}" written later
    // shows.
    player.Type(kHeader, "Qty").Type(kWidth, "60");
    player.Choose(kList, "id").Click(kRemove).Do([&](HWND d) {
        EXPECT_EQ(Entries(d), (std::vector<std::string>{"qty", "name"}));
        // The last entry went: the one before it is selected.
        EXPECT_EQ(SendDlgItemMessage(d, kList, LB_GETCURSEL, 0, 0), 1);
    });
    // Apply writes both texts while the dialog is still open. Only the first item names the
    // stream; the next is a dot and a column number.
    player.Click(kApply).Do([&](HWND) {
        EXPECT_EQ(Host("BindList"), "bind=\"ORDERS.3,.1\"");
        EXPECT_EQ(Host("ColAttr"), "{Qty,60},{Name,80}");
        // The grid shows the layout again, as the list has it.
        EXPECT_EQ(GridTitles(), (std::vector<std::string>{"Qty", "Name"}));
    });
    player.Click(IDOK);
    // The steps above are only queued: their lambdas need the dialog's window, which ColumnDialog
    // creates.
    player.Start();
    EXPECT_EQ(process_->ColumnDialog(form_), 0);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(seen, (std::vector<std::string>{"name", "id", "qty"}));
    EXPECT_FALSE(firstUp) << "MoveUp is disabled on the first entry";
    EXPECT_FALSE(lastDown) << "MoveDn is disabled on the last entry";
    EXPECT_TRUE(lastUp);
    EXPECT_EQ(Host("BindList"), "bind=\"ORDERS.3,.1\"");
    EXPECT_EQ(Host("ColAttr"), "{Qty,60},{Name,80}");
}

// The second Remove has no Choose before it, so an entry must still be selected after the first.
// An empty list writes an empty text, not "bind=" with empty quotes.
TEST_F(GridColumnDialog, RemovingEveryColumnWritesTwoEmptyTexts) {
    MakeGrid("bind=\"ORDERS.1,.3\"", "{Name,80},{Qty,40}");
    kvtest::DialogPlayer player;
    player.Click(kRemove).Click(kRemove).Do([&](HWND d) {
        EXPECT_TRUE(Entries(d).empty());
        EXPECT_FALSE(Enabled(d, kRemove));
        EXPECT_FALSE(Enabled(d, kMoveUp));
        EXPECT_FALSE(Enabled(d, kMoveDown));
    });
    player.Click(IDOK);
    player.Start();
    process_->ColumnDialog(form_);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(Host("BindList"), "");
    EXPECT_EQ(Host("ColAttr"), "");
}

TEST_F(GridColumnDialog, ABindListThatIsNotBindEqualsALiteralEndsTheDialogAtOnce) {
    // In turn: no "bind=" at all, no equals sign, another word before the equals sign, and no
    // text.
    const char* texts[] = {"ORDERS.1,.2", "bind ORDERS.1", "cursor=\"ORDERS\"", ""};
    for (const char* text : texts) {
        MakeGrid(text, "{Name,80}");
        kvtest::DialogPlayer player;
        player.Start();
        process_->ColumnDialog(form_);
        EXPECT_TRUE(player.Finish()) << text;
        EXPECT_EQ(Host("BindList"), text) << "unchanged";
        EXPECT_EQ(Host("ColAttr"), "{Name,80}");
    }
}

// Two columns are bound but "ColAttr" has one item, so qty gets the cursor's header and five times
// its display width: a width of 11 would give 55.
TEST_F(GridColumnDialog, ANewColumnGetsFiveTimesItsDisplayWidthAndAHeaderWithACommaReadsBackWhole) {
    // A width of zero would make the expected product zero whatever the factor.
    ASSERT_GT(displayWidth_, 0);
    MakeGrid("bind=\"ORDERS.1,.3\"", "{Name,80}");
    {
        kvtest::DialogPlayer player;
        player.Type(kHeader, "Name, first").Choose(kList, "qty").Do([&](HWND d) {
            EXPECT_EQ(Text(d, kWidth), std::to_string(5 * displayWidth_));
        });
        player.Click(IDOK);
        player.Start();
        process_->ColumnDialog(form_);
        EXPECT_TRUE(player.Finish());
    }
    const std::string colAttr = Host("ColAttr");
    // The header with a comma is written in quotes, so that its comma does not end the field; the
    // plain header stays unquoted.
    EXPECT_EQ(colAttr, "{\"Name, first\",80},{" + qtyHeader_ + "," + std::to_string(5 * displayWidth_) + "}");
    // The store hands the grid the new text; the layout reads it whole.
    colAttr_ = colAttr;
    // The pointer is taken again because the assignment may have moved the buffer.
    process_->record.ColAttr = colAttr_.data();
    EXPECT_EQ(process_->Written(kGridPropertyColAttr), 1);
    EXPECT_EQ(GridTitles()[0], "Name, first");
    kvtest::DialogPlayer again;
    again.Do([&](HWND d) { EXPECT_EQ(Text(d, kHeader), "Name, first"); });
    again.Start();
    process_->ColumnDialog(form_);
    EXPECT_TRUE(again.Finish());
}

// Cancel leaves the host text alone, yet the edits to the first column stay with the grid: the
// second dialog opens over the same caller, with no MakeGrid between, and shows "Customer" and 90
// rather than "Name" and 80.
TEST_F(GridColumnDialog, AColumnAtTheSamePlaceKeepsTheItemEditedBefore) {
    MakeGrid("bind=\"ORDERS.1,.3\"", "{Name,80},{Qty,40}");
    {
        kvtest::DialogPlayer player;
        player.Type(kHeader, "Customer").Type(kWidth, "90").Choose(kList, "qty");
        player.Click(IDCANCEL);
        player.Start();
        process_->ColumnDialog(form_);
        EXPECT_TRUE(player.Finish());
    }
    EXPECT_EQ(Host("ColAttr"), "{Name,80},{Qty,40}") << "Cancel writes nothing";
    kvtest::DialogPlayer again;
    again.Do([&](HWND d) {
        EXPECT_EQ(Text(d, kHeader), "Customer");
        EXPECT_EQ(Text(d, kWidth), "90");
    });
    again.Start();
    process_->ColumnDialog(form_);
    EXPECT_TRUE(again.Finish());
}

}  // namespace
