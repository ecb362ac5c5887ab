// The crosstab dialog through request 1010 over a crosstab stream on
// SQLite, its query standing in as a recording host, played by scripted
// input: the query type refused, the empty layout, groups chosen from the
// in-cell lists on both sides, the cell and the totals, what OK writes and
// KVBUILD then builds, Cancel, and Delete over several selected rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "crosstab_dialog.h"
#include "cursor.h"
#include "data_stream.h"
#include "entry_layer.h"
#include "host_interface.h"
#include "kv/grid.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/hostctl.h"
#include "kvlib/streams.h"
#include "kvrttest/test_host.h"
#include "kvtest/dialog_player.h"
#include "kvtest/odbc.h"
#include "rt_registry.h"
#include "sales_fixture.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

using namespace crosstabids;

constexpr const char kSelect[] = "select region, month, amount from sales";

class CrosstabDialogTest : public SalesTest {
protected:
    void SetUp() override {
        grid_ = LoadLibrary("kvgrd30.DLL");
        ASSERT_GT(grid_, static_cast<HINSTANCE>(32));
        SalesTest::SetUp();
        if (HasFatalFailure()) return;
        host_.AddText("QueryType", "2");
        host_.AddText("CrossTabSpec", "");
        win::ClearShownBoxes();
    }
    void TearDown() override {
        SalesTest::TearDown();
        win::test::PumpUntilIdle();
        if (grid_ > static_cast<HINSTANCE>(32)) FreeLibrary(grid_);
    }
    // The crosstab as the designer's start-up steps leave it: built over its
    // select with the layout stored so far (an empty one builds no columns,
    // but the source stream is made).
    RtHandle Crosstab(const char* name, int16_t type, const char* layout) {
        RtHandle stream = 0;
        EXPECT_EQ(DataStreamCreate(*RtAppFromHandle(app_), name, type, 0, &stream), 0);
        KVBUILD(stream, kSelect, kCursorSelect, "main", 0, nullptr, layout);
        return stream;
    }
    int16_t Run(kvtest::DialogPlayer& player, const char* name = "xt") {
        player.Start();
        int16_t rc = KVMAPGO(app_, 0, reinterpret_cast<intptr_t>(name), reinterpret_cast<int32_t*>(host_.Block()),
                             kMapGoCrossTab);
        EXPECT_TRUE(player.Finish());
        return rc;
    }
    // The headers and rows of a crosstab built over `layout`.
    std::vector<std::vector<std::string>> Built(const std::string& layout) {
        RtHandle stream = Crosstab("check", kStreamCrosstabQuery, layout.c_str());
        auto* x = dynamic_cast<CDataStream*>(RtHandleLookup(stream, kKindStream));
        std::vector<std::vector<std::string>> out;
        if (!x) return out;
        std::vector<std::string> headers;
        for (int16_t i = 1; i <= x->GetColumnCount(); ++i) headers.emplace_back(x->GetColumn(i)->header.c_str());
        out.push_back(headers);
        int32_t result = 0;
        if (x->Act(KVACT_OPEN, "", &result, 0, 0) != 0) return out;
        for (int32_t n = 1;; ++n) {
            int32_t record = 0;
            if (x->Act(KVACT_FETCH, nullptr, &record, n, kFetchAbsolute) != 0) break;
            std::vector<std::string> row;
            for (int16_t i = 1; i <= x->GetColumnCount(); ++i) {
                const char* v = x->GetColumn(i)->GetValue(false);
                row.emplace_back(v ? v : "");
            }
            out.push_back(row);
        }
        return out;
    }
    static std::string Cell(HWND dialog, int grid, int32_t row, int32_t col) {
        return GridCellText(dialog, grid, row, col);
    }
    static std::vector<std::string> Column(HWND dialog, int grid, int32_t col, int32_t rows) {
        std::vector<std::string> texts;
        for (int32_t r = 1; r <= rows; ++r) texts.push_back(Cell(dialog, grid, r, col));
        return texts;
    }
    static std::vector<std::string> Row(HWND dialog, int grid, int32_t row) {
        std::vector<std::string> texts;
        for (int32_t c = 1; c <= 4; ++c) texts.push_back(Cell(dialog, grid, row, c));
        return texts;
    }
    static std::vector<std::string> Entries(HWND dialog, int id) {
        std::vector<std::string> entries;
        auto n = static_cast<int>(SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[64] = "";
            SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            entries.push_back(text);
        }
        return entries;
    }
    static std::string Selected(HWND dialog, int id) {
        auto at = static_cast<int>(SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0));
        if (at < 0) return "";
        char text[64] = "";
        SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        return text;
    }
    // The in-cell list of a cell opened, stepped down `entry` times and up
    // `back` times, and taken. It opens on the cell's entry, or on the first
    // for an empty cell; only a step chooses.
    static void Pick(kvtest::DialogPlayer& player, int grid, int32_t row, int32_t col, int entry, int back = 0) {
        // A click on a cell of a grid without the focus only makes it
        // current; F4 then opens the cell's editor, and F4 in the editor the list.
        player.ClickCell(grid, row, col).Do([](HWND) {
            char cls[40] = "";
            GetClassName(GetFocus(), cls, sizeof cls);
            if (std::string(cls) == "KVGrid50") win::test::PressKey(VK_F4);
        });
        player.Key(VK_F4);
        for (int i = 0; i < entry; ++i) player.Key(VK_DOWN);
        for (int i = 0; i < back; ++i) player.Key(VK_UP);
        player.Key(VK_RETURN);
    }

    HINSTANCE grid_ = 0;
    kvtest::TestHost host_{"query"};
};

