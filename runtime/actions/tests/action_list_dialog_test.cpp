// The action-list editor through request 1009 over a recording host whose
// event property holds a list, played by scripted input: the rows and the
// title, the templates, Enter, the type-ahead of the in-cell list, Shift+F2,
// Delete, F1, Cancel and what OK writes; a property that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "action_list_dialog.h"
#include "application.h"
#include "entry_layer.h"
#include "host_interface.h"
#include "kv/grid.h"
#include "kvlib/app.h"
#include "kvlib/hostctl.h"
#include "kvrttest/test_host.h"
#include "kvtest/dialog_player.h"
#include "rt_registry.h"
#include "sales_fixture.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

using namespace actionids;

// Two actions, one with a single argument and one with a comma inside its arguments, so a row's
// text must keep "frmA,frmB" whole.
constexpr const char kList[] = "{FetchNext(Orders)},{LoadForm(frmA,frmB)}";

class ActionListDialogTest : public ::testing::Test {
protected:
    // The grid library is loaded first because the dialog holds one of its windows. LoadLibrary
    // reports failure by a value of 32 or less, so a plain null test would miss it.
    void SetUp() override {
        grid_ = LoadLibrary("kvgrd30.DLL");
        ASSERT_GT(grid_, static_cast<HINSTANCE>(32));
        int32_t version = 0;
        ASSERT_EQ(KVCONNECT(&app_, &version), 0);
        host_.AddText("Name", "cmdSave");
        // The id AddText returns is kept because Run hands it on to name the property being
        // edited.
        clicked_ = host_.AddText("OnClicked", kList);
        // The record of help calls outlives a single test, so it is emptied here for the F1 test
        // to count just its own.
        win::ClearHelpCalls();
    }
    // Runs after a failed SetUp too, hence both guards. Pending messages are pumped out before
    // FreeLibrary, since one that arrived later could reach a window procedure in unloaded code.
    void TearDown() override {
        if (app_) KVDISCONNECT(app_);
        win::test::PumpUntilIdle();
        if (grid_ > static_cast<HINSTANCE>(32)) FreeLibrary(grid_);
    }
    // The script must be complete and started before KVMAPGO, because the dialog is played during
    // that call. Finish afterwards tells whether the script ran as planned.
    void Run(kvtest::DialogPlayer& player) {
        // The property id travels as decimal text whose address is cast to an integer, so the
        // string has to live until the call returns.
        const std::string id = std::to_string(clicked_);
        player.Start();
        EXPECT_EQ(KVMAPGO(app_, 0, reinterpret_cast<intptr_t>(id.c_str()), reinterpret_cast<int32_t*>(host_.Block()),
                          kMapGoActionList),
                  0);
        EXPECT_TRUE(player.Finish());
    }
    // Sets the event property through the host's own property interface, so a test can replace the
    // list SetUp stored. It returns 0 on success, which callers assert before they open the
    // dialog.
    int16_t Store(const char* text) {
        return HostSetPropertyByName(host_.Block(), "OnClicked", reinterpret_cast<intptr_t>(text), kHostTypeHosted,
                                     true);
    }
    static std::string Cell(HWND dialog, int32_t row, int32_t col) { return GridCellText(dialog, kGrid, row, col); }
    static std::string Text(HWND dialog, int id) {
        char text[256] = "";
        GetDlgItemText(dialog, id, text, sizeof text);
        return text;
    }
    // The in-cell list of the action cell of `row` opened (a click on a grid
    // without the focus only makes the cell current; F4 opens the editor).
    static void OpenList(kvtest::DialogPlayer& player, int32_t row) {
        // If the click left the focus on the grid window itself, one extra F4 is needed to open
        // the editor. If the editor already has the focus, this step presses nothing, and the F4
        // below is enough to drop the list.
        player.ClickCell(kGrid, row, 1).Do([](HWND) {
            char cls[40] = "";
            GetClassName(GetFocus(), cls, sizeof cls);
            if (std::string(cls) == "KVGrid50") win::test::PressKey(VK_F4);
        });
        player.Key(VK_F4);
    }

    HINSTANCE grid_ = 0;
    RtHandle app_ = 0;
    kvtest::TestHost host_{"button"};
    int16_t clicked_ = 0;
};

