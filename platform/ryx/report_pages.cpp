// Reports of the engine stand-in. A report's pages are laid out in twips from
// its sections: the report header once at the start, the page header at the
// top and the page footer at the bottom of every page, the detail section
// once per row of the master query with the group headers before and the
// group footers after their groups, and the report footer at the end. Each
// band holds what its controls show at the time it is laid out (the bound
// controls follow the master query's current row). The pages are printed on
// the platform's printer (PDF) or drawn scaled into a preview window.
#include "report_pages.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kv/handles.h"
#include "kvlib/cursor_info.h"
#include "kvryx/report.h"
#include "kvryx/standin.h"
#include "report_groups.h"
#include "win/commdlg.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/print.h"
#include "win/user.h"

namespace ryx::report {
namespace {

// The low four bits are compared as one number: 3 matches kLoadKeep, while 1 or 2 alone does not.
constexpr uint32_t kLoadKeepMask = 0x0F;
constexpr uint32_t kLoadKeep = 3;
constexpr uint32_t kLoadDialog = 0x800;
constexpr int32_t kTwipsPerInch = 1440;
// Multiplying before dividing keeps the hundredths: a width of 850 would give 12240 twips.
constexpr int32_t kPageWidth = kTwipsPerInch * kPageWidthInches100 / 100;
constexpr int32_t kPageHeight = kTwipsPerInch * kPageHeightInches100 / 100;
// Half an inch is 720 twips. Layout shifts items right and down by it and keeps it free at the
// foot of the page.
constexpr int32_t kMargin = kTwipsPerInch / 2;
constexpr int16_t kReportHeader = 1;
constexpr int16_t kPageHeader = 2;
constexpr int16_t kDetail = 500;
constexpr int16_t kPageFooter = 999;
constexpr int16_t kReportFooter = 1000;
// Header codes count up and footer codes count down by level, from 0 for the outermost group.
// Eight levels take 3 to 10 and 991 to 998, clear of the detail and page sections.
constexpr int16_t kGroupHeaderFirst = 3;
constexpr int16_t kGroupFooterFirst = 998;
// The ids HostProc looks for in WM_COMMAND.
constexpr WORD kCommandPrint = 57607;
constexpr WORD kCommandPrintSetup = 57606;
constexpr int16_t kBindChar = 1;
constexpr int16_t kFetchFirst = 1;
constexpr int16_t kFetchNext = 0;
// Failures are negative, since Go tells a failed layout by its sign.
constexpr int16_t kNoMasterQuery = -300;
constexpr int16_t kPrintFailed = -1;
constexpr const char kPreviewClass[] = "ZUBCTRLPreview";
constexpr COLORREF kInk = 0x000000;
constexpr COLORREF kPaper = 0xFFFFFF;
constexpr COLORREF kDesk = 0x808080;
constexpr int kPreviewGap = 12;
constexpr int kCellSize = 512;

enum class Mode { kPrint, kPreview };
enum class Kind { kText, kLine, kShape };

// One thing drawn on a page, in twips from the page's top left corner.
struct Item {
    Kind kind = Kind::kText;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::string text;
    bool border = false;
    UINT align = DT_LEFT;
    PrsFontValue font{};
    bool hasFont = false;
    COLORREF color = kInk;
};

struct Page {
    std::vector<Item> items;
};

// One report from FormCreated until Destroyed. The window maps in Reports point to it without
// owning it, so StopPreview must run before it is freed.
struct Run {
    PrsRunBlock* form = nullptr;
    uint16_t host = 0;
    Mode mode = Mode::kPrint;
    // The report's objects as the engine made their windows: parent -> children in order.
    std::map<const PrsRunBlock*, std::vector<PrsRunBlock*>> children;
    // Filled anew by each LayOut; printing and preview read the same pages.
    std::vector<Page> pages;
    HWND preview = 0;
    // The procedure the host had before HostProc took its place; null while the host is not
    // hooked.
    WNDPROC hostProc = nullptr;
    // An index from 0 into pages, kept in range by ShowPage.
    int current = 0;
    // The current page as last shown, and the size it was made for.
    std::shared_ptr<win::Surface> shown;
    // No page has index -1, so the first paint must draw.
    int shownPage = -1, shownDpi = 0;
};

// Only `runs` owns the runs. The other two maps exist because a window procedure gets just a
// window handle and must find its run from it.
struct Reports {
    std::map<PrsRunBlock*, std::unique_ptr<Run>> runs;
    std::map<HWND, Run*> hosts;
    std::map<HWND, Run*> previews;
    // The printer Print Setup chose (its output file); empty: the default.
    std::string printerOutput;
};

// Made at the first call and shared by all reports of the process.
Reports& State() {
    static Reports reports;
    return reports;
}

Run* RunOfForm(const PrsRunBlock* form) {
    // The cast only gives the key its type; nothing is written through the pointer.
    auto it = State().runs.find(const_cast<PrsRunBlock*>(form));
    return it == State().runs.end() ? nullptr : it->second.get();
}

// A child is matched through the object its form field holds, not by block address. A block
// without a form belongs to no run.
Run* RunOfChild(const PrsRunBlock* block) {
    for (auto& [form, run] : State().runs)
        if (block->form && form->object == block->form) return run.get();
    return nullptr;
}

// The run-time's exports the report reads its master query with, found by
// name in KVLIB30 (the engine lies below it).
struct RunTime {
    int16_t (*fetch)(RtHandle, void*, int16_t, int16_t, int16_t) = nullptr;
    int16_t (*columnNumber)(RtHandle, const char*) = nullptr;
    int16_t (*readColumn)(RtHandle, int32_t, int16_t, int16_t, void*, int32_t, void*) = nullptr;
    int16_t (*columnInfo)(RtHandle, KVCOLINFO*, int16_t) = nullptr;
    // columnInfo may be missing: KindOf then treats the columns as text.
    bool Complete() const { return fetch && columnNumber && readColumn; }
};

RunTime ResolveRunTime() {
    RunTime rt;
    HMODULE library = GetModuleHandle("KVLIB30");
    // This finds the library only when it is already loaded; otherwise the pointers stay null and
    // Complete says no.
    if (!library) return rt;
    rt.fetch = reinterpret_cast<decltype(rt.fetch)>(GetProcAddress(library, "KVFETCH"));
    rt.columnNumber = reinterpret_cast<decltype(rt.columnNumber)>(GetProcAddress(library, "KVGETCOLNUM"));
    rt.readColumn = reinterpret_cast<decltype(rt.readColumn)>(GetProcAddress(library, "KVREADCOLUMN"));
    rt.columnInfo = reinterpret_cast<decltype(rt.columnInfo)>(GetProcAddress(library, "KVGETCOLINFO"));
    return rt;
}

std::string NameOf(const PrsRunBlock* block) {
    // The length is bounded because a name that fills the whole field may have no terminator.
    return std::string(block->Name, strnlen(block->Name, sizeof block->Name));
}

uint16_t BaseOf(const PrsRunBlock* block) { return PrsBaseClassId(static_cast<uint16_t>(block->baseClassId)); }

const std::vector<PrsRunBlock*>& ChildrenOf(const Run& run, const PrsRunBlock* parent) {
    // A shared empty list lets the function return a reference when the parent has no children.
    static const std::vector<PrsRunBlock*> none;
    auto it = run.children.find(parent);
    return it == run.children.end() ? none : it->second;
}

// The Query the report's MasterQuery names, among its objects (sections included).
PrsRunBlock* FindQuery(const Run& run, const PrsRunBlock* parent, const char* name) {
    // Searches depth first in creation order, ignoring case, so the first of several equal names
    // wins.
    for (PrsRunBlock* c : ChildrenOf(run, parent)) {
        if (BaseOf(c) == kPrsClassQuery && strcasecmp(NameOf(c).c_str(), name) == 0) return c;
        if (PrsRunBlock* found = FindQuery(run, c, name)) return found;
    }
    return nullptr;
}

// LayOut reads an empty name as a report without rows, not as a failure.
std::string MasterQueryName(const Run& run) {
    const auto* extra = static_cast<const PrsFormExtra*>(run.form->extra);
    if (!extra) return {};
    return std::string(extra->MasterQuery, strnlen(extra->MasterQuery, sizeof extra->MasterQuery));
}

// What one control of a band shows, at the band's place.
void Capture(const Run& run, const PrsRunBlock* parent, int32_t left, int32_t top, std::vector<Item>* out) {
    for (PrsRunBlock* c : ChildrenOf(run, parent)) {
        uint16_t base = BaseOf(c);
        // A hidden container is skipped together with all it holds, as the recursion below is not
        // reached.
        if (base == kPrsClassQuery || !c->Visible) continue;
        Item item;
        // Places are relative to the parent, so offsets add up: a box at 200 in a panel at 1000
        // lands at 1200.
        item.left = left + c->Layout.Left;
        item.top = top + c->Layout.Top;
        item.right = item.left + c->Layout.Width;
        item.bottom = item.top + c->Layout.Height;
        if (base == kPrsClassLine) {
            item.kind = Kind::kLine;
        } else if (base == kPrsClassShape) {
            item.kind = Kind::kShape;
        } else {
            char cell[kCellSize] = {};
            // The text is copied now, so the item keeps this row's value after the next fetch
            // moves the controls on.
            RyxReadCell(c, cell, sizeof cell);
            item.text = cell;
            if (base == kPrsClassTextBox) {
                const auto* extra = static_cast<const PrsTextBoxExtra*>(c->extra);
                // A text box without extra data still gets its border.
                item.border = !extra || extra->Border;
                if (extra && extra->TextAlign == 1) item.align = DT_RIGHT;
                if (extra && extra->TextAlign == 2) item.align = DT_CENTER;
            }
            // Without a named font the item keeps hasFont false, and DrawPage takes Arial at 10
            // points.
            const PrsFontValue* font = base == kPrsClassTextBox ? c->TextFont : c->CaptionFont;
            if (font && font->FontName[0]) {
                item.font = *font;
                item.hasFont = true;
            }
        }
        if (c->ForeColor)
            item.color = c->ForeColor->head.State == kPrsValueLive ? c->ForeColor->head.Effective : c->ForeColor->Color;
        // A container goes in before its children, so it is drawn first and they appear over it.
        out->push_back(item);
        if (base == kPrsClassFrame || base == kPrsClassPanel) Capture(run, c, item.left, item.top, out);
    }
}

// The items are placed relative to the section's own corner; Put moves them to their place on a
// page. No section gives no items.
std::vector<Item> Band(const Run& run, const PrsRunBlock* section) {
    std::vector<Item> items;
    if (section) Capture(run, section, 0, 0, &items);
    return items;
}

// Lays the bands out on pages.
class Layout {
public:
    // Sections are found by ChildId as their code. Hidden ones are left out, so they take no room,
    // and a later section with the same code replaces an earlier one.
    Layout(const Run& run, std::vector<Page>* pages) : run_(run), pages_(pages) {
        for (PrsRunBlock* c : ChildrenOf(run, run.form))
            if (BaseOf(c) == kPrsClassSection && c->Visible) sections_[c->ChildId] = c;
    }
    PrsRunBlock* Section(int16_t code) const {
        auto it = sections_.find(code);
        return it == sections_.end() ? nullptr : it->second;
    }
    // Places a band (captured now unless given) below what the page holds,
    // on a new page when it does not fit above the page footer.
    void Place(const PrsRunBlock* section, const std::vector<Item>* captured = nullptr) {
        // Callers pass the result of Section straight in, so a report without this band is the
        // normal case here.
        if (!section) return;
        std::vector<Item> items = captured ? *captured : Band(run_, section);
        int32_t height = std::max<int32_t>(section->Layout.Height, 0);
        if (pages_->empty()) StartPage();
        // The second test lets a band too tall for any page go on a fresh one; without it a page
        // with no band would come before.
        if (y_ + height > Bottom() && y_ > contentTop_) {
            EndPage();
            StartPage();
        }
        Put(items, y_);
        y_ += height;
    }
    // The first page opens with the report header, above its page header.
    void StartPage(const PrsRunBlock* reportHeader = nullptr) {
        // The page must exist before the first Put, which writes to the last page.
        pages_->emplace_back();
        y_ = kMargin;
        if (reportHeader) {
            Put(Band(run_, reportHeader), y_);
            y_ += Height(reportHeader);
        }
        if (const PrsRunBlock* header = Section(kPageHeader)) {
            Put(Band(run_, header), y_);
            y_ += std::max<int32_t>(header->Layout.Height, 0);
        }
        // Place compares with this to tell whether the page holds a band yet.
        contentTop_ = y_;
    }
    // Adds the page footer, captured now, so it shows the row current when the page ends. It must
    // run before the next StartPage and once after the last band.
    void EndPage() {
        if (pages_->empty()) return;
        if (const PrsRunBlock* footer = Section(kPageFooter))
            Put(Band(run_, footer), kPageHeight - kMargin - Height(footer));
    }

private:
    static int32_t Height(const PrsRunBlock* section) { return std::max<int32_t>(section->Layout.Height, 0); }
    // The lowest point a band may reach: the top of the page footer, or the bottom margin when
    // there is none.
    int32_t Bottom() const {
        const PrsRunBlock* footer = Section(kPageFooter);
        return kPageHeight - kMargin - (footer ? Height(footer) : 0);
    }
    void Put(const std::vector<Item>& items, int32_t top) {
        // Each item is copied before it is moved, so the caller's captured band keeps its own
        // coordinates.
        for (Item item : items) {
            item.left += kMargin;
            item.right += kMargin;
            item.top += top;
            item.bottom += top;
            pages_->back().items.push_back(std::move(item));
        }
    }

