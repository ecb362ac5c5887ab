// "Sorting And Grouping" over a report's master query on SQLite3 ODBC (a
// timestamp, a long text, a numeric and a text column), driven by scripted
// input: what "&Close" writes and KVBUILD then accepts, Escape, an unreadable
// text, the group sections made and deleted through the check boxes, moves
// and deletions reported to the engine, "Select Master Query" and an empty
// statement.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "class_procs.h"
#include "class_services.h"
#include "kv/class_messages.h"
#include "kv/design_metrics.h"
#include "kv/grid.h"
#include "kvlib/app.h"
#include "kvlib/hostctl.h"
#include "kvlib/memory.h"
#include "kvlib/streams.h"
#include "kvprs/prs.h"
#include "kvryx/standin.h"
#include "kvtest/dialog_player.h"
#include "kvtest/odbc.h"
#include "tree_fixture.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// The ids belong to two dialogs. 1001 is the grid in "Sorting And Grouping" and the combo box in
// "Select Master Query", so a step using it depends on which dialog is open at that moment.
constexpr int kGrid = 1001;
constexpr int kHeaderBox = 1002;
constexpr int kFooterBox = 1003;
constexpr int kKeepTogether = 1004;
constexpr int kQueryCombo = 1001;

// Builds a report whose detail section holds the master query "Sales" over a four-row table, plus
// a host window to own the dialogs. SetUp leaves the report without a design window and without
// published metrics; tests that need sections call Design() first. The dialog is reached through
// Run(), and its effects are read back from properties, sections, shown boxes and the call log.
class SortGroupDialogTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        PrsInstallClassProcedures();
        BuildFixture();
        ASSERT_EQ(db_->LoadEngine(), 0);
        kvtest::OdbcConnection setup(db.ConnectString());
        setup.Exec("create table sales (stamp timestamp, memo text, amount numeric(10,2), name varchar(20))");
        // The amounts are deliberately out of order by row: 50, 250, 120, 260. 250 and 260 share
        // the same hundred, which lets a test tell sorting by the amount from sorting by its
        // interval.
        setup.Exec(
            "insert into sales values ('2026-01-01 10:00:00', 'a', 50, 'ann'), ('2026-01-02 11:00:00', 'b', 250, "
            "'bob'), ('2026-01-03 12:00:00', 'c', 120, 'cyd'), ('2026-01-04 13:00:00', 'd', 260, 'dan')");
        SetText(folder_, "ConnectionName", "sales_db");
        SetText(folder_, "ConnectionString", db.ConnectString().c_str());
        int16_t quiet = 4;
        // A number is passed by its address with 0 before it, whereas SetText passes a text
        // pointer with 2. The int16_t variable must therefore match the property's width.
        ASSERT_GE(PRSSETPROPERTY(folder_, 0, 0, "ErrorsAndStmts", 0, &quiet), 0);
        report_ = Make(folder_, "Report1", kPrsClassReport);
        // Queries of a report live in its sections.
        detail_ = Make(report_, "Detail", kPrsClassSection);
        master_ = Make(detail_, "Sales", kPrsClassQuery);
        // The aliases are the names used in "GroupedColumns", and their order gives the column
        // numbers: STAMP 1, MEMO 2, AMOUNT 3, NAME 4.
        SetText(master_, "Statement", "select stamp as STAMP, memo as MEMO, amount as AMOUNT, name as NAME from sales");
        int16_t zero = 0;
        ASSERT_GE(PRSSETPROPERTY(master_, 0, 0, "StatementType", 0, &zero), 0);
        // The link to the master query is by object name, so it must equal the name given to
        // master_ above. An empty or unmatched name leads to "Select Master Query" instead.
        SetText(report_, "MasterQuery", "Sales");
        host_ = CreateWindow("STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
        // The record of shown boxes outlives a dialog run, so it is emptied here to let tests
        // index it from the first box of their own.
        win::ClearShownBoxes();
    }
    // The order matters: the form goes before the tree that owns the report and before the window
    // it was loaded into, and the base class is torn down last.
    void TearDown() override {
        if (report_->HasWindow()) PRSUNLOADFORM(report_);
        // Design() stores the address of a member of this fixture in the application's
        // environment. It is cleared before the fixture dies, or the environment would keep a
        // dangling pointer.
        KVGETAPPENVPTR(app_)->Metrics = nullptr;
        db_->CloseTree();
        if (IsWindow(host_)) DestroyWindow(host_);
        PrsSetClassServices(PrsClassServices{});
        TreeTest::TearDown();
    }
    // A failed ASSERT returns from this helper only; the calling test is marked failed but runs
    // on.
    static void SetText(PrsOb* ob, const char* name, const char* value) {
        ASSERT_GE(PRSSETPROPERTY(ob, 0, 0, name, 2, value), 0) << name;
    }
    static std::string Text(PrsOb* ob, const char* name) {
        char* value = nullptr;
        if (PRSGETPROPERTY(ob, 0, 0, name, 0x402, &value, sizeof value) < 0 || !value) return "<none>";
        std::string text = value;
        KVFREEMEMORY(reinterpret_cast<void**>(&value), 0);
        return text;
    }
    // The report in its design window, with the designer's metrics published,
    // so that sections get their ids and the engine finds them.
    void Design() {
        KVGETAPPENVPTR(app_)->Metrics = &metrics_;
        ASSERT_EQ(PRSLOADFORM(report_, host_, 0x100 | 0x3), 0);
    }
    // The engine answers through the address of found. It starts as null, so an id without a
    // section gives null. For the group in row 1 the header is 3 and the footer 998; the header of
    // row 2 is 4.
    PrsOb* Section(int16_t id) {
        PrsRunBlock* found = nullptr;
        // The cast through uint16_t keeps the id from being sign-extended in the wider message
        // parameter.
        PRSSENDCONTROLMESSAGE(report_, 3991, static_cast<uint16_t>(id), reinterpret_cast<intptr_t>(&found), 1);
        return found ? found->object : nullptr;
    }
    // The id is handed over through the published metrics, not as an argument, so Design() must
    // have run. It is set back to 0 afterwards so that a section made later does not take the same
    // id.
    PrsOb* MakeSection(int16_t id) {
        metrics_.SectionCreating = id;
        PrsOb* made = Make(report_, nullptr, kPrsClassSection);
        metrics_.SectionCreating = 0;
        return made;
    }
    // The script is started before the call because the call returns only once the dialogs are
    // closed. Finish() must report true, so an unplayed step fails the test. The result is 0 after
    // Close and also after Escape, -1 when no master query is chosen, and -300 when its statement
    // is empty.
    int16_t Run(kvtest::DialogPlayer& player) {
        player.Start();
        int16_t rc = PRSDOSORTGRPDIALOG(host_, report_);
        EXPECT_TRUE(player.Finish());
        return rc;
    }
    // The value of a column of the master query's row, as the query gives it.
    std::string ColData(int32_t row, int16_t column) {
        static_cast<PrsQueryExtra*>(master_->runBlock.extra)->Row = row;
        master_->runBlock.indexArgument = column;
        // Starts as a non-null pointer so that "<null>" comes only from a null the query wrote
        // itself.
        const void* value = reinterpret_cast<const void*>(1);
        master_->runBlock.classProc(&master_->runBlock, 0, KVHOSTMSG_PROPREAD, 27, reinterpret_cast<intptr_t>(&value));
        return value ? static_cast<const char*>(value) : "<null>";
    }
    // Compares whole lines. A test that knows just the start of a line has to search the log
    // itself.
    bool Logged(const std::string& line) {
        const std::vector<std::string>& log = ryx::CallLog();
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    // Declared before db and hence destroyed after it, so the ODBC set-up outlasts the database
    // that uses it.
    kvtest::OdbcSetup odbc;
    kvtest::SqliteDb db;
    DesignMetrics metrics_{};
    PrsOb* report_ = nullptr;
    PrsOb* master_ = nullptr;
    PrsOb* detail_ = nullptr;
    HWND host_ = 0;
};

