// The stand-in Visual Basic control host: its classes of controls over the
// window system's standard controls, the control records with their property
// values, the string handles, the entry by function number and its call
// record.
#include "vbhost/vbhost.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "kv/text_compare.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/user.h"

// The position in this table fixes a property's code: slot i has the entry kVbStandardLast - i, so
// "CtlName" is kVbStandardLast and "Left" in slot 5 is kVbStandardLast - 5. Inserting or
// reordering names would change the codes of those that follow. A blank slot keeps its number but
// cannot be listed by a class.
const char* const kVbStandardNames[kVbStandardCount] = {
    "CtlName",    "Index",     "",         "BackColor",    "ForeColor", "Left",     "Top",      "Width",
    "Height",     "Enabled",   "Visible",  "MousePointer", "Caption",   "FontName", "FontBold", "FontItalic",
    "FontStrike", "FontUnder", "FontSize", "TabIndex",     "Parent",    "DragMode", "DragIcon", "BorderStyle",
    "TabStop",    "Tag",       "",         "Text",         "",          ""};

namespace {

constexpr size_t kInstanceDataSize = 64;
constexpr intptr_t kTwipsPerPixel = kVbTwipsPerPixel;
constexpr int kNameSize = 64;
constexpr char kFormClass[] = "ThunderForm";
constexpr char kGridClass[] = "KvStandInGrid";  // the window that draws a grid's cells
constexpr int kDefaultColWidthTwips = 900;
constexpr char kKvGridClass[] = "ThunderKVGrid";
constexpr intptr_t kFirstStringHandle = 0x10000;

// The class map is ordered by this comparison, so it also decides which names count as duplicates
// in RegisterClassEntry and which entry a window's class name finds.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return kv::CompareText(a.c_str(), b.c_str(), true) < 0;
    }
};

// What a property does with the window behind it.
enum class Reach { Stored, WindowText, Tag, Check, ListIndex, Enabled, Visible, Left, Top, Width, Height, Grid };

// One registered class, shared by its controls. The model points into name and entries, and
// entries holds the addresses of records, so these members must not change after registration. The
// entry lives behind a unique_ptr, which keeps those addresses fixed when the map grows.
struct ClassEntry {
    std::string name;
    std::string baseName;  // the window class it is made of ("" for none)
    WNDPROC baseProc = DefWindowProc;
    uint32_t style = 0;
    bool optionGroup = false;  // option buttons of one parent exclude each other
    bool button = false;       // over BUTTON: its "Value" is the check state
    bool grid = false;         // a grid that keeps its cells
    // Each record is allocated on its own because its address serves as the property's entry
    // value; records stored directly in the vector would move as it grows.
    std::vector<std::unique_ptr<VbPropertyRecord>> records;
    std::vector<std::string> recordNames;
    std::vector<VbPropertyEntry> entries;  // 0-ended
    VbModel model{};
};

// A control's handle is the address of this object. The host owns it from AddControl until its
// window gets WM_NCDESTROY, and after that the handle finds nothing.
struct Control {
    HWND window = 0;
    ClassEntry* cls = nullptr;
    std::string tag;
    // Values of properties with no window behind them, keyed by the property's index in the class
    // list and not by its name. A property that was not set reads as 0 or as an empty text.
    std::map<int, intptr_t> numbers;
    std::map<int, std::string> texts;
    // The address of this block is handed out for kVbInstanceData. It starts zeroed and stays
    // valid as long as the control does.
    unsigned char instance[kInstanceDataSize] = {};
};

// A grid that keeps its cells: Visual Basic's grid starts with two rows and
// two columns, one of each fixed.
struct Grid {
    // row and col are the current cell, the one that "Text" reads and writes. They are stored
    // without a range check, so whoever uses them to reach into cells has to check them first.
    int rows = 2, cols = 2, row = 1, col = 1, fixedRows = 1, fixedCols = 1;
    // Must have exactly rows lines of cols texts, since painting and cell access index it by those
    // two counts. Resize, kVbAddItem and kVbRemoveItem keep them in step.
    std::vector<std::vector<std::string>> cells = std::vector<std::vector<std::string>>(2, {"", ""});
    std::map<int, int> colWidth, fixedAlignment, colAlignment;

    // Call after changing rows or cols. Cells inside both the old and the new size keep their
    // text, new ones are empty and cut ones are lost: going from 2 to 5 rows leaves rows 0 and 1
    // alone and adds rows 2 to 4 blank.
    void Resize() {
        cells.resize(static_cast<size_t>(rows));
        for (auto& r : cells) r.resize(static_cast<size_t>(cols));
    }
};

// All the state of the host. controls owns the objects and byWindow is the way back from a window
// to its handle, so the two are filled and erased together. grids has its own entries by window,
// made on first use.
struct Host {
    std::map<std::string, std::unique_ptr<ClassEntry>, NoCaseLess> classes;
    std::map<intptr_t, std::unique_ptr<Control>> controls;
    std::map<HWND, intptr_t> byWindow;
    // A map keeps its nodes in place, so the text pointer given out for one handle survives the
    // creation and freeing of others.
    std::map<intptr_t, std::string> strings;
    std::map<HWND, struct Grid> grids;
    intptr_t nextString = kFirstStringHandle;
    int16_t runMode = 2;
    std::vector<vbhost::Call> calls;
};

// Never destroyed: windows may go after the host's static data at exit.
Host& H() {
    static auto* host = new Host;
    return *host;
}

