// The grid over a host of N rows computed from the row number (the reference
// data set's columns; the end learnt lazily), in a 780 x 560 grid, headless:
// a page repaint beside a plain window that asks the same host for the same
// cells and draws the same texts and lines itself; a one-row scroll beside the
// page repaint; a page down near the end beside one near the start; and the
// host alone filling one screen, the floor under every figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "kv/grid.h"
#include "refdata.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr int kGridWidth = 780, kGridHeight = 560;
constexpr int kColumns = 5;
constexpr int kRowHeight = 20, kHeaderHeight = 22, kRowHeaderWidth = 60;
// With the row header these come to 60 + 610 = 670 pixels, so all five columns fit in the 780
// pixel width.
constexpr int kColumnWidths[kColumns] = {70, 260, 110, 70, 100};
const char* const kTitles[kColumns] = {"id", "name", "amount", "qty", "d"};
constexpr HINSTANCE kInstance = 0x3579;

// The host: every row and cell from the row number, nothing kept but the texts
// of the cells of one screen.
struct Host {
    int32_t rows = 0;
    // One slot per row number modulo 64. A cell's text stays valid until a row a multiple of 64
    // away fills the same slot, which is well beyond the 27 rows of one screen.
    char texts[64][kColumns][48] = {};

    // Formats one cell into its slot and points the cell at it, so the host keeps ownership of the
    // text. Columns count from 1, hence the col - 1 in the index; column 5, the date, takes the
    // default branch.
    void Fill(KVGRIDCELL* cell) {
        const kvbench::RefRow r = kvbench::MakeRow(cell->row);
        char* out = texts[cell->row % 64][cell->col - 1];
        switch (cell->col) {
        case 1:
            std::snprintf(out, 48, "%d", r.id);
            break;
        case 2:
            std::snprintf(out, 48, "%s", r.name);
            break;
        case 3:
            std::snprintf(out, 48, "%s", kvbench::AmountText(r.amountCents).c_str());
            break;
        case 4:
            std::snprintf(out, 48, "%d", r.qty);
            break;
        default:
            std::snprintf(out, 48, "%04d-%02d-%02d", r.year, r.month, r.day);
            break;
        }
        cell->text = out;
    }
    // Answers the grid, the plain window and HostFloor alike. A row past the end is refused with
    // -1 and replaced by the last row number, which is how a caller learns the end: with 1000
    // rows, asking for 1200 gives back 1000. Cell requests aren't checked against the end, and
    // other codes return 0.
    static int16_t Callback(HWND, void* user, uint16_t code, int32_t, int32_t, KVGRIDINFO* info) {
        Host* host = static_cast<Host*>(user);
        if (code == KVGN_GETROW) {
            auto* row = reinterpret_cast<KVGRIDROW*>(info->value);
            if (row->row > host->rows) {
                row->row = host->rows;
                return -1;
            }
            return 0;
        }
        if (code == KVGN_GETCELL) host->Fill(reinterpret_cast<KVGRIDCELL*>(info->value));
        return 0;
    }
};

Host g_host;

// The peer: a plain window that draws what the grid shows of the same host.
int32_t g_plainFirstRow = 1;
HFONT g_font = 0;
HPEN g_grey = 0;

