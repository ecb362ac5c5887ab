// Visual objects of a form run over SQLite3 ODBC: the engine stand-in's
// windows over the standard controls, attached to the run-time by their
// class procedure with their binding texts, show the query's row; what the
// user changes in them is what the run-time writes back (seen through a
// second connection); the text, check and picture messages as the control
// adaptors send them.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bitmap_editor.h"
#include "class_procs.h"
#include "class_services.h"
#include "kv/class_messages.h"
#include "kv/combo.h"
#include "kv/events.h"
#include "kv/grid.h"
#include "kv/host_messages.h"
#include "kvlib/app.h"
#include "kvlib/hostctl.h"
#include "kvlib/memory.h"
#include "kvlib/streams.h"
#include "kvprs/prs.h"
#include "kvryx/standin.h"
#include "kvtest/bmp.h"
#include "kvtest/dialog_player.h"
#include "kvtest/odbc.h"
#include "tree_fixture.h"
#include "win/commdlg.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

constexpr uint32_t kAccessAll = 0x0F;

// SetUp builds the form at design time and the table behind it; a test may still change
// properties, then calls Run, which creates the windows and the query's stream. Windows and
// handles can be used only after Run.
class VisualObjectTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        PrsInstallClassProcedures();
        // The services are read, changed in one entry and set again, so the other entries stay as
        // they are.
        PrsClassServices services = PrsGetClassServices();
        services.KVSDFOLDER = &KVSDFOLDER;
        PrsSetClassServices(services);
        BuildFixture();
        // The table is filled through a connection of its own before the run-time opens one. Rows
        // 1 and 2 differ in every bound column, so a control that does not follow a fetch is
        // noticed.
        kvtest::OdbcConnection setup(db.ConnectString());
        setup.Exec("create table orders (id integer, item varchar(40), paid bit, status varchar(1))");
        setup.Exec(
            "insert into orders values (1, 'apple', 1, 'B'), (2, 'pear', 0, 'A'), "
            "(3, 'plum with a rather long name', 1, 'A')");
        Text(folder_, "ConnectionName", "orders_db");
        Text(folder_, "ConnectionString", db.ConnectString().c_str());
        Short(folder_, "ErrorsAndStmts", 4);
        // The order of this list gives the numbers in the binding texts: 'Query1.2' is item,
        // 'Query1.3' is paid and 'Query1.4' is status.
        Text(query_, "Statement", "select id, item, paid, status from orders order by id");
        Short(query_, "InitialAction", 3);
        Short(query_, "StatementType", 0);
        uint32_t access = kAccessAll;
        ASSERT_GE(PRSSETPROPERTY(query_, 0, 0, "AccessMode", 0, &access), 0);

        form1_->SetLayout(PrsLayoutValue{0, 0, 7200, 5000});
        text1_->SetLayout(PrsLayoutValue{300, 300, 3000, 360});
        Bind(text1_, "bind='Query1.2'");
        check_ = Find("Check1");
        check_->SetLayout(PrsLayoutValue{300, 900, 1800, 300});
        Bind(check_, "bind='Query1.3'");
        frame_->SetLayout(PrsLayoutValue{300, 1500, 3000, 1800});
        Bind(frame_, "bind='Query1.4'");
        text2_->SetLayout(PrsLayoutValue{1800, 300, 1000, 360});
        // The radio buttons lie inside the frame and carry the two values that status takes in the
        // table.
        radioA_ = Radio(frame_, "RadioA", 300, 300, 'A');
        radioB_ = Radio(frame_, "RadioB", 300, 800, 'B');
        // Beside the frame, on the form: no frame hands it a value.
        radioC_ = Radio(form1_, "RadioC", 3600, 3600, 'B');
        // The expressions are those of RadioB. On the first row, where status is 'B', the button
        // would be checked if a value reached it by mistake.
        Bind(radioC_, "inexp={this = 'B'},outexp={'B'}");
        picture_ = Make(form1_, "Picture1", kPrsClassPictureBox);
        picture_->SetLayout(PrsLayoutValue{3600, 300, 1200, 900});
    }
    // The form goes first, while the tree and its host window still exist. Its handle is tested
    // because a test may have unloaded the form itself.
    void TearDown() override {
        if (form1_->runBlock.ObjectHandle) PRSUNLOADFORM(form1_);
        db_->CloseTree();
        PrsSetClassServices(PrsClassServices{});
        if (IsWindow(host_)) DestroyWindow(host_);
        TreeTest::TearDown();
    }
    // ASSERT_GE leaves only this helper, not the test that called it; the failure is recorded and
    // the test runs on.
    static void Text(PrsOb* ob, const char* name, const char* value) {
        ASSERT_GE(PRSSETPROPERTY(ob, 0, 0, name, 2, value), 0) << name;
    }
    // Numbers are passed by address with flag 0, whereas Text passes the string itself with flag
    // 2.
    static void Short(PrsOb* ob, const char* name, int16_t value) {
        ASSERT_GE(PRSSETPROPERTY(ob, 0, 0, name, 0, &value), 0) << name;
    }
    static void Bind(PrsOb* ob, const char* text) { Text(ob, "BindList", text); }
    // Returns a value, so it can only use EXPECT; on failure the caller gets null.
    PrsOb* Find(const char* name) {
        PrsOb* found = nullptr;
        EXPECT_GE(form1_->FindChildByName(name, &found, true), 0) << name;
        return found;
    }
    // For the value 'A' the text becomes inexp={this = 'A'},outexp={'A'}: the button is checked
    // when the frame's value is 'A', and 'A' is the value written when the user picks it. Only
    // buttons in the frame are bound here; others are bound by the caller.
    PrsOb* Radio(PrsOb* parent, const char* name, int32_t left, int32_t top, char value) {
        PrsOb* radio = Make(parent, name, kPrsClassRadioButton);
        radio->SetLayout(PrsLayoutValue{left, top, 1500, 300});
        Text(radio, "Caption", name);
        std::string text = std::string("inexp={this = '") + value + "'},outexp={'" + value + "'}";
        if (parent == frame_) Bind(radio, text.c_str());
        return radio;
    }
    // The order matters: run mode is set before the engine is loaded, the folder's run block is
    // prepared before it is attached, and the form is loaded into a host window that already
    // exists. The last check makes sure that the query has a stream, without which Fetch and
    // KVUPDATE have nothing to work on.
    void Run() {
        db_->mode = kPrsModeRun;
        db_->running = 1;
        ASSERT_EQ(db_->LoadEngine(), 0);
        host_ = CreateWindow("STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
        ASSERT_EQ(folder_->PrepareRunBlock(), 0);
        folder_->SendClass(KVHOSTMSG_ATTACH);
        ASSERT_EQ(KVGO(app_, 0), 0);
        ASSERT_EQ(PRSLOADFORM(form1_, host_, 0x200), 0);
        KVGO(app_, 0);
        ASSERT_NE(Stream(), 0);
    }
    // Starting from the first row, mode 0 moves to the second and mode 2 goes straight to the
    // last.
    int16_t Fetch(int16_t mode) {
        int32_t row = 0;
        return KVFETCH(Stream(), &row, 0, 0, mode);
    }
    // The query's object handle is the stream itself; it has to be read again after each Run, not
    // kept.
    RtHandle Stream() { return static_cast<RtHandle>(query_->runBlock.ObjectHandle); }
    static HWND Window(PrsOb* ob) { return ob->runBlock.window; }
    // The buffer holds 127 characters and the end mark, enough for the texts used here.
    static std::string WindowString(PrsOb* ob) {
        char text[128] = {};
        GetWindowText(Window(ob), text, sizeof text);
        return text;
    }
    // Asks the window, not the run block, so that a test can compare what is shown with the stored
    // Value.
    static LRESULT Checked(PrsOb* ob) { return SendMessage(Window(ob), BM_GETCHECK, 0, 0); }
    // A new connection shows what reached the database, not what the run-time still holds in its
    // stream. Rows come in the order of id, so index 0 is the 'apple' row.
    std::vector<kvtest::Row> Orders() {
        kvtest::OdbcConnection second(db.ConnectString());
        return second.Query("select item, paid, status from orders order by id");
    }
    // Calls the class procedure directly, past the window and its message queue. wParam has only
    // 16 bits, so pointers go in lParam.
    int32_t Send(PrsOb* ob, uint16_t message, uint16_t wParam, intptr_t lParam) {
        return ob->runBlock.classProc(&ob->runBlock, ob->runBlock.window, message, wParam, lParam);
    }
    // Members are built in this order and destroyed in reverse, so the ODBC setup is there for the
    // whole life of the database.
    kvtest::OdbcSetup odbc;
    kvtest::SqliteDb db;
    HWND host_ = 0;
    PrsOb* check_ = nullptr;
    PrsOb* radioA_ = nullptr;
    PrsOb* radioB_ = nullptr;
    PrsOb* radioC_ = nullptr;
    PrsOb* picture_ = nullptr;
};