// The handle is looked up as a number before it is used as an object, so 0 or a handle no longer
// in the table gives null instead of being dereferenced.
Control* Find(intptr_t handle) {
    auto it = H().controls.find(handle);
    return it == H().controls.end() ? nullptr : it->second.get();
}

// Goes by the window's class name and not by the control table, so it also works for messages that
// arrive during CreateWindow, before AddControl has entered the control.
ClassEntry* ClassOfWindow(HWND window) {
    char name[kNameSize] = "";
    if (GetClassName(window, name, sizeof name) <= 0) return nullptr;
    auto it = H().classes.find(name);
    return it == H().classes.end() ? nullptr : it->second.get();
}

// Window procedure of the registered control classes. It passes each message to the procedure of
// the class underneath first, then adds the option button rule and the clean-up of the control's
// record.
LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ClassEntry* cls = ClassOfWindow(hwnd);
    WNDPROC base = cls ? cls->baseProc : DefWindowProc;
    LRESULT result = CallWindowProc(base, hwnd, message, wParam, lParam);
    // A standard radio button clears its neighbours when it is clicked, but not when it is sent
    // BM_SETCHECK, which is how setting "Value" arrives here. Unchecking, with wParam 0, leaves
    // the others as they are.
    if (message == BM_SETCHECK && wParam != 0 && cls && cls->optionGroup) {
        // Option buttons of one container exclude each other.
        for (HWND h = GetWindow(GetParent(hwnd), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
            if (h != hwnd && ClassOfWindow(h) == cls && SendMessage(h, BM_GETCHECK, 0, 0)) {
                // Sent straight to the base procedure, so clearing a neighbour does not pass
                // through this function again.
                CallWindowProc(base, h, BM_SETCHECK, 0, 0);
            }
        }
    }
    // The last message a window gets. The base procedure has already run, so a grid's cells are
    // gone by now, and the record is released here whether the window was destroyed itself or
    // along with its parent. The handle is read from byWindow before that entry is erased.
    if (message == WM_NCDESTROY) {
        auto it = H().byWindow.find(hwnd);
        if (it != H().byWindow.end()) {
            H().controls.erase(it->second);
            H().byWindow.erase(it);
        }
    }
    return result;
}

// An entry is either a small code for a standard property or the address of a VbPropertyRecord,
// told apart by its value: anything outside the standard and unnamed ranges is dereferenced as a
// record. Callers must have ruled out the closing 0. For an unnamed code the name is empty and
// flags is left untouched.
std::string NameOfEntry(VbPropertyEntry entry, uint32_t* flags) {
    if (entry >= kVbStandardFirst && entry <= kVbStandardLast) {
        if (flags) *flags = 1;
        return kVbStandardNames[kVbStandardLast - entry];
    }
    if (entry >= kVbUnnamedFirst && entry <= kVbStandardLast) return "";
    const auto* record = reinterpret_cast<const VbPropertyRecord*>(entry);
    if (flags) *flags = record->flags;
    return record->name ? record->name : "";
}

// Tells whether the value passes as a text or as a number. Standard codes carry no type here, so
// their text properties are listed by name; a record has its type in the low byte of its flags,
// and the mask drops bits such as kVbIndexed.
bool IsTextEntry(VbPropertyEntry entry) {
    uint32_t flags = 0;
    std::string name = NameOfEntry(entry, &flags);
    if (entry >= kVbUnnamedFirst && entry <= kVbStandardLast) {
        for (const char* text : {"CtlName", "Caption", "FontName", "Tag", "Text"}) {
            if (name == text) return true;
        }
        return false;
    }
    return (flags & 0xFF) == kVbText;
}

// Chooses by name where a value lives, so a property of a new class that has one of these names
// acts on the window with no further code.
Reach ReachOf(const Control& c, const std::string& name) {
    auto is = [&](const char* n) { return kv::CompareText(name.c_str(), n, true) == 0; };
    // Has to come before the general names: on a grid "Text" is the current cell and not the
    // window's text. The class ThunderKVGrid is not flagged as a grid, so its "Col" and "Row" are
    // plain stored numbers.
    if (c.cls->grid) {
        for (const char* n : {"Rows", "Cols", "Row", "Col", "Text", "FixedRows", "FixedCols", "ColWidth",
                              "FixedAlignment", "ColAlignment"}) {
            if (is(n)) return Reach::Grid;
        }
    }
    if (is("Text") || is("Caption")) return Reach::WindowText;
    if (is("Tag")) return Reach::Tag;
    // "Value" is a check state just for classes over BUTTON. On ThunderCSMeter, made over STATIC,
    // it falls through to a stored number.
    if (is("Value") && c.cls->button) return Reach::Check;
    if (is("ListIndex")) return Reach::ListIndex;
    if (is("Enabled")) return Reach::Enabled;
    if (is("Visible")) return Reach::Visible;
    if (is("Left")) return Reach::Left;
    if (is("Top")) return Reach::Top;
    if (is("Width")) return Reach::Width;
    if (is("Height")) return Reach::Height;
    return Reach::Stored;
}

// The property list's entry at `index`, 0 when out of range.
VbPropertyEntry EntryAt(const Control& c, intptr_t index) {
    if (index < 0) return 0;
    for (intptr_t i = 0; c.cls->entries[static_cast<size_t>(i)] != 0; ++i) {
        if (i == index) return c.cls->entries[static_cast<size_t>(i)];
    }
    return 0;
}

// Handles count upwards and are not reused after a string is freed, so an old handle does not come
// to name a newer string. A null text is stored as an empty one.
intptr_t NewString(const char* text) {
    intptr_t handle = H().nextString++;
    H().strings[handle] = text ? text : "";
    return handle;
}