    // Held by reference: the run and its page list must outlive the layout.
    const Run& run_;
    std::vector<Page>* pages_;
    std::map<int16_t, PrsRunBlock*> sections_;
    int32_t y_ = 0;
    int32_t contentTop_ = 0;
};

// A group of the master query on one of its columns.
struct Group {
    GroupRule rule;
    int16_t column = 0;
    ColumnKind kind = ColumnKind::kText;
};

ColumnKind KindOf(const RunTime& rt, RtHandle cursor, int16_t column) {
    KVCOLINFO info{};
    // Treating an unknown column as text means an interval on it takes first characters and not
    // number buckets.
    if (!rt.columnInfo || rt.columnInfo(cursor, &info, column) < 0) return ColumnKind::kText;
    switch (info.sqlType) {
    case 1:    // char
    case 12:   // varchar
    case -1:   // long varchar
    case -8:   // wide char
    case -9:   // wide varchar
    case -10:  // wide long varchar
        return ColumnKind::kText;
    case 9:
    case 10:
    case 11:
    case 91:
    case 92:
    case 93:
        return ColumnKind::kDate;
    default:
        return ColumnKind::kNumber;
    }
}

std::vector<Group> GroupsOf(const RunTime& rt, RtHandle cursor, const PrsRunBlock* query) {
    std::vector<Group> groups;
    const auto* extra = static_cast<const PrsQueryExtra*>(query->extra);
    if (!extra) return groups;
    for (const GroupRule& rule : ParseGroups(extra->GroupedColumns)) {
        // A column the query does not have is dropped and later groups move up: if the second of
        // three is unknown, the third becomes level 1 and uses header 4 and footer 997.
        int16_t n = rt.columnNumber(cursor, rule.column.c_str());
        if (n > 0) groups.push_back(Group{rule, n, KindOf(rt, cursor, n)});
    }
    return groups;
}

// What decides the groups of the row `record` (from 1), level by level.
std::vector<std::string> GroupKeys(const RunTime& rt, RtHandle cursor, int32_t record,
                                   const std::vector<Group>& groups) {
    std::vector<std::string> keys;
    for (const Group& g : groups) {
        char value[kCellSize] = {};
        int32_t indicator = 0;
        // Values are read as text whatever the column's type, as GroupKey expects. The zeroed
        // buffer makes a read that writes nothing an empty text.
        rt.readColumn(cursor, record, g.column, kBindChar, value, sizeof value, &indicator);
        // A negative indicator marks a null.
        keys.push_back(GroupKey(g.rule, g.kind, value, indicator < 0));
    }
    return keys;
}

// Builds all pages before anything is printed or shown. It walks the query's rows once, comparing
// each row's group keys with those of the row before to decide which footers and headers come
// between them.
int16_t LayOut(Run& run) {
    run.pages.clear();
    // A report without a master query has no rows: its headers and footers
    // alone make its page. One naming a query that is not there (or whose
    // stream was never made) can show nothing.
    std::string masterName = MasterQueryName(run);
    PrsRunBlock* query = masterName.empty() ? nullptr : FindQuery(run, run.form, masterName.c_str());
    RunTime rt = ResolveRunTime();
    RtHandle cursor = query ? static_cast<RtHandle>(query->ObjectHandle) : 0;
    // Only a report that names a query fails here; an unnamed one goes on with no cursor and no
    // groups.
    if (!masterName.empty() && (!cursor || !rt.Complete())) return kNoMasterQuery;
    std::vector<Group> groups;
    if (cursor) groups = GroupsOf(rt, cursor, query);
    int levels = static_cast<int>(groups.size());
    Layout layout(run, &run.pages);
    // The first page is opened here and not by Place, so that the report header comes out even
    // without rows.
    layout.StartPage(layout.Section(kReportHeader));
    // The footers of each group, captured while the group's last row is current.
    std::vector<std::vector<Item>> footers(static_cast<size_t>(levels));
    auto footerOf = [&](int level) { return layout.Section(static_cast<int16_t>(kGroupFooterFirst - level)); };
    auto captureFooters = [&] {
        for (int level = 0; level < levels; ++level)
            if (const PrsRunBlock* f = footerOf(level)) footers[static_cast<size_t>(level)] = Band(run, f);
    };
    // Places footers from the innermost level outwards, the reverse of the headers, down to level
    // `from`.
    auto placeFooters = [&](int from) {
        for (int level = levels - 1; level >= from; --level)
            layout.Place(footerOf(level), &footers[static_cast<size_t>(level)]);
    };
    std::vector<std::string> previous;
    int32_t row = 0;
    int32_t record = 0;
    bool first = true;
    // Without a cursor the code starts nonzero and the loop is skipped. Any nonzero result of a
    // fetch ends the rows.
    for (int16_t rc = cursor ? rt.fetch(cursor, &row, 0, 0, kFetchFirst) : kNoMasterQuery; rc == 0;
         rc = rt.fetch(cursor, &row, 0, 0, kFetchNext)) {
        // Rows are counted here from 1, as readColumn takes the record's number.
        ++record;
        std::vector<std::string> keys = GroupKeys(rt, cursor, record, groups);
        // A value of `levels` means no group changed, so no footers or headers are placed.
        int changed = levels;
        if (first) {
            // The first row opens every group and has no footers to close.
            changed = 0;
        } else {
            for (int level = 0; level < levels; ++level)
                if (keys[static_cast<size_t>(level)] != previous[static_cast<size_t>(level)]) {
                    // The outermost change decides; groups inside it restart even when their own
                    // key is equal. After keys (A,1) and (A,2), a row (B,2) gives 0: footers 997
                    // and 998, then headers 3 and 4.
                    changed = level;
                    break;
                }
            // By now the controls show the new row, which is why the footers come from the earlier
            // capture.
            placeFooters(changed);
        }
        for (int level = changed; level < levels; ++level)
            layout.Place(layout.Section(static_cast<int16_t>(kGroupHeaderFirst + level)));
        layout.Place(layout.Section(kDetail));
        // Taken after every row, since only the next fetch tells whether this one was its group's
        // last.
        captureFooters();
        previous = std::move(keys);
        first = false;
    }
    // The last row's groups are still open; with no rows there are none to close.
    if (!first) placeFooters(0);
    layout.Place(layout.Section(kReportFooter));
    layout.EndPage();
    return 0;
}

// ---------------------------------------------------------------- drawing

int32_t Scale(int32_t twips, int pixelsPerInch) {
    // Multiplies in 64 bits so that large distances do not overflow. 720 twips at 96 pixels per
    // inch give 48.
    return static_cast<int32_t>(static_cast<int64_t>(twips) * pixelsPerInch / kTwipsPerInch);
}

// Draws one page at any resolution, so printer and preview share it. The origin is in pixels.
void DrawPage(HDC dc, const Page& page, int originX, int originY, int pixelsPerInch) {
    SetBkMode(dc, TRANSPARENT);
    // Lines grow with the resolution: 4 pixels at 600 per inch, and never less than 1.
    HPEN pen = CreatePen(PS_SOLID, std::max(1, pixelsPerInch / 150), kInk);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The hollow brush makes rectangles outlines only, so a shape does not cover what was drawn
    // before it.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (const Item& item : page.items) {
        RECT rc;
        rc.left = static_cast<int16_t>(originX + Scale(item.left, pixelsPerInch));
        rc.top = static_cast<int16_t>(originY + Scale(item.top, pixelsPerInch));
        rc.right = static_cast<int16_t>(originX + Scale(item.right, pixelsPerInch));
        rc.bottom = static_cast<int16_t>(originY + Scale(item.bottom, pixelsPerInch));
        switch (item.kind) {
        case Kind::kLine:
            MoveTo(dc, rc.left, rc.top);
            LineTo(dc, rc.right, rc.bottom);
            break;
        case Kind::kShape:
            Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
            break;
        case Kind::kText: {
            if (item.border) Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
            int points = item.hasFont && item.font.FontSize ? item.font.FontSize : 10;
            // A negative height asks for the character height without leading. The 36 rounds to
            // the nearest pixel: 10 points at 96 per inch give 996 / 72 = 13.
            HFONT font = CreateFont(
                -(points * pixelsPerInch + 36) / 72, 0, 0, 0, item.hasFont && item.font.FontBold ? FW_BOLD : FW_NORMAL,
                item.hasFont && item.font.FontItalic ? 1 : 0, 0, 0, ANSI_CHARSET, OUT_STRING_PRECIS, CLIP_STROKE_PRECIS,
                DRAFT_QUALITY, VARIABLE_PITCH | FF_SWISS, item.hasFont ? item.font.FontName : "Arial");
            HGDIOBJ oldFont = font ? SelectObject(dc, font) : 0;
            SetTextColor(dc, item.color);
            RECT inside = rc;
            // Keeps text off the border by 1/48 inch: 2 pixels at 96 per inch.
            int pad = std::max(1, pixelsPerInch / 48);
            InflateRect(&inside, -pad, 0);
            DrawText(dc, item.text.c_str(), -1, &inside, item.align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            // The font must leave the DC before it is deleted.
            if (oldFont) SelectObject(dc, oldFont);
            if (font) DeleteObject(font);
            break;
        }
        }
    }
    SelectObject(dc, oldBrush);
    // The pen is taken out of the DC before it is deleted; the stock brush needs no deleting.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// Uses the caption as the print job's name, or the form's name when the caption is missing or
// empty.
std::string DocumentName(const Run& run) {
    if (run.form->Caption && *run.form->Caption) return run.form->Caption;
    return NameOf(run.form);
}

// Prints the pages on a printer DC; 0, or negative when the job failed.
int16_t PrintOn(HDC printer, const Run& run) {
    if (!printer) return kPrintFailed;
    // Kept in a variable because the DOCINFO only points to the text.
    std::string name = DocumentName(run);
    DOCINFO doc{static_cast<int16_t>(sizeof(DOCINFO)), name.c_str(), nullptr};
    if (StartDoc(printer, &doc) <= 0) return kPrintFailed;
    // The horizontal resolution serves both directions.
    int dpi = GetDeviceCaps(printer, LOGPIXELSX);
    for (const Page& page : run.pages) {
        if (StartPage(printer) <= 0) {
            // Ends the started job, so that a failed page does not leave it open.
            AbortDoc(printer);
            return kPrintFailed;
        }
        DrawPage(printer, page, 0, 0, dpi);
        if (EndPage(printer) <= 0) {
            AbortDoc(printer);
            return kPrintFailed;
        }
    }
    return EndDoc(printer) > 0 ? 0 : kPrintFailed;
}

// The offset counts from the start of the DEVNAMES block. The text is copied while the block is
// locked; freeing the handle stays with the caller.
std::string OutputOf(HGLOBAL devNames) {
    std::string output;
    if (!devNames) return output;
    if (auto* names = static_cast<const DEVNAMES*>(GlobalLock(devNames))) {
        output = reinterpret_cast<const char*>(names) + names->wOutputOffset;
        GlobalUnlock(devNames);
    }
    return output;
}

// The printer Print Setup chose, else the default one.
HDC CurrentPrinter() {
    // Only the output differs between choices; driver and device are fixed.
    if (!State().printerOutput.empty())
        return CreateDC(kPrinterDriver, kPrinterDevice, State().printerOutput.c_str(), nullptr);
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    // PD_RETURNDEFAULT answers for the default printer without showing a dialog.
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    if (!PrintDlg(&pd)) return 0;
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    return pd.hDC;
}

// Prints on the printer from the dialog when the form asks for one, else on the current printer.
// The DC is deleted here in both cases.
int16_t Print(const Run& run, HWND owner) {
    const auto* extra = static_cast<const PrsFormExtra*>(run.form->extra);
    HDC printer = 0;
    if (extra && extra->ShowPrintDialog) {
        PRINTDLG pd{};
        pd.lStructSize = sizeof pd;
        pd.hwndOwner = owner;
        pd.Flags = PD_RETURNDC | PD_NOSELECTION;
        pd.nMinPage = 1;
        pd.nMaxPage = static_cast<UINT>(run.pages.size());
        // Cancelling the dialog is not a failure, so the answer is 0.
        if (!PrintDlg(&pd)) return 0;
        if (pd.hDevNames) {
            // Remembered for later prints that show no dialog.
            State().printerOutput = OutputOf(pd.hDevNames);
            GlobalFree(pd.hDevNames);
        }
        printer = pd.hDC;
    } else {
        printer = CurrentPrinter();
    }
    int16_t rc = PrintOn(printer, run);
    if (printer) DeleteDC(printer);
    return rc;
}

// Stores just the chosen output. Cancelling keeps the earlier choice.
void PrintSetup(HWND owner) {
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner;
    pd.Flags = PD_PRINTSETUP;
    if (!PrintDlg(&pd)) return;
    if (pd.hDevNames) {
        State().printerOutput = OutputOf(pd.hDevNames);
        GlobalFree(pd.hDevNames);
    }
}

// ---------------------------------------------------------------- preview

// The page's place in the preview: as large as fits, centred.
void PagePlace(HWND preview, RECT* page, int* pixelsPerInch) {
    RECT client;
    GetClientRect(preview, &client);
    int width = std::max(1, client.right - 2 * kPreviewGap);
    // One gap lies above the page and at least two below it, where the status line goes.
    int height = std::max(1, client.bottom - 3 * kPreviewGap);
    // The resolution at which the page would just fill the width; the smaller of this and the
    // height's is used, so the whole page fits.
    int byWidth = width * kTwipsPerInch / kPageWidth;
    int byHeight = height * kTwipsPerInch / kPageHeight;
    *pixelsPerInch = std::max(1, std::min(byWidth, byHeight));
    int w = Scale(kPageWidth, *pixelsPerInch), h = Scale(kPageHeight, *pixelsPerInch);
    page->left = static_cast<int16_t>((client.right - w) / 2);
    page->top = static_cast<int16_t>(kPreviewGap);
    page->right = static_cast<int16_t>(page->left + w);
    page->bottom = static_cast<int16_t>(page->top + h);
}

// A page drawn at a preview's small scale loses its letters: it is drawn
// at several times the scale and each block of pixels averaged into one.
constexpr int kOversample = 4;

std::shared_ptr<win::Surface> ScaledPage(const Page& page, int width, int height, int pixelsPerInch) {
    auto big = std::make_shared<win::Surface>(width * kOversample, height * kOversample, 0xFFFFFF);
    // The DC reports four times the resolution, so fonts, lines and padding grow along with the
    // page.
    HDC bigDc = win::CreateSurfaceDC(big, pixelsPerInch * kOversample);
    // Without a DC the surface stays white and the result is an empty page.
    if (bigDc) {
        DrawPage(bigDc, page, 0, 0, pixelsPerInch * kOversample);
        DeleteDC(bigDc);
    }
    auto small = std::make_shared<win::Surface>(width, height, 0xFFFFFF);
    constexpr int kBlock = kOversample * kOversample;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t r = 0, g = 0, b = 0;
            for (int dy = 0; dy < kOversample; ++dy)
                for (int dx = 0; dx < kOversample; ++dx) {
                    uint32_t p = big->At(x * kOversample + dx, y * kOversample + dy);
                    // Each channel is summed on its own over the 16 pixels: with 4 black and 12
                    // white ones, 3060 / 16 gives a grey of 191.
                    r += (p >> 16) & 0xFF;
                    g += (p >> 8) & 0xFF;
                    b += p & 0xFF;
                }
            small->At(x, y) = (r / kBlock) << 16 | (g / kBlock) << 8 | (b / kBlock);
        }
    return small;
}

void DrawShownPage(HDC dc, const RECT& place, int pixelsPerInch, Run& run) {
    int width = place.right - place.left, height = place.bottom - place.top;
    if (width <= 0 || height <= 0) return;
    // The page is drawn anew only when it or the resolution changed. The width and height follow
    // from the resolution, so they need no check of their own.
    if (!run.shown || run.shownPage != run.current || run.shownDpi != pixelsPerInch) {
        run.shown = ScaledPage(run.pages[static_cast<size_t>(run.current)], width, height, pixelsPerInch);
        run.shownPage = run.current;
        run.shownDpi = pixelsPerInch;
    }
    HDC source = win::CreateSurfaceDC(run.shown, pixelsPerInch);
    if (!source) return;
    BitBlt(dc, place.left, place.top, run.shown->width, run.shown->height, source, 0, 0, SRCCOPY);
    DeleteDC(source);
}

void PaintPreview(HWND hwnd, Run& run) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH desk = CreateSolidBrush(kDesk);
    // The whole window is filled here, because PreviewProc turns the separate erase step off.
    FillRect(dc, &client, desk);
    DeleteObject(desk);
    if (!run.pages.empty()) {
        RECT page;
        int dpi = 0;
        PagePlace(hwnd, &page, &dpi);
        // The shadow is the page's rectangle moved by 3 pixels; the paper drawn over it leaves
        // only the right and lower edges.
        RECT shadow = page;
        OffsetRect(&shadow, 3, 3);
        HBRUSH dark = CreateSolidBrush(kInk);
        FillRect(dc, &shadow, dark);
        HBRUSH paper = CreateSolidBrush(kPaper);
        FillRect(dc, &page, paper);
        DeleteObject(paper);
        FrameRect(dc, &page, dark);
        // Deleted last, as the shadow and the frame share this brush.
        DeleteObject(dark);
        DrawShownPage(dc, page, dpi, run);
        std::string status = "Page " + std::to_string(run.current + 1) + " of " + std::to_string(run.pages.size());
        // The strip from the page's lower edge to the window's bottom.
        RECT line{client.left, page.bottom, client.right, client.bottom};
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kPaper);
        HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
        DrawText(dc, status.c_str(), -1, &line, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, old);
    }
    EndPaint(hwnd, &ps);
}