// Kind 0 is the answer for classes such as labels, lines, push buttons and the query. The class
// number is printed on failure, since the loop has no other label.
TEST(ControlKinds, ByClass) {
    const struct {
        uint16_t cls;
        int16_t kind;
    } cases[] = {
        {kPrsClassFrame, 24},       {kPrsClassPanel, 16},     {kPrsClassTextBox + 1, 16}, {kPrsClassCheckBox, 22},
        {kPrsClassRadioButton, 23}, {kPrsClassKVGrid, 18},    {kPrsClassKVCombo, 26},     {kPrsClassKVList, 27},
        {kPrsClassPictureBox, 28},  {kPrsClassStaticText, 0}, {kPrsClassSection, 0},      {kPrsClassShape, 0},
        {kPrsClassLine, 0},         {kPrsClassPushButton, 0}, {kPrsClassQuery, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PrsControlKindOfClass(c.cls), c.kind) << c.cls;
}

// The first row is 'apple', 1, 'B' and the second 'pear', 0, 'A', so one fetch must change the
// text, clear the box and swap the two radio buttons.
TEST_F(VisualObjectTest, TheControlsAreAttachedWithTheirBindingTextsAndShowTheFirstRow) {
    Run();
    for (PrsOb* ob : {text1_, check_, frame_, text2_, radioA_, radioB_, radioC_, picture_})
        EXPECT_NE(ob->runBlock.ObjectHandle, 0) << ob->Name() << " attached";
    EXPECT_EQ(WindowString(text1_), "apple");
    EXPECT_EQ(Checked(check_), 1);
    // The window and the run block keep the state separately; both must agree with the row.
    EXPECT_EQ(check_->runBlock.Value, 1);
    // The frame hands its value to the radio buttons inside it, which it
    // knows by the "frame=" of their binding texts.
    EXPECT_EQ(Checked(radioA_), 0);
    EXPECT_EQ(Checked(radioB_), 1);
    EXPECT_EQ(Checked(radioC_), 0) << "not the frame's";
    EXPECT_EQ(WindowString(radioA_), "RadioA") << "the button's label stays";

    ASSERT_GE(Fetch(0), 0);
    EXPECT_EQ(WindowString(text1_), "pear");
    EXPECT_EQ(Checked(check_), 0);
    EXPECT_EQ(Checked(radioA_), 1);
    EXPECT_EQ(Checked(radioB_), 0);
    EXPECT_EQ(Checked(radioC_), 0);
}

TEST_F(VisualObjectTest, WhatTheUserChangesIsWrittenBack) {
    Run();
    // Changes the window's text without going through the run-time, as typing would; KVUPDATE has
    // to pick it up from the control.
    SetWindowText(Window(text1_), "banana");
    RECT r;
    GetWindowRect(Window(check_), &r);
    // GetWindowRect gives screen coordinates, so six pixels in from the corner is a point inside
    // the control.
    win::test::Click(POINT{static_cast<int16_t>(r.left + 6), static_cast<int16_t>(r.top + 6)});
    // The click is only queued input until its messages are handled; without the pump the checks
    // below would see the old state.
    win::test::PumpUntilIdle();
    EXPECT_EQ(check_->runBlock.Value, 0) << "the click unchecked the box";
    GetWindowRect(Window(radioA_), &r);
    win::test::Click(POINT{static_cast<int16_t>(r.left + 6), static_cast<int16_t>(r.top + 6)});
    win::test::PumpUntilIdle();
    EXPECT_EQ(Checked(radioA_), 1);
    EXPECT_EQ(Checked(radioB_), 0) << "the other radio button of the frame";
    // All three changes go out in one update: 'apple', 1, 'B' becomes 'banana', 0, 'A'. The row
    // count afterwards shows that the row was changed and none was added.
    ASSERT_EQ(KVUPDATE(Stream()), 0);
    std::vector<kvtest::Row> rows = Orders();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (kvtest::Row{"banana", "0", "A"}));
}

