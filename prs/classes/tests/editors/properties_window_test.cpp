// The properties window on a design-mode property set: the modeless window
// driven with real input, its modal variant and the dialogs it opens played
// by scripted input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bitmap_editor.h"
#include "editor_fixture.h"
#include "kv/grid.h"
#include "kvtest/dialog_player.h"
#include "prop_editors.h"
#include "properties_dlg.h"

namespace {

// Message and wParam of each call that reached Recorder, in order of arrival. It outlives a single
// test, so SetUp empties it.
std::vector<std::pair<uint16_t, uint16_t>> gMessages;

// Raised by PaintCounter; a test sets it to 0 just before the step whose painting it wants to see.
int gPaints = 0;

LRESULT PaintCounter(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        ++gPaints;
        // BeginPaint marks the window's area as painted. Without it Windows would go on sending
        // WM_PAINT and the count would rise with no new request to repaint.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Stands in for an object's class procedure: it notes the call and hands it on to the default
// procedure with the same arguments, so the sender still gets a regular result. The lParam is not
// kept.
int32_t Recorder(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam) {
    gMessages.emplace_back(message, wParam);
    return PrsDefaultClassProc(rtb, window, message, wParam, lParam);
}

// Opens the modeless window before each test and destroys it afterwards. Tests reach it in two
// ways: through dialog_ for its rows and current row, and through win_ for its controls, messages
// and real keyboard or mouse input. It shows no object until PRSDOPROPERTIESDLG names one.
class PropertiesWindow : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        gMessages.clear();
        uint16_t window = 0;
        dialog_ = PRSCREATEPROPERTIESDLG(host_, &window);
        ASSERT_NE(dialog_, nullptr);
        ASSERT_EQ(window, dialog_->m_hWnd);
        ASSERT_TRUE(IsWindow(window));
        win_ = window;
    }
    void TearDown() override {
        // The window goes before the base fixture is torn down, because it was created on host_
        // and shows objects that fixture provides. dialog_ is still null if the creation in SetUp
        // failed.
        if (dialog_) PRSDESTROYPROPERTIESDLG(dialog_);
        EditorTest::TearDown();
    }
    // Shows the object and makes the named row current; its index.
    int32_t ShowRow(PrsOb* ob, const char* name) {
        PRSDOPROPERTIESDLG(dialog_, ob);
        int32_t row = dialog_->Rows().Find(name);
        // A missing row is reported but does not end the test: the ASSERT macros return without a
        // value and cannot be used in a function that returns one.
        EXPECT_GE(row, 0) << name;
        dialog_->SelectRow(row);
        return row;
    }
    void Command(UINT id, WORD code) {
        // Packs the notification in the 16-bit layout: the id in wParam, the control's handle in
        // the low word of lParam and the code in the high word. SendMessage returns after the
        // handler is done, so when the command opens a modal dialog, its player has to be started
        // beforehand.
        SendMessage(win_, WM_COMMAND, id, MAKELONG(GetDlgItem(win_, static_cast<int>(id)), code));
    }
    std::string ItemText(int id) {
        char text[256] = {};
        GetDlgItemText(win_, id, text, sizeof text);
        return text;
    }
    CPrsPropertiesDlg* dialog_ = nullptr;
    HWND win_ = 0;
};

TEST_F(PropertiesWindow, AChoiceInAnEnumerationsListStoresTheWholeItemText) {
    ShowRow(text1_, "TextAlign");
    HWND list = GetDlgItem(win_, kPrsPropList);
    // An enumeration's row swaps the edit field for the list and hides the dots; with no parts
    // beneath it, there is nothing to expand.
    ASSERT_TRUE(IsWindowVisible(list));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(win_, kPrsPropEdit)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(win_, kPrsPropDots)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(win_, kPrsPropExpand)));
    ASSERT_GE(SendMessage(list, CB_GETCOUNT, 0, 0), 2);
    char chosen[64] = {};
    SendMessage(list, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(chosen));
    // CB_SETCURSEL does not notify the parent, so the selection change a user would cause is sent
    // by hand on the next line.
    SendMessage(list, CB_SETCURSEL, 0, 0);
    Command(kPrsPropList, CBN_SELCHANGE);
    EXPECT_EQ(Text(text1_, "TextAlign"), chosen);
    // The first item has index 0, and the low 16 bits of the stored value hold that number, while
    // the text form gives the whole item.
    EXPECT_EQ(Raw(text1_, "TextAlign") & 0xFFFF, 0);
}

