// Menus and accelerator tables: the menu handle table, items and their
// states, menus built from resource tables, the menu bar of a window (its
// height, painting and opening), pop-up menus and accelerators.
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include "../user/user_internal.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/menus.h"

namespace {

struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    HMENU popup = 0;
    std::string text;
    HBITMAP bitmap = 0;  // MF_BITMAP: the picture shown instead of a text
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

struct MenuTables {
    std::map<HMENU, Menu> menus;
    HMENU next = 1;
    std::map<HACCEL, std::vector<ACCEL>> accels;
    HACCEL nextAccel = 1;
    std::deque<UINT> choices;
    bool popupLoopHeadless = false;
    std::map<HWND, HMENU> system;  // the windows' system menus
};

MenuTables& T() {
    static auto* t = new MenuTables;
    return *t;
}

Menu* M(HMENU h) {
    auto it = T().menus.find(h);
    return it == T().menus.end() ? nullptr : &it->second;
}

HMENU NewMenu(bool popup) {
    MenuTables& t = T();
    for (int tries = 0; tries < 0xFFFF; ++tries) {
        HMENU h = t.next++;
        if (t.next == 0) t.next = 1;
        if (h && !t.menus.count(h)) {
            t.menus[h].popup = popup;
            return h;
        }
    }
    return 0;
}

// Finds an item by position, or by command anywhere in the menu's pop-ups.
MenuItem* Find(HMENU menu, UINT item, UINT flags, HMENU* owner = nullptr, int* pos = nullptr) {
    Menu* m = M(menu);
    if (!m) return nullptr;
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return nullptr;
        if (owner) *owner = menu;
        if (pos) *pos = static_cast<int>(item);
        return &m->items[item];
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if (!(it.flags & MF_POPUP) && it.id == item) {
            if (owner) *owner = menu;
            if (pos) *pos = static_cast<int>(i);
            return &it;
        }
        if (it.flags & MF_POPUP)
            if (MenuItem* inner = Find(it.popup, item, flags, owner, pos)) return inner;
    }
    return nullptr;
}

MenuItem MakeItem(UINT flags, UINT id, LPCSTR text) {
    MenuItem it;
    it.flags = flags & ~(MF_BYPOSITION | MF_APPEND | MF_DELETE | MF_REMOVE | MF_CHANGE);
    if (flags & MF_POPUP)
        it.popup = static_cast<HMENU>(id);
    else
        it.id = id;
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) it.text = text;
    // A bitmap item carries its bitmap handle where a text would be.
    if (flags & MF_BITMAP) it.bitmap = static_cast<HBITMAP>(reinterpret_cast<uintptr_t>(text) & 0xFFFF);
    if (flags & MF_POPUP)
        if (Menu* sub = M(it.popup)) sub->popup = true;
    return it;
}

void DestroyTree(HMENU h) {
    Menu* m = M(h);
    if (!m) return;
    std::vector<HMENU> subs;
    for (auto& it : m->items)
        if (it.flags & MF_POPUP) subs.push_back(it.popup);
    T().menus.erase(h);
    for (HMENU s : subs) DestroyTree(s);
}

const MENUITEMTEMPLATE* Parse(HMENU into, const MENUITEMTEMPLATE* p, const MENUITEMTEMPLATE* end) {
    while (p && (!end || p < end)) {
        const MENUITEMTEMPLATE& e = *p++;
        bool last = (e.flags & MF_END) != 0;
        UINT flags = e.flags & ~MF_END;
        if (flags & MF_POPUP) {
            HMENU sub = NewMenu(true);
            p = Parse(sub, p, end);
            AppendMenu(into, flags, sub, e.text);
        } else if ((flags & MF_SEPARATOR) || (!e.text && e.id == 0)) {
            AppendMenu(into, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenu(into, flags, e.id, e.text);
        }
        if (last) break;
    }
    return p;
}

// ---------------------------------------------------------------- menu bar geometry
struct BarItem {
    int pos;
    RECT rc;  // window coordinates
};

HFONT MenuFont() { return static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

std::string Visible(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\t') break;
        if (text[i] == '&' && i + 1 < text.size()) {
            out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

char Mnemonic(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '&' && text[i + 1] != '&') return kv::ToLowerAscii(text[i + 1]);
    return 0;
}

bool HasBar(HWND hwnd) {
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    return !(style & WS_CHILD) && M(GetMenu(hwnd));
}

// The bar's band in window coordinates: below the caption, above the client.
RECT BarBand(HWND hwnd) {
    RECT wr, cr;
    GetWindowRect(hwnd, &wr);
    GetClientRect(hwnd, &cr);
    POINT o{0, 0};
    ClientToScreen(hwnd, &o);
    int clientTop = o.y - wr.top;
    int h = win::MenuBarHeight(hwnd);
    int left = o.x - wr.left;
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(clientTop - h), static_cast<int16_t>(left + cr.right),
                static_cast<int16_t>(clientTop)};
}

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP bm{};
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm)) return SIZE{0, 0};
    return SIZE{bm.bmWidth, bm.bmHeight};
}

// Items from the left; from an MF_HELP item on, the rest sit at the right end.
std::vector<BarItem> BarLayout(HWND hwnd) {
    std::vector<BarItem> out;
    Menu* m = M(GetMenu(hwnd));
    if (!m) return out;
    RECT band = BarBand(hwnd);
    HDC hdc = GetDC(0);
    HGDIOBJ old = SelectObject(hdc, MenuFont());
    std::vector<int> widths;
    size_t help = m->items.size();
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if ((it.flags & MF_HELP) && help == m->items.size()) help = i;
        if (it.flags & MF_BITMAP) {
            widths.push_back(BitmapSize(it.bitmap).cx);
            continue;
        }
        std::string t = Visible(it.text);
        SIZE sz{};
        GetTextExtentPoint(hdc, t.c_str(), static_cast<int>(t.size()), &sz);
        widths.push_back(sz.cx + 16);
    }
    SelectObject(hdc, old);
    ReleaseDC(0, hdc);
    int x = band.left;
    int rest = 0;
    for (size_t i = help; i < widths.size(); ++i) rest += widths[i];
    for (size_t i = 0; i < widths.size(); ++i) {
        if (i == help) x = std::max<int>(x, band.right - rest);
        out.push_back({static_cast<int>(i), RECT{static_cast<int16_t>(x), band.top, static_cast<int16_t>(x + widths[i]),
                                                 static_cast<int16_t>(band.bottom - 1)}});
        x += widths[i];
    }
    return out;
}

