// The action-list editor without windows: the list text read and written,
// the type-ahead of the in-cell action list, and the rows with their edit copy.
#include <gtest/gtest.h>

#include "action_list_text.h"
#include "action_table.h"

namespace {

TEST(ActionListText, ReadAndWrittenBack) {
    const struct {
        const char* text;
        std::vector<ActionRow> rows;
        const char* written;  // null: the text itself
    } cases[] = {
        {"{FetchNext(Orders)},{LoadForm(frmOrders, frmLines)}",
         {{"FetchNext", "Orders"}, {"LoadForm", "frmOrders, frmLines"}},
         nullptr},
        {"{Set(x, Max(1,2))},{FetchAbsolute(Orders, 3)}",
         {{"Set", "x, Max(1,2)"}, {"FetchAbsolute", "Orders, 3"}},
         nullptr},
        {"{ClearForm}", {{"ClearForm", ""}}, "{ClearForm()}"},
        {"{(Orders)},{},{FetchFirst(Orders)}", {{"FetchFirst", "Orders"}}, "{FetchFirst(Orders)}"},
        {"FetchNext(Orders)", {{"FetchNext", "Orders"}}, "{FetchNext(Orders)}"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<ActionRow> rows = ReadActionListText(c.text);
        EXPECT_EQ(rows, c.rows);
        std::string written = WriteActionListText(rows);
        EXPECT_EQ(written, c.written ? c.written : c.text);
        EXPECT_EQ(ReadActionListText(written), rows);
    }
}

TEST(ActionListText, TypeAheadFindsTheFirstActionBeginningWithTheText) {
    auto index = [](const char* name) {
        for (int i = 0; i < kActionCount; ++i) {
            if (std::string(kActionTable[i].name) == name) return i + 1;
        }
        return 0;
    };
    const int fetchAbsolute = index("FetchAbsolute"), fetchNext = index("FetchNext");
    ActionTypeAhead t;
    int position = 1;
    auto type = [&](char ch, bool control = false, bool alt = false) {
        int found = t.Char(ch, control, alt, position);
        if (found) position = found;
        return found;
    };
    EXPECT_EQ(type('F'), fetchAbsolute);
    EXPECT_EQ(type('e'), fetchAbsolute);
    EXPECT_EQ(t.Text(), "Fe");
    for (char ch : std::string("tch")) EXPECT_EQ(type(ch), fetchAbsolute);
    EXPECT_EQ(type('n'), fetchNext);
    EXPECT_EQ(t.Text(), "FetchN");
    // Control and Alt leave everything as it was.
    EXPECT_EQ(type('x', true), 0);
    EXPECT_EQ(type('x', false, true), 0);
    EXPECT_EQ(t.Text(), "FetchN");
    // Backspace searches again from the first action.
    EXPECT_EQ(type('\b'), fetchAbsolute);
    EXPECT_EQ(t.Text(), "Fetch");
    EXPECT_EQ(type(0x1B), 0);
    EXPECT_EQ(t.Text(), "");
    position = 1;
    EXPECT_EQ(type('u'), index("UnloadForm"));
    EXPECT_EQ(type('p'), index("UpdateCurrent"));
    EXPECT_EQ(type('z'), 0);
    // Searching starts at the given position.
    EXPECT_EQ(FindActionByPrefix("Fetch", fetchNext), fetchNext);
    EXPECT_EQ(FindActionByPrefix("c", 1), index("ClearForm"));
    EXPECT_EQ(FindActionByPrefix("", 1), 0);
    EXPECT_EQ(FindActionByPrefix("q", 40), 0);
}

TEST(ActionListText, RowsKeepTheEditCopyApartUntilTheRowIsLeft) {
    ActionRows rows(ReadActionListText("{FetchNext(Orders)},{LoadForm(frmA)},{ClearForm()}"));
    rows.Select(1);
    rows.SetArguments("Lines");  // Shift+F2
    EXPECT_EQ(rows.CellText(1, 2), "Lines");
    EXPECT_EQ(rows.Rows()[0].arguments, "Orders");
    EXPECT_TRUE(rows.Commit());  // the row changes
    rows.Select(2);
    EXPECT_EQ(rows.Rows()[0].arguments, "Lines");
    EXPECT_FALSE(rows.Commit());
    // A new row past the last: appended, never without a name.
    rows.Select(4);
    rows.EndEdit(2, "Orders");
    EXPECT_FALSE(rows.Commit());
    rows.EndEdit(1, "OpenCursor");
    EXPECT_EQ(rows.CellText(4, 1), "OpenCursor");
    EXPECT_TRUE(rows.Commit());
    EXPECT_EQ(WriteActionListText(rows.Rows()),
              "{FetchNext(Lines)},{LoadForm(frmA)},{ClearForm()},{OpenCursor(Orders)}");
    rows.Swap(1, 3);
    EXPECT_EQ(rows.editRow, 0);
    EXPECT_EQ(rows.Rows()[0].name, "ClearForm");
    // Rows 1 and 3 selected (in either order): those go; the two-row range
    // ends the deletion.
    EXPECT_EQ(rows.Delete({{3, 3}, {1, 1}, {2, 4}, {2, 2}}), (std::vector<int32_t>{3, 1}));
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.Rows()[0].name, "LoadForm");
    EXPECT_EQ(rows.Rows()[1].name, "OpenCursor");
}

}  // namespace
