// The "MDICLIENT" class and the default procedures of MDI frames and
// children: creating, activating, tiling, cascading, arranging icons,
// maximizing (the child's boxes in the frame's menu bar, its title in the
// frame's), the Window menu's list of children, the client's scroll bars,
// and destroying the document windows of a multiple-document program.
#include <algorithm>
#include <string>
#include <vector>

#include "../user/caption_bitmaps.h"
#include "../user/user_internal.h"
#include "controls_internal.h"
#include "win/menus.h"

namespace win::detail {
namespace {

// Posted to the client when a child moved, sized, showed or went, so that
// the scroll bars are worked out once after a whole arrangement.
constexpr UINT kRecalcScroll = 0x003F;
// The Window menu lists this many children.
constexpr int kMaxListed = 9;

struct MdiState {
    HWND active = 0;
    HWND maximized = 0;  // the child shown maximized
    HMENU windowMenu = 0;
    UINT firstChild = 0;
    std::vector<HWND> order;  // children in creation order
    int created = 0;          // children ever created here: the next default place
    DWORD bars = 0;           // WS_HSCROLL, WS_VSCROLL: the bars it was created with
    bool recalcPosted = false;
    std::string frameTitle;                     // the frame's own text while a child is maximized
    HMENU boxesIn = 0;                          // the bar that shows the maximized child's boxes
    HMENU listedIn = 0;                         // the menu that lists the children
    std::vector<UINT> listed;                   // the ids of the lines there
    std::vector<std::pair<HWND, HWND>> titles;  // an icon and the window of its title
    HFONT titleFont = 0;
};

// The document windows: the icons' titles, owned by their icons, are not.
std::vector<HWND> Children(HWND client) {
    std::vector<HWND> out;
    for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if ((IsWindowVisible(h) || IsIconic(h)) && !GetWindow(h, GW_OWNER)) out.push_back(h);
    return out;
}

std::string TextOf(HWND hwnd) {
    char buf[256];
    GetWindowText(hwnd, buf, sizeof buf);
    return buf;
}

LPCSTR BitmapItem(HBITMAP bitmap) { return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(bitmap)); }

// ---------------------------------------------------------------- a maximized child
// Its system-menu box opens the bar, its restore box ends it.
void AddBoxes(HWND client, MdiState& s) {
    HWND frame = GetParent(client);
    HMENU bar = GetMenu(frame);
    if (!bar || !s.maximized) return;
    InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, GetSystemMenu(s.maximized, FALSE),
               BitmapItem(CaptionBitmapOrBlank(CaptionPart::kChildSysMenu)));
    AppendMenu(bar, MF_HELP | MF_BITMAP, SC_RESTORE, BitmapItem(CaptionBitmapOrBlank(CaptionPart::kRestore)));
    s.boxesIn = bar;
    DrawMenuBar(frame);
}

void RemoveBoxes(HWND client, MdiState& s) {
    HMENU bar = s.boxesIn;
    s.boxesIn = 0;
    if (!IsMenu(bar)) return;
    int n = GetMenuItemCount(bar);
    if (n > 0 && GetMenuItemID(bar, n - 1) == SC_RESTORE &&
        (GetMenuState(bar, static_cast<UINT>(n - 1), MF_BYPOSITION) & MF_BITMAP))
        RemoveMenu(bar, static_cast<UINT>(n - 1), MF_BYPOSITION);
    UINT first = GetMenuState(bar, 0, MF_BYPOSITION);
    if (first != kMenuStateError && (first & MF_BITMAP) && (first & MF_POPUP)) RemoveMenu(bar, 0, MF_BYPOSITION);
    HWND frame = GetParent(client);
    if (GetMenu(frame) == bar) DrawMenuBar(frame);
}