void PaintBar(HWND hwnd) {
    Menu* m = M(GetMenu(hwnd));
    if (!m) return;
    HDC hdc = GetWindowDC(hwnd);
    RECT band = BarBand(hwnd);
    FillRect(hdc, &band, GetSysColorBrush(COLOR_MENU));
    RECT line{band.left, static_cast<int16_t>(band.bottom - 1), band.right, band.bottom};
    FillRect(hdc, &line, GetSysColorBrush(COLOR_WINDOWFRAME));
    HGDIOBJ old = SelectObject(hdc, MenuFont());
    SetBkMode(hdc, TRANSPARENT);
    for (const BarItem& b : BarLayout(hwnd)) {
        const MenuItem& it = m->items[static_cast<size_t>(b.pos)];
        RECT rc = b.rc;
        if (it.flags & MF_BITMAP) {
            // The picture centred in the bar's height; a chosen one inverted.
            SIZE size = BitmapSize(it.bitmap);
            int y = rc.top + (rc.bottom - rc.top - size.cy) / 2;
            HDC mem = CreateCompatibleDC(hdc);
            HGDIOBJ oldBmp = SelectObject(mem, it.bitmap);
            BitBlt(hdc, rc.left, y, size.cx, size.cy, mem, 0, 0, (it.flags & MF_HILITE) ? NOTSRCCOPY : SRCCOPY);
            SelectObject(mem, oldBmp);
            DeleteDC(mem);
            continue;
        }
        if (it.flags & MF_HILITE) {
            FillRect(hdc, &rc, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(hdc, GetSysColor((it.flags & MF_GRAYED) ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
        }
        std::string t = it.text;
        if (size_t tab = t.find('\t'); tab != std::string::npos) t.resize(tab);
        DrawText(hdc, t.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
}

// ---------------------------------------------------------------- pop-up menus
// Headless, or when the display cannot show it: the queued choice, or none.
UINT ChooseHeadless(HMENU menu) {
    if (T().choices.empty()) return 0;
    UINT id = T().choices.front();
    T().choices.pop_front();
    UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
    // A grey or missing command cannot be chosen.
    if (state == kMenuStateError || (state & (MF_GRAYED | MF_DISABLED))) return 0;
    return id;
}

// One open pop-up of a menu chain: the first is the menu tracked, each
// further one the cascade of the item highlighted in the one before.
struct PopupLevel {
    HWND hwnd = 0;
    HMENU menu = 0;
    int hot = -1;
};

// No item of the bar selected.
constexpr int kNoSlot = -2;
// The timer of a pop-up window whose highlighted item opens its submenu
// when the pointer has rested on it.
constexpr UINT kShowTimer = 0xFFF1;

struct PopupRun {
    UINT chosen = 0;
    bool done = false;
    bool system = false;  // the choice is a command of the bar window's system menu
    int itemHeight = 18;
    HWND owner = 0;
    std::vector<PopupLevel> levels;
    // A menu bar's run: the window whose bar the keys and the pointer move
    // across, and the item of it shown (kSystemMenuSlot: the system menu).
    // With no pop-up open the item is only selected and the bar window holds
    // the capture; `pressed` is a command item of the bar held down.
    HWND bar = 0;
    int slot = kNoSlot;
    int pressed = kNoSlot;
    // The bar's menus are down: moving along the bar opens each, and a grey
    // one passed on the way keeps them down.
    bool dropped = false;
    POINT lastPointer{-1, -1};
    // What the owner last heard of as highlighted (WM_MENUSELECT), and
    // whether the input being handled is the pointer's.
    bool announced = false;
    WPARAM heardItem = 0;
    LPARAM heardState = 0;
    bool mouse = false;
};
PopupRun* g_run = nullptr;

PopupLevel* LevelOf(HWND hwnd) {
    if (!g_run) return nullptr;
    for (auto& l : g_run->levels)
        if (l.hwnd == hwnd) return &l;
    return nullptr;
}

int PopupItemAt(const PopupLevel& l, int y) {
    int i = (y - 2) / g_run->itemHeight;
    Menu* m = M(l.menu);
    return m && y >= 2 && i >= 0 && i < static_cast<int>(m->items.size()) ? i : -1;
}

// An item the keys may stop on and a choice may take.
bool Selectable(const MenuItem& it) { return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

// An item whose submenu can open.
bool Opens(const MenuItem& it) {
    if (!(it.flags & MF_POPUP) || (it.flags & (MF_GRAYED | MF_DISABLED))) return false;
    Menu* sub = M(it.popup);
    return sub && !sub->items.empty();
}

// The next item the keys stop on from `from` (-1: none yet) in direction
// `dir`, wrapping at the ends; `from` when there is none.
int StepItem(HMENU menu, int from, int dir) {
    Menu* m = M(menu);
    if (!m || m->items.empty()) return from;
    int n = static_cast<int>(m->items.size());
    int i = from < 0 ? (dir > 0 ? -1 : n) : from;
    for (int j = 0; j < n; ++j) {
        i = ((i + dir) % n + n) % n;
        if (Selectable(m->items[static_cast<size_t>(i)])) return i;
    }
    return from;
}

// The width a pop-up needs for its items.
int PopupWidth(Menu* m) {
    HDC hdc = GetDC(0);
    HGDIOBJ old = SelectObject(hdc, MenuFont());
    int width = 80;
    for (auto& it : m->items) {
        SIZE sz{};
        std::string t = it.text;
        for (char& c : t)
            if (c == '\t') c = ' ';
        GetTextExtentPoint(hdc, t.c_str(), static_cast<int>(t.size()), &sz);
        width = std::max(width, sz.cx + 40);
    }
    SelectObject(hdc, old);
    ReleaseDC(0, hdc);
    return width;
}

HWND NewPopupWindow(PopupRun* run, HMENU menu, int x, int y) {
    Menu* m = M(menu);
    int width = PopupWidth(m), height = static_cast<int>(m->items.size()) * run->itemHeight + 4;
    // Kept on the screen: below or right of the edge nobody could reach it.
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    if (cx > 0 && x + width > cx) x = std::max(0, cx - width);
    if (cy > 0 && y + height > cy) y = std::max(0, cy - height);
    // Owned by the menu's owner, as the first pop-up is: each is a top-level
    // window of its own, so the display maps and raises each.
    HWND hwnd = CreateWindow("#32768", "", WS_POPUP | WS_BORDER, x, y, width, height, run->owner, 0, 0, nullptr);
    if (!hwnd) return 0;
    run->levels.push_back({hwnd, menu, -1});
    ShowWindow(hwnd, SW_SHOWNA);
    UpdateWindow(hwnd);
    return hwnd;
}

bool IsSystemMenu(HMENU menu) {
    for (const auto& [owner, sys] : T().system)
        if (sys == menu) return true;
    return false;
}

// What WM_MENUSELECT tells of an item: its command, or the pop-up it opens;
// its kind and state; the menu holding it.
void DescribeItem(const MenuItem& it, HMENU menu, bool mouse, WPARAM* item, LPARAM* state) {
    UINT flags =
        (it.flags & (MF_POPUP | MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) |
        MF_HILITE;
    if (IsSystemMenu(menu)) flags |= MF_SYSMENU;
    if (mouse) flags |= MF_MOUSESELECT;
    *item = (it.flags & MF_POPUP) ? static_cast<WPARAM>(it.popup) : static_cast<WPARAM>(it.id);
    *state = static_cast<LPARAM>(MAKELONG(static_cast<WORD>(flags), static_cast<WORD>(menu)));
}

// The highlight of a run: the innermost pop-up's highlighted item; where
// that pop-up has none, the item of its parent that opened it; with no
// pop-up open, the bar's selected place. False when nothing is highlighted.
bool CurrentSelection(PopupRun* run, WPARAM* item, LPARAM* state) {
    for (size_t k = run->levels.size(); k-- > 0;) {
        const PopupLevel& l = run->levels[k];
        Menu* m = M(l.menu);
        if (m && l.hot >= 0 && l.hot < static_cast<int>(m->items.size())) {
            DescribeItem(m->items[static_cast<size_t>(l.hot)], l.menu, run->mouse, item, state);
            return true;
        }
    }
    if (!run->bar || run->slot == kNoSlot) return false;
    if (run->slot == win::kSystemMenuSlot) {
        // The system-menu box stands for its menu.
        HMENU sys = GetSystemMenu(run->bar, FALSE);
        UINT flags = MF_POPUP | MF_SYSMENU | MF_HILITE | (run->mouse ? MF_MOUSESELECT : 0);
        *item = static_cast<WPARAM>(sys);
        *state = static_cast<LPARAM>(MAKELONG(static_cast<WORD>(flags), static_cast<WORD>(sys)));
        return true;
    }
    HMENU bar = GetMenu(run->bar);
    Menu* m = M(bar);
    if (!m || run->slot >= static_cast<int>(m->items.size())) return false;
    DescribeItem(m->items[static_cast<size_t>(run->slot)], bar, run->mouse, item, state);
    return true;
}

// The owner hears of each change of the highlight, so that it can tell
// what the item does (a frame's status bar shows its prompt).
void Announce(PopupRun* run) {
    if (!run) return;
    WPARAM item = 0;
    LPARAM state = 0;
    if (!CurrentSelection(run, &item, &state)) return;
    if (run->announced && item == run->heardItem && state == run->heardState) return;
    run->announced = true;
    run->heardItem = item;
    run->heardState = state;
    if (run->owner && IsWindow(run->owner)) SendMessage(run->owner, WM_MENUSELECT, item, state);
}

// The menus have ended: the owner goes back to what it shows at rest.
void AnnounceEnd(HWND owner) {
    if (owner && IsWindow(owner)) SendMessage(owner, WM_MENUSELECT, 0, static_cast<LPARAM>(MAKELONG(0xFFFF, 0)));
}

// The owner is told that its menus begin and end (TRUE: a pop-up of its own).
void EnterMenuLoop(HWND owner, bool tracked) {
    if (owner && IsWindow(owner)) SendMessage(owner, WM_ENTERMENULOOP, tracked ? TRUE : FALSE, 0);
}

void ExitMenuLoop(HWND owner, bool tracked) {
    if (owner && IsWindow(owner)) SendMessage(owner, WM_EXITMENULOOP, tracked ? TRUE : FALSE, 0);
}

// The capture passes to another window of the menus; what the pointer did
// meanwhile goes there too instead of being lost with a pop-up that closes.
void PassCapture(HWND to) {
    HWND from = GetCapture();
    if (to)
        SetCapture(to);
    else
        ReleaseCapture();
    if (from && to) win::detail::MoveMouseInput(from, to);
}

// Closes the pop-ups after level `keep`; what they covered paints again.
// The highlight goes back to the item that opened them, unless the menus
// are closing altogether.
void CloseCascadesAfter(PopupRun* run, size_t keep, bool announce = true) {
    bool closed = false;
    while (run->levels.size() > keep + 1) {
        HWND h = run->levels.back().hwnd;
        run->levels.pop_back();
        if (GetCapture() == h) PassCapture(run->levels.front().hwnd);
        DestroyWindow(h);
        closed = true;
    }
    if (closed && announce) Announce(run);
}

void SetHot(PopupLevel& l, int i) {
    if (i == l.hot) return;
    l.hot = i;
    InvalidateRect(l.hwnd, nullptr, TRUE);
    Announce(g_run);
}

// Opens the cascade of item `i` of level `k` in a pop-up of its own beside
// the item: to the right, or to the left where the screen ends. The parent
// stays open with the item highlighted; opened by a key, the cascade's first
// item is highlighted too.
void OpenCascade(PopupRun* run, size_t k, int i, bool keys) {
    CloseCascadesAfter(run, k);
    PopupLevel& l = run->levels[k];
    KillTimer(l.hwnd, kShowTimer);
    Menu* m = M(l.menu);
    if (!m || i < 0 || i >= static_cast<int>(m->items.size())) return;
    const MenuItem& it = m->items[static_cast<size_t>(i)];
    if (!Opens(it)) return;
    HMENU sub = it.popup;
    SetHot(l, i);
    HWND parent = l.hwnd;
    if (run->owner && IsWindow(run->owner))
        SendMessage(run->owner, WM_INITMENUPOPUP, sub, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(i), 0)));
    Menu* sm = M(sub);
    if (!sm || sm->items.empty()) return;
    RECT wr;
    GetWindowRect(parent, &wr);
    int width = PopupWidth(sm);
    int x = wr.right - 3;
    int cx = GetSystemMetrics(SM_CXSCREEN);
    if (cx > 0 && x + width > cx) x = std::max(0, wr.left - width + 3);
    if (NewPopupWindow(run, sub, x, wr.top + i * run->itemHeight) && keys)
        SetHot(run->levels.back(), StepItem(sub, -1, 1));
}

// The pop-up of the chain under a screen point, innermost first; -1 for none.
int LevelAt(PopupRun* run, POINT pt) {
    for (size_t k = run->levels.size(); k-- > 0;) {
        RECT wr;
        GetWindowRect(run->levels[k].hwnd, &wr);
        if (PtInRect(&wr, pt)) return static_cast<int>(k);
    }
    return -1;
}

void Choose(PopupRun* run, UINT id) {
    run->chosen = id;
    run->system = run->bar && run->slot == win::kSystemMenuSlot;
    run->done = true;
}

// ---------------------------------------------------------------- a menu bar's run
// The system menu takes its place before the bar's items where the window
// has a system-menu box.
bool HasSystemSlot(HWND hwnd) {
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    return !(style & WS_CHILD) && (style & WS_SYSMENU) && (style & WS_CAPTION) == WS_CAPTION;
}

// The next place of the bar in direction `dir`, wrapping at the ends.
int NextSlot(PopupRun* run, int dir) {
    std::vector<int> slots;
    if (HasSystemSlot(run->bar)) slots.push_back(win::kSystemMenuSlot);
    for (int i = 0; i < GetMenuItemCount(GetMenu(run->bar)); ++i) slots.push_back(i);
    if (slots.empty()) return run->slot;
    int n = static_cast<int>(slots.size());
    auto at = std::find(slots.begin(), slots.end(), run->slot);
    int i = at == slots.end() ? 0 : static_cast<int>(at - slots.begin());
    return slots[static_cast<size_t>(((i + dir) % n + n) % n)];
}

// The pop-up of a place of the bar; 0 for a command item, or a grey menu
// (selected, it does not open).
HMENU SlotMenu(PopupRun* run, int slot) {
    if (slot == win::kSystemMenuSlot) return HasSystemSlot(run->bar) ? GetSystemMenu(run->bar, FALSE) : 0;
    if (slot < 0) return 0;
    UINT state = GetMenuState(GetMenu(run->bar), static_cast<UINT>(slot), MF_BYPOSITION);
    if (state == kMenuStateError || (state & (MF_GRAYED | MF_DISABLED))) return 0;
    return GetSubMenu(GetMenu(run->bar), slot);
}

void MarkSlot(PopupRun* run, int slot, bool on) {
    if (slot == win::kSystemMenuSlot && IsWindow(run->bar)) {
        HWND& box = win::detail::U().systemBoxSelected;
        if ((box == run->bar) == on) return;
        box = on ? run->bar : 0;
        SendMessage(run->bar, WM_NCPAINT, 1, 0);
        return;
    }
    if (slot >= 0 && IsWindow(run->bar) && slot < GetMenuItemCount(GetMenu(run->bar)))
        HiliteMenuItem(run->bar, GetMenu(run->bar), static_cast<UINT>(slot),
                       MF_BYPOSITION | (on ? MF_HILITE : MF_UNHILITE));
}

// Where a place's pop-up drops, in screen coordinates: below its item, or
// below the system-menu box.
POINT SlotOrigin(PopupRun* run, int slot) {
    RECT wr;
    GetWindowRect(run->bar, &wr);
    if (slot == win::kSystemMenuSlot) {
        win::detail::Window* w = win::detail::W(run->bar);
        win::detail::Rc in = win::detail::NcInsets(w->style, w->exStyle, false);
        return POINT{static_cast<int16_t>(wr.left + in.l),
                     static_cast<int16_t>(wr.top + in.l + GetSystemMetrics(SM_CYCAPTION) - 1)};
    }
    std::vector<BarItem> items = BarLayout(run->bar);
    if (slot < 0 || slot >= static_cast<int>(items.size())) return POINT{wr.left, wr.top};
    const RECT& rc = items[static_cast<size_t>(slot)].rc;
    return POINT{static_cast<int16_t>(wr.left + rc.left), static_cast<int16_t>(wr.top + rc.bottom + 1)};
}

// The place of the bar under a screen point, or kNoSlot.
int SlotAt(PopupRun* run, POINT pt) {
    if (!run->bar || !IsWindow(run->bar)) return kNoSlot;
    LRESULT hit = SendMessage(run->bar, WM_NCHITTEST, 0,
                              static_cast<LPARAM>(MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y))));
    if (hit == HTSYSMENU && HasSystemSlot(run->bar)) return win::kSystemMenuSlot;
    if (hit != HTMENU) return kNoSlot;
    RECT wr;
    GetWindowRect(run->bar, &wr);
    for (const BarItem& b : BarLayout(run->bar))
        if (pt.x - wr.left >= b.rc.left && pt.x - wr.left < b.rc.right) return b.pos;
    return kNoSlot;
}

// Closes every pop-up of the run; the bar window takes the capture back.
void CloseAllPopups(PopupRun* run) {
    if (run->levels.empty()) return;
    CloseCascadesAfter(run, 0, false);
    HWND h = run->levels.front().hwnd;
    run->levels.clear();
    if (GetCapture() == h) PassCapture(run->bar && IsWindow(run->bar) ? run->bar : 0);
    DestroyWindow(h);
}

// Moves the bar's selection to `slot`, its pop-up opened when `open` (its
// first item highlighted when `keys`): the pop-up of the place shown before
// closes. The first pop-up holds the capture, as it does alone.
void ShowSlot(PopupRun* run, int slot, bool open, bool keys) {
    CloseAllPopups(run);
    if (slot != run->slot) {
        MarkSlot(run, run->slot, false);
        run->slot = slot;
        MarkSlot(run, slot, true);
    }
    // The bar's place is the highlight until an item of its menu is.
    Announce(run);
    run->dropped = open;
    if (!IsWindow(run->bar)) return;
    PassCapture(run->bar);
    HMENU sub = open ? SlotMenu(run, slot) : 0;
    if (!M(sub)) return;
    bool system = slot == win::kSystemMenuSlot;
    // A window's system menu (the frame's own, or a maximized MDI child's in
    // its frame's bar) offers what the window's state allows.
    for (const auto& [owner, menu] : T().system)
        if (menu == sub && IsWindow(owner)) win::detail::UpdateSystemMenu(owner);
    SendMessage(run->bar, WM_INITMENUPOPUP, sub,
                static_cast<LPARAM>(MAKELONG(static_cast<WORD>(system ? 0 : slot), system ? 1 : 0)));
    if (!M(sub) || !IsWindow(run->bar)) return;
    POINT at = SlotOrigin(run, slot);
    HWND h = NewPopupWindow(run, sub, at.x, at.y);
    if (!h) return;
    PassCapture(h);
    if (keys) SetHot(run->levels.back(), StepItem(sub, -1, 1));
}

// The command of a command item of the bar, or 0 where it is grey.
UINT SlotCommand(PopupRun* run, int slot) {
    if (slot < 0) return 0;
    HMENU bar = GetMenu(run->bar);
    UINT cmd = GetMenuItemID(bar, slot);
    UINT state = GetMenuState(bar, static_cast<UINT>(slot), MF_BYPOSITION);
    return cmd != 0xFFFF && state != kMenuStateError && !(state & (MF_GRAYED | MF_DISABLED)) ? cmd : 0;
}

// ---------------------------------------------------------------- the pointer and the keys
// After the pointer has rested on an item with a submenu for the show delay
// the submenu opens; moving on to another item stops the wait.
void ArmShowTimer(PopupRun* run, size_t k) {
    PopupLevel& l = run->levels[k];
    KillTimer(l.hwnd, kShowTimer);
    Menu* m = M(l.menu);
    if (!m || l.hot < 0 || k + 1 != run->levels.size()) return;
    if (Opens(m->items[static_cast<size_t>(l.hot)])) SetTimer(l.hwnd, kShowTimer, win::kMenuShowDelay, nullptr);
}

void ShowTimerFired(PopupRun* run, HWND hwnd) {
    KillTimer(hwnd, kShowTimer);
    for (size_t k = 0; k < run->levels.size(); ++k)
        if (run->levels[k].hwnd == hwnd && k + 1 == run->levels.size() && run->levels[k].hot >= 0)
            OpenCascade(run, k, run->levels[k].hot, false);
}

void BarMouse(PopupRun* run, UINT message, POINT pt) {
    int slot = SlotAt(run, pt);
    if (message == WM_MOUSEMOVE) {
        // With the menus down the pointer moving along the bar opens the
        // menu under it.
        if (slot != kNoSlot && slot != run->slot && run->dropped) ShowSlot(run, slot, true, false);
        return;
    }
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
        // A press on the open menu's own item closes it, as one away from the menus does.
        if (slot == kNoSlot || (slot == run->slot && run->dropped)) {
            run->done = true;
            return;
        }
        bool popup = M(SlotMenu(run, slot)) != nullptr;
        ShowSlot(run, slot, popup, false);
        run->pressed = popup ? kNoSlot : slot;
        return;
    }
    if (message == WM_LBUTTONUP || message == WM_RBUTTONUP) {
        // A command of the bar is given when the button comes up on it.
        if (run->pressed != kNoSlot && slot == run->pressed)
            if (UINT cmd = SlotCommand(run, slot)) Choose(run, cmd);
        run->pressed = kNoSlot;
    }
}

void PopupMouse(PopupRun* run, UINT message, POINT pt) {
    if (message == WM_MOUSEMOVE) {
        // The display tells of a pointer that did not move (a grab taken):
        // it rests where it was.
        if (pt.x == run->lastPointer.x && pt.y == run->lastPointer.y) return;
        run->lastPointer = pt;
    }
    int k = LevelAt(run, pt);
    if (k < 0) {
        if (run->bar) {
            BarMouse(run, message, pt);
        } else if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
            run->done = true;
        }
        return;
    }
    size_t level = static_cast<size_t>(k);
    PopupLevel& l = run->levels[level];
    RECT wr;
    GetWindowRect(l.hwnd, &wr);
    int i = PopupItemAt(l, pt.y - wr.top);
    Menu* m = M(l.menu);
    if (message == WM_MOUSEMOVE) {
        // Over another item of a parent its cascade closes; over the
        // item it came from it stays.
        // The highlight goes straight to the item (the owner hears of no
        // stop on the item that opened the cascade).
        if (i >= 0 && i != l.hot && level + 1 < run->levels.size()) CloseCascadesAfter(run, level, false);
        if ((i >= 0 || level + 1 == run->levels.size()) && i != run->levels[level].hot) {
            SetHot(run->levels[level], i);
            ArmShowTimer(run, level);
        }
        return;
    }
    if ((message == WM_LBUTTONUP || message == WM_RBUTTONUP) && m && i >= 0) {
        const MenuItem& it = m->items[static_cast<size_t>(i)];
        if (it.flags & MF_POPUP) {
            if (level + 1 == run->levels.size() || l.hot != i) OpenCascade(run, level, i, false);
        } else if (Selectable(it)) {
            Choose(run, it.id);
        }
    }
}

// The keys with the bar selected and no pop-up open.
bool BarKey(PopupRun* run, WPARAM key) {
    switch (key) {
    case VK_ESCAPE:
        if (run->dropped)
            run->dropped = false;
        else
            run->done = true;
        return true;
    case VK_LEFT:
    case VK_RIGHT:
        ShowSlot(run, NextSlot(run, key == VK_RIGHT ? 1 : -1), run->dropped, true);
        return true;
    case VK_UP:
    case VK_DOWN:
    case VK_RETURN:
        if (M(SlotMenu(run, run->slot)))
            ShowSlot(run, run->slot, true, true);
        else if (key == VK_RETURN)
            if (UINT cmd = SlotCommand(run, run->slot)) Choose(run, cmd);
        return true;
    default:
        return false;
    }
}

// A key down in the menus: true when it moved in them, false for a key that
// may make a character (a mnemonic).
bool PopupKey(PopupRun* run, const MSG& msg) {
    WPARAM key = msg.wParam;
    if (key == VK_MENU || key == VK_F10) {
        // Alt or F10 pressed again leaves the menus (held down it repeats).
        if (!(static_cast<DWORD>(msg.lParam) & (1u << 30))) run->done = true;
        return true;
    }
    if (run->levels.empty()) return BarKey(run, key);
    size_t k = run->levels.size() - 1;
    PopupLevel& l = run->levels[k];
    Menu* m = M(l.menu);
    const MenuItem* hot =
        m && l.hot >= 0 && l.hot < static_cast<int>(m->items.size()) ? &m->items[static_cast<size_t>(l.hot)] : nullptr;
    switch (key) {
    case VK_ESCAPE:
        // One step back: a cascade closes alone, a bar's pop-up leaves its
        // item selected, a pop-up of its own ends the menu.
        if (k > 0)
            CloseCascadesAfter(run, k - 1);
        else if (run->bar)
            ShowSlot(run, run->slot, false, false);
        else
            run->done = true;
        return true;
    case VK_LEFT:
        if (k > 0)
            CloseCascadesAfter(run, k - 1);
        else if (run->bar)
            ShowSlot(run, NextSlot(run, -1), true, true);
        return true;
    case VK_RIGHT:
        // A submenu the pointer opened is entered at its first item.
        if (hot && Opens(*hot))
            OpenCascade(run, k, l.hot, true);
        else if (!hot && k > 0)
            SetHot(l, StepItem(l.menu, -1, 1));
        else if (run->bar)
            ShowSlot(run, NextSlot(run, 1), true, true);
        return true;
    case VK_RETURN:
        if (hot && (hot->flags & MF_POPUP)) {
            OpenCascade(run, k, l.hot, true);
        } else if (hot) {
            if (Selectable(*hot))
                Choose(run, hot->id);
            else
                run->done = true;
        }
        return true;
    case VK_UP:
    case VK_DOWN:
        KillTimer(l.hwnd, kShowTimer);
        SetHot(l, StepItem(l.menu, l.hot, key == VK_DOWN ? 1 : -1));
        return true;
    default:
        return false;
    }
}

// A character typed in the menus: the item it underlines is chosen (its
// submenu opens); where several share it the highlight goes on to the next.
void PopupChar(PopupRun* run, char ch) {
    char c = kv::ToLowerAscii(ch);
    if (run->levels.empty()) {
        Menu* bar = M(GetMenu(run->bar));
        for (size_t i = 0; bar && i < bar->items.size(); ++i)
            if (Mnemonic(bar->items[i].text) == c) {
                int slot = static_cast<int>(i);
                if (M(SlotMenu(run, slot)))
                    ShowSlot(run, slot, true, true);
                else if (UINT cmd = SlotCommand(run, slot))
                    Choose(run, cmd);
                return;
            }
        MessageBeep(0);
        return;
    }
    size_t k = run->levels.size() - 1;
    PopupLevel& l = run->levels[k];
    Menu* m = M(l.menu);
    std::vector<int> matches;
    for (size_t i = 0; m && i < m->items.size(); ++i)
        if (Selectable(m->items[i]) && Mnemonic(m->items[i].text) == c) matches.push_back(static_cast<int>(i));
    if (matches.empty()) {
        MessageBeep(0);
        return;
    }
    if (matches.size() > 1) {
        auto next = std::upper_bound(matches.begin(), matches.end(), l.hot);
        KillTimer(l.hwnd, kShowTimer);
        SetHot(l, next == matches.end() ? matches.front() : *next);
        return;
    }
    const MenuItem& it = m->items[static_cast<size_t>(matches.front())];
    if (it.flags & MF_POPUP)
        OpenCascade(run, k, matches.front(), true);
    else
        Choose(run, it.id);
}

// The check mark of a checked item: the system's tick, a 'v' with a short
// left stroke and a long right one, two pixels thick, in the colour of the
// item's text, centred in the room left of the text.
void DrawMenuCheck(HDC hdc, const RECT& item, COLORREF color) {
    static const char* const kTick[] = {
        "......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#....",
    };
    constexpr int kSize = 7;
    int x0 = item.left + 4, y0 = (item.top + item.bottom - kSize) / 2;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (kTick[y][x] == '#') SetPixel(hdc, x0 + x, y0 + y, color);
}

LRESULT PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_MENU));
        FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
        if (PopupLevel* lv = LevelOf(hwnd))
            if (Menu* m = M(lv->menu)) {
                HGDIOBJ old = SelectObject(hdc, MenuFont());
                SetBkMode(hdc, TRANSPARENT);
                for (size_t i = 0; i < m->items.size(); ++i) {
                    const MenuItem& it = m->items[i];
                    RECT r{1, static_cast<int16_t>(2 + static_cast<int>(i) * g_run->itemHeight),
                           static_cast<int16_t>(rc.right - 1),
                           static_cast<int16_t>(2 + static_cast<int>(i + 1) * g_run->itemHeight)};
                    if (it.flags & MF_SEPARATOR) {
                        RECT l{r.left, static_cast<int16_t>((r.top + r.bottom) / 2), r.right,
                               static_cast<int16_t>((r.top + r.bottom) / 2 + 1)};
                        FillRect(hdc, &l, GetSysColorBrush(COLOR_WINDOWFRAME));
                        continue;
                    }
                    bool hot = static_cast<int>(i) == lv->hot;
                    if (hot) FillRect(hdc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
                    SetTextColor(hdc, GetSysColor((it.flags & MF_GRAYED) ? COLOR_GRAYTEXT
                                                  : hot                  ? COLOR_HIGHLIGHTTEXT
                                                                         : COLOR_MENUTEXT));
                    RECT tr = r;
                    tr.left = static_cast<int16_t>(tr.left + 16);
                    std::string t = it.text, accel;
                    if (size_t tab = t.find('\t'); tab != std::string::npos) {
                        accel = t.substr(tab + 1);
                        t.resize(tab);
                    }
                    DrawText(hdc, t.c_str(), -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
                    if (!accel.empty()) {
                        tr.right = static_cast<int16_t>(tr.right - 8);
                        DrawText(hdc, accel.c_str(), -1, &tr, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
                    }
                    if (it.flags & MF_POPUP) {
                        // The cascade's arrow, a small triangle pointing right.
                        HBRUSH arrow = GetSysColorBrush(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
                        int cy = (r.top + r.bottom) / 2;
                        for (int k = 0; k < 4; ++k) {
                            RECT a{static_cast<int16_t>(r.right - 12 + k), static_cast<int16_t>(cy - 3 + k),
                                   static_cast<int16_t>(r.right - 11 + k), static_cast<int16_t>(cy + 4 - k)};
                            FillRect(hdc, &a, arrow);
                        }
                    }
                    if (it.flags & MF_CHECKED) DrawMenuCheck(hdc, r, GetTextColor(hdc));
                }
                SelectObject(hdc, old);
            }
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Starts a run: the pop-up window class, the item height from the menu font.
void BeginRun(PopupRun* run, HWND owner) {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = PopupProc;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.lpszClassName = "#32768";
        registered = win::RegisterSystemClass(wc) != 0;
    }
    run->owner = owner;
    HDC hdc = GetDC(0);
    HGDIOBJ old = SelectObject(hdc, MenuFont());
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    run->itemHeight = tm.tmHeight + 4;
    SelectObject(hdc, old);
    ReleaseDC(0, hdc);
    GetCursorPos(&run->lastPointer);
}

bool RunAlive(const PopupRun& run) {
    if (!run.levels.empty()) return IsWindow(run.levels.front().hwnd) != FALSE;
    return run.bar && IsWindow(run.bar);
}

// The menu loop of a run: keys go to the innermost pop-up (or the bar with
// none open), the pointer to the pop-up under it (or the bar), each other
// message on to its window. Answers the command chosen, or 0.
UINT MenuLoop(PopupRun& run) {
    PopupRun* outer = g_run;
    g_run = &run;
    HWND oldFocus = GetFocus();
    while (!run.done && RunAlive(run)) {
        MSG msg;
        if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (!WaitMessage()) break;
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            run.mouse = false;
            // A key that does not move in the menus may type a mnemonic.
            if (!PopupKey(&run, msg)) TranslateMessage(&msg);
            continue;
        }
        if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
            run.mouse = false;
            PopupChar(&run, static_cast<char>(msg.wParam));
            continue;
        }
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) continue;
        // What the pointer did over a frame before the menus took the
        // capture comes in the frame's terms, in screen coordinates.
        bool frameMouse = msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK;
        if (frameMouse || (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)) {
            POINT pt{static_cast<int16_t>(LOWORD(static_cast<DWORD>(msg.lParam))),
                     static_cast<int16_t>(HIWORD(static_cast<DWORD>(msg.lParam)))};
            if (msg.hwnd && !frameMouse) ClientToScreen(msg.hwnd, &pt);
            // A quick second press is a press like the first.
            UINT message = frameMouse ? msg.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE : msg.message;
            if (message == WM_LBUTTONDBLCLK) message = WM_LBUTTONDOWN;
            if (message == WM_RBUTTONDBLCLK) message = WM_RBUTTONDOWN;
            run.mouse = true;
            PopupMouse(&run, message, pt);
            continue;
        }
        if (msg.message == WM_TIMER && msg.wParam == kShowTimer && LevelOf(msg.hwnd)) {
            run.mouse = true;
            ShowTimerFired(&run, msg.hwnd);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    CloseAllPopups(&run);
    if (run.bar && GetCapture() == run.bar) ReleaseCapture();
    MarkSlot(&run, run.slot, false);
    AnnounceEnd(run.owner);
    // The Alt that left the menus is no Alt pressed alone.
    win::detail::U().altAlone = false;
    if (oldFocus && IsWindow(oldFocus)) SetFocus(oldFocus);
    g_run = outer;
    return run.chosen;
}

// With no loop to run, the owner still hears of the item taken, as if the
// user had gone to it, and of the menus' end.
void AnnounceChoice(HWND owner, HMENU menu, UINT id) {
    HMENU holder = 0;
    int pos = -1;
    MenuItem* it = id ? Find(menu, id, MF_BYCOMMAND, &holder, &pos) : nullptr;
    if (it && owner && IsWindow(owner)) {
        WPARAM item = 0;
        LPARAM state = 0;
        DescribeItem(*it, holder, false, &item, &state);
        SendMessage(owner, WM_MENUSELECT, item, state);
    }
}

UINT RunPopup(HMENU menu, int x, int y, HWND owner) {
    if (!win::DisplayConnected() && !T().popupLoopHeadless) {
        UINT id = ChooseHeadless(menu);
        AnnounceChoice(owner, menu, id);
        AnnounceEnd(owner);
        return id;
    }
    if (!M(menu)) return 0;
    PopupRun run;
    BeginRun(&run, owner);
    PopupRun* outer = g_run;
    g_run = &run;
    HWND popup = NewPopupWindow(&run, menu, x, y);
    g_run = outer;
    if (!popup) return 0;
    // The first pop-up holds the capture for the whole chain: the pointer's
    // place on the screen tells which pop-up it is over.
    SetCapture(popup);
    return MenuLoop(run);
}

// A run of a window's menu bar from place `slot`; `*system` tells a choice
// from the window's system menu.
UINT RunBar(HWND hwnd, int slot, win::MenuBarEntry entry, bool* system) {
    PopupRun run;
    BeginRun(&run, hwnd);
    run.bar = hwnd;
    run.mouse = entry == win::MenuBarEntry::kMouse;
    PopupRun* outer = g_run;
    g_run = &run;
    ShowSlot(&run, slot, entry != win::MenuBarEntry::kSelect, entry == win::MenuBarEntry::kKeys);
    g_run = outer;
    UINT id = MenuLoop(run);
    *system = run.system;
    return id;
}

}  // namespace

extern "C" {

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu) {
    if (!M(menu)) return FALSE;
    DestroyTree(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return M(menu) ? TRUE : FALSE; }

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
    size_t size = 0;
    const void* data = win::FindResourceData(instance, RT_MENU, name, &size);
    if (!data) return 0;
    auto* first = static_cast<const MENUITEMTEMPLATE*>(data);
    HMENU menu = CreateMenu();
    Parse(menu, first, size ? first + size / sizeof(MENUITEMTEMPLATE) : nullptr);
    return menu;
}

HMENU LoadMenuIndirect(const MENUITEMTEMPLATE* tmpl) {
    if (!tmpl) return 0;
    HMENU menu = CreateMenu();
    Parse(menu, tmpl, nullptr);
    return menu;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text) {
    Menu* m = M(menu);
    if (!m) return FALSE;
    m->items.push_back(MakeItem(flags, id, text));
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id, LPCSTR text) {
    Menu* m = M(menu);
    if (!m) return FALSE;
    if (flags & MF_BYPOSITION) {
        size_t at = position >= m->items.size() ? m->items.size() : position;
        m->items.insert(m->items.begin() + static_cast<long>(at), MakeItem(flags, id, text));
        return TRUE;
    }
    HMENU owner = 0;
    int pos = 0;
    if (!Find(menu, position, MF_BYCOMMAND, &owner, &pos)) return AppendMenu(menu, flags, id, text);
    Menu* o = M(owner);
    o->items.insert(o->items.begin() + pos, MakeItem(flags, id, text));
    return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT id, LPCSTR text) {
    MenuItem* it = Find(menu, position, flags);
    if (!it) return FALSE;
    *it = MakeItem(flags, id, text);
    return TRUE;
}

BOOL ChangeMenu(HMENU menu, UINT cmd, LPCSTR text, UINT id, UINT flags) {
    if (flags & MF_APPEND) return AppendMenu(menu, flags, id, text);
    if (flags & MF_DELETE) return DeleteMenu(menu, cmd, flags);
    if (flags & MF_REMOVE) return RemoveMenu(menu, cmd, flags);
    if (flags & MF_CHANGE) return ModifyMenu(menu, cmd, flags, id, text);
    return InsertMenu(menu, cmd, flags, id, text);
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    HMENU owner = 0;
    int pos = 0;
    if (!Find(menu, position, flags, &owner, &pos)) return FALSE;
    Menu* o = M(owner);
    o->items.erase(o->items.begin() + pos);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    HMENU owner = 0;
    int pos = 0;
    MenuItem* it = Find(menu, position, flags, &owner, &pos);
    if (!it) return FALSE;
    HMENU sub = (it->flags & MF_POPUP) ? it->popup : 0;
    Menu* o = M(owner);
    o->items.erase(o->items.begin() + pos);
    if (sub) DestroyTree(sub);
    return TRUE;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = M(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = M(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return 0xFFFF;
    const MenuItem& it = m->items[static_cast<size_t>(position)];
    return (it.flags & MF_POPUP) ? 0xFFFF : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = M(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return 0;
    const MenuItem& it = m->items[static_cast<size_t>(position)];
    return (it.flags & MF_POPUP) ? it.popup : 0;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buf, int size, UINT flags) {
    MenuItem* it = Find(menu, item, flags);
    if (!it) return 0;
    if (!buf || size <= 0) return static_cast<int>(it->text.size());
    int n = std::min(static_cast<int>(it->text.size()), size - 1);
    std::memcpy(buf, it->text.data(), static_cast<size_t>(n));
    buf[n] = 0;
    return n;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = Find(menu, item, flags);
    if (!it) return kMenuStateError;
    UINT state = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_HILITE | MF_SEPARATOR |
                              MF_MENUBREAK | MF_MENUBARBREAK | MF_BITMAP | MF_OWNERDRAW);
    if (it->flags & MF_POPUP) state = (state & 0xFF) | (static_cast<UINT>(GetMenuItemCount(it->popup)) << 8);
    return state;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
    MenuItem* it = Find(menu, item, check);
    if (!it) return static_cast<DWORD>(-1);
    DWORD old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    MenuItem* it = Find(menu, item, enable);
    if (!it) return -1;
    BOOL old = static_cast<BOOL>(it->flags & (MF_GRAYED | MF_DISABLED));
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite) {
    MenuItem* it = Find(menu, item, hilite);
    if (!it) return FALSE;
    it->flags = (it->flags & ~MF_HILITE) | (hilite & MF_HILITE);
    if (GetMenu(hwnd) == menu) PaintBar(hwnd);
    return TRUE;
}

BOOL SetMenuItemBitmaps(HMENU menu, UINT item, UINT flags, HBITMAP, HBITMAP) {
    return Find(menu, item, flags) ? TRUE : FALSE;
}

HMENU GetMenu(HWND hwnd) {
    if (!IsWindow(hwnd) || (static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & WS_CHILD)) return 0;
    return win::detail::W(hwnd)->menu;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    if (!IsWindow(hwnd) || (static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & WS_CHILD)) return FALSE;
    if (menu && !M(menu)) return FALSE;
    win::detail::W(hwnd)->menu = menu;
    SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

void DrawMenuBar(HWND hwnd) {
    if (HasBar(hwnd)) PaintBar(hwnd);
}

HMENU GetSystemMenu(HWND hwnd, BOOL) {
    if (!IsWindow(hwnd)) return 0;
    auto& system = T().system;
    auto it = system.find(hwnd);
    if (it != system.end() && IsMenu(it->second)) return it->second;
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
    AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    // An MDI child closes with Ctrl+F4 and goes on to the next child.
    if (static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & WS_CHILD) {
        AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tCtrl+F4");
        AppendMenu(m, MF_SEPARATOR, 0, nullptr);
        AppendMenu(m, MF_STRING, SC_NEXTWINDOW, "Nex&t\tCtrl+F6");
    } else {
        AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    }
    system[hwnd] = m;
    return m;
}

BOOL TrackPopupMenu(HMENU menu, UINT, int x, int y, int, HWND owner, const RECT*) {
    if (!M(menu) || !IsWindow(owner)) return FALSE;
    EnterMenuLoop(owner, true);
    SendMessage(owner, WM_INITMENUPOPUP, menu, 0);
    UINT id = M(menu) && IsWindow(owner) ? RunPopup(menu, x, y, owner) : 0;
    ExitMenuLoop(owner, true);
    if (id && IsWindow(owner)) PostMessage(owner, WM_COMMAND, static_cast<WPARAM>(id), 0);
    return TRUE;
}

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
    size_t size = 0;
    const void* data = win::FindResourceData(instance, RT_ACCELERATOR, name, &size);
    if (!data) return 0;
    auto* first = static_cast<const ACCEL*>(data);
    int count = 0;
    int max = size ? static_cast<int>(size / sizeof(ACCEL)) : 0x7FFF;
    while (count < max) {
        if (first[count++].fVirt & kAccelLast) break;
    }
    return win::CreateAcceleratorTable(first, count);
}

int TranslateAccelerator(HWND hwnd, HACCEL accel, MSG* msg) {
    auto it = T().accels.find(accel);
    if (it == T().accels.end() || !msg || !IsWindow(hwnd)) return 0;
    bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool chr = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!key && !chr) return 0;
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
    for (const ACCEL& a : it->second) {
        bool virt = (a.fVirt & FVIRTKEY) != 0;
        if (virt != key) continue;
        if (virt) {
            if (a.key != msg->wParam) continue;
            if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl ||
                ((a.fVirt & FALT) != 0) != alt)
                continue;
        } else {
            if (a.key != msg->wParam) continue;
            if (((a.fVirt & FALT) != 0) != alt) continue;
        }
        // A command that the menu shows grey is not sent.
        HMENU menu = GetMenu(hwnd);
        if (menu) {
            SendMessage(hwnd, WM_INITMENU, menu, 0);
            UINT state = GetMenuState(menu, a.cmd, MF_BYCOMMAND);
            if (state != kMenuStateError && (state & (MF_GRAYED | MF_DISABLED))) return 1;
        }
        SendMessage(hwnd, WM_COMMAND, a.cmd, static_cast<LPARAM>(MAKELONG(0, 1)));
        return 1;
    }
    return 0;
}

}  // extern "C"