TEST_F(CrosstabDialogTest, AQueryOfAnotherTypeIsToldSoAndNothingIsEdited) {
    Crosstab("xt", kStreamCrosstabQuery, "");
    for (const char* type : {"0", "1", "4", ""}) {
        SCOPED_TRACE(type);
        win::ClearShownBoxes();
        ASSERT_EQ(
            HostSetPropertyByName(host_.Block(), "QueryType", reinterpret_cast<intptr_t>(type), kHostTypeHosted, true),
            0);
        ASSERT_EQ(HostSetPropertyByName(host_.Block(), "CrossTabSpec", reinterpret_cast<intptr_t>("{{region,,}}"),
                                        kHostTypeHosted, true),
                  0);
        kvtest::DialogPlayer player;
        EXPECT_EQ(Run(player), 0);
        ASSERT_EQ(win::ShownBoxes().size(), 1u);
        EXPECT_EQ(win::ShownBoxes()[0].text, kInvalidQueryType);
        EXPECT_EQ(win::ShownBoxes()[0].caption, kCrosstabQueryCaption);
        EXPECT_EQ(host_.Text("CrossTabSpec"), "{{region,,}}");
    }
}

TEST_F(CrosstabDialogTest, AMissingStreamEndsTheDialogWithoutAMessage) {
    kvtest::DialogPlayer player;
    EXPECT_EQ(Run(player, "nowhere"), 0);
    EXPECT_TRUE(win::ShownBoxes().empty());
    EXPECT_EQ(host_.Text("CrossTabSpec"), "");
}

// The query says Crosstab View (3): accepted as a Crosstab Query is.
TEST_F(CrosstabDialogTest, AnEmptyLayoutOpensWithNoGroupsAndOkWritesTheFirstColumn) {
    Crosstab("xt", kStreamCrosstabQuery, "");
    ASSERT_EQ(HostSetPropertyByName(host_.Block(), "QueryType", reinterpret_cast<intptr_t>("3"), kHostTypeHosted, true),
              0);
    kvtest::DialogPlayer player;
    player.Do([&](HWND d) {
        char caption[64] = "";
        GetWindowText(d, caption, sizeof caption);
        EXPECT_STREQ(caption, "CrossTab Specification");
        EXPECT_TRUE(IsDlgButtonChecked(d, kRowSpec));
        EXPECT_EQ(Entries(d, kCellColumn), (std::vector<std::string>{"region", "month", "amount"}));
        EXPECT_EQ(Entries(d, kCellType),
                  (std::vector<std::string>{"None", "Sum", "Average", "Count", "Minimum", "Maximum"}));
        EXPECT_EQ(Selected(d, kCellColumn), "region");
        EXPECT_EQ(Selected(d, kCellType), "None");
        EXPECT_EQ(SendDlgItemMessage(d, kGroups, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0), 1) << "the new row alone";
        EXPECT_EQ(Column(d, kTotals, 1, 3), (std::vector<std::string>{"RowTotal", "Column Total", "Grand Total"}));
        EXPECT_EQ(Column(d, kTotals, 2, 3), (std::vector<std::string>{"None", "None", "None"}));
    });
    player.Click(IDOK);
    EXPECT_EQ(Run(player), 0);
    EXPECT_EQ(host_.Text("CrossTabSpec"), "{},{},{region},{{None},{None},{None}}");
}