TEST_F(PropertiesWindow, EscapeAfterTypingRestoresTheValueAndLeavingAppliesOnlyWhatWasTyped) {
    ShowRow(text1_, "Caption");
    HWND edit = GetDlgItem(win_, kPrsPropEdit);
    EXPECT_EQ(ItemText(kPrsPropEdit), "Customer name");
    SetFocus(edit);
    // In the 16-bit layout lParam carries the start and the end of the selection: 0 to 0xFFFF
    // takes in the whole text, so the typing replaces it and is not added to it.
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
    win::test::Type("Supplier");
    win::test::PressKey(VK_ESCAPE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(ItemText(kPrsPropEdit), "Customer name");
    // Leaving the edit field is what applies typed text. After Escape there is nothing left to
    // apply, so the stored caption has to survive this change of focus.
    SetFocus(GetDlgItem(win_, kPrsPropGrid));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(text1_, "Caption"), "Customer name");
    // Typed and left, the text is applied.
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
    win::test::Type("Supplier");
    win::test::PumpUntilIdle();
    EXPECT_EQ(ItemText(kPrsPropEdit), "Supplier");
    SetFocus(GetDlgItem(win_, kPrsPropGrid));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(text1_, "Caption"), "Supplier");
    EXPECT_TRUE(IsWindow(win_));
}

TEST_F(PropertiesWindow, TheHelpKeywordMessageNamesTheCurrentRow) {
    ShowRow(text1_, "Caption");
    char key[kPrsHelpKeywordSize] = {};
    EXPECT_EQ(SendMessage(win_, kPrsPropHelpKeyword, 0, reinterpret_cast<LPARAM>(key)), 1);
    EXPECT_STREQ(key, "Caption Property");
    // A group row such as "Events" gives its bare name as the keyword, while a property's row has
    // " Property" added, as for "Caption" above.
    ShowRow(text1_, "Events");
    EXPECT_EQ(SendMessage(win_, kPrsPropHelpKeyword, 0, reinterpret_cast<LPARAM>(key)), 1);
    EXPECT_STREQ(key, "Events");
}

TEST_F(PropertiesWindow, TheDotsOfAnEventPropertySendTheBuilderMessageAndTheRequestReachesTheDispatcher) {
    ASSERT_EQ(db_->LoadEngine(), 0);
    // The form has to be loaded first: the run block fetched next, whose class procedure is
    // replaced by Recorder, belongs to the running object.
    ASSERT_EQ(PRSLOADFORM(form1_, host_, 1), 0);
    PrsRunBlock* block = nullptr;
    ASSERT_EQ(PRSDEREFHDR(text1_, nullptr, &block), 0);
    ASSERT_NE(block, nullptr);
    block->classProc = &Recorder;
    PRSDOPROPERTIESDLG(dialog_, text1_);
    int32_t events = dialog_->Rows().Find("Events");
    ASSERT_GE(events, 0);
    // The single events get rows of their own once "Events" is expanded, so "OnClicked" can be
    // looked up after this and lies below it.
    dialog_->OnGridDoubleClick(events, 1);
    int32_t row = dialog_->Rows().Find("OnClicked");
    ASSERT_GT(row, events);
    dialog_->SelectRow(row);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(win_, kPrsPropDots)));
    // The module must be absent now, or its presence after the click would prove nothing.
    ASSERT_EQ(GetModuleHandle("KVBLD30"), 0);
    Command(kPrsPropDots, BN_CLICKED);
    // The builder message, then the action-list editor's reads of the object.
    auto builder =
        std::find_if(gMessages.begin(), gMessages.end(), [](const auto& m) { return m.first == KVHOSTMSG_BUILDER; });
    ASSERT_NE(builder, gMessages.end());
    // The builder message carries the property's id in wParam, cut to 16 bits, so the row's id is
    // cut the same way before the comparison.
    EXPECT_EQ(builder->second, static_cast<uint16_t>(dialog_->Rows().Row(row).id));
    // The dispatcher made the application's builder table on the way.
    EXPECT_NE(GetModuleHandle("KVBLD30"), 0);
    EXPECT_TRUE(IsWindowEnabled(win_));
    PRSUNLOADFORM(form1_);
}