// Returns a step that runs later inside the dialog, so the flag is captured by value. It tests
// whether the control exists at all, not whether it is visible.
std::function<void(HWND)> GridShown(bool shown) {
    return [shown](HWND d) { EXPECT_EQ(GetDlgItem(d, kGrid) != 0, shown); };
}

TEST_F(SortGroupDialogTest, CloseWritesTheGroupsThatTheMasterQueryThenBuilds) {
    // Covers three forms: an interval with a direction, an interval over a function of the column,
    // and a bare column. Closing without an edit must give back the identical text, so reading and
    // writing have to be exact inverses.
    const char* kStored = "{AMOUNT,Interval(AMOUNT,100),Descending},{STAMP,Interval(Minute(STAMP),15)},{NAME}";
    SetText(master_, "GroupedColumns", kStored);
    kvtest::DialogPlayer player;
    player
        .Do([](HWND d) {
            char caption[64] = "";
            GetWindowText(d, caption, sizeof caption);
            EXPECT_STREQ(caption, "Sorting And Grouping");
            GridShown(true)(d);
        })
        .Click(IDOK);
    EXPECT_EQ(Run(player), 0);
    EXPECT_EQ(Text(master_, "GroupedColumns"), kStored);

    // The text written is the master query's grouped columns from now on.
    RtHandle stream = 0;
    PrsOb* query = nullptr;
    ASSERT_EQ(PRSGETMASTERQRYHAND(report_, host_, &stream, &query), 0);
    KVCURSORINFO info{};
    ASSERT_GE(KVGETCURSORINFO(stream, &info), 0);
    EXPECT_EQ(info.groupCount, 3);
    KVDELETEOBJECTS(app_, 1);

    // Run and opened, the rows come in the order of the groups: the amounts
    // descending first.
    db_->mode = kPrsModeRun;
    db_->running = 1;
    int16_t open = 3;
    ASSERT_GE(PRSSETPROPERTY(master_, 0, 0, "InitialAction", 0, &open), 0);
    ASSERT_EQ(PRSGETMASTERQRYHAND(report_, host_, &stream, &query), 0);
    std::vector<std::string> names;
    for (int32_t row = 1; row <= 4; ++row) names.push_back(ColData(row, 4));
    // The order is 260, 250, 120, 50. Sorting by the hundreds alone would tie dan and bob at 200,
    // and the later groups, with equal minutes and then NAME, would put bob first. The amount
    // itself is therefore the sort key.
    EXPECT_EQ(names, (std::vector<std::string>{"dan", "bob", "cyd", "ann"}));
    KVDELETEOBJECTS(app_, 1);
}