void ShowPage(Run& run, int page) {
    int last = static_cast<int>(run.pages.size()) - 1;
    // Going past either end stays on the last or first page; with no pages the index stays 0.
    page = std::clamp(page, 0, std::max(last, 0));
    // Saves a repaint when nothing changes.
    if (page == run.current) return;
    run.current = page;
    InvalidateRect(run.preview, nullptr, TRUE);
}

LRESULT PreviewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = State().previews.find(hwnd);
    // Messages sent during CreateWindow come before StartPreview has entered the window in the
    // map.
    if (it == State().previews.end()) return DefWindowProc(hwnd, msg, wParam, lParam);
    Run& run = *it->second;
    switch (msg) {
    case WM_PAINT:
        PaintPreview(hwnd, run);
        return 0;
    case WM_ERASEBKGND:
        // Says the background is done; PaintPreview fills it, which avoids a flash between the
        // two.
        return 1;
    case WM_LBUTTONDOWN:
        // Key messages go to the window with the focus, so a click makes paging by keyboard work
        // again.
        SetFocus(hwnd);
        ShowPage(run, run.current + 1);
        return 0;
    case WM_RBUTTONDOWN:
        ShowPage(run, run.current - 1);
        return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_NEXT:
        case VK_DOWN:
        case VK_RIGHT:
            ShowPage(run, run.current + 1);
            return 0;
        case VK_PRIOR:
        case VK_UP:
        case VK_LEFT:
            ShowPage(run, run.current - 1);
            return 0;
        case VK_HOME:
            ShowPage(run, 0);
            return 0;
        case VK_END:
            ShowPage(run, static_cast<int>(run.pages.size()) - 1);
            return 0;
        default:
            break;
        }
        break;
    case WM_NCDESTROY:
        // This is a window's last message: the entry goes so that no later lookup finds a run
        // through a dead handle.
        State().previews.erase(hwnd);
        if (run.preview == hwnd) run.preview = 0;
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void FitPreview(const Run& run) {
    // Does nothing before the preview exists or once the host is gone.
    if (!run.preview || !IsWindow(run.host)) return;
    RECT area;
    GetClientRect(run.host, &area);
    MoveWindow(run.preview, 0, 0, area.right, area.bottom, TRUE);
}