TEST_F(PropertiesWindow, TheDotsOfAFontOpenTheFontEditorOnThatProperty) {
    ShowRow(text1_, "TextFont");
    // Such a row shows a fixed text in place of a value, because its value is edited in a dialog
    // of its own.
    EXPECT_EQ(dialog_->Rows().ValueCell(dialog_->CurrentRow()), kPrsInvokeDialogText);
    kvtest::DialogPlayer font;
    std::string caption, property;
    font.Do([&](HWND d) {
            caption = Caption(d);
            char text[64] = {};
            // Read from the editor's own Property combo, which shows that it opened on the row's
            // property and not merely on the object.
            GetDlgItemText(d, kPrsEdProperty, text, sizeof text);
            property = text;
        })
        .Click(kPrsEdSelf)
        .Type(1138, "11")
        .Click(IDOK);
    font.Start();
    // Does not return until the font editor has closed, so the strings filled in by the script can
    // be read right after it.
    Command(kPrsPropDots, BN_CLICKED);
    EXPECT_TRUE(font.Finish());
    EXPECT_EQ(caption, "Edit Font Properties");
    EXPECT_EQ(property, "TextFont");
    EXPECT_EQ(Text(text1_, "TextFont.Flags.FontSize"), "11");
    EXPECT_TRUE(IsWindowEnabled(win_));
}

TEST_F(PropertiesWindow, TheDotsOfAColourOpenTheColourEditorAndElsewhereEditProperty) {
    ShowRow(text1_, "BackColor");
    EXPECT_EQ(dialog_->Rows().ValueCell(dialog_->CurrentRow()), kPrsInvokeDialogText);
    kvtest::DialogPlayer colour;
    std::string caption, property;
    colour
        .Do([&](HWND d) {
            caption = Caption(d);
            char text[64] = {};
            GetDlgItemText(d, kPrsEdProperty, text, sizeof text);
            property = text;
        })
        .Click(IDCANCEL);
    colour.Start();
    Command(kPrsPropDots, BN_CLICKED);
    EXPECT_TRUE(colour.Finish());
    EXPECT_EQ(caption, "Edit Color Properties");
    EXPECT_EQ(property, "BackColor");
    EXPECT_TRUE(IsWindowEnabled(win_));

    // An event of an object whose form is not loaded: no builder answers, so
    // the text is edited in "Edit Property".
    PrsOb* button = nullptr;
    ASSERT_GE(PRSLOCATEOBJECT(form2_, "Button1", &button), 0);
    PRSDOPROPERTIESDLG(dialog_, button);
    dialog_->OnGridDoubleClick(dialog_->Rows().Find("Events"), 1);
    dialog_->SelectRow(dialog_->Rows().Find("OnClicked"));
    kvtest::DialogPlayer edit;
    RECT box{}, owner{};
    edit.Do([&](HWND d) {
            caption = Caption(d);
            // Both rectangles are taken while the dialog is open; by the time they are compared
            // its window is gone.
            GetWindowRect(d, &box);
            GetWindowRect(GetWindow(d, GW_OWNER), &owner);
        })
        .Type(kPrsEditPropertyText, "Set(App.Caption = 'X')")
        .Click(IDOK);
    edit.Start();
    Command(kPrsPropDots, BN_CLICKED);
    EXPECT_TRUE(edit.Finish());
    EXPECT_EQ(caption, "Edit Property");
    // Centred on its owner, not in the owner's top left corner.
    EXPECT_LE(std::abs((box.left + box.right) - (owner.left + owner.right)), 1);
    EXPECT_LE(std::abs((box.top + box.bottom) - (owner.top + owner.bottom)), 1);
    EXPECT_EQ(Text(button, "OnClicked"), "Set(App.Caption = 'X')");
}