TEST_F(ActionListDialogTest, TheListOpensAsRowsAndOkWritesItBackAfterEnter) {
    kvtest::DialogPlayer player;
    player.Do([](HWND d) {
        char caption[64] = "";
        GetWindowText(d, caption, sizeof caption);
        EXPECT_STREQ(caption, "cmdSave:OnClicked");
        EXPECT_EQ(Cell(d, 1, 1), "FetchNext");
        EXPECT_EQ(Cell(d, 1, 2), "Orders");
        EXPECT_EQ(Cell(d, 2, 1), "LoadForm");
        EXPECT_EQ(Cell(d, 2, 2), "frmA,frmB");
        // Two actions fill rows 1 and 2, and row 3 is the blank row in which a new action is
        // entered.
        EXPECT_EQ(Cell(d, 3, 1), "");
        EXPECT_EQ(Text(d, kTemplate), "QueryName");
    });
    // The template follows the current row: it showed FetchNext's argument for row 1 and changes
    // to LoadForm's when row 2 is entered.
    player.ClickCell(kGrid, 2, 2).Do([](HWND d) { EXPECT_EQ(Text(d, kTemplate), "FormName, FormName, ..."); });
    player.Key(VK_RETURN).Do([](HWND d) {
        char caption[64] = "";
        GetWindowText(d, caption, sizeof caption);
        EXPECT_STREQ(caption, "cmdSave:OnClicked") << "Enter stays in the grid";
    });
    player.Click(IDOK);
    Run(player);
    EXPECT_EQ(host_.Text("OnClicked"), kList);
}

TEST_F(ActionListDialogTest, ItemsWithoutParenthesesOrNamesAreWrittenWithThemOrDropped) {
    // CommitToDb has a name but no parentheses, so it gains an empty pair. "(Orders)" has
    // arguments but no name, so its row is left out of the written list.
    ASSERT_EQ(Store("{CommitToDb},{(Orders)},{FetchFirst(Orders)}"), 0);
    kvtest::DialogPlayer player;
    player.Click(IDOK);
    Run(player);
    EXPECT_EQ(host_.Text("OnClicked"), "{CommitToDb()},{FetchFirst(Orders)}");
}

// F and E find FetchAbsolute; typing on up to the N of FetchNext finds it.
// The chosen action goes into the new row at the end.
TEST_F(ActionListDialogTest, TypingInTheActionListFindsTheActionAndTheNewRowTakesIt) {
    const struct {
        const char* typed;
        const char* found;
    } kCases[] = {{"FE", "FetchAbsolute"}, {"FETCHN", "FetchNext"}, {"U", "UnloadForm"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed);
        // OK in the previous pass wrote a third action into the property, so the list is put back
        // to two before row 3 can again be the new row.
        ASSERT_EQ(Store(kList), 0);
        kvtest::DialogPlayer player;
        OpenList(player, 3);
        // Key takes virtual-key codes, which equal the character codes for upper-case letters.
        // That is why the typed texts are in capitals.
        for (const char* p = c.typed; *p; ++p) player.Key(static_cast<UINT>(*p));
        player.Key(VK_RETURN).Do([&](HWND d) { EXPECT_EQ(Cell(d, 3, 1), c.found); });
        // Entering row 1 leaves row 3, which moves the chosen action from the edit copy into the
        // list before OK. For "U" the written list then ends in ",{UnloadForm()}".
        player.ClickCell(kGrid, 1, 2).Click(IDOK);
        Run(player);
        EXPECT_EQ(host_.Text("OnClicked"), std::string(kList) + ",{" + c.found + "()}");
    }
}

TEST_F(ActionListDialogTest, ShiftF2EditsTheArgumentsAndARowChangeKeepsThem) {
    kvtest::DialogPlayer player;
    // The steps cross two dialogs: after Shift+F2 the window passed to Do is the arguments dialog,
    // and the first OK closes that one. The row must show the new text before the click on row 2,
    // and still hold it when the second OK writes the list.
    player.ClickCell(kGrid, 1, 2)
        .Key(VK_F2, true)
        .Do([](HWND d) {
            char caption[64] = "";
            GetWindowText(d, caption, sizeof caption);
            EXPECT_STREQ(caption, "Action Arguments");
            EXPECT_EQ(Text(d, kArguments), "Orders");
        })
        .Type(kArguments, "Customers")
        .Click(IDOK)
        .Do([](HWND d) { EXPECT_EQ(Cell(d, 1, 2), "Customers"); })
        .ClickCell(kGrid, 2, 2)
        .Click(IDOK);
    Run(player);
    EXPECT_EQ(host_.Text("OnClicked"), "{FetchNext(Customers)},{LoadForm(frmA,frmB)}");
}