// The host window of a preview: Print and Print Setup sent to it are the
// preview's, and the preview follows its size.
LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = State().hosts.find(hwnd);
    if (it == State().hosts.end()) return DefWindowProc(hwnd, msg, wParam, lParam);
    Run* run = it->second;
    // Read before WM_NCDESTROY clears the field, as that message still has to reach the old
    // procedure.
    WNDPROC previous = run->hostProc;
    if (msg == WM_COMMAND && LOWORD(wParam) == kCommandPrint) {
        Print(*run, hwnd);
        // The command is not passed on, so the host's own procedure does not see it.
        return 0;
    }
    if (msg == WM_COMMAND && LOWORD(wParam) == kCommandPrintSetup) {
        PrintSetup(hwnd);
        return 0;
    }
    if (msg == WM_NCDESTROY) {
        State().hosts.erase(hwnd);
        run->hostProc = nullptr;
    }
    LRESULT result = CallWindowProc(previous, hwnd, msg, wParam, lParam);
    // Runs after the host's own handling of the new size.
    if (msg == WM_SIZE) FitPreview(*run);
    return result;
}

void EnsurePreviewClass() {
    WNDCLASS wc{};
    // The class is registered once and found again by later previews.
    if (GetClassInfo(0, kPreviewClass, &wc)) return;
    wc.lpfnWndProc = PreviewProc;
    wc.lpszClassName = kPreviewClass;
    // The redraw styles repaint the whole window on a new size, which is needed as the page is
    // scaled and centred to it.
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    RegisterClass(&wc);
}