TEST_F(PropertiesWindow, ShowingAnotherObjectCollapsesAndAnUnreadableObjectLeavesTheWindowEmpty) {
    PRSDOPROPERTIESDLG(dialog_, text1_);
    // Counted with every group collapsed. The same count after the visit to the Folder shows that
    // the expansion of "Events" was not kept for Text1.
    int32_t count = dialog_->Rows().Count();
    dialog_->OnGridDoubleClick(dialog_->Rows().Find("Events"), 1);
    EXPECT_GT(dialog_->Rows().Count(), count);
    PRSDOPROPERTIESDLG(dialog_, folder_);
    EXPECT_EQ(dialog_->Rows().Find("Events"), -1) << "a Folder has no event properties";
    PRSDOPROPERTIESDLG(dialog_, text1_);
    EXPECT_EQ(dialog_->Rows().Count(), count);
    // The last property shown is shown again for the next object.
    dialog_->SelectRow(dialog_->Rows().Find("Caption"));
    PRSDOPROPERTIESDLG(dialog_, text2_);
    EXPECT_EQ(dialog_->CurrentRow(), dialog_->Rows().Find("Caption"));
    // An address that is not an object at all. The window has to notice this, and it ends with no
    // rows and no choice in the list of objects.
    PRSDOPROPERTIESDLG(dialog_, reinterpret_cast<PrsOb*>(&gMessages));
    EXPECT_EQ(dialog_->Rows().Count(), 0);
    EXPECT_EQ(SendDlgItemMessage(win_, kPrsPropObjects, CB_GETCURSEL, 0, 0), -1);
}

TEST_F(PropertiesWindow, ADoubleClickOnANameExpandsWithTheStoresIdsAndLettersPressedInTheGridJump) {
    int32_t row = ShowRow(text1_, "BackColor");
    ASSERT_EQ(dialog_->Rows().Row(row).state, kPrsRowCollapsed);
    dialog_->OnGridDoubleClick(row, 1);
    // Expanding moves the current row to the first part, and collapsing further down brings it
    // back to the property itself.
    EXPECT_EQ(dialog_->CurrentRow(), row + 1);
    for (const char* name : {"BackColor.Flags", "BackColor.Color"}) {
        int16_t id = -1;
        PrsPropertyDef def{};
        // With the id at -1 the definition is looked up by name, and id receives the store's
        // number for it. The rows have to carry these same numbers.
        ASSERT_EQ(PRSENUMPROPERTYDEF(text1_, &id, name, &def, nullptr, 0), 0);
        bool found = false;
        // The parts are the rows directly after the property with a depth above 0; the first row
        // of depth 0 belongs to the next property and ends the search.
        for (int32_t i = row + 1; i < dialog_->Rows().Count() && dialog_->Rows().Row(i).depth > 0; ++i)
            found |= dialog_->Rows().Row(i).id == id;
        EXPECT_TRUE(found) << name;
    }
    dialog_->OnGridDoubleClick(row, 1);
    EXPECT_EQ(dialog_->CurrentRow(), row);
    EXPECT_EQ(dialog_->Rows().Row(row + 1).depth, 0);
    // Letters pressed in the grid: T walks the rows beginning with T.
    SetFocus(GetDlgItem(win_, kPrsPropGrid));
    std::vector<std::string> walked;
    for (int i = 0; i < 3; ++i) {
        win::test::PressKey('T');
        win::test::PumpUntilIdle();
        walked.push_back(dialog_->Rows().NameCell(dialog_->CurrentRow()));
    }
    // The first character of a name cell comes before the name, so the name's own first letter is
    // at position 1.
    EXPECT_EQ(walked[0].substr(1, 1), "T");
    EXPECT_EQ(walked[1].substr(1, 1), "T");
    EXPECT_NE(walked[0], walked[1]);
    // F2 takes the focus to the value (the edit, or an enumeration's list).
    dialog_->SelectRow(dialog_->Rows().Find("Caption"));
    SetFocus(GetDlgItem(win_, kPrsPropGrid));
    win::test::PressKey(VK_F2);
    win::test::PumpUntilIdle();
    EXPECT_EQ(GetFocus(), GetDlgItem(win_, kPrsPropEdit));
    // An enumeration has no visible edit field, so F2 has to go to the list for this row.
    dialog_->SelectRow(dialog_->Rows().Find("TextAlign"));
    SetFocus(GetDlgItem(win_, kPrsPropGrid));
    win::test::PressKey(VK_F2);
    win::test::PumpUntilIdle();
    EXPECT_EQ(GetFocus(), GetDlgItem(win_, kPrsPropList));
    // A key that types a value (not a letter) goes there too; arrows stay in the grid.
    for (UINT key : {UINT{'5'}, UINT{VK_DIVIDE}, UINT{VK_DOWN}}) {
        SCOPED_TRACE(key);
        // The row and the focus are set again on each pass, since the key before may have moved
        // either of them.
        dialog_->SelectRow(dialog_->Rows().Find("Caption"));
        SetFocus(GetDlgItem(win_, kPrsPropGrid));
        win::test::PressKey(key);
        win::test::PumpUntilIdle();
        EXPECT_EQ(GetFocus(), GetDlgItem(win_, key == VK_DOWN ? kPrsPropGrid : kPrsPropEdit));
    }
}

