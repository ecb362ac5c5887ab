// The debug window: its frame, painting from the line store, scrolling, and the
// commands of its menu.
#include "debug_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "application.h"
#include "debug_window_ui.h"
#include "guarded_memory.h"
#include "kv/ascii.h"
#include "kvcommon/named_timers.h"
#include "lib_module.h"
#include "trace_record.h"
#include "trace_writer.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/menus.h"
#include "win/pictures.h"
#include "win/user.h"

namespace {

constexpr const char kTraceWindowClass[] = "KvTraceWindow";
constexpr const char kMemoryDumpText[] = "Memory Dump...";
constexpr const char kContinuedBefore[] = "-->";
constexpr const char kContinuedAfter[] = "<--";
// Up to this many scroll positions, one step of the vertical bar is one line. Beyond it,
// verticalScale lets the bar keep a range of about 100 steps.
constexpr int32_t kVerticalScaleLimit = 100;
constexpr int kBandLines = 2;
constexpr int kBandColumns = 100;
// A horizontal page is this share of the visible columns: 80 columns give a page of 32.
constexpr int kHorizontalPagePercent = 40;
// The search begins after the first column and ends at column 6, because the text follows a number
// of seconds and a colon: in "0:ERROR in step" the word starts at 2.
constexpr size_t kErrorSearchFirst = 1;
constexpr size_t kErrorSearchLast = 6;

// WindowProc is static and receives only a handle; this map leads it back to the object. An entry
// lives from the window's first message to WM_NCDESTROY.
std::map<HWND, CTraceWindow*>& Windows() {
    static std::map<HWND, CTraceWindow*> windows;
    return windows;
}

// The window being created, until its first message names its handle.
CTraceWindow* gCreating = nullptr;

// The trace window's icon: a white page with grey lines in a black frame.
const char* const kTraceIcon[] = {
    "++#++++++++++++++++++++++++++#++", "################################", "++#..........................#++",
    "++#..........................#++", "++#...--------------------...#++", "++#..........................#++",
    "++#..........................#++", "++#..........................#++", "++#...--------------------...#++",
    "++#..........................#++", "++#..........................#++", "++#..........................#++",
    "++#...--------------------...#++", "++#..........................#++", "++#..........................#++",
    "++#..........................#++", "++#...--------------------...#++", "++#..........................#++",
    "++#..........................#++", "++#..........................#++", "++#...--------------------...#++",
    "++#..........................#++", "++#..........................#++", "++#..........................#++",
    "++#...--------------------...#++", "++#..........................#++", "++#..........................#++",
    "++#..........................#++", "++#...--------------------...#++", "++#..........................#++",
    "################################", "++#++++++++++++++++++++++++++#++",
};

// Only the icon picture is registered here, once per process. Create registers the window class
// itself, and its LoadIcon call needs the picture to be there already.
void RegisterTraceClass() {
    static bool registered = false;
    if (registered) return;
    HINSTANCE instance = LibModuleInstance();
    win::RegisterIconPicture(instance, MAKEINTRESOURCE(kTraceIconId), kTraceIcon);
    registered = true;
}

// The thumb position travels in the low word of lParam; the cast to 16 bits keeps its sign.
int16_t Thumb(LPARAM lParam) { return static_cast<int16_t>(LOWORD(static_cast<uint32_t>(lParam))); }

// How far a scroll-bar request moves from `pos`: a line, a page, to the thumb's
// place `thumbPos`, or to either end (0 and `max`).
int32_t ScrollDelta(WPARAM code, int32_t page, int32_t thumbPos, int32_t pos, int32_t max) {
    switch (code) {
    case SB_LINEUP:
        return -1;
    case SB_LINEDOWN:
        return 1;
    case SB_PAGEUP:
        return -page;
    case SB_PAGEDOWN:
        return page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        return thumbPos - pos;
    case SB_TOP:
        return -pos;
    case SB_BOTTOM:
        return max - pos;
    default:
        return 0;
    }
}

}  // namespace