// Fills the host with a preview window, then hooks the host's procedure. If the window cannot be
// made, the host is left untouched.
int16_t StartPreview(Run& run) {
    EnsurePreviewClass();
    RECT area;
    GetClientRect(run.host, &area);
    HWND preview =
        CreateWindow(kPreviewClass, "", WS_CHILD | WS_VISIBLE, 0, 0, area.right, area.bottom, run.host, 0, 0, nullptr);
    if (!preview) return kPrintFailed;
    run.preview = preview;
    run.current = 0;
    State().previews[preview] = &run;
    // The old procedure must be read before HostProc replaces it, for HostProc to pass messages on
    // and StopPreview to put it back.
    run.hostProc = reinterpret_cast<WNDPROC>(GetWindowLong(run.host, GWL_WNDPROC));
    SetWindowLong(run.host, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&HostProc));
    State().hosts[run.host] = &run;
    // Comes last, when both windows are in the maps and their procedures can find the run.
    SetFocus(preview);
    return 0;
}

// Undoes StartPreview and may be called when no preview was started: the tests and the erase then
// do nothing.
void StopPreview(Run& run) {
    if (run.hostProc && IsWindow(run.host)) {
        // The old procedure goes back only while HostProc is still the current one; a hook set
        // later by others is left in place.
        if (reinterpret_cast<WNDPROC>(GetWindowLong(run.host, GWL_WNDPROC)) == &HostProc)
            SetWindowLong(run.host, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(run.hostProc));
    }
    State().hosts.erase(run.host);
    run.hostProc = nullptr;
    // Destroying the window sends WM_NCDESTROY to PreviewProc, which removes its map entry while
    // the run still exists.
    if (run.preview && IsWindow(run.preview)) DestroyWindow(run.preview);
    run.preview = 0;
}