TEST_F(SortGroupDialogTest, EscapeWritesNothingAndAnUnreadableTextOpensWithoutTheGrid) {
    // The first text is valid, the second names an unknown column and the third lacks a column
    // before its interval. The last two still open a dialog that Escape can close, but without a
    // grid, and the stored text must survive.
    for (const char* stored : {"{NAME}", "{NOSUCH}", "{,Interval(NAME,2)}"}) {
        SCOPED_TRACE(stored);
        SetText(master_, "GroupedColumns", stored);
        kvtest::DialogPlayer player;
        player.Do(GridShown(std::string(stored) == "{NAME}")).Key(VK_ESCAPE);
        EXPECT_EQ(Run(player), 0);
        EXPECT_EQ(Text(master_, "GroupedColumns"), stored);
    }
}

TEST_F(SortGroupDialogTest, TheHeaderBoxMakesAndDeletesTheGroupsSection) {
    Design();
    SetText(master_, "GroupedColumns", "{AMOUNT},{NAME}");
    kvtest::DialogPlayer player;
    // The click makes row 2 current, so the boxes and lists that follow act on the NAME group and
    // not on AMOUNT.
    player.ClickCell(kGrid, 2, 1)
        .Click(kHeaderBox)
        .Do([&](HWND) {
            // Looked up while the dialog is still open: the section must exist as soon as the box
            // is ticked, before Close.
            PrsOb* made = Section(4);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(Text(made, "Caption"), "NAME Header");
            EXPECT_EQ(made->runBlock.ChildId, 4);
        })
        .Choose(kKeepTogether, "Whole Group")
        .Click(IDOK);
    EXPECT_EQ(Run(player), 0);
    PrsOb* section = Section(4);
    ASSERT_NE(section, nullptr);
    // One choice sets two properties: "Whole Group" stores 2 and also turns splitting off. The odd
    // capitals in the next name show that property names are matched regardless of case.
    EXPECT_EQ(Text(section, "CanSplit"), "False");
    EXPECT_EQ(std::atoi(Text(section, "KEEPTogether").c_str()), 2);
    EXPECT_EQ(metrics_.SectionCreating, 0);

    // A section with a child: Cancel keeps it, OK deletes it.
    Make(section, "Label1", kPrsClassStaticText);
    // Cancel has to come first, since OK deletes the section that both passes need. After Cancel
    // the box must be ticked again, in step with the section that was kept.
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        kvtest::DialogPlayer again;
        again.ClickCell(kGrid, 2, 1)
            .Do([](HWND d) { EXPECT_TRUE(IsDlgButtonChecked(d, kHeaderBox)); })
            .Click(kHeaderBox)
            .AnswerBox(answer)
            .Do([answer](HWND d) { EXPECT_EQ(IsDlgButtonChecked(d, kHeaderBox) != 0, answer == IDCANCEL); })
            .Click(IDOK);
        EXPECT_EQ(Run(again), 0);
        bool asked = false;
        for (const win::ShownBox& box : win::ShownBoxes())
            if (box.text == "All children in header will be deleted") asked = box.caption == "kvprs30.dll";
        EXPECT_TRUE(asked);
        EXPECT_EQ(Section(4) != nullptr, answer == IDCANCEL);
    }
}