TEST_F(PropertiesWindow, AClickOnAValuePicksItsRowAndKeepsTheNamesInView) {
    PRSDOPROPERTIESDLG(dialog_, text1_);
    HWND grid = GetDlgItem(win_, kPrsPropGrid);
    RECT client;
    GetClientRect(grid, &client);
    ASSERT_GT(client.right, 0);
    const int32_t row = dialog_->Rows().Find("Caption");
    ASSERT_GT(row, 0);
    // A point in the value column of the row "Caption".
    POINT at{-1, -1};
    for (int y = 0; y < client.bottom && at.x < 0; ++y) {
        KVGRIDCELL cell{};
        // The structure serves both ways: col and row take a point's x and y in, and come back as
        // the cell's column and row. It therefore has to be filled anew for each y. The x lies 4
        // pixels inside the right edge, in the value column.
        cell.col = client.right - 4;
        cell.row = y;
        SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_CELLATPOINT, reinterpret_cast<LPARAM>(&cell));
        // The grid's row numbers run one ahead of those of Rows(), so row becomes row + 1; column
        // 1 holds the names and column 2 the values. The point taken lies 2 pixels below the first
        // match, inside the cell and not on its edge.
        if (cell.row == row + 1 && cell.col == 2)
            at = {static_cast<int16_t>(client.right - 4), static_cast<int16_t>(y + 2)};
    }
    ASSERT_GE(at.x, 0) << "the row Caption is on screen";
    ClientToScreen(grid, &at);
    win::test::Click(at);
    win::test::PumpUntilIdle();
    EXPECT_EQ(dialog_->CurrentRow(), row);
    EXPECT_EQ(ItemText(kPrsPropEdit), "Customer name");
    KVGRIDVISIBLE visible{};
    SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_VISIBLE, reinterpret_cast<LPARAM>(&visible));
    EXPECT_EQ(visible.firstCol, 1) << "the names stay in view";
    KVGRIDCELL current{};
    SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_CURRENTCELL, reinterpret_cast<LPARAM>(&current));
    EXPECT_EQ(current.row, row + 1);
    // The value in column 2 was clicked, yet the current cell is in column 1: the click picks the
    // row, and the value is edited in the field outside the grid.
    EXPECT_EQ(current.col, 1);
    // More rows than the window shows: the grid's scroll bar reaches them.
    ASSERT_GT(dialog_->Rows().Count(), visible.lastRow);
    EXPECT_TRUE(GetWindowLong(grid, GWL_STYLE) & WS_VSCROLL);
    int low = 0, high = 0;
    GetScrollRange(grid, SB_VERT, &low, &high);
    EXPECT_GT(high, low);
}

