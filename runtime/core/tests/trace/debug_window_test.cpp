// The debug window: its frame, scroll state, painting, and the commands of its
// menu (by command id), with file dialogs answered from the queue.
#include <filesystem>

#include "trace_fixture.h"
#include "trace_record.h"
#include "win/gdi.h"
#include "win/menus.h"

namespace tracetest {
namespace {

// The window belongs to the connected application and appears with a trace line, so the tests get
// it through Open and then drive it by messages, the way its menu and scroll bars would.
class DebugWindow : public TraceTest {
protected:
    // Connects and writes one line, after which the store holds two records: the header and
    // "first". The counts and record indexes in the tests build on these two. Null comes back when
    // there is no application or no window.
    CTraceWindow* Open(int16_t level = 1) {
        app_ = Connect(level);
        KVTRACESHOW(handle_, "first", nullptr, 0);
        return app_ ? AppTraceWindow(*app_) : nullptr;
    }
    // Sizes the frame so that its client area holds `lines` whole lines.
    void SizeToLines(CTraceWindow* w, int lines) {
        RECT outer{}, client{};
        GetWindowRect(w->Frame(), &outer);
        GetClientRect(w->Frame(), &client);
        // The frame's extra height is what the outer rectangle has beyond the client area. For 20
        // lines of 16 pixels and 50 of frame, the window must be 370 high.
        int extra = (outer.bottom - outer.top) - (client.bottom - client.top);
        MoveWindow(w->Frame(), outer.left, outer.top, outer.right - outer.left, lines * w->lineHeight + extra, TRUE);
    }
    // Counts the boxes shown so far with this text, and only those with the trace's caption and
    // the stop icon. The mask takes the icon out of the style before it is compared.
    size_t BoxesWith(const std::string& text) {
        size_t n = 0;
        for (const win::ShownBox& b : win::ShownBoxes())
            if (b.text == text && b.caption == "Trace Error" && (b.style & MB_ICONMASK) == MB_ICONSTOP) ++n;
        return n;
    }
    CRtApplication* app_ = nullptr;
};

TEST_F(DebugWindow, TitleAndPlacementOnTheRightHalfOfTheScreen) {
    CTraceWindow* w = Open();
    ASSERT_NE(w, nullptr);
    char title[80];
    GetWindowText(w->Frame(), title, sizeof title);
    EXPECT_STREQ(title, "TRACETEST - Orvanta Debug Window");
    RECT rc{};
    GetWindowRect(w->Frame(), &rc);
    // The expected place is worked out from the screen at hand: at 640 x 480 the window starts at
    // 320 and is 320 wide and 480 high.
    int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(rc.left, sx / 2);
    EXPECT_EQ(rc.top, 0);
    EXPECT_EQ(rc.right - rc.left, sx / 2);
    EXPECT_EQ(rc.bottom - rc.top, sy);
    EXPECT_TRUE(IsWindowVisible(w->Frame()));
    EXPECT_FALSE(w->DumpOnErrorChecked());
    // Its icon: a white page with grey lines in a black frame.
    HICON icon = static_cast<HICON>(GetClassWord(w->Frame(), GCW_HICON));
    ASSERT_NE(icon, 0);
    // The surface starts in a colour that none of the checks expects, so every match shows a pixel
    // the icon painted, the corner at 0, 0 included.
    auto surface = std::make_shared<win::Surface>(32, 32, 0x123456);
    HDC dc = win::CreateSurfaceDC(surface);
    DrawIcon(dc, 0, 0, icon);
    DeleteDC(dc);
    EXPECT_EQ(surface->At(2, 10), 0x000000u);
    EXPECT_EQ(surface->At(10, 8), 0x808080u);
    EXPECT_EQ(surface->At(10, 9), 0xFFFFFFu);
    EXPECT_EQ(surface->At(0, 0), 0xC0C0C0u);
}

// The bar has four items: three popups, compared by title and by the ids in order, and Help, which
// is a plain command without a popup.
TEST_F(DebugWindow, MenuDebugMenuCarriesTheCommandIds) {
    CTraceWindow* w = Open();
    ASSERT_NE(w, nullptr);
    HMENU bar = GetMenu(w->Frame());
    ASSERT_NE(bar, 0);
    ASSERT_EQ(GetMenuItemCount(bar), 4);
    struct Popup {
        const char* title;
        std::vector<UINT> ids;
    } popups[] = {
        {"&File",
         {kCmdTraceNew, kCmdTraceOpen, kCmdTraceSave, kCmdTraceSaveAs, kCmdTraceStartLog, kCmdTraceStopLog,
          kCmdTraceExit}},
        {"&Edit", {kCmdTraceClearAll}},
        {"O&ptions", {kCmdTraceDumpMemory, kCmdTraceDumpOnError, kCmdTraceMemoryUsage}},
    };
    // Only the first three items are popups; Help at position 3 is checked on its own below.
    for (int p = 0; p < 3; ++p) {
        char text[32];
        GetMenuString(bar, p, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, popups[p].title);
        HMENU sub = GetSubMenu(bar, p);
        ASSERT_EQ(GetMenuItemCount(sub), static_cast<int>(popups[p].ids.size()));
        for (size_t i = 0; i < popups[p].ids.size(); ++i)
            EXPECT_EQ(GetMenuItemID(sub, static_cast<int>(i)), popups[p].ids[i]);
    }
    // A lookup by command searches the popups below the bar too, so the bar's handle is enough.
    // Stop Log starts grey.
    EXPECT_NE(GetMenuState(bar, kCmdTraceStopLog, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // Help is asked for by position. As it opens no popup, the value holds state flags only; for a
    // popup the high byte would hold its item count.
    UINT help = GetMenuState(bar, 3, MF_BYPOSITION);
    EXPECT_NE(help & MF_GRAYED, 0u);
    EXPECT_EQ(GetMenuItemID(bar, 3), kCmdTraceHelp);

    EXPECT_EQ(GetMenuState(bar, kCmdTraceDumpOnError, MF_BYCOMMAND) & MF_CHECKED, 0u);
    // One command changes two things that must agree, the check mark in the menu and the window's
    // dumpOnError.
    SendMessage(w->Frame(), WM_COMMAND, kCmdTraceDumpOnError, 0);
    EXPECT_NE(GetMenuState(bar, kCmdTraceDumpOnError, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(w->dumpOnError, 1);
}

TEST_F(DebugWindow, ModuleNameIsCutToSixteenCharacters) {
    // The name must be set before Open, because the title is made when the window is created. Of
    // its 20 letters the first 16 stay.
    win::SetTaskModuleName(GetCurrentTask(), "ABCDEFGHIJKLMNOPQRST");
    CTraceWindow* w = Open();
    ASSERT_NE(w, nullptr);
    char title[80];
    GetWindowText(w->Frame(), title, sizeof title);
    EXPECT_STREQ(title, "ABCDEFGHIJKLMNOP - Orvanta Debug Window");
}

// The last line that can be first is the record count less the visible lines plus 2: 150 - 20 + 2
// = 132. The bar itself runs from 0 to 100, so one step of it stands for 132 / 100 = 1.32 lines.
TEST_F(DebugWindow, ScrollRangesFor150RecordsOnTwentyLines) {
    CTraceWindow* w = Open();
    ASSERT_NE(w, nullptr);
    SizeToLines(w, 20);
    EXPECT_EQ(w->clientHeight / w->lineHeight, 20);
    // The count ends the loop, not the index, since Open has already written records.
    for (int i = 0; w->recordCount < 150; ++i) KVTRACESHOW(handle_, "line", nullptr, 0);
    EXPECT_EQ(w->verticalMax, 132);
    EXPECT_DOUBLE_EQ(w->verticalScale, 1.32);
    DWORD style = static_cast<DWORD>(GetWindowLong(w->Frame(), GWL_STYLE));
    EXPECT_NE(style & WS_VSCROLL, 0u);
    int lo = -1, hi = -1;
    GetScrollRange(w->Frame(), SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);

    SendMessage(w->Frame(), WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(w->firstLine, 132);
    EXPECT_EQ(GetScrollPos(w->Frame(), SB_VERT), 100);
    // The window is at its last position, so a further line down changes nothing; line up at the
    // top is held in the same way below.
    SendMessage(w->Frame(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(w->firstLine, 132);
    // A page is the 20 visible lines: 132 - 20 = 112.
    SendMessage(w->Frame(), WM_VSCROLL, SB_PAGEUP, 0);
    EXPECT_EQ(w->firstLine, 112);
    // The thumb's position is a step of the bar and is scaled back to lines: 50 * 1.32 = 66.
    SendMessage(w->Frame(), WM_VSCROLL, SB_THUMBPOSITION, 50);
    EXPECT_EQ(w->firstLine, 66);
    SendMessage(w->Frame(), WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(w->firstLine, 0);
    SendMessage(w->Frame(), WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(w->firstLine, 0);

    // Clear All forgets every line and resets the bar.
    SendMessage(w->Frame(), WM_COMMAND, kCmdTraceClearAll, 0);
    EXPECT_EQ(w->recordCount, 0);
    EXPECT_EQ(w->lineNumber, 0);
    EXPECT_EQ(w->verticalMax, 0);
    // An upper end of 0 leaves the bar no range.
    GetScrollRange(w->Frame(), SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, 0);
}

// A line counts as 102 characters wide, and the window can scroll by what does not fit: with 40
// characters visible that is 62. A window wider than the line has nothing to scroll and gets 0,
// not a negative number.
TEST_F(DebugWindow, HorizontalScrollingStaysWithinTheLine) {
    CTraceWindow* w = Open();
    ASSERT_NE(w, nullptr);
    RECT outer{};
    GetWindowRect(w->Frame(), &outer);
    // The window is made narrower than a line first, so that there is a range to move in.
    MoveWindow(w->Frame(), outer.left, outer.top, 40 * w->charWidth + 40, outer.bottom - outer.top, TRUE);
    int16_t expectedMax = static_cast<int16_t>(std::max(0, 102 - w->clientWidth / w->charWidth));
    EXPECT_EQ(w->horizontalMax, expectedMax);
    // The vertical names are used for the horizontal bar; SB_BOTTOM and SB_TOP have the same
    // values as SB_RIGHT and SB_LEFT.
    SendMessage(w->Frame(), WM_HSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(w->horizontalPos, expectedMax);
    SendMessage(w->Frame(), WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(w->horizontalPos, expectedMax);
    // The thumb's position is taken as a character position directly, without the scale the
    // vertical bar uses.
    SendMessage(w->Frame(), WM_HSCROLL, SB_THUMBTRACK, 3);
    EXPECT_EQ(w->horizontalPos, 3);
    SendMessage(w->Frame(), WM_HSCROLL, SB_TOP, 0);
    EXPECT_EQ(w->horizontalPos, 0);
}

// The colour of a first piece depends on its text: red for the line with "Error", blue for the
// plain one. The 80 characters do not fit into one record, so the last record of that case is a
// continuation and shows grey.
TEST_F(DebugWindow, FirstPiecesPaintBlueOrRedAndContinuationsGrey) {
    struct Case {
        std::string text;
        uint32_t colour;  // a pixel colour that must appear in the line's band
    } cases[] = {
        {"Error in step", 0xFF0000},
        {"all is well", 0x0000FF},
        {std::string(80, 'x'), 0x808080},  // the continuation's arrows
    };
    for (const Case& c : cases) {
        // Each case opens a window of its own, and the KVDISCONNECT at the end of the loop takes
        // it away again.
        CTraceWindow* w = Open();
        ASSERT_NE(w, nullptr);
        KVTRACESHOW(handle_, c.text.c_str(), nullptr, 0);
        // Lines are drawn at WM_PAINT, so without this the band would still be empty when it is
        // read.
        win::test::PumpUntilIdle();
        RECT client{};
        GetClientRect(w->Frame(), &client);
        HDC dc = GetDC(w->Frame());
        // The newest record is the one to look at. For the long text this is its continuation, not
        // its first piece.
        int32_t record = w->recordCount - 1;
        // The record's band is counted from the first visible line: record 30 with firstLine 20
        // starts ten line heights down.
        int top = static_cast<int>((record - w->firstLine) * w->lineHeight);
        bool seen = false;
        for (int y = top; y < top + w->lineHeight && !seen; ++y)
            for (int x = 0; x < client.right && !seen; ++x)
                if (win::PixelFromColor(GetPixel(dc, x, y)) == c.colour) seen = true;
        ReleaseDC(w->Frame(), dc);
        EXPECT_TRUE(seen) << c.text;
        KVDISCONNECT(handle_);
    }
}

// Whether a pixel of `colour` lies in the band of record `record`.
bool BandShows(CTraceWindow* w, int32_t record, uint32_t colour) {
    // Reads the pixels already in the window and causes no paint, so it can show that a line is
    // stored but not yet drawn. The record has to be in the visible part, or its band lies outside
    // the client area.
    RECT client{};
    GetClientRect(w->Frame(), &client);
    HDC dc = GetDC(w->Frame());
    int top = static_cast<int>((record - w->firstLine) * w->lineHeight);
    bool seen = false;
    for (int y = top; y < top + w->lineHeight && !seen; ++y)
        for (int x = 0; x < client.right && !seen; ++x)
            if (win::PixelFromColor(GetPixel(dc, x, y)) == colour) seen = true;
    ReleaseDC(w->Frame(), dc);
    return seen;
}

// Lines are painted at WM_PAINT only, and not at all while no display shows
// the window; showing it again paints what came meanwhile.
TEST_F(DebugWindow, LinesArePaintedWhenAPaintIsDueAndNotWhileUnseen) {
    CTraceWindow* w = Open();
    ASSERT_NE(w, nullptr);
    win::test::PumpUntilIdle();
    // The test depends on this: with no display connected the window counts as unseen although it
    // is not hidden.
    ASSERT_FALSE(win::DisplayConnected());
    // The first page fills and the scroll bar appears (the client area shrinks once).
    for (int i = 0; i < 200; ++i) KVTRACESHOW(handle_, ("line " + std::to_string(i)).c_str(), nullptr, 0);
    // The paint left over from the first page and the new scroll bar is done here, so that the
    // check below sees only what the next lines cause.
    win::test::PumpUntilIdle();
    for (int i = 0; i < 100; ++i) KVTRACESHOW(handle_, ("more " + std::to_string(i)).c_str(), nullptr, 0);
    // The header, "first", 200 lines and 100 more make 302: records are stored even when nothing
    // is painted.
    EXPECT_EQ(w->recordCount, 302);
    RECT dirty{};
    EXPECT_FALSE(GetUpdateRect(w->Frame(), &dirty, FALSE)) << "nothing marked for painting";
    KVTRACESHOW(handle_, "Error at the end", nullptr, 0);
    int32_t last = w->recordCount - 1;
    EXPECT_FALSE(BandShows(w, last, 0xFF0000));
    // Hiding and showing makes a paint due for the window, which the trace lines alone did not do.
    ShowWindow(w->Frame(), SW_HIDE);
    ShowWindow(w->Frame(), SW_SHOWNORMAL);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(BandShows(w, last, 0xFF0000)) << "shown again, the window paints the lines written meanwhile";
    EXPECT_FALSE(GetUpdateRect(w->Frame(), &dirty, FALSE));
}

// The store keeps at most 32,000 records; later lines are dropped.
TEST_F(DebugWindow, TheStoreKeepsAtMost32000Records) {
    CTraceWindow* w = Open();
    ASSERT_NE(w, nullptr);
    // Open has used two records, so of these lines the last twelve find the store full. Each is
    // short enough for one record.
    for (int i = 0; i < kTraceMaxRecords + 10; ++i) KVTRACESHOW(handle_, "x", nullptr, 0);
    EXPECT_EQ(w->recordCount, kTraceMaxRecords);
    // Records have a fixed size, so the length of the file shows that the dropped lines were not
    // written either.
    EXPECT_EQ(std::filesystem::file_size(w->Store().Path()),
              static_cast<uintmax_t>(kTraceMaxRecords) * kTraceRecordSize);
}

TEST_F(DebugWindow, SaveAsWritesTheStoreAndOpenLoadsItBack) {
    CTraceWindow* w = Open();
    ASSERT_NE(w, nullptr);
    // A text of 100 characters is split over several records, so the saved file has continuations
    // in it too.
    KVTRACESHOW(handle_, std::string(100, 'q').c_str(), "second", 0);
    std::string saved = (tmp() / "saved").string();
    // The answer must be queued before the command is sent, since SendMessage returns only when
    // the dialog is over.
    win::QueueAnswer(IDOK, saved);
    SendMessage(w->Frame(), WM_COMMAND, kCmdTraceSaveAs, 0);
    // The dialog adds the default extension.
    std::string bytes = kvtest::ReadFile(saved + ".log");
    // The saved file is compared with the store up to the record count only, not with what may lie
    // behind it.
    EXPECT_EQ(bytes, kvtest::ReadFile(w->Store().Path()).substr(0, w->recordCount * kTraceRecordSize));
    EXPECT_EQ(bytes.size(), static_cast<size_t>(w->recordCount) * kTraceRecordSize);
    // Saving over it again asks first.
    auto prompts = [] {
        size_t n = 0;
        for (const win::ShownBox& b : win::ShownBoxes()) n += b.kind == "MessageBox";
        return n;
    };
    size_t before = prompts();
    // The name now carries the extension and the file exists, so exactly one question is expected.
    win::QueueAnswer(IDOK, saved + ".log");
    SendMessage(w->Frame(), WM_COMMAND, kCmdTraceSaveAs, 0);
    EXPECT_EQ(prompts(), before + 1);

    // A file of 40 records, 30 of them first pieces, with a length field that
    // would run past the record.
    std::string file;
    // Every fourth record is a continuation, marked "000": 10 of 40, which leaves 30 first pieces
    // marked "002".
    for (int i = 0; i < 40; ++i) file += Record(i % 4 == 3 ? "000" : "002", i, "text " + std::to_string(i));
    // Characters 4 to 6 are the length field, after "002:". A length of 999 is far more than the
    // 100 bytes of a record.
    file.replace(4, 3, "999");
    std::string path = (tmp() / "forty.log").string();
    kvtest::WriteFile(path, file);
    win::QueueAnswer(IDOK, path);
    SendMessage(w->Frame(), WM_COMMAND, kCmdTraceOpen, 0);
    EXPECT_EQ(w->recordCount, 40);
    // Only first pieces count as lines, so 40 records give the line number 30.
    EXPECT_EQ(w->lineNumber, 30);
    EXPECT_STREQ(w->fileName.c_str(), path.c_str());
    std::string store = kvtest::ReadFile(w->Store().Path());
    // The 39 records after the first are taken over byte for byte.
    EXPECT_EQ(store.substr(100, 3900), file.substr(100, 3900));
    // The capped record keeps its CR LF and nothing of the next record.
    EXPECT_EQ(store.substr(98, 2), "\r\n");
    // The length field itself is kept as it was read; the limit applies to the text that goes with
    // it.
    EXPECT_EQ(store.substr(0, 8), "002:999:");
    // Runs a due paint with the loaded records in place, among them the one with the length of
    // 999.
    win::test::PumpUntilIdle();

    KVTRACESHOW(handle_, "after", nullptr, 0);
    TraceLineRecord last;
    // Indexes start at 0, so record 40 is the one just added. Its line number goes on from the 30
    // loaded lines, not from the 40 records.
    ASSERT_TRUE(w->Store().Read(40, &last));
    // The field is six digits without a closing zero, so its length is given.
    EXPECT_EQ(std::string(last.lineNumber, 6), "000031");
}

// Both dialogs are shown and then cancelled; the records stay, and no window of another kind
// follows the save dialog.
TEST_F(DebugWindow, CancelledDialogsChangeNothing) {
    CTraceWindow* w = Open();
    ASSERT_NE(w, nullptr);
    int32_t count = w->recordCount;
    win::QueueAnswer(IDCANCEL);
    SendMessage(w->Frame(), WM_COMMAND, kCmdTraceOpen, 0);
    win::QueueAnswer(IDCANCEL);
    SendMessage(w->Frame(), WM_COMMAND, kCmdTraceSaveAs, 0);
    EXPECT_EQ(w->recordCount, count);
    ASSERT_GE(win::ShownBoxes().size(), 2u);
    EXPECT_EQ(win::ShownBoxes().back().kind, "GetSaveFileName");
}

// Open and SaveAs are called directly with a path, which leaves the dialogs out. A failure comes
// back as a code and is also shown in one box.
TEST_F(DebugWindow, FileFailuresShowTraceErrorBoxes) {
    CTraceWindow* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Open((tmp() / "missing.log").string().c_str()), kTraceErrOpen);
    EXPECT_EQ(BoxesWith("Open eile failed"), 1u);
    // The folder in this path does not exist, and it is not created on the way.
    EXPECT_EQ(w->SaveAs((tmp() / "no/dir/x.log").string().c_str()), kTraceErrCreate);
    EXPECT_EQ(BoxesWith("Create file failed"), 1u);
    EXPECT_EQ(w->SaveAs((tmp() / "ok.log").string().c_str()), 0);
    // The two methods report success differently: SaveAs with 0, Open with 1.
    EXPECT_EQ(w->Open((tmp() / "ok.log").string().c_str()), 1);
}

// Exit takes away the window and its temporary file but not the connection, so the same handle can
// go on tracing. The pointer in `w` is not used after the command.
TEST_F(DebugWindow, ExitClosesTheWindowAndTheNextLineOpensANewOne) {
    CTraceWindow* w = Open();
    ASSERT_NE(w, nullptr);
    HWND first = w->Frame();
    SendMessage(first, WM_COMMAND, kCmdTraceExit, 0);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(AppTraceWindow(*app_), nullptr);
    EXPECT_TRUE(TempFiles("trc").empty());

    KVTRACESHOW(handle_, "again", nullptr, 0);
    CTraceWindow* second = AppTraceWindow(*app_);
    ASSERT_NE(second, nullptr);
    char title[80];
    GetWindowText(second->Frame(), title, sizeof title);
    EXPECT_STREQ(title, "TRACETEST - Orvanta Debug Window");
    // The new window starts a new store: a header and one line, with nothing from the window
    // before.
    auto records = StoreRecords(app_);
    ASSERT_EQ(records.size(), 2u);
    // The text follows a prefix of 15 characters: type and length with their colons, then six
    // digits and a hyphen.
    EXPECT_EQ(records[0].substr(15, 18), "Orvanta ZUB   --- ");
    // The numbering starts again at 1.
    EXPECT_EQ(records[1].substr(0, 15), "002:016:000001-");
}

// Records 0 and 1 come from Open, so the dump begins at record 2 with its title, and its text goes
// on in a continuation.
TEST_F(DebugWindow, DumpMemoryAndMemoryUsageWriteToTheTrace) {
    CTraceWindow* w = Open();
    ASSERT_NE(w, nullptr);
    SendMessage(w->Frame(), WM_COMMAND, kCmdTraceDumpMemory, 0);
    auto records = StoreRecords(app_);
    // Guards the indexes 2 and 3 used below.
    ASSERT_GT(records.size(), 3u);
    EXPECT_NE(records[2].find("Memory Dump..."), std::string::npos);
    EXPECT_EQ(records[3].substr(0, 3), "000");
    int32_t count = w->recordCount;
    SendMessage(w->Frame(), WM_COMMAND, kCmdTraceMemoryUsage, 0);
    EXPECT_GT(w->recordCount, count);
    // Commands without an action change nothing.
    count = w->recordCount;
    // These commands must leave both the records and the window alone.
    for (UINT id : {kCmdTraceSave, kCmdTraceStartLog, kCmdTraceStopLog, kCmdTraceHelp})
        SendMessage(w->Frame(), WM_COMMAND, id, 0);
    EXPECT_EQ(w->recordCount, count);
    EXPECT_TRUE(IsWindow(w->Frame()));
}

}  // namespace
}  // namespace tracetest