TEST_F(VisualObjectTest, TheSpaceBarTogglesACheckBoxAsAClickDoes) {
    Run();
    // Keys go to the window with the focus, so it has to be set before the first press.
    SetFocus(Window(check_));
    win::test::PressKey(VK_SPACE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(check_->runBlock.Value, 0);
    // The second press starts from 0 and must bring back 1, which shows a toggle and not just a
    // clearing.
    win::test::PressKey(VK_SPACE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(check_->runBlock.Value, 1);
    EXPECT_EQ(Checked(check_), 1);
}

TEST_F(VisualObjectTest, TheCheckMessagesGoThroughValueAndTheCell) {
    Run();
    EXPECT_EQ(Send(check_, KVHOSTMSG_GETCHECK, 0, 0), 1);
    // Attaching and the first row may have written cells already; clearing the log leaves only the
    // writes of the two messages below.
    ryx::ClearCallLog();
    // The 0 returned here means success, while the 0 from KVHOSTMSG_GETCHECK in the next line is
    // the state of the box.
    EXPECT_EQ(Send(check_, KVHOSTMSG_SETCHECK, 0, 0), 0);
    EXPECT_EQ(Send(check_, KVHOSTMSG_GETCHECK, 0, 0), 0);
    EXPECT_EQ(Send(check_, KVHOSTMSG_SETCHECK, 1, 0), 0);
    EXPECT_EQ(check_->runBlock.Value, 1);
    const std::vector<std::string>& log = ryx::CallLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "RyxWriteCell(Check1,False)"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "RyxWriteCell(Check1,True)"), 1);
}