// Design() is not called here, so no metrics are published and no section could be given an id.
// The header box is disabled for that reason, though a group exists.
TEST_F(SortGroupDialogTest, WithoutTheDesignersMetricsTheBoxesStayOff) {
    SetText(master_, "GroupedColumns", "{AMOUNT}");
    kvtest::DialogPlayer player;
    player.Do([](HWND d) { EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kHeaderBox))); }).Key(VK_ESCAPE);
    EXPECT_EQ(Run(player), 0);
}

TEST_F(SortGroupDialogTest, MovesAndDeletionsReachTheEngine) {
    Design();
    SetText(master_, "GroupedColumns", "{STAMP},{AMOUNT},{NAME}");
    kvtest::DialogPlayer player;
    player
        .Do([](HWND d) {
            // The target is the row before which the moved row lands, counted before the move.
            // Moving row 1 to before row 3 puts it at position 2, hence "1->2" in the log and
            // STAMP after AMOUNT in the text.
            KVGRIDINFO move{};
            move.row1 = move.row2 = 1;
            move.value2 = 3;
            SendMessage(GetDlgItem(d, kGrid), KVGRIDMSG_MOVEROWS, 0, reinterpret_cast<LPARAM>(&move));
        })
        .Click(IDOK);
    // Cleared right before the run so that the messages of loading the form are not mistaken for
    // those of the dialog.
    ryx::ClearCallLog();
    EXPECT_EQ(Run(player), 0);
    EXPECT_TRUE(Logged("RyxSendMessage(Report1,3994,0,1->2)"));
    EXPECT_EQ(Text(master_, "GroupedColumns"), "{AMOUNT},{STAMP},{NAME}");

    SetText(master_, "GroupedColumns", "{NAME}");
    kvtest::DialogPlayer remove;
    // A click in column 0 selects the row as a whole, so Delete removes the group and not the text
    // of a cell. The group has no section with children, so no question is expected.
    remove.ClickCell(kGrid, 1, 0).Key(VK_DELETE).Click(IDOK);
    ryx::ClearCallLog();
    EXPECT_EQ(Run(remove), 0);
    bool deleted = false;
    for (const std::string& line : ryx::CallLog()) deleted |= line.rfind("RyxSendMessage(Report1,3995,1", 0) == 0;
    EXPECT_TRUE(deleted);
    // Removing the last group writes an empty text; it does not leave the old one in place.
    EXPECT_EQ(Text(master_, "GroupedColumns"), "");
}