// Both sides edited through the in-cell lists and the typed cells, the cell
// and a total chosen: OK stores the layout, which builds the crosstab with
// its Minimum cells and Maximum row totals.
TEST_F(CrosstabDialogTest, GroupsCellAndTotalsChosenAreWrittenAndBuild) {
    Crosstab("xt", kStreamCrosstabQuery, "");
    kvtest::DialogPlayer player;
    Pick(player, kGroups, 1, 1, 1, 1);  // region
    Pick(player, kGroups, 1, 2, 1);     // Prefix Characters
    player.ClickCell(kGroups, 1, 3).Do([](HWND) { win::test::Type("1"); }).Key(VK_RETURN);
    player.Do([](HWND d) {
        EXPECT_EQ(Row(d, kGroups, 1), (std::vector<std::string>{"region", "Prefix Characters", "1", ""}));
    });
    player.Click(kColumnSpec).Do([](HWND d) {
        EXPECT_EQ(SendDlgItemMessage(d, kGroups, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0), 1) << "no column groups yet";
    });
    Pick(player, kGroups, 1, 1, 1);  // month
    player.ClickCell(kGroups, 1, 4).Do([](HWND) { win::test::Type("1"); }).Key(VK_RETURN);
    player.Do([](HWND d) {
        EXPECT_EQ(Cell(d, kGroups, 1, 1), "month");
        EXPECT_EQ(Cell(d, kGroups, 1, 2), "Each Value");
        EXPECT_EQ(Cell(d, kGroups, 1, 4), "1");
    });
    player.Choose(kCellColumn, "amount").Choose(kCellType, "Minimum");
    Pick(player, kTotals, 1, 2, 5);  // from None to Maximum
    player.Do([](HWND d) { EXPECT_EQ(Cell(d, kTotals, 1, 2), "Maximum"); });
    // The rows come back as they were left.
    player.Click(kRowSpec).Do([](HWND d) {
        EXPECT_EQ(Cell(d, kGroups, 1, 1), "region");
        EXPECT_EQ(Cell(d, kGroups, 2, 1), "");
    });
    player.Click(IDOK);
    EXPECT_EQ(Run(player), 0);
    const std::string written = host_.Text("CrossTabSpec");
    EXPECT_EQ(written, "{{region,Left(region, 1) ,}},{{month,,{1}}},{Minimum(2,amount)},{{Maximum},{None},{None}}");
    // The fixed heading keeps month 1 alone; the row totals take the greatest
    // cell. (The row group's column is named by the engine for its expression.)
    std::vector<std::vector<std::string>> built = Built(written);
    ASSERT_EQ(built.size(), 3u);
    EXPECT_EQ(built[0].size(), 3u);
    EXPECT_EQ(std::vector<std::string>(built[0].begin() + 1, built[0].end()),
              (std::vector<std::string>{"1", "RowTotal"}));
    EXPECT_EQ(built[1], (std::vector<std::string>{"E", "10", "10"}));
    EXPECT_EQ(built[2], (std::vector<std::string>{"W", "7", "7"}));
}