namespace win {

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    if (!entries || count <= 0) return 0;
    MenuTables& t = T();
    HACCEL h = t.nextAccel++;
    if (!h) h = t.nextAccel++;
    t.accels[h].assign(entries, entries + count);
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL accel) { return T().accels.erase(accel) ? TRUE : FALSE; }

void QueueMenuChoice(UINT id) { T().choices.push_back(id); }

void RunMenusHeadless(bool on) { T().popupLoopHeadless = on; }

HMENU MenuOfWindow(HWND popup) {
    PopupLevel* l = LevelOf(popup);
    return l ? l->menu : 0;
}

int HighlightOfWindow(HWND popup) {
    PopupLevel* l = LevelOf(popup);
    return l ? l->hot : -1;
}

UINT ChooseFromMenu(HMENU menu, int x, int y, HWND owner) {
    if (!M(menu) || !IsWindow(owner)) return 0;
    return RunPopup(menu, x, y, owner);
}

int MenuBarHeight(HWND hwnd) { return HasBar(hwnd) ? GetSystemMetrics(SM_CYMENU) : 0; }

bool MenuBarItemRect(HWND hwnd, int position, RECT* screen) {
    if (!HasBar(hwnd) || !screen) return false;
    std::vector<BarItem> items = BarLayout(hwnd);
    if (position < 0 || position >= static_cast<int>(items.size())) return false;
    RECT wr;
    GetWindowRect(hwnd, &wr);
    *screen = items[static_cast<size_t>(position)].rc;
    OffsetRect(screen, wr.left, wr.top);
    return true;
}