// The in-cell list of the first grid column, opened by a click on the cell and
// F4, offers the groupable columns only: one step down from its first entry
// is the second, column 3; further steps end on the last column, never on
// the long text.
TEST_F(SortGroupDialogTest, TheColumnListSkipsTheLongText) {
    struct Case {
        std::vector<UINT> keys;
        const char* written;
    };
    const Case kCases[] = {
        {{VK_DOWN}, "{AMOUNT}"},
        {{VK_DOWN, VK_UP}, "{STAMP}"},
        {{VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, "{NAME}"},
    };
    // The stored text is not reset between the cases, so the second opens with AMOUNT in the cell.
    // Down and Up still end on STAMP, which means the list starts at its first entry and not at
    // the cell's current value.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.written);
        kvtest::DialogPlayer player;
        player.ClickCell(kGrid, 1, 1).Key(VK_F4);
        for (UINT key : c.keys) player.Key(key);
        // Return takes the list entry into the cell; the text is written by the click on Close
        // after it.
        player.Key(VK_RETURN).Click(IDOK);
        EXPECT_EQ(Run(player), 0);
        EXPECT_EQ(Text(master_, "GroupedColumns"), c.written);
    }
}

TEST_F(SortGroupDialogTest, AMissingMasterQueryIsChosenAndAnEmptyStatementRefused) {
    SetText(report_, "MasterQuery", "");
    kvtest::DialogPlayer cancel;
    cancel.Click(IDCANCEL);
    EXPECT_EQ(Run(cancel), -1);
    ASSERT_FALSE(win::ShownBoxes().empty());
    EXPECT_EQ(win::ShownBoxes()[0].text,
              "No Master Query Name is specified for the form or a query with the name specified in not found.");
    EXPECT_EQ(win::ShownBoxes()[0].caption, "kvprs30.dll");

    kvtest::DialogPlayer choose;
    // One script spans two dialogs: OK accepts the query preselected in "Select Master Query",
    // then Escape closes "Sorting And Grouping". The chosen name stays in the report although the
    // second dialog was left by Escape.
    choose.Click(IDOK).Key(VK_ESCAPE);
    EXPECT_EQ(Run(choose), 0);
    EXPECT_EQ(Text(report_, "MasterQuery"), "Sales");

    win::ClearShownBoxes();
    SetText(master_, "Statement", "");
    // An empty script: the statement is checked before a dialog opens, so there is nothing to
    // play.
    kvtest::DialogPlayer none;
    EXPECT_EQ(Run(none), -300);
    ASSERT_FALSE(win::ShownBoxes().empty());
    EXPECT_EQ(win::ShownBoxes().back().text, "Statement is Empty for the Master Cursor");
}

TEST_F(SortGroupDialogTest, EscapeKeepsTheSectionValuesButNotTheSectionsMadeMeanwhile) {
    Design();
    // 998 is the footer of row 1, so this section must be recognised as the NAME group's when the
    // dialog opens. Row 1 is current from the start, without a click on the grid.
    PrsOb* footer = MakeSection(998);
    int16_t one = 1;
    ASSERT_GE(PRSSETPROPERTY(footer, 0, 0, "KeepTogether", 0, &one), 0);
    SetText(master_, "GroupedColumns", "{NAME}");
    kvtest::DialogPlayer player;
    player
        .Do([](HWND d) {
            EXPECT_TRUE(IsDlgButtonChecked(d, kFooterBox)) << "the group's footer exists";
            EXPECT_FALSE(IsDlgButtonChecked(d, kHeaderBox));
            EXPECT_EQ(SendDlgItemMessage(d, kKeepTogether, CB_GETCURSEL, 0, 0), 1);
        })
        .Click(kHeaderBox)
        .Choose(kKeepTogether, "Whole Group")
        .Key(VK_ESCAPE);
    EXPECT_EQ(Run(player), 0);
    EXPECT_EQ(std::atoi(Text(footer, "KeepTogether").c_str()), 1) << "written only by Close";
    EXPECT_EQ(Text(footer, "CanSplit"), "False") << "at once";
    PrsOb* header = Section(3);
    ASSERT_NE(header, nullptr) << "sections are made at once";
    EXPECT_EQ(Text(header, "Caption"), "NAME Header");

    // Close writes both sections' values, the footer's through "KeepTogether".
    kvtest::DialogPlayer close;
    // The header made in the escaped run still exists, so the group now has two sections. Each
    // choice is made once and must reach both: 2 for "Whole Group" and 1 for "Beginning of Every
    // Page".
    close.Choose(kKeepTogether, "Whole Group").Choose(1005, "Beginning of Every Page").Click(IDOK);
    EXPECT_EQ(Run(close), 0);
    for (PrsOb* section : {header, footer}) {
        EXPECT_EQ(std::atoi(Text(section, "KeepTogether").c_str()), 2);
        EXPECT_EQ(std::atoi(Text(section, "GroupHeader").c_str()), 1);
    }
}