// Turns the screen rectangle into the parent's client coordinates, which MoveWindow expects for a
// child. With the parent's client origin at (100, 50), a window at (110, 70) to (210, 95) becomes
// (10, 20) to (110, 45), still 100 by 25. The size is taken before conversion and added back.
RECT WindowRectInParent(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    POINT corner{r.left, r.top};
    if (HWND parent = GetParent(window)) ScreenToClient(parent, &corner);
    RECT out{};
    SetRect(&out, corner.x, corner.y, corner.x + (r.right - r.left), corner.y + (r.bottom - r.top));
    return out;
}

// List boxes and combo boxes use different messages for the selection. The test reads the
// control's own class name, so a class over COMBOBOX needs "Combo" in its name, in this case, as
// ThunderComboBox and ThunderKVCombo have.
UINT ListMessage(const Control& c, bool get) {
    char base[kNameSize] = "";
    GetClassName(c.window, base, sizeof base);
    bool combo = std::strstr(base, "Combo") != nullptr;
    if (combo) return get ? CB_GETCURSEL : CB_SETCURSEL;
    return get ? LB_GETCURSEL : LB_SETCURSEL;
}

// ---------------------------------------------------------------- the grid

Grid& GridAt(HWND window) { return H().grids[window]; }

bool IsNamed(const std::string& name, const char* n) { return kv::CompareText(name.c_str(), n, true) == 0; }

// Gives the per-column map of an indexed property, or null for another name. The pointer also
// serves callers as an identity: comparing it with colWidth selects the default value.
std::map<int, int>* IndexedOf(Grid& g, const std::string& name) {
    if (IsNamed(name, "ColWidth")) return &g.colWidth;
    if (IsNamed(name, "FixedAlignment")) return &g.fixedAlignment;
    if (IsNamed(name, "ColAlignment")) return &g.colAlignment;
    return nullptr;
}

// Returns a pointer to the field itself, so one lookup serves reading and writing, and
// SetGridProperty can tell from the address whether the size changed.
int* ScalarOf(Grid& g, const std::string& name) {
    if (IsNamed(name, "Rows")) return &g.rows;
    if (IsNamed(name, "Cols")) return &g.cols;
    if (IsNamed(name, "Row")) return &g.row;
    if (IsNamed(name, "Col")) return &g.col;
    if (IsNamed(name, "FixedRows")) return &g.fixedRows;
    if (IsNamed(name, "FixedCols")) return &g.fixedCols;
    return nullptr;
}

intptr_t NewString(const char* text);

// For "Text" the answer is a new string handle that the caller has to free. For an indexed
// property, out does not point to a plain number but to a VbIndexedValue: the index is read from
// it and the value written back into it.
intptr_t GetGridProperty(Control& c, const std::string& name, intptr_t* out) {
    Grid& g = GridAt(c.window);
    if (IsNamed(name, "Text")) {
        // The current cell may lie outside the grid, for instance after Rows was lowered; it then
        // reads as an empty text and not as an error.
        bool inside = g.row >= 0 && g.row < g.rows && g.col >= 0 && g.col < g.cols;
        *out = NewString(inside ? g.cells[static_cast<size_t>(g.row)][static_cast<size_t>(g.col)].c_str() : "");
        return 0;
    }
    if (std::map<int, int>* values = IndexedOf(g, name)) {
        auto* record = reinterpret_cast<VbIndexedValue*>(out);
        auto it = values->find(record->index);
        // A column that was not set has the default width of 900 twips, or 0 for the two
        // alignments.
        record->value = it == values->end() ? (values == &g.colWidth ? kDefaultColWidthTwips : 0) : it->second;
        return 0;
    }
    *out = *ScalarOf(g, name);
    return 0;
}

// Here "Text" comes in as a character pointer, while reading it gives a string handle. Writing
// outside the grid is an error, unlike reading there.
intptr_t SetGridProperty(Control& c, const std::string& name, intptr_t value) {
    Grid& g = GridAt(c.window);
    if (IsNamed(name, "Text")) {
        if (g.row < 0 || g.row >= g.rows || g.col < 0 || g.col >= g.cols) return kVbErrBadIndex;
        g.cells[static_cast<size_t>(g.row)][static_cast<size_t>(g.col)] =
            value ? reinterpret_cast<const char*>(value) : "";
    } else if (std::map<int, int>* values = IndexedOf(g, name)) {
        const auto* record = reinterpret_cast<const VbIndexedValue*>(value);
        // Exactly one index is accepted and it must name an existing column: with Cols at 2, index
        // 1 passes and index 2 gives kVbErrBadIndex.
        if (!record || record->indexCount != 1 || record->index < 0 || record->index >= g.cols) return kVbErrBadIndex;
        (*values)[record->index] = record->value;
    } else {
        // Not null here, because ReachOf sends just the names known to this function, to IndexedOf
        // or to the "Text" branch above.
        int* field = ScalarOf(g, name);
        *field = static_cast<int>(value);
        // The cell table must follow at once, as the repaint asked for below indexes it by the new
        // counts.
        if (field == &g.rows || field == &g.cols) g.Resize();
    }
    InvalidateRect(c.window, nullptr, TRUE);
    return 0;
}

// Widths are kept in twips and turned into pixels just for drawing; the division drops any
// fraction of a pixel.
int ColumnPixels(Grid& g, int col) {
    auto it = g.colWidth.find(col);
    return static_cast<int>((it == g.colWidth.end() ? kDefaultColWidthTwips : it->second) / kTwipsPerPixel);
}