TEST_F(VisualObjectTest, ATextReadIntoASmallBufferIsCut) {
    Run();
    ASSERT_GE(Fetch(2), 0);
    EXPECT_EQ(WindowString(text1_), "plum with a rather long name");
    char small[6] = "-----";
    // Six bytes take five characters and the end mark, and the returned length leaves the end mark
    // out.
    EXPECT_EQ(GetWindowText(Window(text1_), small, sizeof small), 5);
    EXPECT_STREQ(small, "plum ");
    // The class procedure with the size in wParam, as the control adaptor sends it.
    char cell[8];
    std::memset(cell, '#', sizeof cell);
    // The size passed is 4 although the buffer has 8 bytes: "plu" and its end mark fill cell[0] to
    // cell[3]. Any write past the stated size lands on a '#' and is seen without damaging other
    // memory.
    EXPECT_EQ(Send(text1_, KVHOSTMSG_GETTEXT, 4, reinterpret_cast<intptr_t>(cell)), 0);
    EXPECT_STREQ(cell, "plu");
    EXPECT_EQ(cell[4], '#') << "nothing written past the buffer";
}

TEST_F(VisualObjectTest, SettingTheTextEmptiesTheTextProperty) {
    // This text box has no binding, so the design-time text is what it shows until a message
    // replaces it.
    Text(text2_, "Text", "typed at design time");
    Run();
    EXPECT_EQ(WindowString(text2_), "typed at design time");
    EXPECT_EQ(Send(text2_, KVHOSTMSG_SETTEXT, 0, reinterpret_cast<intptr_t>("from the run-time")), 0);
    EXPECT_EQ(WindowString(text2_), "from the run-time");
    // Null and an empty string both count as no text.
    EXPECT_TRUE(!text2_->runBlock.Text || !*text2_->runBlock.Text);
}