using FolderProperties = EditorTest;

// These tests use the base fixture directly, because the modal window is created and closed within
// PRSDOPROPERTIESMODALDLG and no modeless one is wanted beside it.
TEST_F(FolderProperties, EnterMovesToTheGridAndClosesNothingAndHelpAsksForThePartialKey) {
    AppEnvBlock env{};
    // The whole block is read, changed in one field and written back, so the other settings of the
    // application stay as they were.
    KVGETAPPENV(app_, &env);
    std::strcpy(env.HelpPath, "/opt/kv/help");
    KVSETAPPENV(app_, &env);
    kvtest::DialogPlayer player;
    std::string caption;
    HWND focus = 0, grid = 0;
    player
        .Do([&](HWND d) {
            caption = Caption(d);
            // FromHandlePermanent gives the object that the running dialog itself uses, so the
            // cast to its class works; FromHandle could make a temporary plain CWnd for a handle
            // it does not know.
            auto* dlg = dynamic_cast<CPrsPropertiesDlg*>(CWnd::FromHandlePermanent(d));
            ASSERT_NE(dlg, nullptr);
            dlg->SelectRow(dlg->Rows().Find("Caption"));
            SetFocus(GetDlgItem(d, kPrsPropEdit));
        })
        .Key(VK_RETURN)
        .Do([&](HWND d) {
            // Reaching this step with the dialog still there shows that Enter did not close it;
            // the focus is noted now and compared after the end.
            focus = GetFocus();
            grid = GetDlgItem(d, kPrsPropGrid);
        })
        .Click(kPrsPropHelp)
        .Click(kPrsPropCancel);
    player.Start();
    EXPECT_EQ(PRSDOPROPERTIESMODALDLG(host_, folder_, nullptr, 0), 0);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(caption, "Folder1 Folder Properties");
    EXPECT_EQ(focus, grid);
    ASSERT_EQ(win::HelpCalls().size(), 1u);
    EXPECT_EQ(win::HelpCalls()[0].file, "/opt/kv/help\\kvdsn30.hlp");
    EXPECT_EQ(win::HelpCalls()[0].command, static_cast<UINT>(HELP_PARTIALKEY));
    EXPECT_EQ(win::HelpCalls()[0].key, "Caption Property");
}

TEST_F(FolderProperties, EscapeKeepsTheDialogOpenAndClosingItEndsWithZero) {
    bool open = false;
    kvtest::DialogPlayer player;
    player.Key(VK_ESCAPE).Do([&](HWND d) {
        open = Caption(d) == "Folder1 Folder Properties";
        // Posted, not sent, so that this step returns to the player before the dialog starts to
        // close.
        PostMessage(d, WM_CLOSE, 0, 0);
    });
    player.Start();
    EXPECT_EQ(PRSDOPROPERTIESMODALDLG(host_, folder_, nullptr, 0), 0);
    EXPECT_TRUE(player.Finish());
    EXPECT_TRUE(open);
}