// Null as long as the application has no trace window object. The cast is unchecked, so
// traceWindow must hold nothing but a CTraceWindow.
CTraceWindow* AppTraceWindow(CRtApplication& app) { return static_cast<CTraceWindow*>(app.traceWindow.get()); }

// The line store is created with the object, before any frame exists. If that fails, a message box
// tells the user, storeOk_ stays false and the object lives on.
CTraceWindow::CTraceWindow(CRtApplication& app) : app_(app) {
    storeOk_ = store_.Create();
    if (!storeOk_) Error(kTraceCreateStoreFailed);
}

CTraceWindow::~CTraceWindow() {
    if (frame_) {
        // DestroyWindow runs the WM_DESTROY and WM_NCDESTROY handlers before it returns, and the
        // latter sets frame_ to 0. It comes first so that those handlers still find the members
        // alive.
        HWND frame = frame_;
        DestroyWindow(frame);
    }
    Windows().erase(frame_);
    frame_ = 0;
    TextBufFree(&fileName);
}

void CTraceWindow::Error(const char* text) const { MessageBox(frame_, text, kTraceErrorCaption, MB_OK | MB_ICONSTOP); }

// The tick in the menu is the truth once a menu exists; checked_ answers only before that.
bool CTraceWindow::DumpOnErrorChecked() const {
    return menu_ ? DebugMenuIsChecked(menu_, kCmdTraceDumpOnError) : checked_;
}

// Opens the frame on the right half of the screen: on a width of 1024 it starts at 512 and is 512
// wide. Returns 0 if a frame is already open or if registering the class or creating the window
// fails.
HWND CTraceWindow::Create(const char* moduleName) {
    if (frame_) return 0;
    RegisterTraceClass();
    HINSTANCE instance = LibModuleInstance();
    WNDCLASS wc{};
    // The class outlives a closed trace window, so a second window finds it here and must not
    // register it again.
    if (!GetClassInfo(instance, kTraceWindowClass, &wc)) {
        wc = WNDCLASS{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = &CTraceWindow::WindowProc;
        wc.hInstance = instance;
        wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(kTraceIconId));
        wc.hCursor = 0;
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = kTraceWindowClass;
        if (!RegisterClass(&wc)) return 0;
    }
    std::string title(moduleName ? moduleName : "");
    if (title.size() > kTraceTitleModuleMax) title.resize(kTraceTitleModuleMax);
    title += kTraceTitleSuffix;
    int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    menu_ = DebugMenuCreate();
    // CreateWindow sends messages before it returns a handle. WindowProc uses gCreating to bind
    // the first of them to this object; clearing it afterwards keeps messages for unknown handles
    // from being bound to it.
    gCreating = this;
    HWND frame = CreateWindow(kTraceWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL,
                              screenWidth / 2, 0, screenWidth / 2, screenHeight, 0, menu_, instance, this);
    gCreating = nullptr;
    if (!frame) return 0;
    frame_ = frame;
    firstLine = 0;
    verticalMax = 0;
    verticalScale = 1.0;
    horizontalPos = 0;
    SetScrollRange(frame_, SB_VERT, 0, 0, FALSE);
    SetScrollPos(frame_, SB_VERT, 0, FALSE);
    dumpOnError = 0;
    checked_ = false;
    DebugMenuSetCheck(menu_, kCmdTraceDumpOnError, false);
    ShowWindow(frame_, SW_SHOWNORMAL);
    return frame_;
}

LRESULT CTraceWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = Windows().find(hwnd);
    CTraceWindow* self = it != Windows().end() ? it->second : nullptr;
    // The first message during creation stores the handle in both directions, so that WM_CREATE
    // can already use frame_.
    if (!self && gCreating) {
        self = gCreating;
        self->frame_ = hwnd;
        Windows()[hwnd] = self;
    }
    if (!self) return DefWindowProc(hwnd, msg, wParam, lParam);
    return self->Handle(msg, wParam, lParam);
}