// A plain table: fixed cells grey, lines between the cells, each column as
// wide as its "ColWidth".
void PaintGrid(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    Grid& g = GridAt(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // Four pixels more than the font's line height, which leaves room for the inner margin and the
    // dividing line.
    int height = tm.tmHeight + 4;
    HBRUSH grey = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    int y = 0;
    // Stops at the lower edge of the window, as the inner loop does at the right edge, so rows and
    // columns out of sight cost nothing. There is no scrolling: drawing starts at row 0 and column
    // 0.
    for (int r = 0; r < g.rows && y < client.bottom; ++r, y += height) {
        int x = 0;
        for (int col = 0; col < g.cols && x < client.right; ++col) {
            int w = ColumnPixels(g, col);
            RECT cell{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + w),
                      static_cast<int16_t>(y + height)};
            if (r < g.fixedRows || col < g.fixedCols) FillRect(dc, &cell, grey);
            const std::string& text = g.cells[static_cast<size_t>(r)][static_cast<size_t>(col)];
            RECT inner = cell;
            // Keeps the text two pixels away from the cell's sides and one from its top and
            // bottom, clear of the lines drawn next.
            InflateRect(&inner, -2, -1);
            DrawText(dc, text.c_str(), static_cast<int>(text.size()), &inner, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
            MoveTo(dc, x + w - 1, y);
            LineTo(dc, x + w - 1, y + height);
            x += w;
        }
        // x now holds the right end of the columns drawn, so the line does not run on into the
        // empty area beside the table.
        MoveTo(dc, 0, y + height - 1);
        LineTo(dc, x, y + height - 1);
    }
    // The brush was just passed to FillRect and not selected into dc, so it can go before
    // EndPaint. The stock brush and font are not owned and are not deleted.
    DeleteObject(grey);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

// Carries out the grid's methods, which arrive as the message kVbGridMethod with the method in
// wParam and its argument record in lParam. Bad arguments return before anything has changed.
LRESULT GridMethod(HWND hwnd, WPARAM method, LPARAM lParam) {
    Grid& g = GridAt(hwnd);
    if (method == kVbAddItem) {
        const auto* record = reinterpret_cast<const VbAddItemRecord*>(lParam);
        // The row may equal the row count, which appends: in a grid of 2 rows, 0 to 2 are
        // accepted. Removing takes 0 and 1 only.
        if (!record || record->argumentCount != 3 || record->row < 0 || record->row > g.rows) return kVbErrBadIndex;
        // The record carries a string handle, not a pointer. An unknown handle adds a blank row,
        // and a known one stays with the caller, who still has to free it.
        auto it = H().strings.find(record->text);
        std::string text = it == H().strings.end() ? "" : it->second;
        std::vector<std::string> row(static_cast<size_t>(g.cols));
        size_t col = 0, start = 0;
        // Tabs divide the text into cells. In a grid of 2 columns "a\tb\tc" fills "a" and "b" and
        // drops "c", while "a" alone leaves the second cell empty. The new row thus keeps the
        // grid's width whatever the text holds.
        for (;;) {
            size_t tab = text.find('\t', start);
            if (col < row.size()) row[col] = text.substr(start, tab == std::string::npos ? tab : tab - start);
            if (tab == std::string::npos) break;
            start = tab + 1;
            ++col;
        }
        g.cells.insert(g.cells.begin() + record->row, row);
        ++g.rows;
    } else if (method == kVbRemoveItem) {
        const auto* record = reinterpret_cast<const VbRemoveItemRecord*>(lParam);
        if (!record || record->argumentCount != 2 || record->row < 0 || record->row >= g.rows) return kVbErrBadIndex;
        g.cells.erase(g.cells.begin() + record->row);
        --g.rows;
    } else {
        return kVbErrBadFunction;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

// Base procedure of ThunderGrid, reached through ControlProc with the same window handle, so cells
// and control record share that handle as their key.
LRESULT GridProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        PaintGrid(hwnd);
        return 0;
    case kVbGridMethod:
        return GridMethod(hwnd, wParam, lParam);
    case WM_GETFONT:
        // The font it draws with, so that texts can be measured for it.
        return static_cast<LRESULT>(GetStockObject(SYSTEM_FONT));
    case WM_NCDESTROY:
        // Drops the cells with the window; otherwise a later window given the same handle would
        // start with the old contents.
        H().grids.erase(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Reads a property by its index in the class list. Text values are returned as new string handles,
// one for each read, which the caller frees with kVbFreeString; numbers go straight into out.
intptr_t GetProperty(Control& c, intptr_t index, intptr_t* out) {
    VbPropertyEntry entry = EntryAt(c, index);
    if (entry == 0 || !out) return kVbErrBadIndex;
    std::string name = NameOfEntry(entry, nullptr);
    bool text = IsTextEntry(entry);
    RECT r{};
    switch (ReachOf(c, name)) {
    case Reach::Grid:
        return GetGridProperty(c, name, out);
    case Reach::WindowText: {
        int length = GetWindowTextLength(c.window);
        // One character longer than the text because GetWindowText also writes a closing zero; the
        // resize afterwards takes it off again.
        std::string value(static_cast<size_t>(length) + 1, '\0');
        GetWindowText(c.window, value.data(), length + 1);
        value.resize(static_cast<size_t>(length));
        *out = NewString(value.c_str());
        return 0;
    }
    case Reach::Tag:
        *out = NewString(c.tag.c_str());
        return 0;
    case Reach::Check:
        *out = SendMessage(c.window, BM_GETCHECK, 0, 0);
        return 0;
    // Cut to 16 bits and extended with its sign, so the "nothing selected" answer comes back as
    // -1.
    case Reach::ListIndex:
        *out = static_cast<int16_t>(SendMessage(c.window, ListMessage(c, true), 0, 0));
        return 0;
    // Visual Basic's True is -1, not 1, so the window states are translated here and for
    // "Visible".
    case Reach::Enabled:
        *out = IsWindowEnabled(c.window) ? -1 : 0;
        return 0;
    case Reach::Visible:
        *out = IsWindowVisible(c.window) ? -1 : 0;
        return 0;
    // Positions and sizes are given in pixels of the parent's client area, the same units
    // SetProperty takes, so a value read can be written back unchanged.
    case Reach::Left:
        r = WindowRectInParent(c.window);
        *out = r.left;
        return 0;
    case Reach::Top:
        r = WindowRectInParent(c.window);
        *out = r.top;
        return 0;
    case Reach::Width:
        r = WindowRectInParent(c.window);
        *out = r.right - r.left;
        return 0;
    case Reach::Height:
        r = WindowRectInParent(c.window);
        *out = r.bottom - r.top;
        return 0;
    case Reach::Stored:
        break;
    }
    if (text) {
        *out = NewString(c.texts[static_cast<int>(index)].c_str());
    } else {
        *out = c.numbers[static_cast<int>(index)];
    }
    return 0;
}

// Writes a property by index. A text comes as a character pointer, not as a string handle, and
// null counts as empty; the text is copied into the window, the cell or the control's own maps.
intptr_t SetProperty(Control& c, intptr_t index, intptr_t value) {
    VbPropertyEntry entry = EntryAt(c, index);
    if (entry == 0) return kVbErrBadIndex;
    std::string name = NameOfEntry(entry, nullptr);
    bool text = IsTextEntry(entry);
    const char* textValue = text && value ? reinterpret_cast<const char*>(value) : "";
    // MoveWindow needs all four values at once, so the present rectangle supplies the three that a
    // single "Left", "Top", "Width" or "Height" does not set.
    RECT r = WindowRectInParent(c.window);
    auto move = [&](int x, int y, int cx, int cy) { MoveWindow(c.window, x, y, cx, cy, TRUE); };
    switch (ReachOf(c, name)) {
    case Reach::Grid:
        return SetGridProperty(c, name, value);
    case Reach::WindowText:
        SetWindowText(c.window, textValue);
        return 0;
    case Reach::Tag:
        c.tag = textValue;
        return 0;
    case Reach::Check:
        SendMessage(c.window, BM_SETCHECK, static_cast<WPARAM>(value), 0);
        return 0;
    case Reach::ListIndex:
        // The value is narrowed to 16 bits first, so 65535 and -1 both become -1, which clears the
        // selection.
        SendMessage(c.window, ListMessage(c, false), static_cast<WPARAM>(static_cast<int16_t>(value)), 0);
        return 0;
    case Reach::Enabled:
        EnableWindow(c.window, value != 0);
        return 0;
    case Reach::Visible:
        ShowWindow(c.window, value != 0 ? SW_SHOW : SW_HIDE);
        return 0;
    case Reach::Left:
        move(static_cast<int>(value), r.top, r.right - r.left, r.bottom - r.top);
        return 0;
    case Reach::Top:
        move(r.left, static_cast<int>(value), r.right - r.left, r.bottom - r.top);
        return 0;
    case Reach::Width:
        move(r.left, r.top, static_cast<int>(value), r.bottom - r.top);
        return 0;
    case Reach::Height:
        move(r.left, r.top, r.right - r.left, static_cast<int>(value));
        return 0;
    case Reach::Stored:
        break;
    }
    if (text) {
        c.texts[static_cast<int>(index)] = textValue;
    } else {
        c.numbers[static_cast<int>(index)] = value;
    }
    return 0;
}

// Does the work for VbControlCall. What a1 to a4 mean depends on the function number; most
// functions take the control handle in a1, and one that is not in the table gives
// kVbErrBadControl, or 0 where the answer is a pointer.
intptr_t Answer(uint16_t function, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4) {
    Host& h = H();
    switch (function) {
    case kVbInstanceData: {
        Control* c = Find(a1);
        return c ? reinterpret_cast<intptr_t>(c->instance) : 0;
    }
    // No event code runs. The event can be seen afterwards in the recorded calls, and the answer
    // depends just on whether the control exists.
    case kVbFireEvent:
        return Find(a1) ? 0 : kVbErrBadControl;
    case kVbSetProperty: {
        Control* c = Find(a1);
        return c ? SetProperty(*c, a2, a3) : kVbErrBadControl;
    }
    case kVbGetProperty: {
        Control* c = Find(a1);
        return c ? GetProperty(*c, a2, reinterpret_cast<intptr_t*>(a3)) : kVbErrBadControl;
    }
    // The text is in a2 here, while freeing, locking and dereferencing take the handle in a1.
    case kVbCreateString:
        return NewString(reinterpret_cast<const char*>(a2));
    case kVbFreeString:
        h.strings.erase(a1);
        return 0;
    // Both give the same pointer, and it holds until the string is freed. Locking keeps no count,
    // which is why unlocking has nothing to do.
    case kVbDerefString:
    case kVbLockString: {
        auto it = h.strings.find(a1);
        return it == h.strings.end() ? 0 : reinterpret_cast<intptr_t>(it->second.c_str());
    }
    case kVbUnlockString:
        return 0;
    case kVbControlModel: {
        Control* c = Find(a1);
        return c ? reinterpret_cast<intptr_t>(&c->cls->model) : 0;
    }
    // Goes through the control's window procedure, so this is also a way to send kVbGridMethod to
    // a grid.
    case kVbSendMessage: {
        Control* c = Find(a1);
        if (!c) return kVbErrBadControl;
        return SendMessage(c->window, static_cast<UINT>(a2), static_cast<WPARAM>(a3), a4);
    }
    case kVbRunMode:
        return h.runMode;
    case kVbControlFromWindow: {
        auto it = h.byWindow.find(static_cast<HWND>(a1));
        return it == h.byWindow.end() ? 0 : it->second;
    }
    // The reverse of ColumnPixels: 60 pixels times kTwipsPerPixel, stored as "ColWidth", is drawn
    // 60 pixels wide again.
    case kVbPixelsToColWidth:
        return a1 * kTwipsPerPixel;
    default:
        return kVbErrBadFunction;
    }
}

// The host's own classes.
struct BuiltInClasses {
    BuiltInClasses() {
        using vbhost::Own;
        using vbhost::Standard;
        WNDCLASS form{};
        form.style = CS_GLOBALCLASS;
        form.lpfnWndProc = DefWindowProc;
        // A Visual Basic form's default back colour is the window background.
        form.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        form.lpszClassName = kFormClass;
        RegisterClass(&form);
        // These ten take the indexes 0 to 9 in the classes below, so the first property a class
        // adds has index 10. Callers address properties by index, so adding one here would shift
        // the rest of each list.
        const auto common = {Standard("CtlName"), Standard("Index"),  Standard("BackColor"), Standard("ForeColor"),
                             Standard("Left"),    Standard("Top"),    Standard("Width"),     Standard("Height"),
                             Standard("Enabled"), Standard("Visible")};
        // Appends in the order given, which sets the indexes. For ThunderKVCombo this puts
        // "EditPart" at 10 + 11 = 21 and "ListRows" at 23, the places the binding reads.
        auto with = [&](std::initializer_list<vbhost::PropertyDef> more) {
            std::vector<vbhost::PropertyDef> all(common);
            all.insert(all.end(), more);
            return all;
        };
        Register("ThunderTextBox", "EDIT", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
                 with({Standard("TabIndex"), Standard("Tag"), Standard("Text"), Own("MultiLine", kVbBool),
                       Own("MaxLength", kVbLong)}));
        Register("ThunderCheckBox", "BUTTON", BS_AUTO3STATE | WS_TABSTOP,
                 with({Standard("Caption"), Standard("TabIndex"), Standard("Tag"), Own("Value", kVbShort)}));
        Register("ThunderOptionButton", "BUTTON", BS_AUTORADIOBUTTON | WS_TABSTOP,
                 with({Standard("Caption"), Standard("TabIndex"), Standard("Tag"), Own("Value", kVbBool)}), true);
        Register("ThunderFrame", "BUTTON", BS_GROUPBOX, with({Standard("Caption"), Standard("Tag")}));
        Register("ThunderListBox", "LISTBOX", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP,
                 with({Standard("TabIndex"), Standard("Tag"), Standard("Text"), Own("ListIndex", kVbShort),
                       Own("Sorted", kVbBool)}));
        Register("ThunderComboBox", "COMBOBOX", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP,
                 with({Standard("TabIndex"), Standard("Tag"), Standard("Text"), Own("ListIndex", kVbShort),
                       Own("Style", kVbEnum)}));
        // The combo of this toolkit on Visual Basic forms: the binding reads
        // its edit part (21) and its visible list rows (23) by index.
        Register("ThunderKVCombo", "COMBOBOX", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP,
                 with({Standard("TabIndex"), Standard("Tag"), Standard("Text"), Own("ListIndex", kVbShort),
                       Standard("MousePointer"), Standard("FontName"), Standard("FontSize"), Standard("FontBold"),
                       Standard("FontItalic"), Own("Style", kVbEnum), Own("Sorted", kVbBool), Own("EditPart", kVbBool),
                       Standard("DragMode"), Own("ListRows", kVbShort)}));
        // Other makers' controls that the binding knows by class: a calendar
        // whose "Date" is a day number, a meter that only shows a "Value",
        // and a mask edit of this toolkit with its raw text and two modes.
        Register("ThunderCSCalendar", "EDIT", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
                 with({Standard("TabIndex"), Standard("Tag"), Own("Date", kVbLong)}));
        Register("ThunderCSMeter", "STATIC", SS_LEFT, with({Standard("Tag"), Own("Value", kVbShort)}));
        Register("ThunderKVMaskEdit", "EDIT", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
                 with({Standard("TabIndex"), Standard("Tag"), Own("RawText", kVbText), Own("DisableMask", kVbBool),
                       Own("DisplayOnly", kVbBool)}));
        // Visual Basic's grid, which keeps its cells itself.
        WNDCLASS cells{};
        cells.style = CS_GLOBALCLASS;
        cells.lpfnWndProc = GridProc;
        cells.lpszClassName = kGridClass;
        // Has to precede the registration of ThunderGrid, which looks this class up to find its
        // procedure.
        RegisterClass(&cells);
        Register("ThunderGrid", kGridClass, WS_BORDER | WS_TABSTOP,
                 with({Standard("TabIndex"), Standard("Tag"), Standard("Text"), Own("Rows", kVbShort),
                       Own("Cols", kVbShort), Own("Row", kVbShort), Own("Col", kVbShort), Own("FixedRows", kVbShort),
                       Own("FixedCols", kVbShort), Own("ColWidth", kVbLong | kVbIndexed),
                       Own("FixedAlignment", kVbShort | kVbIndexed), Own("ColAlignment", kVbShort | kVbIndexed)}));
        // A control of another maker in no class table, with a picture property.
        Register("ThunderOddGauge", "STATIC", SS_LEFT,
                 with({Standard("Tag"), Own("Picture", kVbPicture), Own("Level", kVbLong)}));
    }
    static void Register(const char* name, const char* base, uint32_t style,
                         const std::vector<vbhost::PropertyDef>& properties, bool optionGroup = false);
};

}  // namespace

namespace vbhost {

namespace {

// Registers a window class that runs through ControlProc and builds its property list. It returns
// false, with no entry made, for a null or already used name, a base class that does not exist, or
// a failed window registration.
bool RegisterClassEntry(const char* className, const char* baseClass, uint32_t style,
                        const std::vector<PropertyDef>& properties, bool optionGroup) {
    if (!className || H().classes.count(className)) return false;
    WNDCLASS wc{};
    WNDPROC baseProc = DefWindowProc;
    if (baseClass) {
        // Copies the base class's settings, such as its extra window bytes, which its procedure
        // relies on. The procedure itself is saved because ControlProc is about to take its place.
        if (!GetClassInfo(0, baseClass, &wc)) return false;
        baseProc = wc.lpfnWndProc;
    }
    wc.style |= CS_GLOBALCLASS;
    wc.lpfnWndProc = ControlProc;
    wc.lpszClassName = className;
    wc.hInstance = 0;
    if (!RegisterClass(&wc)) return false;
    auto entry = std::make_unique<ClassEntry>();
    entry->name = className;
    entry->baseName = baseClass ? baseClass : "";
    entry->baseProc = baseProc;
    entry->style = style;
    entry->optionGroup = optionGroup;
    entry->button = baseClass && kv::CompareText(baseClass, "BUTTON", true) == 0;
    entry->grid = baseClass && kv::CompareText(baseClass, kGridClass, true) == 0;
    for (const PropertyDef& p : properties) {
        if (p.standard) continue;
        entry->recordNames.emplace_back(p.name);
        entry->records.push_back(std::make_unique<VbPropertyRecord>(VbPropertyRecord{nullptr, p.flags}));
    }
    // The names live in their own vector, filled completely before they are pointed at.
    for (size_t r = 0; r < entry->records.size(); ++r) entry->records[r]->name = entry->recordNames[r].c_str();
    // Keep the list in the order given: standard entries and records mixed.
    size_t r = 0;
    for (const PropertyDef& p : properties) {
        if (!p.standard) {
            entry->entries.push_back(reinterpret_cast<VbPropertyEntry>(entry->records[r++].get()));
            continue;
        }
        for (int i = 0; i < kVbStandardCount; ++i) {
            // Blank slots are skipped. A standard name must match exactly, including case, since
            // one that is not found adds no entry and moves the later properties down by one
            // index.
            if (*kVbStandardNames[i] && std::strcmp(kVbStandardNames[i], p.name) == 0) {
                entry->entries.push_back(kVbStandardLast - static_cast<VbPropertyEntry>(i));
                break;
            }
        }
    }
    // The closing 0 has to be in place before the model takes the vector's address: a later
    // push_back could move the data.
    entry->entries.push_back(0);
    entry->model.className = entry->name.c_str();
    entry->model.properties = entry->entries.data();
    H().classes[className] = std::move(entry);
    return true;
}

}  // namespace

bool RegisterControlClass(const char* className, const char* baseClass, uint32_t style,
                          std::initializer_list<PropertyDef> properties) {
    return RegisterClassEntry(className, baseClass, style, std::vector<PropertyDef>(properties), false);
}

// A look at the grid for callers outside. It does not create the grid's state, so a window that
// has none gives an empty view.
GridView GridOf(HWND grid) {
    auto it = H().grids.find(grid);
    if (it == H().grids.end()) return {};
    const Grid& g = it->second;
    return {g.rows, g.cols, g.row, g.col, g.fixedRows, g.fixedCols};
}

std::string GridCell(HWND grid, int row, int col) {
    auto it = H().grids.find(grid);
    if (it == H().grids.end() || row < 0 || row >= it->second.rows || col < 0 || col >= it->second.cols) return "";
    return it->second.cells[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

// Follows the same default rule as reading the property: an unset width is 900, an unset alignment
// 0. An unknown grid or property gives 0, too.
int GridColumnValue(HWND grid, const char* property, int col) {
    auto it = H().grids.find(grid);
    if (it == H().grids.end()) return 0;
    std::map<int, int>* values = IndexedOf(it->second, property ? property : "");
    if (!values) return 0;
    auto v = values->find(col);
    if (v != values->end()) return v->second;
    return values == &it->second.colWidth ? kDefaultColWidthTwips : 0;
}

// The form is created without WS_VISIBLE, so it has to be shown by the caller. WS_CLIPCHILDREN
// keeps its background from being painted over the controls. It is a plain window and gets no
// control handle.
HWND MakeForm(const char* caption, int x, int y, int cx, int cy) {
    return CreateWindow(kFormClass, caption, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, x, y, cx, cy, 0,
                        0, 0, nullptr);
}

namespace {

// The grid of this toolkit on Visual Basic forms: a "KVGrid50" window, which
// exists once the program has loaded the grid library. Its model keeps the
// properties the grid binding writes by index: 24 Col2, 39 Row2, 40 CallBack.
bool RegisterKvGridClass() {
    static const PropertyDef kFirst[] = {
        Standard("CtlName"),  Standard("Index"), Standard("BackColor"), Standard("ForeColor"), Standard("Left"),
        Standard("Top"),      Standard("Width"), Standard("Height"),    Standard("Enabled"),   Standard("Visible"),
        Standard("TabIndex"), Standard("Tag"),   Own("Col", kVbShort),  Own("Row", kVbLong)};
    constexpr size_t kCount = 41;
    // Sized in advance and not grown, so the name pointers put into properties stay good until
    // RegisterClassEntry has copied them.
    std::vector<std::string> names(kCount);
    std::vector<PropertyDef> properties(kCount, Own("", kVbLong));
    // Each index up to 40 needs an entry, or the later ones would shift. Indexes 0 to 13 come from
    // kFirst and the rest are filled with numbered names such as "Property14", apart from the
    // three the binding uses.
    for (size_t i = 0; i < kCount; ++i) {
        if (i < std::size(kFirst)) {
            properties[i] = kFirst[i];
            continue;
        }
        names[i] = i == 24 ? "Col2" : i == 39 ? "Row2" : i == 40 ? "CallBack" : "Property" + std::to_string(i);
        properties[i] = Own(names[i].c_str(), i == 24 ? kVbShort : kVbLong);
    }
    return RegisterClassEntry(kKvGridClass, "KVGrid50", WS_TABSTOP | WS_BORDER, properties, false);
}

}  // namespace

// Creates the window and then its record, and returns the handle, or 0 if the class is unknown or
// a window cannot be made.
intptr_t AddControl(HWND parent, const char* className, const char* tag, int x, int y, int cx, int cy,
                    const char* text) {
    auto it = H().classes.find(className ? className : "");
    // Registered on first request and not with the built-in classes, because its base window class
    // exists just while the grid library is loaded. If registration fails, a later request tries
    // again.
    if (it == H().classes.end() && className && std::strcmp(className, kKvGridClass) == 0 && RegisterKvGridClass()) {
        it = H().classes.find(className);
    }
    if (it == H().classes.end()) return 0;
    ClassEntry* cls = it->second.get();
    // A class over a library's window class takes the procedure the library
    // has now: the library may have been unloaded and loaded again.
    if (!cls->baseName.empty()) {
        WNDCLASS base{};
        if (!GetClassInfo(0, cls->baseName.c_str(), &base)) return 0;
        // The entry is shared, so this also changes the procedure for controls of the class that
        // already exist.
        cls->baseProc = base.lpfnWndProc;
    }
    HWND window = CreateWindow(className, text ? text : "", WS_CHILD | WS_VISIBLE | cls->style, x, y, cx, cy, parent, 0,
                               0, nullptr);
    if (!window) return 0;
    auto control = std::make_unique<Control>();
    control->window = window;
    control->cls = cls;
    control->tag = tag ? tag : "";
    // Taken before the move, which leaves control empty. The record is entered after CreateWindow
    // returns, so code that runs during creation cannot yet find a handle for this window.
    auto handle = reinterpret_cast<intptr_t>(control.get());
    H().controls[handle] = std::move(control);
    H().byWindow[window] = handle;
    return handle;
}

intptr_t ControlOf(HWND window) {
    auto it = H().byWindow.find(window);
    return it == H().byWindow.end() ? 0 : it->second;
}

HWND WindowOf(intptr_t control) {
    Control* c = Find(control);
    return c ? c->window : 0;
}

std::string TagOf(intptr_t control) {
    Control* c = Find(control);
    return c ? c->tag : std::string();
}

void SetRunMode(int16_t mode) { H().runMode = mode; }
// Counts the handles not yet freed. Comparing the number before and after an operation shows
// whether it left any behind.
int LiveStrings() { return static_cast<int>(H().strings.size()); }
// The live list itself, which grows with further calls and is emptied by ClearCalls. CallsOf
// returns a copy that does not change.
const std::vector<Call>& Calls() { return H().calls; }
void ClearCalls() { H().calls.clear(); }

std::vector<Call> CallsOf(uint16_t function) {
    std::vector<Call> found;
    for (const Call& c : H().calls) {
        if (c.function == function) found.push_back(c);
    }
    return found;
}

}  // namespace vbhost

// Defined down here because RegisterClassEntry is declared after the class. A class that could not
// be registered is left out, and AddControl then returns 0 for its name.
void BuiltInClasses::Register(const char* name, const char* base, uint32_t style,
                              const std::vector<vbhost::PropertyDef>& properties, bool optionGroup) {
    vbhost::RegisterClassEntry(name, base, style, properties, optionGroup);
}

namespace {
// Its constructor registers the built-in classes before main starts. It can use the host's state
// this early because H() creates it on first use.
BuiltInClasses g_builtIn;
}  // namespace

intptr_t VbControlCall(uint16_t function, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4) {
    // The call is recorded before it runs, so that calls it makes come after it.
    size_t at = H().calls.size();
    // The result stays 0 in the list until the call has finished.
    H().calls.push_back({function, {a1, a2, a3, a4}, 0});
    intptr_t result = Answer(function, a1, a2, a3, a4);
    // Reached by index, because calls made in the meantime may have grown the vector and moved its
    // elements, which would leave a reference dangling.
    H().calls[at].result = result;
    return result;
}