TEST_F(FolderProperties, ApplySavesTheProjectFile) {
    std::string path = Path("fixture.vtp");
    WNDCLASS wc{};
    wc.lpfnWndProc = &PaintCounter;
    wc.lpszClassName = "PaintCounter";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND painted = CreateWindow("PaintCounter", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, host_, 0, 0, nullptr);
    // Paints the new window at once, so that its first WM_PAINT is over before the count is reset.
    UpdateWindow(painted);
    gPaints = 0;
    kvtest::DialogPlayer player;
    player
        .Do([&](HWND d) {
            auto* dlg = dynamic_cast<CPrsPropertiesDlg*>(CWnd::FromHandlePermanent(d));
            ASSERT_NE(dlg, nullptr);
            dlg->SelectRow(dlg->Rows().Find("Description"));
        })
        .Type(kPrsPropEdit, "Quarterly figures")
        .Do([&](HWND) {
            // Lets any repainting caused by the typing finish first, so that what is counted from
            // here on follows from Apply.
            win::test::PumpUntilIdle();
            gPaints = 0;
        })
        .Click(kPrsPropApply)
        .Do([&](HWND) { EXPECT_GE(gPaints, 1) << "Apply repaints the window given"; })
        .Click(kPrsPropOk);
    player.Start();
    EXPECT_EQ(PRSDOPROPERTIESMODALDLG(host_, folder_, nullptr, painted), 1);
    EXPECT_TRUE(player.Finish());
    // The window has to go before its class, since Windows refuses to unregister a class that
    // still has windows.
    DestroyWindow(painted);
    UnregisterClass("PaintCounter", 0);
    // Read by a set of its own, the saved project holds the new text.
    HPRS other = 0;
    PrsOb* root = nullptr;
    // The check needs a second set: the one edited holds the text in memory whether or not Apply
    // wrote the file.
    ASSERT_EQ(PRSALLOCHANDLE(app_, "Reader", &other), 0);
    ASSERT_EQ(PRSBUILD(other, path.c_str(), 0, 0, 4, 0, 0, &root), 0);
    PrsOb* folder = nullptr;
    ASSERT_GE(PRSOPENOBJECT(root, 1), 0);
    ASSERT_GE(PRSLOCATEOBJECT(root, "../Folder1", &folder), 0);
    EXPECT_EQ(Text(folder, "Description"), "Quarterly figures");
    PRSFREEHANDLE(other);
}

TEST_F(FolderProperties, WithAMirrorACaptionIsStoredInBothAndARenameIsRefused) {
    HPRS other = 0;
    PrsOb* root = nullptr;
    ASSERT_EQ(PRSALLOCHANDLE(app_, "Mirror", &other), 0);
    ASSERT_EQ(PRSBUILD(other, nullptr, 0, 0, 0x21, 0, 0, &root), 0);
    // The mirror repeats the names and classes of the original from the folder down. The window is
    // given the folder alone, and a value set on Text1 has to reach the object of the same name
    // beneath it.
    PrsOb* mirrorFolder = Make(root, "Folder1", kPrsClassFolder);
    PrsOb* mirrorForm = Make(mirrorFolder, "Form1", kPrsClassForm);
    PrsOb* mirrorText = Make(mirrorForm, "Text1", kPrsClassTextBox);
    ASSERT_NE(mirrorText, nullptr);
    int16_t rename = 0;
    // Starts as true, so the check at the end fails if the script never got as far as setting it.
    bool captionReadOnly = true;
    kvtest::DialogPlayer player;
    player
        .Do([&](HWND d) {
            auto* dlg = dynamic_cast<CPrsPropertiesDlg*>(CWnd::FromHandlePermanent(d));
            ASSERT_NE(dlg, nullptr);
            dlg->SelectRow(dlg->Rows().Find("Caption"));
            captionReadOnly = GetWindowLong(GetDlgItem(d, kPrsPropEdit), GWL_STYLE) & ES_READONLY;
            // Property 0 is the object's name here. With a mirror the change is refused with -1
            // and Text1 keeps its name.
            rename = dlg->ApplyValue(text1_, 0, nullptr, kPrsFormatText, "Renamed");
        })
        .Type(kPrsPropEdit, "Customer")
        .Click(kPrsPropOk);
    player.Start();
    EXPECT_EQ(PRSDOPROPERTIESMODALDLG(host_, text1_, mirrorFolder, 0), 1);
    EXPECT_TRUE(player.Finish());
    EXPECT_FALSE(captionReadOnly);
    EXPECT_EQ(rename, -1);
    EXPECT_EQ(text1_->Name(), "Text1");
    EXPECT_EQ(Text(text1_, "Caption"), "Customer");
    EXPECT_EQ(Text(mirrorText, "Caption"), "Customer");
    PRSFREEHANDLE(other);
}