TEST_F(VisualObjectTest, ATextBoxWithoutBorderIsAnEditWithoutBorder) {
    // Styles are read from windows that Run creates, so both properties are set before it. text1_
    // keeps its defaults and serves as the comparison.
    Short(text2_, "Border", 0);
    Short(text2_, "ReadOnly", 1);
    Run();
    auto style = [](PrsOb* ob) { return static_cast<DWORD>(GetWindowLong(Window(ob), GWL_STYLE)); };
    EXPECT_NE(style(text1_) & WS_BORDER, 0u);
    EXPECT_EQ(style(text1_) & ES_READONLY, 0u);
    EXPECT_EQ(style(text2_) & WS_BORDER, 0u);
    EXPECT_NE(style(text2_) & ES_READONLY, 0u);
}

TEST_F(VisualObjectTest, TextBoxesDrawInTheirTextFontAndButtonsInTheirCaptionFont) {
    PrsFontValue large{};
    std::strcpy(large.FontName, "Arial");
    // The size starts at bit 7 and italic is bit 6: 12 * 128 + 64 = 1600.
    large.head.Flags = (12 << 7) | (1 << 6);  // 12 points, italic
    ASSERT_GE(PRSSETPROPERTY(text2_, 0, 0, "TextFont", 0, &large), 0);
    Run();
    auto logFont = [](PrsOb* ob) {
        LOGFONT lf{};
        // WM_GETFONT returns the font the control draws with, and GetObject copies its
        // description, so the check is on the window and not on the property.
        auto font = static_cast<HFONT>(SendMessage(Window(ob), WM_GETFONT, 0, 0));
        EXPECT_NE(GetObject(font, sizeof lf, &lf), 0) << ob->Name();
        return lf;
    };
    LOGFONT text = logFont(text1_), check = logFont(check_), own = logFont(text2_);
    EXPECT_STREQ(text.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(text.lfWeight, FW_NORMAL) << "the folder's TextFont";
    EXPECT_EQ(check.lfWeight, FW_BOLD) << "the folder's CaptionFont";
    EXPECT_STREQ(own.lfFaceName, "Arial");
    EXPECT_EQ(own.lfItalic, 1);
    // Heights of fonts given by character size are negative, so the taller font has the smaller
    // number: at 96 dots per inch 12 points are -16 and 8 points about -11.
    EXPECT_LT(own.lfHeight, text.lfHeight) << "12 points are taller than 8";
}

TEST_F(VisualObjectTest, APictureBoxFreesItsBitmapWhenReleasedOrReplaced) {
    Run();
    PrsRunBlock* rtb = &picture_->runBlock;
    Text(picture_, "FileName", "flower.bmp");
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, nullptr);
    ASSERT_NE(bitmap, 0);
    // From here on the picture box owns the bitmap; the test must not delete it.
    PrsKeepPictureBitmap(rtb, bitmap);
    EXPECT_EQ(PrsPictureBitmap(rtb), bitmap);
    Send(picture_, KVHOSTMSG_RELEASEPICTURE, 0, 0);
    EXPECT_EQ(PrsPictureBitmap(rtb), 0);
    BITMAP info{};
    // GetObject returns 0 for a handle that no longer exists, which is how the deletion is seen.
    EXPECT_EQ(GetObject(bitmap, sizeof info, &info), 0) << "deleted";
    auto* extra = static_cast<PrsPictureBoxExtra*>(rtb->extra);
    EXPECT_TRUE(!extra->FileName || !*extra->FileName);
}