UINT OpenMenuBarItem(HWND hwnd, int position) { return TrackMenuBar(hwnd, position, MenuBarEntry::kMouse); }

UINT TrackMenuBar(HWND hwnd, int position, MenuBarEntry entry) {
    HMENU bar = GetMenu(hwnd);
    if (!M(bar)) return 0;
    bool loop = DisplayConnected() || T().popupLoopHeadless;
    bool system = position == kSystemMenuSlot;
    if (system && !HasSystemSlot(hwnd)) return 0;
    // Only selected, the bar waits for keys: headless nothing could come.
    if (entry == MenuBarEntry::kSelect && !loop) return 0;
    HMENU sys = system ? GetSystemMenu(hwnd, FALSE) : 0;
    EnterMenuLoop(hwnd, false);
    SendMessage(hwnd, WM_INITMENU, system ? sys : bar, 0);
    if (!IsWindow(hwnd)) return 0;
    HMENU sub = system ? sys : GetSubMenu(bar, position);
    UINT id = 0;
    if (!sub && entry != MenuBarEntry::kSelect) {
        // A command of the bar itself is given at once.
        UINT cmd = GetMenuItemID(bar, position);
        UINT state = GetMenuState(bar, static_cast<UINT>(position), MF_BYPOSITION);
        if (cmd != 0xFFFF && !(state & (MF_GRAYED | MF_DISABLED))) id = cmd;
        if (Menu* m = M(bar); m && position >= 0 && position < static_cast<int>(m->items.size())) {
            WPARAM item = 0;
            LPARAM lp = 0;
            DescribeItem(m->items[static_cast<size_t>(position)], bar, entry == MenuBarEntry::kMouse, &item, &lp);
            SendMessage(hwnd, WM_MENUSELECT, item, lp);
        }
        AnnounceEnd(hwnd);
    } else if (!loop) {
        SendMessage(hwnd, WM_INITMENUPOPUP, sub,
                    static_cast<LPARAM>(MAKELONG(static_cast<WORD>(system ? 0 : position), system ? 1 : 0)));
        for (const auto& [owner, menu] : T().system)
            if (menu == sub && IsWindow(owner)) win::detail::UpdateSystemMenu(owner);
        if (!system) HiliteMenuItem(hwnd, bar, static_cast<UINT>(position), MF_BYPOSITION | MF_HILITE);
        id = ChooseHeadless(sub);
        AnnounceChoice(hwnd, sub, id);
        if (!system && IsWindow(hwnd))
            HiliteMenuItem(hwnd, bar, static_cast<UINT>(position), MF_BYPOSITION | MF_UNHILITE);
        AnnounceEnd(hwnd);
    } else {
        id = RunBar(hwnd, position, entry, &system);
    }
    ExitMenuLoop(hwnd, false);
    if (id && IsWindow(hwnd)) SendMessage(hwnd, system ? WM_SYSCOMMAND : WM_COMMAND, static_cast<WPARAM>(id), 0);
    return id;
}