// A form run in a hidden frame of a multiple-document window (the designer
// hides its run frame and leaves the showing to the engine) shows it, under
// the form's caption.
void ShowRunFrame(const PrsRunBlock* form) {
    HWND host = form->window ? GetParent(form->window) : 0;
    if (!host || IsWindowVisible(host)) return;
    HWND client = GetParent(host);
    char name[32] = {};
    // Only a frame directly inside an MDIClient window is shown; other hidden hosts stay hidden.
    if (!client || !GetClassName(client, name, sizeof name) || strcasecmp(name, "MDIClient") != 0) return;
    if (form->Caption && *form->Caption) SetWindowText(host, form->Caption);
    ShowWindow(host, SW_SHOW);
}

}  // namespace

// Starts a run for a report that is to be printed or previewed. It must come before the report's
// children are made, since ChildCreated drops those whose form has no run.
void FormCreated(PrsRunBlock* form, uint16_t host, uint32_t loadFlags) {
    if (!form || BaseOf(form) != kPrsClassReport) return;
    bool print = (loadFlags & kLoadDialog) != 0;
    // The print flag wins when both are set.
    bool preview = !print && (loadFlags & kLoadKeepMask) == kLoadKeep;
    if (!print && !preview) return;
    auto run = std::make_unique<Run>();
    run->form = form;
    run->host = host;
    run->mode = print ? Mode::kPrint : Mode::kPreview;
    // The report's own windows stay out of sight: its pages are what shows.
    if (form->window && form->window != host) ShowWindow(form->window, SW_HIDE);
    State().runs[form] = std::move(run);
}