// OK takes the focus from the cell being typed into: the row keeps the text
// (the click opened the cell's editor on its text, which the typing follows).
TEST_F(ActionListDialogTest, OkStoresTheRowBeingEdited) {
    kvtest::DialogPlayer player;
    player.ClickCell(kGrid, 2, 2).Do([](HWND) { win::test::Type(",frmC"); }).Click(IDOK);
    Run(player);
    EXPECT_EQ(host_.Text("OnClicked"), "{FetchNext(Orders)},{LoadForm(frmA,frmB,frmC)}");
}

TEST_F(ActionListDialogTest, DeleteRemovesTheSelectedRowAndCancelWritesNothing) {
    kvtest::DialogPlayer cancel;
    // A click in column 0 selects the whole row rather than a cell, so Delete removes the action
    // instead of editing text. The second action then moves up to row 1.
    cancel.ClickCell(kGrid, 1, 0).Key(VK_DELETE).Do([](HWND d) { EXPECT_EQ(Cell(d, 1, 1), "LoadForm"); });
    cancel.Click(IDCANCEL);
    Run(cancel);
    // The deletion was made in the dialog's own rows, so Cancel leaves the property as it was.
    EXPECT_EQ(host_.Text("OnClicked"), kList);

    kvtest::DialogPlayer ok;
    ok.ClickCell(kGrid, 1, 0).Key(VK_DELETE).Click(IDOK);
    Run(ok);
    EXPECT_EQ(host_.Text("OnClicked"), "{LoadForm(frmA,frmB)}");
}

TEST_F(ActionListDialogTest, F1OpensTheShownActionsTopic) {
    ASSERT_EQ(Store("{FetchNext(Orders)},{ClearForm(frmA)}"), 0);
    kvtest::DialogPlayer player;
    // Each F1 is recorded as a help call while the dialog stays open, so one script can ask for
    // both topics. Escape then ends it.
    player.ClickCell(kGrid, 1, 2).Key(VK_F1).ClickCell(kGrid, 2, 2).Key(VK_F1).Key(VK_ESCAPE);
    Run(player);
    const std::vector<win::HelpCall>& calls = win::HelpCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].command, static_cast<UINT>(HELP_PARTIALKEY));
    // The two actions differ in help file and key form: FetchNext is looked up by its bare name,
    // ClearForm under the prefix "Action List - ".
    EXPECT_NE(calls[0].file.find("kvdsn30.hlp"), std::string::npos);
    EXPECT_EQ(calls[0].key, "FetchNext");
    EXPECT_NE(calls[1].file.find("kvbld30.hlp"), std::string::npos);
    EXPECT_EQ(calls[1].key, "Action List - ClearForm");
}

TEST_F(ActionListDialogTest, APropertyThatCannotBeReadOpensNothing) {
    kvtest::DialogPlayer player;
    player.Start();
    // The editor is called directly to see its own return value. An id that cannot be read and a
    // null host block must both give -1, and the player has no steps because no dialog is
    // expected.
    EXPECT_EQ(RunActionListEditor(0, "99", host_.Block(), *RtAppFromHandle(app_)), -1);
    EXPECT_EQ(RunActionListEditor(0, "1", nullptr, *RtAppFromHandle(app_)), -1);
    EXPECT_TRUE(player.Finish());
}

// A row dragged onto another: the two actions exchange places.
TEST_F(ActionListDialogTest, MovingARowExchangesTheTwoActions) {
    kvtest::DialogPlayer player;
    player
        .Do([](HWND d) {
            KVGRIDINFO move{};
            // The move message is sent straight to the grid in place of a mouse drag: the range is
            // row 2 alone, and value2 names row 1 as its destination.
            move.row1 = move.row2 = 2;
            move.value2 = 1;
            SendDlgItemMessage(d, kGrid, KVGRIDMSG_MOVEROWS, 0, reinterpret_cast<LPARAM>(&move));
        })
        .Click(IDOK);
    Run(player);
    EXPECT_EQ(host_.Text("OnClicked"), "{LoadForm(frmA,frmB)},{FetchNext(Orders)}");
}

}  // namespace