TEST_F(CrosstabDialogTest, AStoredLayoutIsShownAndCancelWritesNothing) {
    const char* kStored = "{{region,,}},{{month,Interval(month, 2) ,}},{Sum(2,amount)},{{None},{Sum},{Count}}";
    Crosstab("xt", kStreamCrosstabQuery, kStored);
    ASSERT_EQ(HostSetPropertyByName(host_.Block(), "CrossTabSpec", reinterpret_cast<intptr_t>(kStored), kHostTypeHosted,
                                    true),
              0);
    kvtest::DialogPlayer player;
    player.Do([](HWND d) {
        EXPECT_EQ(Cell(d, kGroups, 1, 1), "region");
        EXPECT_EQ(Selected(d, kCellColumn), "amount");
        EXPECT_EQ(Selected(d, kCellType), "Sum");
        EXPECT_EQ(Column(d, kTotals, 2, 3), (std::vector<std::string>{"None", "Sum", "Count"}));
    });
    player.Click(kColumnSpec).Do([](HWND d) {
        EXPECT_EQ(Cell(d, kGroups, 1, 1), "month");
        EXPECT_EQ(Cell(d, kGroups, 1, 2), "Interval");
        EXPECT_EQ(Cell(d, kGroups, 1, 3), "2");
    });
    Pick(player, kGroups, 1, 1, 2);  // from month to amount
    player.Choose(kCellType, "Count").Click(IDCANCEL);
    EXPECT_EQ(Run(player), 0);
    EXPECT_EQ(host_.Text("CrossTabSpec"), kStored);

    // OK without changes writes the same text back.
    kvtest::DialogPlayer again;
    again.Click(IDOK);
    EXPECT_EQ(Run(again), 0);
    EXPECT_EQ(host_.Text("CrossTabSpec"), kStored);
}

// The selected row's group goes; a range of several rows deletes nothing.
TEST_F(CrosstabDialogTest, DeleteRemovesTheGroupOfTheSelectedRow) {
    const char* kStored = "{{region,,},{month,,},{amount,,},{region,,{R}}},{{month,,}},{amount},{{None},{None},{None}}";
    Crosstab("xt", kStreamCrosstabQuery, kStored);
    ASSERT_EQ(HostSetPropertyByName(host_.Block(), "CrossTabSpec", reinterpret_cast<intptr_t>(kStored), kHostTypeHosted,
                                    true),
              0);
    kvtest::DialogPlayer player;
    player.ClickCell(kGroups, 3, 0).Key(VK_DELETE).Do([](HWND d) {
        EXPECT_EQ(Column(d, kGroups, 1, 4), (std::vector<std::string>{"region", "month", "region", ""}));
        EXPECT_EQ(Cell(d, kGroups, 3, 4), "R");
    });
    player.ClickCell(kGroups, 1, 0)
        .Do([](HWND d) {
            KVGRIDINFO range{};
            range.row1 = 1;
            range.row2 = 2;
            range.value2 = ')';
            EXPECT_EQ(SendDlgItemMessage(d, kGroups, KVGRIDMSG_SET, KVGRIDSET_SELECT, reinterpret_cast<LPARAM>(&range)),
                      1);
        })
        .Key(VK_DELETE)
        .Do([](HWND d) { EXPECT_EQ(Cell(d, kGroups, 2, 1), "month"); });
    player.Click(IDOK);
    EXPECT_EQ(Run(player), 0);
    EXPECT_EQ(host_.Text("CrossTabSpec"),
              "{{region,,},{month,,},{region,,{R}}},{{month,,}},{amount},{{None},{None},{None}}");
}

// A row dragged onto another: the two groups exchange places.
TEST_F(CrosstabDialogTest, MovingARowExchangesTheTwoGroups) {
    const char* kStored = "{{region,,},{month,,},{amount,,}},{{month,,}},{amount},{{None},{None},{None}}";
    Crosstab("xt", kStreamCrosstabQuery, kStored);
    ASSERT_EQ(HostSetPropertyByName(host_.Block(), "CrossTabSpec", reinterpret_cast<intptr_t>(kStored), kHostTypeHosted,
                                    true),
              0);
    kvtest::DialogPlayer player;
    player
        .Do([](HWND d) {
            KVGRIDINFO move{};
            move.row1 = move.row2 = 1;
            move.value2 = 3;
            SendDlgItemMessage(d, kGroups, KVGRIDMSG_MOVEROWS, 0, reinterpret_cast<LPARAM>(&move));
        })
        .Click(IDOK);
    EXPECT_EQ(Run(player), 0);
    EXPECT_EQ(host_.Text("CrossTabSpec"),
              "{{amount,,},{month,,},{region,,}},{{month,,}},{amount},{{None},{None},{None}}");
}

}  // namespace