TEST_F(SortGroupDialogTest, TheFooterBoxOfRowOneMakesSection998) {
    Design();
    SetText(master_, "GroupedColumns", "{AMOUNT}");
    kvtest::DialogPlayer player;
    player.Click(kFooterBox).Click(IDOK);
    EXPECT_EQ(Run(player), 0);
    PrsOb* footer = Section(998);
    ASSERT_NE(footer, nullptr);
    // The caption is built from the group's column and the kind of section, as in "NAME Header"
    // for a header.
    EXPECT_EQ(Text(footer, "Caption"), "AMOUNT Footer");
}

TEST_F(SortGroupDialogTest, DeletingAGroupWhoseSectionHasChildrenAsksFirst) {
    Design();
    // Made before the dialog opens, as the header of row 1. Its child is what triggers the
    // question on deletion.
    PrsOb* header = MakeSection(3);
    Make(header, "Label1", kPrsClassStaticText);
    SetText(master_, "GroupedColumns", "{AMOUNT},{NAME}");
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        // Emptied in each pass, so that the last box checked below comes from this pass and not
        // from the one before.
        win::ClearShownBoxes();
        kvtest::DialogPlayer player;
        player.ClickCell(kGrid, 1, 0).Key(VK_DELETE).AnswerBox(answer).Click(IDOK);
        EXPECT_EQ(Run(player), 0);
        ASSERT_FALSE(win::ShownBoxes().empty());
        EXPECT_EQ(win::ShownBoxes().back().text, "All children in group will be deleted");
        // Text and section must agree: Cancel keeps the group and its header, while OK drops both
        // and leaves {NAME} as the first group.
        EXPECT_EQ(Text(master_, "GroupedColumns"), answer == IDCANCEL ? "{AMOUNT},{NAME}" : "{NAME}");
        EXPECT_EQ(Section(3) != nullptr, answer == IDCANCEL);
    }
}

