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

struct PopupRun {
    HMENU menu = 0;
    UINT chosen = 0;
    bool done = false;
    int hot = -1;
    int itemHeight = 18;
    HWND owner = 0;
    // The menus the open cascades came from, innermost last.
    struct Parent {
        HMENU menu;
        int hot;
        RECT rc;
    };
    std::vector<Parent> parents;
    // Set when the pop-up moved: it paints again once the windows it
    // uncovered have painted, which would otherwise show through it.
    bool repaint = false;
};
PopupRun* g_run = nullptr;
int PopupItemAt(HWND, int y) {
    PopupRun* run = g_run;
    if (!run) return -1;
    int i = (y - 2) / run->itemHeight;
    Menu* m = M(run->menu);
    return m && i >= 0 && i < static_cast<int>(m->items.size()) ? i : -1;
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

// Opens the cascade of item `i`: the pop-up shows its items beside the item
// it came from; Left or Escape goes back.
void OpenCascade(HWND hwnd, PopupRun* run, int i) {
    Menu* m = M(run->menu);
    if (!m || i < 0 || i >= static_cast<int>(m->items.size())) return;
    const MenuItem& it = m->items[static_cast<size_t>(i)];
    if (!(it.flags & MF_POPUP) || (it.flags & (MF_GRAYED | MF_DISABLED))) return;
    HMENU sub = it.popup;
    Menu* sm = M(sub);
    if (!sm || sm->items.empty()) return;
    if (run->owner && IsWindow(run->owner))
        SendMessage(run->owner, WM_INITMENUPOPUP, sub, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(i), 0)));
    RECT wr;
    GetWindowRect(hwnd, &wr);
    run->parents.push_back({run->menu, run->hot, wr});
    run->menu = sub;
    run->hot = 0;
    int width = PopupWidth(sm);
    SetWindowPos(hwnd, 0, wr.right - 4, wr.top + 2 + i * run->itemHeight, width,
                 static_cast<int>(sm->items.size()) * run->itemHeight + 4, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd, nullptr, TRUE);
    run->repaint = true;
}

// Back from a cascade to the menu it was opened from; false at the top.
bool CloseCascade(HWND hwnd, PopupRun* run) {
    if (run->parents.empty()) return false;
    PopupRun::Parent p = run->parents.back();
    run->parents.pop_back();
    run->menu = p.menu;
    run->hot = p.hot;
    SetWindowPos(hwnd, 0, p.rc.left, p.rc.top, p.rc.right - p.rc.left, p.rc.bottom - p.rc.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd, nullptr, TRUE);
    run->repaint = true;
    return true;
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
        if (g_run)
            if (Menu* m = M(g_run->menu)) {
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
                    bool hot = static_cast<int>(i) == g_run->hot;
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
                    if (it.flags & MF_CHECKED) {
                        RECT cr{static_cast<int16_t>(r.left + 4), static_cast<int16_t>(r.top + 5),
                                static_cast<int16_t>(r.left + 10), static_cast<int16_t>(r.bottom - 5)};
                        FillRect(hdc, &cr, GetSysColorBrush(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
                    }
                }
                SelectObject(hdc, old);
            }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_MOUSEMOVE: {
        if (!g_run) return 0;
        int i = PopupItemAt(hwnd, static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam))));
        if (i != g_run->hot) {
            g_run->hot = i;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        if (!g_run) return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        POINT pt{static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                 static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)))};
        if (!PtInRect(&rc, pt)) g_run->done = true;
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        if (!g_run) return 0;
        int i = PopupItemAt(hwnd, static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam))));
        if (Menu* m = M(g_run->menu); m && i >= 0) {
            const MenuItem& it = m->items[static_cast<size_t>(i)];
            if (it.flags & MF_POPUP) {
                OpenCascade(hwnd, g_run, i);
            } else if (!(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED))) {
                g_run->chosen = it.id;
                g_run->done = true;
            }
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (!g_run) return 0;
        if ((wParam == VK_ESCAPE || wParam == VK_LEFT) && !CloseCascade(hwnd, g_run) && wParam == VK_ESCAPE)
            g_run->done = true;
        if ((wParam == VK_RETURN || wParam == VK_RIGHT) && g_run->hot >= 0)
            if (Menu* m = M(g_run->menu)) {
                const MenuItem& it = m->items[static_cast<size_t>(g_run->hot)];
                if (it.flags & MF_POPUP) {
                    OpenCascade(hwnd, g_run, g_run->hot);
                } else if (wParam == VK_RETURN) {
                    if (!(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED))) g_run->chosen = it.id;
                    g_run->done = true;
                }
            }
        if (wParam == VK_DOWN || wParam == VK_UP)
            if (Menu* m = M(g_run->menu); m && !m->items.empty()) {
                int n = static_cast<int>(m->items.size());
                int i = g_run->hot;
                for (int k = 0; k < n; ++k) {
                    i = (i + (wParam == VK_DOWN ? 1 : n - 1) + (i < 0 && wParam == VK_UP ? 1 : 0)) % n;
                    if (!(m->items[static_cast<size_t>(i)].flags & MF_SEPARATOR)) break;
                }
                g_run->hot = i;
                InvalidateRect(hwnd, nullptr, TRUE);
            }
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