// The frame's caption names the maximized child: "Frame - [Child]".
void ShowFrameTitle(HWND client, const MdiState& s) {
    std::string text = s.frameTitle;
    if (s.maximized) text += " - [" + TextOf(s.maximized) + "]";
    DefWindowProc(GetParent(client), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// ---------------------------------------------------------------- the Window menu
// Children keep ids from the first child id on in creation order; the
// Window menu ends with a separator and a numbered line per child, the
// active one checked.
void ListChildren(MdiState& s) {
    if (IsMenu(s.listedIn) && !s.listed.empty()) {
        for (UINT id : s.listed) RemoveMenu(s.listedIn, id, MF_BYCOMMAND);
        int n = GetMenuItemCount(s.listedIn);
        if (n > 0 && (GetMenuState(s.listedIn, static_cast<UINT>(n - 1), MF_BYPOSITION) & MF_SEPARATOR))
            RemoveMenu(s.listedIn, static_cast<UINT>(n - 1), MF_BYPOSITION);
    }
    s.listedIn = 0;
    s.listed.clear();
    s.order.erase(std::remove_if(s.order.begin(), s.order.end(), [](HWND h) { return !IsWindow(h); }), s.order.end());
    for (size_t i = 0; i < s.order.size(); ++i) SetWindowWord(s.order[i], GWW_ID, static_cast<WORD>(s.firstChild + i));
    if (!IsMenu(s.windowMenu)) return;
    std::vector<HWND> shown;
    for (HWND h : s.order)
        if (IsWindowVisible(h) || IsIconic(h)) shown.push_back(h);
    if (shown.empty()) return;
    AppendMenu(s.windowMenu, MF_SEPARATOR, 0, nullptr);
    for (HWND h : shown) {
        if (static_cast<int>(s.listed.size()) == kMaxListed) break;
        std::string line = "&" + std::to_string(s.listed.size() + 1) + " " + TextOf(h);
        UINT id = static_cast<UINT>(GetDlgCtrlID(h));
        AppendMenu(s.windowMenu, MF_STRING | (h == s.active ? MF_CHECKED : 0), id, line.c_str());
        s.listed.push_back(id);
    }
    s.listedIn = s.windowMenu;
}

// ---------------------------------------------------------------- arranging
// Icons sit in rows from the bottom left, one slot per icon spacing; tiling
// and cascading leave the rows that hold icons free.
int IconRows(HWND client) {
    RECT rc;
    GetClientRect(client, &rc);
    int perRow = std::max(1, static_cast<int>(rc.right) / GetSystemMetrics(SM_CXICONSPACING));
    int icons = 0;
    for (HWND h : Children(client))
        if (IsIconic(h)) ++icons;
    return (icons + perRow - 1) / perRow;
}

POINT IconSlotPosition(HWND client, int slot) {
    RECT rc;
    GetClientRect(client, &rc);
    int sx = GetSystemMetrics(SM_CXICONSPACING), sy = GetSystemMetrics(SM_CYICONSPACING),
        icon = GetSystemMetrics(SM_CXICON);
    int perRow = std::max(1, static_cast<int>(rc.right) / sx);
    int x = (slot % perRow) * sx + (sx - icon) / 2;
    int y = rc.bottom - (slot / perRow + 1) * sy + (sy - icon) / 4;
    return {static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

void ArrangeIcons(HWND client, const MdiState& s) {
    int slot = 0;
    for (HWND h : s.order) {
        if (!IsWindow(h) || !IsIconic(h)) continue;
        POINT at = IconSlotPosition(client, slot++);
        SetWindowPos(h, 0, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// A child just minimized takes the first slot no other icon holds.
void PlaceIcon(HWND client, HWND child) {
    for (int slot = 0;; ++slot) {
        POINT at = IconSlotPosition(client, slot);
        bool taken = false;
        for (HWND h : Children(client)) {
            if (h == child || !IsIconic(h)) continue;
            RECT r;
            GetWindowRect(h, &r);
            MapWindowPoints(0, client, reinterpret_cast<POINT*>(&r), 2);
            taken = taken || (r.left == at.x && r.top == at.y);
        }
        if (!taken || slot > 1000) {
            SetWindowPos(child, 0, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        }
    }
}

// Each icon has its window's title under it, in a window of its own just
// below the icon in Z order (so that it shows wherever the icon does),
// centred under the icon, the active child's highlighted. The title window
// is owned by the icon and goes with it.
HFONT TitleFont(MdiState& s) {
    if (!s.titleFont) {
        HDC screen = GetDC(0);
        int height = -(8 * GetDeviceCaps(screen, LOGPIXELSY) + 36) / 72;
        ReleaseDC(0, screen);
        s.titleFont = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS,
                                 "MS Sans Serif");
    }
    return s.titleFont;
}

RECT TitleRect(HWND client, MdiState& s, HWND child) {
    RECT icon;
    GetWindowRect(child, &icon);
    MapWindowPoints(0, client, reinterpret_cast<POINT*>(&icon), 2);
    std::string text = TextOf(child);
    HDC dc = GetDC(client);
    HGDIOBJ old = SelectObject(dc, TitleFont(s));
    SIZE size{};
    GetTextExtentPoint(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(client, dc);
    int width = std::min<int>(size.cx + 4, GetSystemMetrics(SM_CXICONSPACING) - 2);
    int centre = (icon.left + icon.right) / 2;
    return RECT{static_cast<int16_t>(centre - width / 2), static_cast<int16_t>(icon.bottom + 2),
                static_cast<int16_t>(centre - width / 2 + width), static_cast<int16_t>(icon.bottom + 2 + size.cy)};
}

// Gives every icon shown its title window in its place, and lets the others go.
void RefreshTitles(HWND client, MdiState& s) {
    std::vector<std::pair<HWND, HWND>> kept;
    for (auto [icon, title] : s.titles) {
        if (IsWindow(icon) && IsIconic(icon) && IsWindowVisible(icon) && IsWindow(title))
            kept.push_back({icon, title});
        else if (IsWindow(title))
            DestroyWindow(title);
    }
    for (HWND h : Children(client)) {
        if (!IsIconic(h) || !IsWindowVisible(h)) continue;
        if (std::any_of(kept.begin(), kept.end(), [&](const auto& k) { return k.first == h; })) continue;
        HWND title = CreateWindow(kIconTitleClass, "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, client, 0,
                                  static_cast<HINSTANCE>(GetWindowWord(client, GWW_HINSTANCE)), nullptr);
        if (!title) continue;
        if (Window* t = W(title)) t->owner = h;
        kept.push_back({h, title});
    }
    s.titles = kept;
    for (auto [icon, title] : kept) {
        RECT r = TitleRect(client, s, icon), now;
        std::string text = TextOf(icon);
        if (TextOf(title) != text) {
            SetWindowText(title, text.c_str());
            InvalidateRect(title, nullptr, TRUE);
        }
        GetWindowRect(title, &now);
        MapWindowPoints(0, client, reinterpret_cast<POINT*>(&now), 2);
        // Most calls come from a move of some other window: nothing to do.
        if (EqualRect(&now, &r) && IsWindowVisible(title) && GetWindow(icon, GW_HWNDNEXT) == title) continue;
        SetWindowPos(title, icon, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
}

void RedrawTitle(const MdiState& s, HWND icon) {
    for (auto [h, title] : s.titles)
        if (h == icon) InvalidateRect(title, nullptr, TRUE);
}

RECT ArrangeArea(HWND client) {
    RECT rc;
    GetClientRect(client, &rc);
    int rows = IconRows(client);
    rc.bottom = static_cast<int16_t>(std::max<int>(rc.top, rc.bottom - rows * GetSystemMetrics(SM_CYICONSPACING)));
    return rc;
}

void PostRecalc(HWND client, MdiState& s) {
    if (s.recalcPosted || !s.bars) return;
    s.recalcPosted = true;
    PostMessage(client, kRecalcScroll, 0, 0);
}

// Shows a scroll bar only for a side that a child reaches past, with a range
// from the farthest child on one side to the farthest on the other, and the
// client's own place at position 0.
void RecalcScroll(HWND client, MdiState& s) {
    s.recalcPosted = false;
    if (!s.bars) return;
    RECT extent{0, 0, 0, 0};
    bool any = false;
    if (!s.maximized)
        for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
            if (!(StyleOf(h) & WS_VISIBLE) || GetWindow(h, GW_OWNER)) continue;  // icons' titles go with their icons
            RECT r;
            GetWindowRect(h, &r);
            MapWindowPoints(0, client, reinterpret_cast<POINT*>(&r), 2);
            if (any)
                UnionRect(&extent, &extent, &r);
            else
                extent = r;
            any = true;
        }
    // The room without bars; a bar on one side takes room from the other.
    DWORD style = StyleOf(client);
    RECT rc;
    GetClientRect(client, &rc);
    int size = GetSystemMetrics(SM_CXVSCROLL);
    int width = rc.right + ((style & WS_VSCROLL) ? size : 0);
    int height = rc.bottom + ((style & WS_HSCROLL) ? size : 0);
    bool horz = false, vert = false;
    for (int pass = 0; pass < 2 && any; ++pass) {
        horz = (s.bars & WS_HSCROLL) && (extent.left < 0 || extent.right > width - (vert ? size : 0));
        vert = (s.bars & WS_VSCROLL) && (extent.top < 0 || extent.bottom > height - (horz ? size : 0));
    }
    int viewW = width - (vert ? size : 0), viewH = height - (horz ? size : 0);
    if (horz) {
        SetScrollRange(client, SB_HORZ, std::min<int>(extent.left, 0), std::max<int>(extent.right, viewW) - viewW,
                       FALSE);
        SetScrollPos(client, SB_HORZ, 0, TRUE);
    } else {
        SetScrollRange(client, SB_HORZ, 0, 0, TRUE);
    }
    if (vert) {
        SetScrollRange(client, SB_VERT, std::min<int>(extent.top, 0), std::max<int>(extent.bottom, viewH) - viewH,
                       FALSE);
        SetScrollPos(client, SB_VERT, 0, TRUE);
    } else {
        SetScrollRange(client, SB_VERT, 0, 0, TRUE);
    }
}

// A scroll bar of the client moves the children; the ranges are worked
// out again once the move is done (not while the thumb is dragged).
void ScrollChildren(HWND client, MdiState& s, bool vert, WPARAM code, int thumb) {
    int bar = vert ? SB_VERT : SB_HORZ;
    int min = 0, max = 0;
    GetScrollRange(client, bar, &min, &max);
    int pos = GetScrollPos(client, bar);
    RECT rc;
    GetClientRect(client, &rc);
    int page = vert ? rc.bottom : rc.right;
    int line = std::max(1, page / 10);
    int next = pos;
    switch (code) {
    case SB_LINEUP:
        next = pos - line;
        break;
    case SB_LINEDOWN:
        next = pos + line;
        break;
    case SB_PAGEUP:
        next = pos - page;
        break;
    case SB_PAGEDOWN:
        next = pos + page;
        break;
    case SB_TOP:
        next = min;
        break;
    case SB_BOTTOM:
        next = max;
        break;
    case SB_THUMBPOSITION:
        next = thumb;
        break;
    case SB_THUMBTRACK:
        return;
    case SB_ENDSCROLL:
        RecalcScroll(client, s);
        return;
    default:
        return;
    }
    next = std::clamp(next, min, max);
    if (next == pos) return;
    SetScrollPos(client, bar, next, TRUE);
    ScrollWindow(client, vert ? 0 : pos - next, vert ? pos - next : 0, nullptr, nullptr);
}

// The place of the n-th window of a cascade (and of a new child without a
// place of its own): steps of a caption and a frame down and right, as many
// as a third of the height holds, then back to the corner; every window as
// large as the client less those steps.
RECT CascadePlace(const RECT& area, int n) {
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) - 1;
    int steps = std::max(0, static_cast<int>(area.bottom - area.top) / (3 * step));
    int at = step * (n % (steps + 1));
    int cx = std::max<int>(GetSystemMetrics(SM_CXMINTRACK), area.right - area.left - steps * step);
    int cy = std::max<int>(GetSystemMetrics(SM_CYMINTRACK), area.bottom - area.top - steps * step);
    return RECT{static_cast<int16_t>(area.left + at), static_cast<int16_t>(area.top + at),
                static_cast<int16_t>(area.left + at + cx), static_cast<int16_t>(area.top + at + cy)};
}

// Tiling: columns of windows, about the square root of their number to a
// column (across for horizontal tiling), the last column taking the rest.
void Tile(HWND client, MdiState& s, UINT how) {
    if (s.maximized) ShowWindow(s.maximized, SW_RESTORE);
    bool horizontal = (how & MDITILE_HORIZONTAL) != 0, skipDisabled = (how & MDITILE_SKIPDISABLED) != 0;
    std::vector<HWND> kids = Children(client);
    kids.erase(std::remove_if(kids.begin(), kids.end(),
                              [&](HWND h) { return IsIconic(h) || (skipDisabled && !IsWindowEnabled(h)); }),
               kids.end());
    if (kids.empty()) return;
    RECT rc = ArrangeArea(client);
    int n = static_cast<int>(kids.size());
    int rows = 1;
    while ((rows + 1) * (rows + 1) <= n) ++rows;
    int columns = n / rows;
    if (horizontal) std::swap(rows, columns);
    int cx = rc.right / columns, x = 0;
    size_t i = 0;
    for (int c = 1; c <= columns && i < kids.size(); ++c, x += cx) {
        if (c == columns) rows = n - static_cast<int>(i);
        int cy = rc.bottom / rows, y = 0;
        for (int r = 1; r <= rows && i < kids.size(); ++r, ++i, y += cy)
            SetWindowPos(kids[i], 0, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Cascading: from the bottom of the Z order up, so the active child ends
// in front and farthest in.
void Cascade(HWND client, MdiState& s) {
    if (s.maximized) ShowWindow(s.maximized, SW_RESTORE);
    std::vector<HWND> kids = Children(client);
    kids.erase(std::remove_if(kids.begin(), kids.end(), [](HWND h) { return IsIconic(h); }), kids.end());
    RECT rc = ArrangeArea(client);
    int n = 0;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it, ++n) {
        RECT r = CascadePlace(rc, n);
        SetWindowPos(*it, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Activate(HWND client, MdiState& s, HWND child) {
    if (child == s.active) {
        if (child && GetFocus() != child && !IsChild(child, GetFocus())) SetFocus(child);
        return;
    }
    // While one child is maximized, the child activated is shown maximized.
    if (child && s.maximized && child != s.maximized && !IsIconic(child)) ShowWindow(child, SW_SHOWMAXIMIZED);
    HWND old = s.active;
    s.active = child;
    if (old && IsWindow(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_MDIACTIVATE, FALSE, static_cast<LPARAM>(MAKELONG(child, old)));
    }
    if (child) {
        SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SendMessage(child, WM_NCACTIVATE, GetActiveWindow() == GetParent(client), 0);
        SendMessage(child, WM_MDIACTIVATE, TRUE, static_cast<LPARAM>(MAKELONG(child, old)));
        if (IsWindow(child) && GetFocus() != child && !IsChild(child, GetFocus())) SetFocus(child);
    }
    if (MdiState* now = StateOf<MdiState>(client)) {
        ListChildren(*now);
        // The highlight moves to the active icon's title.
        RedrawTitle(*now, old);
        RedrawTitle(*now, child);
    }
}

// What a child's WM_SIZE means to the client: maximized, it takes over the
// frame's menu bar and title (and restores a child maximized before it);
// leaving that state it gives them back; minimized, it gets an icon slot.
void ChildSized(HWND client, MdiState& s, HWND child, UINT kind) {
    if (kind == SIZE_MAXIMIZED && s.maximized != child) {
        HWND old = s.maximized;
        if (!old) s.frameTitle = TextOf(GetParent(client));
        RemoveBoxes(client, s);
        s.maximized = child;
        AddBoxes(client, s);
        ShowFrameTitle(client, s);
        if (old && IsWindow(old) && IsZoomed(old)) ShowWindow(old, SW_RESTORE);
        PostRecalc(client, s);
    } else if (kind != SIZE_MAXIMIZED && s.maximized == child) {
        RemoveBoxes(client, s);
        s.maximized = 0;
        ShowFrameTitle(client, s);
        PostRecalc(client, s);
    }
    if (kind == SIZE_MINIMIZED) PlaceIcon(client, child);
}

}  // namespace

// An icon's title: a press activates its window, a double click opens it.
LRESULT IconTitleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND client = GetParent(hwnd), icon = GetWindow(hwnd, GW_OWNER);
    switch (msg) {
    case WM_LBUTTONDOWN:
        if (IsWindow(icon)) SendMessage(client, WM_MDIACTIVATE, icon, 0);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (IsWindow(icon)) SendMessage(icon, WM_SYSCOMMAND, SC_RESTORE, 0);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the painting fills the whole title
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        MdiState* s = StateOf<MdiState>(client);
        bool active = s && icon && s->active == icon;
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, GetSysColorBrush(active ? COLOR_HIGHLIGHT : COLOR_APPWORKSPACE));
        HGDIOBJ old = s ? SelectObject(dc, TitleFont(*s)) : 0;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        std::string text = TextOf(hwnd);
        DrawText(dc, text.c_str(), -1, &r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (old) SelectObject(dc, old);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT MdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    MdiState* s = StateOf<MdiState>(hwnd);
    switch (msg) {
    case WM_NCCREATE: {
        auto* st = new MdiState;
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs && cs->lpCreateParams) {
            auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
            st->windowMenu = ccs->hWindowMenu;
            st->firstChild = ccs->idFirstChild;
        }
        // The bars come and go with the children; at first there are none.
        st->bars = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & (WS_HSCROLL | WS_VSCROLL);
        SetWindowLong(hwnd, GWL_STYLE, GetWindowLong(hwnd, GWL_STYLE) & ~static_cast<LONG>(WS_HSCROLL | WS_VSCROLL));
        return CreateState(hwnd, st, wParam, lParam);
    }
    case WM_NCDESTROY:
        if (s) {
            // The bar and the Window menu may outlive the client.
            RemoveBoxes(hwnd, *s);
            s->order.clear();
            ListChildren(*s);
            if (s->titleFont) DeleteObject(s->titleFont);
        }
        return DestroyState(hwnd, s, wParam, lParam);
    default:
        break;
    }
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_MDICREATE: {
        auto* mcs = reinterpret_cast<const MDICREATESTRUCT*>(lParam);
        if (!mcs) return 0;
        DWORD style = mcs->style | WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                      WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        style &= ~WS_VISIBLE;
        RECT rc;
        GetClientRect(hwnd, &rc);
        int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
        int n = static_cast<int>(s->order.size());
        // A child without a place of its own takes the next place of a cascade.
        RECT place = CascadePlace(rc, s->created++);
        if (x == CW_USEDEFAULT) x = place.left, y = place.top;
        if (cx == CW_USEDEFAULT) cx = place.right - place.left, cy = place.bottom - place.top;
        UINT id = s->firstChild + static_cast<UINT>(n);
        HWND child = CreateWindow(mcs->szClass, mcs->szTitle, style, x, y, cx, cy, hwnd, static_cast<HMENU>(id),
                                  mcs->hOwner, const_cast<MDICREATESTRUCT*>(mcs));
        if (!child || !(s = StateOf<MdiState>(hwnd))) return child;
        s->order.push_back(child);
        ShowWindow(child, s->maximized ? SW_SHOWMAXIMIZED : SW_SHOW);
        if ((s = StateOf<MdiState>(hwnd)) && IsWindow(child)) Activate(hwnd, *s, child);
        return child;
    }
    case WM_MDIDESTROY: {
        HWND child = static_cast<HWND>(wParam);
        if (!IsWindow(child) || GetParent(child) != hwnd) return 0;
        bool wasActive = s->active == child, wasMaximized = s->maximized == child;
        if (wasActive) {
            SendMessage(child, WM_MDIACTIVATE, FALSE, static_cast<LPARAM>(MAKELONG(0, child)));
            s = StateOf<MdiState>(hwnd);
            if (!s) return 0;
            s->active = 0;
        }
        if (wasMaximized) {
            RemoveBoxes(hwnd, *s);
            s->maximized = 0;
            ShowFrameTitle(hwnd, *s);
        }
        s->order.erase(std::remove(s->order.begin(), s->order.end(), child), s->order.end());
        DestroyWindow(child);
        if (!(s = StateOf<MdiState>(hwnd))) return 0;
        ListChildren(*s);
        RefreshTitles(hwnd, *s);
        PostRecalc(hwnd, *s);
        if (wasActive) {
            std::vector<HWND> kids = Children(hwnd);
            HWND next = kids.empty() ? 0 : kids.front();
            // The next child takes the maximized place.
            if (next && wasMaximized && !IsIconic(next)) ShowWindow(next, SW_SHOWMAXIMIZED);
            if ((s = StateOf<MdiState>(hwnd))) Activate(hwnd, *s, next);
        }
        return 0;
    }
    case WM_MDIACTIVATE: {
        HWND child = static_cast<HWND>(wParam);
        if (child && GetParent(child) == hwnd) Activate(hwnd, *s, child);
        return 0;
    }
    case WM_MDIGETACTIVE:
        if (s->active && !IsWindow(s->active)) s->active = 0;
        return static_cast<LRESULT>(
            MAKELONG(s->active, static_cast<WORD>(s->maximized && s->maximized == s->active ? 1 : 0)));
    case WM_MDINEXT: {
        std::vector<HWND> kids = Children(hwnd);
        if (kids.size() < 2) return 0;
        HWND from = wParam ? static_cast<HWND>(wParam) : s->active;
        // The active child is on top; the next one is the bottom-most (lParam 0)
        // or the one below it (lParam non-zero).
        HWND to = lParam ? kids[1] : kids.back();
        if (from != s->active) to = from;
        Activate(hwnd, *s, to);
        if (!lParam && IsWindow(from) && (s = StateOf<MdiState>(hwnd)))
            SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return 0;
    }
    case WM_MDITILE:
        Tile(hwnd, *s, static_cast<UINT>(wParam));
        return TRUE;
    case WM_MDICASCADE:
        Cascade(hwnd, *s);
        return TRUE;
    case WM_MDIICONARRANGE:
        ArrangeIcons(hwnd, *s);
        return 0;
    case WM_MDIMAXIMIZE: {
        HWND child = static_cast<HWND>(wParam);
        if (IsWindow(child) && GetParent(child) == hwnd) ShowWindow(child, SW_SHOWMAXIMIZED);
        return 0;
    }
    case WM_MDIRESTORE: {
        HWND child = static_cast<HWND>(wParam);
        if (IsWindow(child) && GetParent(child) == hwnd) ShowWindow(child, SW_RESTORE);
        return 0;
    }
    case WM_MDISETMENU: {
        HWND frame = GetParent(hwnd);
        HMENU old = GetMenu(frame);
        HMENU bar = LOWORD(static_cast<DWORD>(lParam)), windowMenu = HIWORD(static_cast<DWORD>(lParam));
        // The maximized child's boxes and the list of children move to the new menus.
        RemoveBoxes(hwnd, *s);
        if (windowMenu) s->windowMenu = windowMenu;
        if (wParam == 0 && bar) SetMenu(frame, bar);
        AddBoxes(hwnd, *s);
        ListChildren(*s);
        return old;
    }
    case kRecalcScroll:
        RecalcScroll(hwnd, *s);
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        ScrollChildren(hwnd, *s, msg == WM_VSCROLL, wParam, static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))));
        return 0;
    case WM_SIZE: {
        PostRecalc(hwnd, *s);
        if (s->maximized) {
            // The maximized child's frame stays just outside the client.
            RECT wr;
            GetClientRect(hwnd, &wr);
            AdjustWindowRect(&wr, static_cast<DWORD>(GetWindowLong(s->maximized, GWL_STYLE)) & ~WS_MAXIMIZE, FALSE);
            MoveWindow(s->maximized, wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top, TRUE);
        }
        return 0;
    }
    case WM_SETFOCUS:
        if (s->active && IsWindow(s->active)) SetFocus(s->active);
        return 0;
    case WM_PARENTNOTIFY:
        if (wParam == WM_LBUTTONDOWN || wParam == WM_RBUTTONDOWN || wParam == WM_MBUTTONDOWN) {
            // A press on a child (its caption, its frame or its view) activates it.
            POINT pt{static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                     static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)))};
            ClientToScreen(hwnd, &pt);
            for (HWND child : Children(hwnd)) {
                RECT r;
                GetWindowRect(child, &r);
                if (!PtInRect(&r, pt)) continue;
                Activate(hwnd, *s, child);
                break;
            }
        }
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace win::detail

using namespace win::detail;

extern "C" {

LRESULT DefFrameProc(HWND hwnd, HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // The active child's caption shows active only while its frame is.
    if (msg == WM_NCACTIVATE && client)
        if (MdiState* s = StateOf<MdiState>(client); s && s->active && IsWindow(s->active))
            SendMessage(s->active, WM_NCACTIVATE, wParam, 0);
    if (win::DefMenuBarProc(hwnd, msg, wParam, lParam, &result)) return result;
    if (client) {
        switch (msg) {
        case WM_COMMAND: {
            MdiState* s = StateOf<MdiState>(client);
            if (s && wParam >= s->firstChild && !lParam) {
                for (HWND h : s->order)
                    if (GetDlgCtrlID(h) == static_cast<int>(wParam)) {
                        SendMessage(client, WM_MDIACTIVATE, h, 0);
                        return 0;
                    }
            }
            // The maximized child's boxes in the menu bar command the child.
            if (s && s->maximized && (wParam & 0xF000) == 0xF000 && wParam < s->firstChild) {
                SendMessage(s->maximized, WM_SYSCOMMAND, wParam, lParam);
                return 0;
            }
            break;
        }
        case WM_SETTEXT:
            if (MdiState* s = StateOf<MdiState>(client); s && s->maximized) {
                s->frameTitle = lParam ? reinterpret_cast<const char*>(lParam) : "";
                ShowFrameTitle(client, *s);
                return TRUE;
            }
            break;
        case WM_SIZE: {
            RECT rc;
            GetClientRect(hwnd, &rc);
            MoveWindow(client, 0, 0, rc.right, rc.bottom, TRUE);
            return 0;
        }
        case WM_SETFOCUS:
            SetFocus(client);
            return 0;
        default:
            break;
        }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND client = GetParent(hwnd);
    switch (msg) {
    case WM_CHILDACTIVATE:
        SendMessage(client, WM_MDIACTIVATE, hwnd, 0);
        return 0;
    case WM_MOUSEACTIVATE: {
        SendMessage(client, WM_MDIACTIVATE, hwnd, 0);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_SETFOCUS: {
        if (MdiState* s = StateOf<MdiState>(client); s && s->active != hwnd)
            SendMessage(client, WM_MDIACTIVATE, hwnd, 0);
        return 0;
    }
    case WM_CLOSE:
        SendMessage(client, WM_MDIDESTROY, hwnd, 0);
        return 0;
    case WM_WINDOWPOSCHANGED:
        if (MdiState* s = StateOf<MdiState>(client)) {
            PostRecalc(client, *s);
            RefreshTitles(client, *s);
            // Shown or hidden, the child comes into the Window menu or leaves it.
            auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (wp && (wp->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))) ListChildren(*s);
        }
        break;
    case WM_SIZE:
        if (MdiState* s = StateOf<MdiState>(client)) ChildSized(client, *s, hwnd, static_cast<UINT>(wParam));
        break;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        if (MdiState* s = StateOf<MdiState>(client)) {
            ListChildren(*s);
            if (s->maximized == hwnd) ShowFrameTitle(client, *s);
            if (IsIconic(hwnd)) RefreshTitles(client, *s);
        }
        return r;
    }
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
            SendMessage(client, WM_MDIMAXIMIZE, hwnd, 0);
            return 0;
        }
        if ((wParam & 0xFFF0) == SC_RESTORE) {
            SendMessage(client, WM_MDIRESTORE, hwnd, 0);
            return 0;
        }
        if ((wParam & 0xFFF0) == SC_NEXTWINDOW) {
            SendMessage(client, WM_MDINEXT, 0, 0);
            return 0;
        }
        break;
    case WM_GETMINMAXINFO: {
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        return r;
    }
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND client, MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    if (GetKeyState(VK_CONTROL) >= 0) return FALSE;
    MdiState* s = StateOf<MdiState>(client);
    if (!s || !s->active) return FALSE;
    if (msg->wParam == VK_F4) {
        SendMessage(s->active, WM_SYSCOMMAND, SC_CLOSE, 0);
        return TRUE;
    }
    if (msg->wParam == VK_F6 || msg->wParam == VK_TAB) {
        SendMessage(client, WM_MDINEXT, 0, GetKeyState(VK_SHIFT) < 0 ? 1 : 0);
        return TRUE;
    }
    return FALSE;
}

}  // extern "C"