// Paints the whole client area below the header height on every WM_PAINT, fetching row and cells
// through Host::Callback just as a grid would. Every other message gets the default handling.
LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PAINT) return DefWindowProc(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HGDIOBJ oldFont = SelectObject(dc, g_font);
    HGDIOBJ oldPen = SelectObject(dc, g_grey);
    SetBkColor(dc, RGB(255, 255, 255));
    KVGRIDINFO info{};
    // Rows start at y = 22 and step by 20, so 27 are drawn; the last starts at 542 and is cut off
    // by the window's bottom edge.
    for (int y = kHeaderHeight, row = g_plainFirstRow; y < kGridHeight; y += kRowHeight, ++row) {
        KVGRIDROW rec{};
        rec.row = row;
        info.value = reinterpret_cast<intptr_t>(&rec);
        // The answer is ignored; the call is made so that the plain window asks the host for rows
        // as well as cells.
        Host::Callback(hwnd, &g_host, KVGN_GETROW, row, 0, &info);
        int x = kRowHeaderWidth;
        for (int c = 0; c < kColumns && x < kGridWidth; ++c) {
            KVGRIDCELL cell{};
            cell.row = row;
            cell.col = c + 1;
            info.value = reinterpret_cast<intptr_t>(&cell);
            Host::Callback(hwnd, &g_host, KVGN_GETCELL, row, c + 1, &info);
            // The rectangle stops one pixel short on the right and bottom, leaving room for the
            // grey lines. The first column fills x 60 to 128 and its vertical line falls on 129.
            RECT rc{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + kColumnWidths[c] - 1),
                    static_cast<int16_t>(y + kRowHeight - 1)};
            ExtTextOut(dc, x + 2, y + 2, ETO_OPAQUE | ETO_CLIPPED, &rc, cell.text,
                       static_cast<UINT>(std::strlen(cell.text)), nullptr);
            MoveTo(dc, x, y + kRowHeight - 1);
            LineTo(dc, x + kColumnWidths[c], y + kRowHeight - 1);
            MoveTo(dc, x + kColumnWidths[c] - 1, y);
            LineTo(dc, x + kColumnWidths[c] - 1, y + kRowHeight);
            x += kColumnWidths[c];
        }
    }
    // The old objects go back in before EndPaint, so the shared font and pen are not left selected
    // in a device context when ~Scene deletes them.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
    return 0;
}

// The windows, drawing objects and grid definition that one benchmark run needs. Each run builds
// its own before its timed loop, and the destructor takes it down, so no scroll position carries
// over between runs.
struct Scene {
    HINSTANCE library = 0;
    HWND parent = 0;
    HWND grid = 0;
    HWND plain = 0;

    Scene() {
        win::UseDisplay(false);
        g_host.rows = static_cast<int32_t>(kvbench::RowsFromEnv());
        library = LoadLibrary("kvgrd30.DLL");
        WNDCLASS wc{};
        wc.lpfnWndProc = &DefWindowProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "BenchParent";
        RegisterClass(&wc);
        wc.lpfnWndProc = &PlainProc;
        wc.lpszClassName = "BenchPlain";
        RegisterClass(&wc);
        // Wide enough to hold the grid at x 0 to 779 and the plain window at 800 to 1579 without
        // overlap, so neither covers part of the other.
        parent = CreateWindow("BenchParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 1600, 600, 0, 0, kInstance, nullptr);
        grid = CreateWindow(kGridClassName, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, kGridWidth,
                            kGridHeight, parent, 0, kInstance, nullptr);
        plain = CreateWindow("BenchPlain", "", WS_CHILD | WS_VISIBLE, 800, 0, kGridWidth, kGridHeight, parent, 0,
                             kInstance, nullptr);
        g_font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_STRING_PRECIS, CLIP_STROKE_PRECIS,
                            DRAFT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
        g_grey = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
        KVGRIDDEF def = KvGridDefInitial();
        def.callback = &Host::Callback;
        // Comes back as the user argument of Host::Callback, which casts it to Host.
        def.userData = &g_host;
        // The columns are added between the DEFINE and ENDDEFINE messages.
        SendMessage(grid, KVGRIDMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def));
        for (int c = 0; c < kColumns; ++c) {
            KVGRIDCOLUMN col = KvGridColumnInitial();
            col.title = const_cast<char*>(kTitles[c]);
            col.width = static_cast<int16_t>(kColumnWidths[c]);
            // The text columns, name and d, get 1; the three number columns get 2.
            col.alignment = (c == 1 || c == 4) ? 1 : 2;
            SendMessage(grid, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&col));
        }
        SendMessage(grid, KVGRIDMSG_ENDDEFINE, 0, 0);
        // Handles what the set-up left queued, so that it isn't counted in the first timed
        // iteration.
        win::test::PumpUntilIdle();
    }
    ~Scene() {
        // Destroying the parent destroys both children too. That has to come before the font, the
        // classes and the library go, since the windows use them.
        DestroyWindow(parent);
        DeleteObject(g_font);
        DeleteObject(g_grey);
        UnregisterClass("BenchParent", kInstance);
        UnregisterClass("BenchPlain", kInstance);
        // LoadLibrary reports failure with values up to 32, so only a larger one is a handle to
        // free.
        if (library > 32) FreeLibrary(library);
    }
    // Moves the grid to the given row and column 1, then drains the queue so that the timed loop
    // starts from a settled window.
    void ScrollTo(int32_t row) {
        KVGRIDINFO to{};
        to.row1 = row;
        to.col1 = 1;
        SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_SCROLLPOS, reinterpret_cast<LPARAM>(&to));
        win::test::PumpUntilIdle();
    }
    // Invalidates the whole window, then UpdateWindow sends WM_PAINT directly, so the painting is
    // finished within the iteration being timed.
    void Repaint(HWND w) {
        InvalidateRect(w, nullptr, FALSE);
        UpdateWindow(w);
    }
};