LRESULT CTraceWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = frame_;
    // The menu bar first, as every frame window does.
    if (LRESULT result = 0; msg != WM_NCDESTROY && win::DefMenuBarProc(hwnd, msg, wParam, lParam, &result))
        return result;
    switch (msg) {
    case WM_CREATE:
        OnCreate();
        return 0;
    case WM_SIZE:
        // A minimized window keeps its last size and scroll positions.
        if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED)
            OnSize(static_cast<int16_t>(LOWORD(static_cast<uint32_t>(lParam))),
                   static_cast<int16_t>(HIWORD(static_cast<uint32_t>(lParam))));
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_SHOWWINDOW:
        // Lines written while hidden were not marked for painting.
        if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_VSCROLL:
        OnVScroll(wParam, Thumb(lParam));
        return 0;
    case WM_HSCROLL:
        OnHScroll(wParam, Thumb(lParam));
        return 0;
    case WM_COMMAND:
        OnCommand(wParam);
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_NCDESTROY: {
        // The default handling runs while the handle is still bound. The reset at the end deletes
        // this object, so from there on only the local result may be used; frame_ is already 0,
        // which keeps the destructor from destroying the frame again.
        LRESULT result = DefWindowProc(hwnd, msg, wParam, lParam);
        Windows().erase(hwnd);
        frame_ = 0;
        // Closed by its own Exit command: the window object goes with its frame,
        // and the application's next trace line opens a new one.
        if (app_.traceWindow.get() == this) app_.traceWindow.reset();
        return result;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Measures the same font OnPaint draws with; a change of font must be made in both. Width and
// height are kept at 1 or more because the scroll and paint code divides by them.
void CTraceWindow::OnCreate() {
    HDC dc = GetDC(frame_);
    HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(frame_, dc);
    charWidth = std::max<int16_t>(1, tm.tmAveCharWidth);
    lineHeight = std::max<int16_t>(1, static_cast<int16_t>(tm.tmHeight + tm.tmExternalLeading));
    firstLine = 0;
    horizontalPos = 0;
}

void CTraceWindow::OnDestroy() {
    // Nothing to release here: the store stays until the object goes.
}

// Rounds down: 330 pixels at 16 per line are 20 whole lines, and the cut one at the bottom does
// not count. It can be 0 for a very low window, so callers that need a page take at least 1.
int32_t CTraceWindow::WholeLines() const { return clientHeight / lineHeight; }

void CTraceWindow::Recompute() {
    // The extra 2 lets the view scroll until two empty rows follow the last record. With 228
    // records and 30 whole lines the maximum is 200, which makes the scale 2.0.
    verticalMax = std::max<int32_t>(0, recordCount + 2 - WholeLines());
    verticalScale = verticalMax <= kVerticalScaleLimit ? 1.0 : static_cast<double>(verticalMax) / kVerticalScaleLimit;
    horizontalMax = static_cast<int16_t>(std::max(0, kTraceColumns - clientWidth / charWidth));
}

void CTraceWindow::UpdateVerticalBar(bool redraw) {
    SetScrollRange(frame_, SB_VERT, 0, static_cast<int>(verticalMax / verticalScale), FALSE);
    SetScrollPos(frame_, SB_VERT, static_cast<int>(firstLine / verticalScale), redraw ? TRUE : FALSE);
}

void CTraceWindow::OnSize(int16_t width, int16_t height) {
    clientWidth = width;
    clientHeight = height;
    Recompute();
    // A taller or wider client area lowers the maxima, so both positions are pulled back before
    // the bars are set.
    firstLine = std::min(firstLine, verticalMax);
    horizontalPos = std::min(horizontalPos, horizontalMax);
    UpdateVerticalBar();
    SetScrollRange(frame_, SB_HORZ, 0, horizontalMax, FALSE);
    SetScrollPos(frame_, SB_HORZ, horizontalPos, TRUE);
}

void CTraceWindow::OnPaint() {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(frame_, &ps);
    if (!dc) return;
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    COLORREF oldText = GetTextColor(dc), oldBack = GetBkColor(dc);
    COLORREF windowText = GetSysColor(COLOR_WINDOWTEXT), windowBack = GetSysColor(COLOR_WINDOW);
    // The start rounds down and the exclusive end rounds up, so rows cut by the paint rectangle
    // are drawn too. With 16 pixels per line, a rectangle from 20 to 50 covers rows 1 to 3.
    int32_t first = firstLine + ps.rcPaint.top / lineHeight;
    int32_t last = firstLine + (ps.rcPaint.bottom + lineHeight - 1) / lineHeight;
    // At position 0 the text starts one character in from the edge; each step to the right moves
    // it one character to the left.
    int x = charWidth * (1 - horizontalPos);
    for (int32_t n = first; n < last && n < recordCount; ++n) {
        TraceLineRecord record;
        if (!store_.Read(n, &record)) {
            Error(kTraceReadFailed);
            // Leaving the loop avoids a message box for every further row, and the code below
            // still restores the colours and ends the paint.
            break;
        }
        TraceRecordView view = TraceRecordRead(record);
        size_t shown = std::min(view.bodyLength, kTraceShownMax);
        int y = static_cast<int>((n - firstLine) * lineHeight);
        bool inverse = (view.mark & kTraceMarkInverse) != 0;
        COLORREF back = inverse ? windowText : windowBack;
        if (view.mark & kTraceMarkFirst) {
            const char* text = record.text;
            // The record's body starts with the line number and dash; they are taken off so that
            // the error search stays inside the text.
            size_t textSize = shown > kTraceLengthExtra - 1 ? shown - (kTraceLengthExtra - 1) : 0;
            bool error = false;
            for (size_t at = kErrorSearchFirst; at <= kErrorSearchLast && at < textSize; ++at)
                if (kv::StartsWithNoCase(std::string_view(text + at, textSize - at), "Error")) error = true;
            COLORREF color = error ? kTraceRed : kTraceBlue;
            SetTextColor(dc, inverse ? back : color);
            // An inverse line swaps its red or blue with the background: the colour fills behind
            // the text.
            SetBkColor(dc, inverse ? color : back);
            TextOut(dc, x, y, view.body, static_cast<int>(shown));
        } else {
            // The text without its line number and dash.
            size_t skip = offsetof(TraceLineRecord, text) - kTraceBodyOffset;
            const char* text = view.body + std::min(skip, shown);
            int count = static_cast<int>(shown - std::min(skip, shown));
            SetBkColor(dc, back);
            SetTextColor(dc, kTraceGrey);
            TextOut(dc, x, y, kContinuedBefore, 3);
            // The text starts where the arrow ends. The font is proportional, so the width has to
            // be measured rather than counted in characters.
            int at = x + LOWORD(GetTextExtent(dc, kContinuedBefore, 3));
            SetTextColor(dc, inverse ? windowBack : windowText);
            TextOut(dc, at, y, text, count);
            at += LOWORD(GetTextExtent(dc, text, count));
            SetTextColor(dc, kTraceGrey);
            TextOut(dc, at, y, kContinuedAfter, 3);
        }
    }
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    SelectObject(dc, oldFont);
    EndPaint(frame_, &ps);
}

void CTraceWindow::OnVScroll(WPARAM code, int16_t thumb) {
    int32_t page = std::max<int32_t>(1, WholeLines());
    int32_t delta =
        ScrollDelta(code, page, static_cast<int32_t>(std::lround(thumb * verticalScale)), firstLine, verticalMax);
    int32_t target = std::clamp(firstLine + delta, int32_t{0}, verticalMax);
    delta = target - firstLine;
    if (delta == 0) return;
    // The row cut by the bottom edge shows only part of its text, and scrolling would carry that
    // part into full view. Marking the strip makes it paint anew: with 330 pixels and 16 per line
    // it runs from 320 to 330.
    if (clientHeight % lineHeight != 0) {
        RECT partial{0, static_cast<int16_t>(WholeLines() * lineHeight), clientWidth, clientHeight};
        InvalidateRect(frame_, &partial, TRUE);
    }
    // Set before the update below, because OnPaint works out its records from firstLine.
    firstLine = target;
    // A move of more than the window's height leaves no pixels worth keeping, so everything is
    // repainted.
    if (std::abs(delta) * lineHeight <= clientHeight) {
        ScrollWindow(frame_, 0, static_cast<int>(-delta * lineHeight), nullptr, nullptr);
    } else {
        InvalidateRect(frame_, nullptr, TRUE);
    }
    Recompute();
    UpdateVerticalBar();
    UpdateWindow(frame_);
}

void CTraceWindow::OnHScroll(WPARAM code, int16_t thumb) {
    int page = std::max(1, clientWidth / charWidth * kHorizontalPagePercent / 100);
    int delta = ScrollDelta(code, page, thumb, horizontalPos, horizontalMax);
    int target = std::clamp(horizontalPos + delta, 0, static_cast<int>(horizontalMax));
    delta = target - horizontalPos;
    if (delta == 0) return;
    ScrollWindow(frame_, -delta * charWidth, 0, nullptr, nullptr);
    // The new position must be in place before UpdateWindow paints the uncovered strip.
    horizontalPos = static_cast<int16_t>(target);
    SetScrollPos(frame_, SB_HORZ, horizontalPos, TRUE);
    UpdateWindow(frame_);
}

// A new record is only marked for painting; the paint comes with WM_PAINT,
// so a burst of lines costs one paint of what changed. While the window is
// hidden, or no display shows it, nothing is marked at all: showing the window
// again paints it whole.
void CTraceWindow::ShowLine(int32_t index) {
    if (!frame_) return;
    bool showing = IsWindowVisible(frame_) && win::DisplayConnected();
    int32_t before = verticalMax;
    Recompute();
    int32_t page = std::max<int32_t>(1, WholeLines());
    // The view stays put while the record lies above its last whole row. An index above the view
    // does not scroll back either; its band is cut off at the top edge and may be empty.
    if (index < firstLine + page - 1) {
        if (verticalMax != before) UpdateVerticalBar(showing);
        if (!showing) return;
        int top = static_cast<int>((index - firstLine) * lineHeight);
        RECT band{0, static_cast<int16_t>(std::max(0, top)), static_cast<int16_t>(kBandColumns * charWidth),
                  static_cast<int16_t>(std::max(0, top + kBandLines * lineHeight))};
        InvalidateRect(frame_, &band, TRUE);
        return;
    }
    firstLine = std::clamp(index - page / 2, int32_t{0}, verticalMax);
    UpdateVerticalBar(showing);
    if (showing) InvalidateRect(frame_, nullptr, TRUE);
}

// The store itself is not touched. Painting and saving stop at recordCount, so setting it to 0
// puts the old records out of reach.
void CTraceWindow::ClearAll() {
    lineNumber = 0;
    recordCount = 0;
    firstLine = 0;
    verticalMax = 0;
    verticalScale = 1.0;
    SetScrollRange(frame_, SB_VERT, 0, 0, FALSE);
    SetScrollPos(frame_, SB_VERT, 0, TRUE);
    InvalidateRect(frame_, nullptr, TRUE);
    UpdateWindow(frame_);
}

// Replaces the shown lines with those of a file and returns 1, or an error code. A file that
// cannot be opened leaves the present lines as they are. A read failure midway keeps the records
// read so far but does not take over the file name.
int16_t CTraceWindow::Open(const char* path) {
    HFILE file = path ? _lopen(path, OF_READ) : HFILE_ERROR;
    if (file == HFILE_ERROR) {
        Error(kTraceOpenFailed);
        return kTraceErrOpen;
    }
    lineNumber = 0;
    recordCount = 0;
    LONG size = _llseek(file, 0, 2);
    // Whole records only: with 100 bytes to a record, a file of 250 bytes gives 2 and its tail is
    // ignored.
    int32_t records = size > 0 ? static_cast<int32_t>(size / static_cast<LONG>(kTraceRecordSize)) : 0;
    int16_t result = 1;
    int32_t n = 0;
    for (; n < records; ++n) {
        TraceLineRecord in, out;
        if (!TraceFileRead(file, n, &in)) {
            Error(kTraceReadFailed);
            result = kTraceErrRead;
            break;
        }
        TraceRecordRebuild(in, &out);
        store_.Write(n, out);
        // Continuation pieces share the number of their first piece, so only first pieces advance
        // lineNumber.
        if (TraceRecordRead(out).mark == kTraceMarkFirst) ++lineNumber;
    }
    _lclose(file);
    recordCount = n;
    if (result > 0) TextBufSet(&fileName, path);
    firstLine = 0;
    Recompute();
    UpdateVerticalBar();
    InvalidateRect(frame_, nullptr, TRUE);
    UpdateWindow(frame_);
    return result;
}

// Returns 0 on success, unlike Open, which returns 1. An existing file is emptied at once, so a
// failure midway leaves just the records written up to then.
int16_t CTraceWindow::SaveAs(const char* path) {
    HFILE file = path ? _lcreat(path, 0) : HFILE_ERROR;
    if (file == HFILE_ERROR) {
        Error(kTraceCreateFileFailed);
        return kTraceErrCreate;
    }
    int16_t result = 0;
    for (int32_t n = 0; n < recordCount; ++n) {
        TraceLineRecord in, out;
        if (!store_.Read(n, &in)) {
            Error(kTraceReadFailed);
            result = kTraceErrRead;
            break;
        }
        TraceRecordRebuild(in, &out);
        if (!TraceFileWrite(file, n, out)) {
            Error(kTraceCreateFileFailed);
            result = kTraceErrCreate;
            break;
        }
    }
    _lclose(file);
    return result;
}

void CTraceWindow::DumpMemory() {
    // The heading goes out before dumping is set, so it is written as an ordinary line; the flag
    // covers only the dump itself.
    TraceWrite(app_, kMemoryDumpText, nullptr, 0);
    dumping = 1;
    app_.Dump(nullptr, 0);
    dumping = 0;
}

void CTraceWindow::MemoryUsage() {
    TextBuf text;
    MemStatsReport(&text);
    TraceWrite(app_, text.c_str(), nullptr, 0);
    NamedTimerReport(nullptr);
}

// Three places hold this state: dumpOnError, checked_ and the menu's tick. They must change
// together, since DumpOnErrorChecked reads the menu while a menu exists.
void CTraceWindow::ToggleDumpOnError() {
    dumpOnError = dumpOnError ? 0 : 1;
    checked_ = dumpOnError != 0;
    DebugMenuSetCheck(menu_, kCmdTraceDumpOnError, checked_);
}

void CTraceWindow::OnCommand(UINT id) {
    switch (id) {
    case kCmdTraceNew:
    case kCmdTraceClearAll:
        ClearAll();
        break;
    case kCmdTraceOpen: {
        std::string path;
        // A cancelled dialog returns false, and the lines stay as they are.
        if (DebugFileDialog(frame_, false, &path)) Open(path.c_str());
        break;
    }
    case kCmdTraceSaveAs: {
        std::string path;
        if (DebugFileDialog(frame_, true, &path)) SaveAs(path.c_str());
        break;
    }
    case kCmdTraceExit:
        // By the time this returns, WM_NCDESTROY may have deleted the object, so no member may be
        // used afterwards.
        if (frame_) DestroyWindow(frame_);
        break;
    case kCmdTraceDumpMemory:
        DumpMemory();
        break;
    case kCmdTraceDumpOnError:
        ToggleDumpOnError();
        break;
    case kCmdTraceMemoryUsage:
        MemoryUsage();
        break;
    default:
        break;
    }
}