TEST_F(VisualObjectTest, GridsAndCombosAreWindowsOfTheGridLibraryWhileTheyLive) {
    PrsOb* grid = Make(form1_, "Grid1", kPrsClassKVGrid);
    grid->SetLayout(PrsLayoutValue{3600, 1500, 3000, 1500});
    PrsOb* combo = Make(form1_, "Combo1", kPrsClassKVCombo);
    combo->SetLayout(PrsLayoutValue{3600, 3300, 2000, 330});
    // GetModuleHandle does not add a reference, so asking does not keep the library loaded.
    ASSERT_EQ(GetModuleHandle("kvgrd30"), 0) << "nothing holds the grid library before the form runs";
    Run();
    EXPECT_NE(GetModuleHandle("kvgrd30"), 0);
    char name[32] = {};
    GetClassName(Window(grid), name, sizeof name);
    EXPECT_STREQ(name, "ZUBCTRLKVGrid");
    // The windows answer as the grid and the combo control do.
    KVCOMBODEF definition{};
    EXPECT_NE(SendMessage(Window(combo), KVCOMBOMSG_GETDEF, 0, reinterpret_cast<LPARAM>(&definition)), 0);
    KVGRIDDEF grid50{};
    EXPECT_EQ(SendMessage(Window(grid), KVGRIDMSG_GET, KVGRIDGET_DEFINITION, reinterpret_cast<LPARAM>(&grid50)), 1);
    // Unloading destroys the grid and the combo; only then may the library go, as their window
    // procedures are in it.
    ASSERT_EQ(PRSUNLOADFORM(form1_), 0);
    EXPECT_EQ(GetModuleHandle("kvgrd30"), 0) << "freed with the last of its windows";
}

// A small 24-bit BMP file of one colour.
void WritePictureFile(const std::string& path, COLORREF colour) {
    // Eight pixels of three bytes make 24 bytes a row, a multiple of four, so the rows need no
    // padding.
    WriteFileBytes(path, kvtest::BmpFile(8, 4, [&](int, int) { return colour; }));
}

// A double click opens a dialog that takes over until it is closed. The player with its steps must
// therefore be started before DoubleClick, and its result is asked for afterwards.
class PictureLoadTest : public VisualObjectTest {
protected:
    // The event goes straight to the class procedure, so neither the mouse nor the place of the
    // picture box matters.
    void DoubleClick() {
        KVGENEVENT event{};
        Send(picture_, KVHOSTMSG_EVENTWITHACTION, static_cast<uint16_t>(KVEVENT_DBLCLICKED),
             reinterpret_cast<intptr_t>(&event));
    }
    // Mode 2 lets the user pick a file and mode 1 a resource of the project.
    void SetLoadMode(int16_t mode) { ASSERT_GE(PRSSETPROPERTY(picture_, 0, 0, "LoadMode", 0, &mode), 0); }
    // With these flags the property comes back as a memory block that the caller must free, so the
    // text is copied first. No block gives an empty string, and an error gives "<error>", which
    // cannot pass for an empty property.
    static std::string Read(PrsOb* ob, const char* name) {
        void* block = nullptr;
        if (PRSGETPROPERTY(ob, 0, 0, name, 2 | 0x400, &block, sizeof block) < 0) return "<error>";
        std::string text = block ? static_cast<const char*>(block) : "";
        if (block) KVFREEMEMORY(&block, 2410);
        return text;
    }
    static std::string Caption(HWND window) {
        char text[128] = {};
        GetWindowText(window, text, sizeof text);
        return text;
    }
    // Only the low 16 bits are kept for the comparison with a bitmap handle; 0 means no picture.
    int32_t Handle() {
        int32_t handle = 0;
        EXPECT_GE(PRSGETPROPERTY(picture_, 0, 0, "WallPaper.Handle", 0, &handle, sizeof handle), 0);
        return handle & 0xFFFF;
    }
};