bool DefMenuBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_NCCALCSIZE: {
        *result = detail::DefWindowProcNoMenuBar(hwnd, msg, wParam, lParam);
        if (HasBar(hwnd) && lParam) {
            auto* rc = reinterpret_cast<RECT*>(lParam);
            rc->top = static_cast<int16_t>(std::min<int>(rc->bottom, rc->top + MenuBarHeight(hwnd)));
        }
        return true;
    }
    case WM_NCPAINT:
        *result = detail::DefWindowProcNoMenuBar(hwnd, msg, wParam, lParam);
        if (HasBar(hwnd)) PaintBar(hwnd);
        return true;
    case WM_NCACTIVATE:
        *result = detail::DefWindowProcNoMenuBar(hwnd, msg, wParam, lParam);
        if (HasBar(hwnd)) PaintBar(hwnd);
        return true;
    case WM_NCLBUTTONDOWN: {
        if (static_cast<int16_t>(wParam) != HTMENU || !HasBar(hwnd)) return false;
        RECT wr;
        GetWindowRect(hwnd, &wr);
        int x = static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))) - wr.left;
        for (const BarItem& b : BarLayout(hwnd))
            if (x >= b.rc.left && x < b.rc.right) {
                OpenMenuBarItem(hwnd, b.pos);
                break;
            }
        *result = 0;
        return true;
    }
    case WM_SYSCHAR: {
        Menu* m = M(GetMenu(hwnd));
        if (!m || !HasBar(hwnd)) return false;
        char c = kv::ToLowerAscii(static_cast<char>(wParam));
        for (size_t i = 0; i < m->items.size(); ++i)
            if (Mnemonic(m->items[i].text) == c) {
                TrackMenuBar(hwnd, static_cast<int>(i), MenuBarEntry::kKeys);
                *result = 0;
                return true;
            }
        return false;
    }
    default:
        return false;
    }
}

}  // namespace win

namespace win::detail {

void UpdateSystemMenu(HWND hwnd) {
    HMENU sys = GetSystemMenu(hwnd, FALSE);
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    bool shrunk = (style & WS_MINIMIZE) != 0, zoomed = (style & WS_MAXIMIZE) != 0;
    auto allow = [&](UINT cmd, bool on) { EnableMenuItem(sys, cmd, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    allow(SC_RESTORE, shrunk || zoomed);
    allow(SC_MOVE, !zoomed);
    allow(SC_SIZE, (style & WS_THICKFRAME) && !shrunk && !zoomed);
    allow(SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !shrunk);
    allow(SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) && !zoomed);
}

}  // namespace win::detail
