// The "LISTBOX" class: items with texts and item data, sorted insertion in
// case-insensitive order, single, multiple and extended selection, owner-drawn
// items of fixed or variable height, file listings, and the list part of a
// combo box.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstring>
#include <vector>

#include "controls_internal.h"

namespace win::detail {
namespace {

// One row of the list. Insert fills `text` when the list keeps strings and `data` when it doesn't,
// so one of the two starts out at its default.
struct Item {
    std::string text;
    LPARAM data = 0;
    // Used by multiple and extended selection only; a single-selection list goes by `cur` in
    // ListState.
    bool sel = false;
    // Read only in LBS_OWNERDRAWVARIABLE lists. Zero means not measured, and HeightOf then falls
    // back to the common `itemHeight`.
    int height = 0;
};

// Everything one list window remembers. It is created in WM_NCCREATE and given up in WM_NCDESTROY,
// and message handlers look it up again after calls that may have destroyed the window.
struct ListState {
    std::vector<Item> items;
    int cur = -1;    // the selected item of a single-selection list
    int caret = 0;   // the focus item
    int anchor = 0;  // where an extended selection started
    // Index of the first row shown. Row positions are counted from here, and UpdateScroll keeps it
    // between 0 and MaxTop.
    int top = 0;
    int itemHeight = 16;
    HFONT font = 0;
    // Set when the list is the drop-down part of a combo box. It redirects owner-draw messages and
    // notifications and changes how mouse, Return and Escape are handled.
    HWND combo = 0;
    bool focus = false;
    // True from a left press until its release; mouse moves select items only in between.
    bool tracking = false;
    // Holds back invalidation in Refresh, while scroll position and item state still keep up with
    // each change.
    bool noRedraw = false;
    // Created with WS_VSCROLL: the bar comes and goes with the items, so the
    // style alone cannot say whether the list has one.
    bool vscroll = false;
    int hExtent = 0;
    // Tab stops in pixels, already converted from the dialog units that LB_SETTABSTOPS receives.
    std::vector<int16_t> tabs;
};

DWORD Style(HWND hwnd) { return StyleOf(hwnd); }
bool OwnerDraw(HWND hwnd) { return (Style(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// Decides how lParam is read when inserting and finding: as a string if true, as a bare value if
// false. A list that isn't owner-drawn has strings whatever its LBS_HASSTRINGS bit says.
bool HasStrings(HWND hwnd) { return !OwnerDraw(hwnd) || (Style(hwnd) & LBS_HASSTRINGS); }
bool MultiSel(HWND hwnd) { return (Style(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
int Count(const ListState& s) { return static_cast<int>(s.items.size()); }

// Owner-draw messages of a combo box's list come from the combo box.
HWND OwnerWindow(HWND hwnd, const ListState& s) { return s.combo ? GetParent(s.combo) : GetParent(hwnd); }
// Unlike owner-draw messages, which go to the combo box's parent, notifications stop at the combo
// box itself.
HWND NotifyWindow(HWND hwnd, const ListState& s) { return s.combo ? s.combo : GetParent(hwnd); }
UINT OwnerType(const ListState& s) { return s.combo ? ODT_COMBOBOX : ODT_LISTBOX; }
UINT OwnerId(HWND hwnd, const ListState& s) { return static_cast<UINT>(GetDlgCtrlID(s.combo ? s.combo : hwnd)); }

// A standalone list reports only if it has LBS_NOTIFY; a combo box's list reports regardless of
// that style.
void NotifyParent(HWND hwnd, const ListState& s, WORD code) {
    if (s.combo || (Style(hwnd) & LBS_NOTIFY)) NotifyTo(NotifyWindow(hwnd, s), hwnd, code);
}

// Accepts an index outside the list and answers with the common height. ItemRect relies on this
// when it is asked for row 0 of an empty list.
int HeightOf(HWND hwnd, const ListState& s, int i) {
    if ((Style(hwnd) & LBS_OWNERDRAWVARIABLE) && i >= 0 && i < Count(s) && s.items[static_cast<size_t>(i)].height > 0)
        return s.items[static_cast<size_t>(i)].height;
    return s.itemHeight;
}

// Counts the whole rows that fit from `top` down. With 16-pixel rows in a 50-pixel window the sums
// are 16, 32, 48, 64, so the answer is 3 and the cut-off fourth row doesn't count.
int VisibleCount(HWND hwnd, const ListState& s) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    int h = rc.bottom - rc.top, n = 0, y = 0;
    for (int i = s.top; i < Count(s); ++i) {
        y += HeightOf(hwnd, s, i);
        if (y > h) break;
        ++n;
    }
    // Reached when the list is empty or its first row is taller than the window. The estimate is
    // at least 1, so paging and EnsureVisible have a usable number, and the inner max prevents a
    // division by zero.
    if (n == 0) n = std::max(1, h / std::max(1, s.itemHeight));
    return n;
}

// The highest top index: the one that shows the last item at the foot of a
// full page, so that scrolling never leaves blank rows below the last item.
int MaxTop(HWND hwnd, const ListState& s) {
    int n = Count(s);
    if (n == 0) return 0;
    RECT rc;
    GetClientRect(hwnd, &rc);
    int h = rc.bottom - rc.top, y = 0, i = n - 1;
    while (i >= 0 && y + HeightOf(hwnd, s, i) <= h) y += HeightOf(hwnd, s, i--);
    // The loop stops on the first row that no longer fits, so the page starts one below it. Ten
    // 16-pixel rows in 50 pixels: rows 9, 8 and 7 fit, `i` stops at 6, the result is 7. If even
    // the last row is too tall, i + 1 equals n and the clamp brings it back to n - 1.
    return std::clamp(i + 1, 0, n - 1);
}

void ClampTop(HWND hwnd, ListState& s) { s.top = std::clamp(s.top, 0, MaxTop(hwnd, s)); }

// Computes a row's rectangle in client coordinates by adding up heights from `top`. With top 3 and
// 16-pixel rows, row 5 spans 32 to 48, and row 2, scrolled out above, spans -16 to 0.
RECT ItemRect(HWND hwnd, const ListState& s, int index) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    int y = 0;
    if (index >= s.top)
        for (int i = s.top; i < index; ++i) y += HeightOf(hwnd, s, i);
    else
        for (int i = index; i < s.top; ++i) y -= HeightOf(hwnd, s, i);
    rc.top = static_cast<int16_t>(y);
    rc.bottom = static_cast<int16_t>(y + HeightOf(hwnd, s, index));
    return rc;
}

// Finds the row under a client y, or -1 above the window or below the last item. Each row owns its
// upper edge but not its lower one: with 16-pixel rows, y 15 is the first row and y 16 the second.
int IndexAt(HWND hwnd, const ListState& s, int y) {
    int at = 0;
    for (int i = s.top; i < Count(s); ++i) {
        int h = HeightOf(hwnd, s, i);
        if (y >= at && y < at + h) return i;
        at += h;
    }
    return -1;
}

// Brings `top` back into range before anything else, even for a list without a scroll bar, so
// callers may change items, heights or `top` freely and call this afterwards.
void UpdateScroll(HWND hwnd, ListState& s) {
    ClampTop(hwnd, s);
    if (!s.vscroll && !s.combo) return;
    int max = MaxTop(hwnd, s);
    SetScrollPos(hwnd, SB_VERT, s.top, FALSE);
    SetScrollRange(hwnd, SB_VERT, 0, max, TRUE);
    // Showing the bar narrows the items; their count in view stays.
    SetScrollPos(hwnd, SB_VERT, s.top, TRUE);
}

// The usual last step after a change. Scrolling is settled first so that the following paint
// starts from a valid `top`.
void Refresh(HWND hwnd, ListState& s) {
    UpdateScroll(hwnd, s);
    if (!s.noRedraw) InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls as little as needed: a row above the view becomes the first, a row below it the last.
// With top 0, three rows in view and index 5, top becomes 3 and rows 3 to 5 show. It doesn't
// repaint; callers follow it with Refresh.
void EnsureVisible(HWND hwnd, ListState& s, int index) {
    if (index < 0 || index >= Count(s)) return;
    if (index < s.top)
        s.top = index;
    else {
        int vis = VisibleCount(hwnd, s);
        if (index >= s.top + vis) s.top = index - vis + 1;
    }
}

// Draws one row into a DC that Paint has prepared with font and background. Owner-drawn rows are
// handed over whole, including the focus mark, so nothing below the early return applies to them.
void DrawItem(HWND hwnd, HDC hdc, ListState& s, int i, UINT action) {
    RECT rc = ItemRect(hwnd, s, i);
    const Item& it = s.items[static_cast<size_t>(i)];
    // Multi-selection lists keep a flag per item, single-selection lists one index, so the state
    // has two sources.
    bool selected = MultiSel(hwnd) ? it.sel : i == s.cur;
    bool focusItem = s.focus && i == s.caret;
    if (OwnerDraw(hwnd)) {
        DRAWITEMSTRUCT di{};
        di.CtlType = OwnerType(s);
        di.CtlID = OwnerId(hwnd, s);
        di.itemID = static_cast<UINT>(i);
        di.itemAction = action;
        di.itemState =
            (selected ? ODS_SELECTED : 0) | (focusItem ? ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
        di.hwndItem = s.combo ? s.combo : hwnd;
        di.hDC = hdc;
        di.rcItem = rc;
        di.itemData = it.data;
        SendMessage(OwnerWindow(hwnd, s), WM_DRAWITEM, static_cast<WPARAM>(di.CtlID), reinterpret_cast<LPARAM>(&di));
        return;
    }
    // The DC is shared by all rows of a paint, so the colours are saved here and put back below;
    // otherwise a highlighted row would pass its colours on to the next one.
    COLORREF oldText = GetTextColor(hdc), oldBk = GetBkColor(hdc);
    if (selected) {
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
    }
    SetBkMode(hdc, TRANSPARENT);
    // Comes after the highlight colours so that a disabled list shows grey text on selected rows
    // too.
    if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    // A tab in the text is enough to take this path. Without stored stops the call gets a count of
    // 0 and a null pointer, which selects the default spacing.
    if ((Style(hwnd) & LBS_USETABSTOPS) || it.text.find('\t') != std::string::npos)
        TabbedTextOut(hdc, rc.left + 2, rc.top, it.text.c_str(), static_cast<int>(it.text.size()),
                      static_cast<int>(s.tabs.size()), s.tabs.empty() ? nullptr : s.tabs.data(), rc.left + 2);
    else
        TextOut(hdc, rc.left + 2, rc.top, it.text.c_str(), static_cast<int>(it.text.size()));
    SetTextColor(hdc, oldText);
    SetBkColor(hdc, oldBk);
    // Drawn last so that neither the highlight nor the text covers it.
    if (focusItem) DrawFocusRect(hdc, &rc);
}

// Fills the whole client area, then draws rows from `top` until one starts below the window. A
// partly visible last row is still drawn, though VisibleCount leaves it out.
void Paint(HWND hwnd, HDC hdc, ListState& s) {
    RECT client;
    GetClientRect(hwnd, &client);
    // A combo box's list takes the system window colour directly; a standalone list gets its brush
    // through ControlColor.
    HBRUSH bg = s.combo ? GetSysColorBrush(COLOR_WINDOW) : ControlColor(hwnd, hdc, CTLCOLOR_LISTBOX);
    FillRect(hdc, &client, bg);
    HGDIOBJ old = SelectObject(hdc, FontOr(s.font));
    for (int i = s.top; i < Count(s); ++i) {
        RECT rc = ItemRect(hwnd, s, i);
        if (rc.top >= client.bottom) break;
        DrawItem(hwnd, hdc, s, i, ODA_DRAWENTIRE);
    }
    // An empty list that has the focus still shows it, as a rectangle where the first item would
    // be.
    if (s.focus && Count(s) == 0 && !OwnerDraw(hwnd)) {
        RECT rc = ItemRect(hwnd, s, 0);
        DrawFocusRect(hdc, &rc);
    }
    SelectObject(hdc, old);
}

// Asks the owner for an item's height through WM_MEASUREITEM. The item is not in the list at that
// moment, so `index` is only its intended place.
void Measure(HWND hwnd, ListState& s, int index, Item& item) {
    MEASUREITEMSTRUCT mi{};
    mi.CtlType = OwnerType(s);
    mi.CtlID = OwnerId(hwnd, s);
    mi.itemID = static_cast<UINT>(index);
    RECT rc;
    GetClientRect(hwnd, &rc);
    mi.itemWidth = static_cast<UINT>(rc.right);
    // The common height goes in as the default, so an owner that leaves the field alone gets rows
    // of that height.
    mi.itemHeight = static_cast<UINT>(s.itemHeight);
    mi.itemData = item.data;
    SendMessage(OwnerWindow(hwnd, s), WM_MEASUREITEM, static_cast<WPARAM>(mi.CtlID), reinterpret_cast<LPARAM>(&mi));
    item.height = static_cast<int>(mi.itemHeight);
}

// Where a new item goes in a sorted list: after every item that does not
// sort above it.
int SortedPosition(HWND hwnd, ListState& s, const Item& item) {
    int n = Count(s);
    for (int i = 0; i < n; ++i) {
        const Item& other = s.items[static_cast<size_t>(i)];
        int cmp;
        // Strings are compared here; items without strings mean nothing to the list, so the owner
        // orders them by their data through WM_COMPAREITEM.
        if (HasStrings(hwnd)) {
            cmp = lstrcmpi(item.text.c_str(), other.text.c_str());
        } else {
            COMPAREITEMSTRUCT ci{};
            ci.CtlType = OwnerType(s);
            ci.CtlID = OwnerId(hwnd, s);
            ci.hwndItem = s.combo ? s.combo : hwnd;
            // The new item has no index yet, which -1 tells the owner; the item must be recognised
            // by itemData1.
            ci.itemID1 = static_cast<UINT>(-1);
            ci.itemData1 = item.data;
            ci.itemID2 = static_cast<UINT>(i);
            ci.itemData2 = other.data;
            cmp = static_cast<int>(SendMessage(OwnerWindow(hwnd, s), WM_COMPAREITEM, static_cast<WPARAM>(ci.CtlID),
                                               reinterpret_cast<LPARAM>(&ci)));
        }
        // Strictly less, so equal items keep their order of insertion. Adding "b" to "a", "B", "c"
        // passes "a" and its equal "B", stops at "c" and returns 2.
        if (cmp < 0) return i;
    }
    return n;
}

// Shared by LB_ADDSTRING, LB_INSERTSTRING and LB_DIR. An index of -1 or past the end appends, and
// `sorted` overrides the index altogether. The return value is where the item ended up.
LRESULT Insert(HWND hwnd, ListState& s, int index, LPARAM lParam, bool sorted) {
    Item item;
    if (HasStrings(hwnd))
        item.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
    else
        item.data = lParam;
    if (index < 0 || index > Count(s)) index = Count(s);
    if (sorted) index = SortedPosition(hwnd, s, item);
    // Must follow the choice of position, because the owner is told the final index.
    if (Style(hwnd) & LBS_OWNERDRAWVARIABLE) Measure(hwnd, s, index, item);
    s.items.insert(s.items.begin() + index, item);
    // Keeps the selection on the same item: with cur 2, an insertion at 1 makes it 3. An empty
    // selection, -1, is below any index and stays.
    if (s.cur >= index) ++s.cur;
    // The count already includes the new item, so the first insertion leaves the caret at 0
    // instead of moving it past the only item.
    if (s.caret >= index && Count(s) > 1) ++s.caret;
    Refresh(hwnd, s);
    return index;
}

// Tells the owner that an item is going away so that it can release what its data refers to. The
// data is read from the list, so this has to run before the item is erased.
void SendDelete(HWND hwnd, ListState& s, int i) {
    if (!OwnerDraw(hwnd)) return;
    DELETEITEMSTRUCT di{};
    di.CtlType = OwnerType(s);
    di.CtlID = OwnerId(hwnd, s);
    di.itemID = static_cast<UINT>(i);
    di.hwndItem = s.combo ? s.combo : hwnd;
    di.itemData = s.items[static_cast<size_t>(i)].data;
    SendMessage(OwnerWindow(hwnd, s), WM_DELETEITEM, static_cast<WPARAM>(di.CtlID), reinterpret_cast<LPARAM>(&di));
}

// Compares without regard to case, either the whole text or just as many characters as the key
// has: "ab" matches "Abacus" unless `exact` is set. An empty key is a prefix of any text. Lists
// without strings compare the data value and ignore `exact`.
bool Matches(HWND hwnd, const Item& it, const char* key, LPARAM data, bool exact) {
    if (!HasStrings(hwnd)) return it.data == data;
    size_t n = std::strlen(key);
    if (exact) return lstrcmpi(it.text.c_str(), key) == 0;
    if (it.text.size() < n) return false;
    std::string head = it.text.substr(0, n);
    return lstrcmpi(head.c_str(), key) == 0;
}

// Searches from the item after `start`, wraps round, and tests `start` itself last. With four
// items and start 2 the order is 3, 0, 1, 2. A start of -1, or one out of range, searches from the
// first item.
LRESULT Find(HWND hwnd, ListState& s, int start, LPARAM lParam, bool exact) {
    int n = Count(s);
    if (n == 0) return LB_ERR;
    const char* key = HasStrings(hwnd) && lParam ? reinterpret_cast<const char*>(lParam) : "";
    if (start < -1 || start >= n) start = -1;
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        if (Matches(hwnd, s.items[static_cast<size_t>(i)], key, lParam, exact)) return i;
    }
    return LB_ERR;
}

// Selection by the program: unlike UserSelect it sends no notification. An index of -1 clears the
// selection but leaves the caret where it was.
void SetCur(HWND hwnd, ListState& s, int index) {
    s.cur = index;
    if (index >= 0) s.caret = index;
    EnsureVisible(hwnd, s, index);
    Refresh(hwnd, s);
}

// Selects `index` as the user does, and tells the parent.
void UserSelect(HWND hwnd, ListState& s, int index, WPARAM keys) {
    // A click below the last item arrives here as -1 from IndexAt and changes nothing.
    if (index < 0 || index >= Count(s)) return;
    DWORD style = Style(hwnd);
    if (style & LBS_MULTIPLESEL) {
        s.items[static_cast<size_t>(index)].sel = !s.items[static_cast<size_t>(index)].sel;
        s.caret = index;
    } else if (style & LBS_EXTENDEDSEL) {
        if (keys & MK_SHIFT) {
            // Shift replaces the selection with the range from anchor to index, and leaves the
            // anchor alone so that the range can pivot. With anchor 2, index 5 selects 2 to 5, and
            // a following index 0 selects 0 to 2.
            for (auto& it : s.items) it.sel = false;
            for (int i = std::min(s.anchor, index); i <= std::max(s.anchor, index); ++i)
                s.items[static_cast<size_t>(i)].sel = true;
        } else if (keys & MK_CONTROL) {
            // Control toggles one item, keeps the others, and makes this item the start of the
            // next Shift range.
            s.items[static_cast<size_t>(index)].sel = !s.items[static_cast<size_t>(index)].sel;
            s.anchor = index;
        } else {
            for (auto& it : s.items) it.sel = false;
            s.items[static_cast<size_t>(index)].sel = true;
            s.anchor = index;
        }
        s.caret = index;
    } else {
        // Choosing the item that is already selected scrolls it into view but sends no
        // LBN_SELCHANGE.
        if (s.cur == index) {
            EnsureVisible(hwnd, s, index);
            Refresh(hwnd, s);
            return;
        }
        s.cur = index;
        s.caret = index;
    }
    EnsureVisible(hwnd, s, index);
    Refresh(hwnd, s);
    // Sent last, so a parent that queries the list from its handler sees the new selection and
    // scroll position.
    NotifyParent(hwnd, s, LBN_SELCHANGE);
}

std::vector<std::string> DirEntries(UINT attrs, const char* filePattern) {
    std::string path = filePattern && *filePattern ? filePattern : "*.*";
    std::string dir = ".", pattern = path;
    if (size_t slash = path.find_last_of('/'); slash != std::string::npos) {
        dir = slash == 0 ? "/" : path.substr(0, slash);
        pattern = path.substr(slash + 1);
    }
    // "*.*" conventionally means every file, but fnmatch would demand a dot in the name.
    if (pattern == "*.*") pattern = "*";
    std::vector<std::string> files, dirs;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            // Only "." is dropped; ".." stays and shows up as "[..]" when directories are wanted.
            if (name == ".") continue;
            struct stat st {};
            // stat follows symbolic links, so a link to a directory is listed as a directory and a
            // dangling link is skipped.
            if (stat((dir + "/" + name).c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                // Directories are added before the pattern and hidden-name tests, so neither
                // filters them.
                if (attrs & DDL_DIRECTORY) dirs.push_back("[" + name + "]");
                continue;
            }
            // DDL_EXCLUSIVE without a file attribute asks for something other than ordinary files,
            // such as directories alone.
            if ((attrs & DDL_EXCLUSIVE) && !(attrs & (DDL_READONLY | DDL_ARCHIVE))) continue;
            if (name[0] == '.' && !(attrs & DDL_HIDDEN)) continue;
            if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) files.push_back(name);
        }
        closedir(d);
    }
    std::vector<std::string> out = files;
    out.insert(out.end(), dirs.begin(), dirs.end());
    return out;
}

// Turns scroll bar codes into a new `top`. The steps may overshoot either end, as the clamp after
// the switch corrects them; unknown codes leave without a repaint. The thumb value is an item
// index, since the bar's range runs from 0 to MaxTop.
void Scroll(HWND hwnd, ListState& s, WPARAM code, int thumb) {
    int vis = VisibleCount(hwnd, s);
    int max = MaxTop(hwnd, s);
    switch (code) {
    case SB_LINEUP:
        s.top--;
        break;
    case SB_LINEDOWN:
        s.top++;
        break;
    case SB_PAGEUP:
        s.top -= vis;
        break;
    case SB_PAGEDOWN:
        s.top += vis;
        break;
    case SB_TOP:
        s.top = 0;
        break;
    case SB_BOTTOM:
        s.top = max;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        s.top = thumb;
        break;
    default:
        return;
    }
    s.top = std::clamp(s.top, 0, max);
    Refresh(hwnd, s);
}

// Works out the target row from the key, then limits it to the list. Where the move starts depends
// on the mode: the caret for multi-selection, the selected item otherwise.
void KeyDown(HWND hwnd, ListState& s, UINT vk) {
    int n = Count(s);
    if (n == 0) return;
    int from = MultiSel(hwnd) ? s.caret : std::max(s.cur, 0);
    int to = from;
    int vis = VisibleCount(hwnd, s);
    switch (vk) {
    case VK_UP:
        to = from - 1;
        break;
    case VK_DOWN:
        // With nothing selected `from` is already 0, so adding 1 would skip the first item.
        to = (s.cur < 0 && !MultiSel(hwnd)) ? 0 : from + 1;
        break;
    case VK_PRIOR:
        // A page moves one row less than is visible, so one row carries over: with five rows in
        // view, Page Up from 10 goes to 6.
        to = from - (vis - 1);
        break;
    case VK_NEXT:
        to = from + (vis - 1);
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = n - 1;
        break;
    case VK_SPACE:
        if (Style(hwnd) & LBS_MULTIPLESEL) UserSelect(hwnd, s, s.caret, 0);
        return;
    case VK_RETURN:
    case VK_ESCAPE:
        // In a combo box Return accepts the selection and Escape doesn't, as the flag tells the
        // combo box.
        if (s.combo) ComboListChosen(s.combo, vk == VK_RETURN);
        return;
    default:
        return;
    }
    to = std::clamp(to, 0, n - 1);
    // In this mode moving and selecting are separate: these keys move only the caret, and Space
    // toggles the item there.
    if (Style(hwnd) & LBS_MULTIPLESEL) {
        s.caret = to;
        EnsureVisible(hwnd, s, to);
        Refresh(hwnd, s);
        return;
    }
    // A negative key state means the key is down. Shift matters only to extended selection, where
    // it stretches the range from the anchor.
    UserSelect(hwnd, s, to, GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0);
}

}  // namespace

// Until this is called the list behaves as a standalone one. A window without list state is
// ignored.
void ListBoxSetCombo(HWND list, HWND combo) {
    if (ListState* s = StateOf<ListState>(list)) s->combo = combo;
}

// Window procedure of the list. Creation and destruction are handled ahead of the state check
// because the state doesn't exist before WM_NCCREATE; other messages that find no state go to
// DefWindowProc.
LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ListState* s = StateOf<ListState>(hwnd);
    switch (msg) {
    case WM_NCCREATE:
        return CreateState(hwnd, new ListState, wParam, lParam);
    case WM_NCDESTROY:
        return DestroyState(hwnd, s, wParam, lParam);
    default:
        break;
    }
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE: {
        s->vscroll = (Style(hwnd) & WS_VSCROLL) != 0;
        s->itemHeight = LineHeight(s->font);
        // Fixed-height owner-drawn lists ask once, with an empty item, and use the answer for all
        // rows. An answer of 0 keeps the line height of the font.
        if (Style(hwnd) & LBS_OWNERDRAWFIXED) {
            Item probe;
            Measure(hwnd, *s, 0, probe);
            if (probe.height > 0) s->itemHeight = probe.height;
        }
        UpdateScroll(hwnd, *s);
        return 0;
    }
    case WM_DESTROY:
        // The owner hears about each remaining item while the state still exists; by WM_NCDESTROY
        // it would be too late.
        for (int i = 0; i < Count(*s); ++i) SendDelete(hwnd, *s, i);
        return 0;
    case WM_GETDLGCODE:
        // Makes a dialog leave arrow keys and characters to the list instead of using them for
        // navigation.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE:
        UpdateScroll(hwnd, *s);
        return 0;
    case WM_SETFONT:
        s->font = static_cast<HFONT>(wParam);
        // Owner-drawn rows keep the height their owner chose, whatever the font.
        if (!OwnerDraw(hwnd)) s->itemHeight = LineHeight(s->font);
        if (LOWORD(static_cast<DWORD>(lParam))) Refresh(hwnd, *s);
        return 0;
    case WM_GETFONT:
        return s->font;
    case WM_SETREDRAW:
        s->noRedraw = wParam == 0;
        if (wParam) Refresh(hwnd, *s);
        return 0;
    case WM_PAINT:
        return PaintWith(hwnd, wParam, [&](HDC hdc) { Paint(hwnd, hdc, *s); });
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing separately would only cause flicker.
        return 1;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        s->focus = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyParent(hwnd, *s, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focus = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyParent(hwnd, *s, LBN_KILLFOCUS);
        return 0;
    case WM_VSCROLL:
        Scroll(hwnd, *s, wParam, static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))));
        return 0;
    case WM_LBUTTONDOWN: {
        int y = static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)));
        int x = static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam)));
        RECT rc;
        GetClientRect(hwnd, &rc);
        // While the mouse is captured, presses outside the window arrive here too; for a combo
        // box's list they close it without accepting a choice.
        if (s->combo && (x < 0 || y < 0 || x >= rc.right || y >= rc.bottom)) {
            ComboListChosen(s->combo, false);
            return 0;
        }
        if (!s->combo && GetFocus() != hwnd) SetFocus(hwnd);
        // SetFocus sends messages to other windows, whose handlers may destroy this one, so the
        // state is fetched again.
        if (!(s = StateOf<ListState>(hwnd))) return 0;
        UserSelect(hwnd, *s, IndexAt(hwnd, *s, y), wParam);
        s->tracking = true;
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        // Dragging moves the selection in single-selection lists only; comparing with `cur` avoids
        // work while the pointer stays on one row.
        if (s->tracking && !MultiSel(hwnd)) {
            int i = IndexAt(hwnd, *s, static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam))));
            if (i >= 0 && i != s->cur) UserSelect(hwnd, *s, i, 0);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s->tracking) {
            s->tracking = false;
            if (!s->combo) ReleaseCapture();
            if (s->combo) ComboListChosen(s->combo, true);
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        // The second press of a double click selects as a press does (the
        // item under it may be another one when the list scrolled between).
        int i = IndexAt(hwnd, *s, static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam))));
        // In multi-selection lists `cur` stays -1, so there the second press always acts, and with
        // LBS_MULTIPLESEL it toggles the item again.
        if (i >= 0 && !s->combo && i != s->cur) UserSelect(hwnd, *s, i, wParam);
        if (!(s = StateOf<ListState>(hwnd))) return 0;
        if (i >= 0) NotifyParent(hwnd, *s, LBN_DBLCLK);
        return 0;
    }
    case WM_KEYDOWN: {
        if (Style(hwnd) & LBS_WANTKEYBOARDINPUT) {
            LRESULT r = SendMessage(GetParent(hwnd), WM_VKEYTOITEM, wParam,
                                    static_cast<LPARAM>(MAKELONG(hwnd, static_cast<WORD>(s->caret))));
            // The parent's answer decides: -2 means it dealt with the key, 0 or more names the
            // item to select, and other negative values fall through to the normal key handling.
            if (r == -2) return 0;
            if (r >= 0) {
                UserSelect(hwnd, *s, static_cast<int>(r), 0);
                return 0;
            }
        }
        KeyDown(hwnd, *s, wParam);
        return 0;
    }
    case WM_CHAR: {
        if (!HasStrings(hwnd)) return 0;
        char key[2] = {static_cast<char>(wParam), 0};
        int start = MultiSel(hwnd) ? s->caret : s->cur;
        // The typed character is searched as a one-letter prefix beginning after the current item,
        // so repeating a letter steps through its matches and wraps round.
        LRESULT i = Find(hwnd, *s, start, reinterpret_cast<LPARAM>(key), false);
        if (i >= 0) UserSelect(hwnd, *s, static_cast<int>(i), 0);
        return 0;
    }
    case LB_ADDSTRING:
        return Insert(hwnd, *s, -1, lParam, (Style(hwnd) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
        // The low 16 bits are read as signed, so 0xFFFF becomes -1 and appends. LBS_SORT is
        // deliberately not consulted: the caller's position counts.
        return Insert(hwnd, *s, static_cast<int16_t>(wParam), lParam, false);
    case LB_DELETESTRING: {
        int i = static_cast<int16_t>(wParam);
        if (i < 0 || i >= Count(*s)) return LB_ERR;
        // The owner is told before the item is erased, and its handler may destroy the list, hence
        // the new lookup.
        SendDelete(hwnd, *s, i);
        if (!(s = StateOf<ListState>(hwnd))) return LB_ERR;
        s->items.erase(s->items.begin() + i);
        if (s->cur == i)
            s->cur = -1;
        else if (s->cur > i)
            --s->cur;
        // Deleting the last row could leave the caret past the end; an empty list puts it at 0.
        if (s->caret >= Count(*s)) s->caret = std::max(0, Count(*s) - 1);
        Refresh(hwnd, *s);
        return Count(*s);
    }
    case LB_RESETCONTENT:
        for (int i = 0; i < Count(*s); ++i) SendDelete(hwnd, *s, i);
        if (!(s = StateOf<ListState>(hwnd))) return 0;
        s->items.clear();
        s->cur = -1;
        s->caret = s->anchor = s->top = 0;
        Refresh(hwnd, *s);
        return 0;
    case LB_GETCOUNT:
        return Count(*s);
    case LB_GETTEXT: {
        int i = static_cast<int16_t>(wParam);
        if (i < 0 || i >= Count(*s) || !lParam) return LB_ERR;
        const Item& it = s->items[static_cast<size_t>(i)];
        // The caller's buffer must hold an LPARAM in a list without strings, and otherwise the
        // text plus its terminating zero, which LB_GETTEXTLEN doesn't count.
        if (!HasStrings(hwnd)) {
            std::memcpy(reinterpret_cast<void*>(lParam), &it.data, sizeof it.data);
            return sizeof it.data;
        }
        std::memcpy(reinterpret_cast<char*>(lParam), it.text.c_str(), it.text.size() + 1);
        return static_cast<LRESULT>(it.text.size());
    }
    case LB_GETTEXTLEN: {
        int i = static_cast<int16_t>(wParam);
        if (i < 0 || i >= Count(*s)) return LB_ERR;
        return HasStrings(hwnd) ? static_cast<LRESULT>(s->items[static_cast<size_t>(i)].text.size()) : sizeof(LPARAM);
    }
    case LB_GETITEMDATA: {
        int i = static_cast<int16_t>(wParam);
        if (i < 0 || i >= Count(*s)) return LB_ERR;
        return s->items[static_cast<size_t>(i)].data;
    }
    case LB_SETITEMDATA: {
        int i = static_cast<int16_t>(wParam);
        if (i < 0 || i >= Count(*s)) return LB_ERR;
        s->items[static_cast<size_t>(i)].data = lParam;
        return LB_OKAY;
    }
    case LB_SETCURSEL: {
        if (MultiSel(hwnd)) return LB_ERR;
        int i = static_cast<int16_t>(wParam);
        if (i < -1 || i >= Count(*s)) return LB_ERR;
        SetCur(hwnd, *s, i);
        // Clearing the selection with -1 works, yet the return value is LB_ERR, as for a bad
        // index.
        return i < 0 ? LB_ERR : i;
    }
    case LB_GETCURSEL:
        // Without a single selected item to report, a multi-selection list answers with its caret.
        if (MultiSel(hwnd)) return Count(*s) ? s->caret : LB_ERR;
        return s->cur >= 0 ? s->cur : LB_ERR;
    case LB_SETSEL: {
        if (!MultiSel(hwnd)) return LB_ERR;
        int i = static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam)));
        // An index of -1 sets or clears every item and leaves the caret alone.
        if (i == -1) {
            for (auto& it : s->items) it.sel = wParam != 0;
        } else {
            if (i < 0 || i >= Count(*s)) return LB_ERR;
            s->items[static_cast<size_t>(i)].sel = wParam != 0;
            s->caret = i;
        }
        Refresh(hwnd, *s);
        return LB_OKAY;
    }
    case LB_GETSEL: {
        int i = static_cast<int16_t>(wParam);
        if (i < 0 || i >= Count(*s)) return LB_ERR;
        return MultiSel(hwnd) ? (s->items[static_cast<size_t>(i)].sel ? 1 : 0) : (i == s->cur ? 1 : 0);
    }
    case LB_GETSELCOUNT: {
        if (!MultiSel(hwnd)) return LB_ERR;
        return std::count_if(s->items.begin(), s->items.end(), [](const Item& it) { return it.sel; });
    }
    case LB_GETSELITEMS: {
        if (!MultiSel(hwnd)) return LB_ERR;
        auto* out = reinterpret_cast<int16_t*>(lParam);
        int n = 0;
        // wParam is the buffer's capacity in 16-bit entries, and the scan stops when it is
        // reached.
        for (int i = 0; i < Count(*s) && n < static_cast<int>(wParam); ++i)
            if (s->items[static_cast<size_t>(i)].sel) {
                if (out) out[n] = static_cast<int16_t>(i);
                ++n;
            }
        return n;
    }
    case LB_SELITEMRANGE: {
        if (!MultiSel(hwnd)) return LB_ERR;
        // The ends may come in either order: 5 and 2 cover items 2 to 5. Anything past the last
        // item is ignored.
        int a = LOWORD(static_cast<DWORD>(lParam)), b = HIWORD(static_cast<DWORD>(lParam));
        for (int i = std::min(a, b); i <= std::max(a, b) && i < Count(*s); ++i)
            s->items[static_cast<size_t>(i)].sel = wParam != 0;
        Refresh(hwnd, *s);
        return LB_OKAY;
    }
    case LB_SELECTSTRING: {
        LRESULT i = Find(hwnd, *s, static_cast<int16_t>(wParam), lParam, false);
        // A multi-selection list reports the match but doesn't select it.
        if (i < 0 || MultiSel(hwnd)) return i < 0 ? LB_ERR : i;
        SetCur(hwnd, *s, static_cast<int>(i));
        return i;
    }
    case LB_FINDSTRING:
        return Find(hwnd, *s, static_cast<int16_t>(wParam), lParam, false);
    case LB_FINDSTRINGEXACT:
        return Find(hwnd, *s, static_cast<int16_t>(wParam), lParam, true);
    case LB_DIR: {
        LRESULT last = LB_ERR;
        for (const std::string& name : DirEntries(wParam, reinterpret_cast<const char*>(lParam)))
            last = Insert(hwnd, *s, -1, reinterpret_cast<LPARAM>(name.c_str()), (Style(hwnd) & LBS_SORT) != 0);
        return last;
    }
    case LB_GETTOPINDEX:
        return s->top;
    case LB_SETTOPINDEX: {
        int i = static_cast<int16_t>(wParam);
        // The max lets an empty list accept 0.
        if (i < 0 || i >= std::max(1, Count(*s))) return LB_ERR;
        s->top = i;
        // Refresh may lower the requested index: with ten items and room for three, asking for 9
        // ends at 7.
        Refresh(hwnd, *s);
        return LB_OKAY;
    }
    case LB_GETITEMRECT: {
        int i = static_cast<int16_t>(wParam);
        if (i < 0 || (i >= Count(*s) && i != 0) || !lParam) return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, *s, i);
        return LB_OKAY;
    }
    case LB_SETCARETINDEX: {
        int i = static_cast<int16_t>(wParam);
        if (i < 0 || i >= Count(*s)) return LB_ERR;
        s->caret = i;
        EnsureVisible(hwnd, *s, i);
        Refresh(hwnd, *s);
        return LB_OKAY;
    }
    case LB_GETCARETINDEX:
        return s->caret;
    case LB_SETITEMHEIGHT: {
        int h = static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam)));
        if (h <= 0 || h > 255) return LB_ERR;
        int i = static_cast<int16_t>(wParam);
        // Only variable-height lists store a height per item; in other lists, or for an index out
        // of range, the common height changes.
        if ((Style(hwnd) & LBS_OWNERDRAWVARIABLE) && i >= 0 && i < Count(*s))
            s->items[static_cast<size_t>(i)].height = h;
        else
            s->itemHeight = h;
        Refresh(hwnd, *s);
        return LB_OKAY;
    }
    case LB_GETITEMHEIGHT:
        return HeightOf(hwnd, *s, static_cast<int16_t>(wParam));
    case LB_SETTABSTOPS: {
        s->tabs.clear();
        auto* stops = reinterpret_cast<const int16_t*>(lParam);
        int unit = LOWORD(static_cast<DWORD>(GetDialogBaseUnits()));
        // Dialog units are quarters of the base width: with a base of 8, a stop at 20 becomes 40
        // pixels. A null array just clears the old stops.
        for (UINT i = 0; i < wParam && stops; ++i) s->tabs.push_back(static_cast<int16_t>(stops[i] * unit / 4));
        Refresh(hwnd, *s);
        return TRUE;
    }
    case LB_GETHORIZONTALEXTENT:
        return s->hExtent;
    case LB_SETHORIZONTALEXTENT:
        s->hExtent = static_cast<int>(wParam);
        return 0;
    case LB_SETCOLUMNWIDTH:
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace win::detail