UINT RunPopup(HMENU menu, int x, int y, HWND owner) {
    if (!win::DisplayConnected()) return ChooseHeadless(menu);
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = PopupProc;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.lpszClassName = "#32768";
        registered = win::RegisterSystemClass(wc) != 0;
    }
    Menu* m = M(menu);
    if (!m) return 0;
    PopupRun run;
    run.menu = menu;
    run.owner = owner;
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
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    run.itemHeight = tm.tmHeight + 4;
    SelectObject(hdc, old);
    ReleaseDC(0, hdc);
    PopupRun* outer = g_run;
    g_run = &run;
    HWND popup = CreateWindow("#32768", "", WS_POPUP | WS_BORDER, x, y, width,
                              static_cast<int>(m->items.size()) * run.itemHeight + 4, owner, 0, 0, nullptr);
    if (!popup) {
        g_run = outer;
        return 0;
    }
    ShowWindow(popup, SW_SHOWNA);
    SetCapture(popup);
    HWND oldFocus = GetFocus();
    while (!run.done && IsWindow(popup)) {
        MSG msg;
        if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (run.repaint) {
                run.repaint = false;
                InvalidateRect(popup, nullptr, TRUE);
                continue;
            }
            if (!WaitMessage()) break;
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) msg.hwnd = popup;
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && msg.hwnd != popup) {
            // A click elsewhere dismisses the menu.
            if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN) run.done = true;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (GetCapture() == popup) ReleaseCapture();
    DestroyWindow(popup);
    if (oldFocus && IsWindow(oldFocus)) SetFocus(oldFocus);
    g_run = outer;
    return run.chosen;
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
    SendMessage(owner, WM_INITMENUPOPUP, menu, 0);
    UINT id = RunPopup(menu, x, y, owner);
    if (id) PostMessage(owner, WM_COMMAND, static_cast<WPARAM>(id), 0);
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

UINT ChooseFromMenu(HMENU menu, int x, int y, HWND owner) {
    if (!M(menu) || !IsWindow(owner)) return 0;
    return RunPopup(menu, x, y, owner);
}

int MenuBarHeight(HWND hwnd) { return HasBar(hwnd) ? GetSystemMetrics(SM_CYMENU) : 0; }

UINT OpenMenuBarItem(HWND hwnd, int position) {
    HMENU bar = GetMenu(hwnd);
    if (!M(bar)) return 0;
    SendMessage(hwnd, WM_INITMENU, bar, 0);
    HMENU sub = GetSubMenu(bar, position);
    UINT id = 0;
    if (sub) {
        SendMessage(hwnd, WM_INITMENUPOPUP, sub, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(position), 0)));
        int x = 0, y = 0;
        std::vector<BarItem> items = BarLayout(hwnd);
        if (position < static_cast<int>(items.size())) {
            RECT wr;
            GetWindowRect(hwnd, &wr);
            x = wr.left + items[static_cast<size_t>(position)].rc.left;
            y = wr.top + items[static_cast<size_t>(position)].rc.bottom + 1;
        }
        // A window's system menu (a maximized MDI child's, in its frame's bar)
        // offers what the window's state allows.
        for (const auto& [owner, menu] : T().system)
            if (menu == sub && IsWindow(owner)) win::detail::UpdateSystemMenu(owner);
        HiliteMenuItem(hwnd, bar, static_cast<UINT>(position), MF_BYPOSITION | MF_HILITE);
        id = RunPopup(sub, x, y, hwnd);
        if (IsWindow(hwnd)) HiliteMenuItem(hwnd, bar, static_cast<UINT>(position), MF_BYPOSITION | MF_UNHILITE);
    } else {
        UINT cmd = GetMenuItemID(bar, position);
        UINT state = GetMenuState(bar, static_cast<UINT>(position), MF_BYPOSITION);
        if (cmd != 0xFFFF && !(state & (MF_GRAYED | MF_DISABLED))) id = cmd;
    }
    if (id && IsWindow(hwnd)) SendMessage(hwnd, WM_COMMAND, static_cast<WPARAM>(id), 0);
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
                OpenMenuBarItem(hwnd, static_cast<int>(i));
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