TEST_F(SortGroupDialogTest, SelectMasterQueryListsTheQueriesOfTheSectionsSorted) {
    // A name that matches no query is treated like an empty one and leads to the same choice.
    SetText(report_, "MasterQuery", "Nowhere");
    PrsOb* other = Make(report_, "Header", kPrsClassSection);
    // Made after "Sales" and in another section, yet expected first in the list. This shows that
    // the queries are gathered across sections and then sorted by name.
    Make(other, "Alpha", kPrsClassQuery);  // no statement
    kvtest::DialogPlayer player;
    player
        .Do([](HWND d) {
            char caption[64] = "";
            GetWindowText(d, caption, sizeof caption);
            EXPECT_STREQ(caption, "Select Master Query");
            EXPECT_EQ(SendDlgItemMessage(d, kQueryCombo, CB_GETCOUNT, 0, 0), 2);
            char first[32] = "";
            SendDlgItemMessage(d, kQueryCombo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
            EXPECT_STREQ(first, "Alpha");
        })
        .Click(IDOK);
    EXPECT_EQ(Run(player), -300) << "Alpha has no statement";
    // The choice is stored before the statement is checked, so it remains even though the run ends
    // with -300.
    EXPECT_EQ(Text(report_, "MasterQuery"), "Alpha");
    ASSERT_FALSE(win::ShownBoxes().empty());
    EXPECT_EQ(win::ShownBoxes().back().text, "Statement is Empty for the Master Cursor");
    EXPECT_EQ(win::ShownBoxes().back().caption, "kvprs30.dll");
}

TEST_F(SortGroupDialogTest, SelectMasterQueryWithoutQueriesOrWithoutAChoice) {
    SetText(report_, "MasterQuery", "");
    kvtest::DialogPlayer nothing;
    // Removes the preselection, so OK has nothing to accept. The dialog must then show its box and
    // stay open, which is why a separate Cancel is needed to end it.
    nothing.Do([](HWND d) { SendDlgItemMessage(d, kQueryCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0); })
        .Click(IDOK)
        .AnswerBox(IDOK)
        .Click(IDCANCEL);
    EXPECT_EQ(Run(nothing), -1);
    bool asked = false;
    for (const win::ShownBox& box : win::ShownBoxes()) asked |= box.text == "Select a Query Name before closing";
    EXPECT_TRUE(asked);

    // From here on master_ points to a deleted object and must not be used; TearDown does not
    // touch it.
    PRSDELETEOBJECT(master_);
    win::ClearShownBoxes();
    kvtest::DialogPlayer none;
    EXPECT_EQ(Run(none), -1);
    ASSERT_FALSE(win::ShownBoxes().empty());
    EXPECT_EQ(win::ShownBoxes().back().text, "No Query Object found on the form");
}

TEST_F(SortGroupDialogTest, F1OpensTheHelpTopicInTheHelpDirectory) {
    for (const char* dir : {"", "/opt/help"}) {
        SCOPED_TRACE(dir);
        AppEnvBlock env{};
        KVGETAPPENV(app_, &env);
        // The environment is read, changed in this one field and written back as a whole, so its
        // other settings are kept.
        std::strncpy(env.HelpPath, dir, sizeof env.HelpPath - 1);
        KVSETAPPENV(app_, &env);
        win::ClearHelpCalls();
        kvtest::DialogPlayer player;
        player.Key(VK_F1).Key(VK_ESCAPE);
        EXPECT_EQ(Run(player), 0);
        ASSERT_EQ(win::HelpCalls().size(), 1u);
        // The separator is added only for a non-empty directory: "" gives the bare file name,
        // while "/opt/help" gives the directory, a backslash and then the name.
        EXPECT_EQ(win::HelpCalls()[0].file, std::string(dir) + (*dir ? "\\" : "") + "kvbld30.hlp");
        EXPECT_EQ(win::HelpCalls()[0].command, static_cast<UINT>(HELP_PARTIALKEY));
        EXPECT_EQ(win::HelpCalls()[0].key, "Add Group Headers and Footers");
    }
}

// The interval is typed in column 4 (Enter opens the cell with its text
// selected) only once the group has a filter.
TEST_F(SortGroupDialogTest, TheIntervalIsTypedOnlyWithAFilter) {
    SetText(master_, "GroupedColumns", "{AMOUNT}");
    kvtest::DialogPlayer player;
    player.ClickCell(kGrid, 1, 4).Key('7').Key(VK_RETURN);  // refused: Each Value
    // Column 3 holds the filter. One step down from "Each Value" selects Interval, which opens
    // column 4 for typing.
    player.ClickCell(kGrid, 1, 3).Key(VK_F4).Key(VK_DOWN).Key(VK_RETURN);
    // Return opens the cell with its old text selected, so the first digit replaces that text and
    // the result is exactly 250.
    player.ClickCell(kGrid, 1, 4).Key(VK_RETURN).Key('2').Key('5').Key('0').Key(VK_RETURN).Click(IDOK);
    EXPECT_EQ(Run(player), 0);
    EXPECT_EQ(Text(master_, "GroupedColumns"), "{AMOUNT,Interval(AMOUNT,250)}");

    // A separate run is needed to prove the refusal: in the first one the later 250 would have
    // overwritten an accepted 7.
    SetText(master_, "GroupedColumns", "{AMOUNT}");
    kvtest::DialogPlayer refused;
    refused.ClickCell(kGrid, 1, 4).Key('7').Key(VK_RETURN).Click(IDOK);
    EXPECT_EQ(Run(refused), 0);
    EXPECT_EQ(Text(master_, "GroupedColumns"), "{AMOUNT}");
}

}  // namespace