// In the modal window with a mirror the font editor's values reach the
// mirror's object as the window's own do; the bitmap editor's reach only the
// object, and it offers no New or Delete.
TEST_F(FolderProperties, WithAMirrorTheFontEditorWritesBothAndTheBitmapEditorOnlyTheObject) {
    HPRS other = 0;
    PrsOb* root = nullptr;
    ASSERT_EQ(PRSALLOCHANDLE(app_, "Mirror", &other), 0);
    ASSERT_EQ(PRSBUILD(other, nullptr, 0, 0, 0x21, 0, 0, &root), 0);
    PrsOb* mirrorFolder = Make(root, "Folder1", kPrsClassFolder);
    PrsOb* mirrorForm = Make(mirrorFolder, "Form1", kPrsClassForm);
    PrsOb* mirrorText = Make(mirrorForm, "Text1", kPrsClassTextBox);
    ASSERT_NE(mirrorText, nullptr);
    // Unlike the 11 typed later, so an 11 in the mirror can have come from the font editor alone.
    SetText(mirrorText, "TextFont.Flags.FontSize", "8");
    SetText(mirrorForm, "WallPaper.BitmapName", "");
    SetText(form1_, "WallPaper.BitmapName", "");
    ASSERT_EQ(PRSCOMMIT(project_, 1), 0);

    auto invoke = [](HWND d, const char* row) {
        auto* dlg = dynamic_cast<CPrsPropertiesDlg*>(CWnd::FromHandlePermanent(d));
        ASSERT_NE(dlg, nullptr);
        dlg->SelectRow(dlg->Rows().Find(row));
        // Posted, because the editor it opens is modal: SendMessage would not return until that
        // editor closed, and the script would be held inside this step with nobody to play the
        // editor.
        PostMessage(d, WM_COMMAND, kPrsPropDots, MAKELONG(GetDlgItem(d, kPrsPropDots), BN_CLICKED));
    };
    kvtest::DialogPlayer font;
    // The first step runs in the properties window, those up to IDOK in the font editor it opened,
    // and the last one in the properties window again, whose OK ends the call with 1.
    font.Do([&](HWND d) { invoke(d, "TextFont"); }).Click(kPrsEdSelf).Type(1138, "11").Click(IDOK).Click(kPrsPropOk);
    font.Start();
    EXPECT_EQ(PRSDOPROPERTIESMODALDLG(host_, text1_, mirrorFolder, 0), 1);
    EXPECT_TRUE(font.Finish());
    EXPECT_EQ(Text(text1_, "TextFont.Flags.FontSize"), "11");
    EXPECT_EQ(Text(mirrorText, "TextFont.Flags.FontSize"), "11");

    // Both start as true, so the checks below can hold only after the step has run and found the
    // buttons hidden.
    bool offersNew = true, offersDelete = true;
    kvtest::DialogPlayer bitmap;
    bitmap.Do([&](HWND d) { invoke(d, "WallPaper"); })
        .Do([&](HWND d) {
            offersNew = IsWindowVisible(GetDlgItem(d, kPrsBmpNew));
            offersDelete = IsWindowVisible(GetDlgItem(d, kPrsBmpDelete));
        })
        .Choose(kPrsBmpResource, "Res1")
        .Click(IDOK)
        .Click(kPrsPropOk);
    bitmap.Start();
    EXPECT_EQ(PRSDOPROPERTIESMODALDLG(host_, form1_, mirrorFolder, 0), 1);
    EXPECT_TRUE(bitmap.Finish());
    EXPECT_FALSE(offersNew);
    EXPECT_FALSE(offersDelete);
    EXPECT_EQ(Text(form1_, "WallPaper.BitmapName"), "Res1");
    EXPECT_EQ(Text(mirrorForm, "WallPaper.BitmapName"), "") << "nothing reaches the mirror";
    PRSFREEHANDLE(other);
}

}  // namespace