void ChildCreated(PrsRunBlock* block, PrsRunBlock* parent) {
    if (!block || !parent) return;
    // Creation order is kept and later becomes the order of drawing.
    if (Run* run = RunOfChild(block)) run->children[parent].push_back(block);
}

// Lays the report out and then prints or previews it. A form without a run only gets its frame
// shown, and a layout failure is returned before anything is printed.
int16_t Go(PrsRunBlock* form) {
    Run* run = RunOfForm(form);
    if (!form) return 0;
    // A report being printed keeps its frame hidden.
    if (!run || run->mode == Mode::kPreview) ShowRunFrame(form);
    if (!run) return 0;
    if (int16_t rc = LayOut(*run); rc < 0) return rc;
    if (run->mode == Mode::kPrint) return Print(*run, run->host);
    return StartPreview(*run);
}

void Destroyed(PrsRunBlock* block) {
    if (!block) return;
    auto it = State().runs.find(block);
    if (it != State().runs.end()) {
        // The window hooks and map entries refer to the run, so they must go before it is erased.
        StopPreview(*it->second);
        State().runs.erase(it);
        return;
    }
    for (auto& [form, run] : State().runs) {
        // A child block is removed both as a parent and from every child list, so that a later
        // layout does not read a released block.
        run->children.erase(block);
        for (auto& [parent, list] : run->children) list.erase(std::remove(list.begin(), list.end(), block), list.end());
    }
}

}  // namespace ryx::report

namespace ryx {
// CurrentPrinter takes an empty output as no choice made.
void ForgetPrinter() { report::State().printerOutput.clear(); }
}  // namespace ryx