// A tenth of the way in, held between 1 and 1000: 5000 rows give 500, 1,000,000 give 1000, and 5
// give 1.
int32_t NearStart() { return std::min<int32_t>(1000, std::max(g_host.rows / 10, 1)); }
// Stays one percent and 40 rows short of the end, leaving room to page down: 1,000,000 rows give
// 989,960 and 1000 give 950. A tiny table falls back to row 1.
int32_t NearEnd() { return std::max<int32_t>(1, std::min<int32_t>(990000, g_host.rows - g_host.rows / 100 - 40)); }

void PageRepaint(benchmark::State& st) {
    Scene s;
    s.ScrollTo(NearStart());
    for (auto _ : st) s.Repaint(s.grid);
}

void PlainRepaint(benchmark::State& st) {
    Scene s;
    // Read only after the Scene has set the host's row count; the same first row as the grid's
    // run, so both draw the same data.
    g_plainFirstRow = NearStart();
    for (auto _ : st) s.Repaint(s.plain);
}

void LineScroll(benchmark::State& st) {
    Scene s;
    s.ScrollTo(NearStart());
    // Alternating down and up keeps the position within one line of the start however many
    // iterations run.
    bool down = true;
    for (auto _ : st) {
        SendMessage(s.grid, WM_VSCROLL, down ? SB_LINEDOWN : SB_LINEUP, 0);
        UpdateWindow(s.grid);
        down = !down;
    }
}

void PageDownAt(benchmark::State& st, bool nearEnd) {
    Scene s;
    // The end is learnt first, as a user reaching row 990,000 has made it.
    SendMessage(s.grid, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0);
    s.ScrollTo(nearEnd ? NearEnd() : NearStart());
    // Alternating keeps the paging around the chosen row; paging only downwards would run into the
    // end.
    bool down = true;
    for (auto _ : st) {
        SendMessage(s.grid, WM_VSCROLL, down ? SB_PAGEDOWN : SB_PAGEUP, 0);
        UpdateWindow(s.grid);
        down = !down;
    }
}

void HostFloor(benchmark::State& st) {
    // 538 pixels below the header hold 26 whole rows, plus one that is cut off: 27, as many as
    // PlainProc draws.
    const int rowsShown = (kGridHeight - kHeaderHeight) / kRowHeight + 1;
    KVGRIDINFO info{};
    int32_t first = NearStart();
    for (auto _ : st) {
        for (int32_t row = first; row < first + rowsShown; ++row) {
            KVGRIDROW rec{};
            rec.row = row;
            info.value = reinterpret_cast<intptr_t>(&rec);
            Host::Callback(0, &g_host, KVGN_GETROW, row, 0, &info);
            for (int c = 1; c <= kColumns; ++c) {
                KVGRIDCELL cell{};
                cell.row = row;
                cell.col = c;
                info.value = reinterpret_cast<intptr_t>(&cell);
                Host::Callback(0, &g_host, KVGN_GETCELL, row, c, &info);
                // Marks the text pointer as used, so the compiler can't drop the work behind it.
                benchmark::DoNotOptimize(cell.text);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // HostFloor builds no Scene, so without this its host would have zero rows when run alone.
    g_host.rows = static_cast<int32_t>(kvbench::RowsFromEnv());
    benchmark::RegisterBenchmark("GridPageRepaint/host/engine", PageRepaint)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("GridPageRepaint/host/plain", PlainRepaint)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("GridLineScroll/host/engine", LineScroll)->Unit(benchmark::kMicrosecond);
    // The page repaint again under the scroll's group name, so the two figures stand side by side.
    benchmark::RegisterBenchmark("GridLineScroll/host/page_repaint", PageRepaint)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("GridPageDown/host/engine", [](benchmark::State& st) {
        PageDownAt(st, true);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("GridPageDown/host/at_row_1000", [](benchmark::State& st) {
        PageDownAt(st, false);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("GridHostFloor/host", HostFloor)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