TEST_F(PictureLoadTest, AFileLoadsOnADoubleClickCancelKeepsItAndClearRemovesIt) {
    Run();
    WritePictureFile(Path("red.bmp"), RGB(255, 0, 0));
    SetLoadMode(2);
    {
        kvtest::DialogPlayer player;
        player.Type(edt1, Path("red.bmp")).Click(IDOK);
        player.Start();
        DoubleClick();
        EXPECT_TRUE(player.Finish());
    }
    // The handle is kept for the rest of the test: first to show that Cancel leaves the same
    // bitmap in place, later to show that this very one was freed.
    HBITMAP loaded = PrsPictureBitmap(&picture_->runBlock);
    ASSERT_NE(loaded, 0);
    EXPECT_EQ(Handle(), loaded);
    EXPECT_EQ(Read(picture_, "FileName"), Path("red.bmp"));
    {
        kvtest::DialogPlayer player;
        player.Click(IDCANCEL);
        player.Start();
        DoubleClick();
        EXPECT_TRUE(player.Finish());
    }
    EXPECT_EQ(PrsPictureBitmap(&picture_->runBlock), loaded) << "a cancelled dialog keeps the picture";
    {
        kvtest::DialogPlayer player;
        // Pressing control 3 and then OK empties the picture box: the bitmap, the WallPaper handle
        // and the file name all go.
        player.Click(3).Click(IDOK);
        player.Start();
        DoubleClick();
        EXPECT_TRUE(player.Finish());
    }
    EXPECT_EQ(PrsPictureBitmap(&picture_->runBlock), 0);
    EXPECT_EQ(Handle(), 0);
    EXPECT_EQ(Read(picture_, "FileName"), "");
    BITMAP info{};
    EXPECT_EQ(GetObject(loaded, sizeof info, &info), 0) << "the picture's bitmap was freed";
}

TEST_F(PictureLoadTest, AResourceIsChosenInSelectResourceWhosePreviewShowsItsBitmap) {
    WritePictureFile(Path("blue.bmp"), RGB(0, 0, 255));
    int16_t type = 1;
    ASSERT_EQ(PRSSETPROPERTY(resource_, -1, 0, "ResourceType", 0, &type), 0);
    ASSERT_EQ(PRSSETPROPERTY(resource_, -1, 0, "StrVal", 2, Path("blue.bmp").c_str()), 0);
    // Loads the file into the resource now, so the dialog has a bitmap to preview.
    ASSERT_EQ(PrsLoadResourceFile(resource_), 0);
    SetLoadMode(1);
    Run();
    kvtest::DialogPlayer player;
    player
        .Do([&](HWND d) {
            EXPECT_EQ(Caption(d), "Select Resource");
            char text[64] = {};
            GetDlgItemText(d, 1019, text, sizeof text);
            EXPECT_STREQ(text, "Res1");
            // The preview is nested: window 5000 is a child of control 1010, not of the dialog.
            HWND preview = GetDlgItem(GetDlgItem(d, 1010), 5000);
            ASSERT_TRUE(IsWindow(preview));
            // Forces the pending paint now; without it the pixel could be read before the bitmap
            // is drawn.
            UpdateWindow(preview);
            RECT r{};
            GetClientRect(preview, &r);
            HDC dc = GetDC(preview);
            // The picture has one colour, so its middle is blue however the preview scales it.
            EXPECT_EQ(GetPixel(dc, r.right / 2, r.bottom / 2), RGB(0, 0, 255));
            ReleaseDC(preview, dc);
        })
        .Click(IDOK);
    player.Start();
    DoubleClick();
    EXPECT_TRUE(player.Finish());
    // The picture box takes the name of the resource, not the path of the file that the resource
    // was loaded from.
    EXPECT_EQ(Read(picture_, "WallPaper.BitmapName"), "Res1");
    EXPECT_EQ(Read(picture_, "FileName"), "Res1");
}

}  // namespace
