// The owner-drawn bitmap button: a face for each state, taken from bitmap
// resources, drawn whole at each WM_DRAWITEM.
#include "afx/afx_app.h"
#include "afx/afx_wnd.h"

// Holds up to four bitmaps, one for each state of a button, and copies the fitting one to the
// screen when the button is drawn. LoadBitmaps replaces the whole set and ends with either every
// named face loaded or none at all. The normal face is required, and drawing falls back to it for
// a state without its own. The object deletes its bitmaps on reloading and on destruction.
CBitmapButton::~CBitmapButton() { FreeBitmaps(); }

void CBitmapButton::FreeBitmaps() {
    for (HBITMAP* b : {&m_bitmap, &m_bitmapSel, &m_bitmapFocus, &m_bitmapDisabled}) {
        if (*b) DeleteObject(*b);
        *b = 0;
    }
}

bool CBitmapButton::LoadBitmaps(LPCSTR up, LPCSTR down, LPCSTR focus, LPCSTR disabled) {
    FreeBitmaps();
    HINSTANCE instance = AfxGetInstanceHandle();
    m_bitmap = up ? LoadBitmap(instance, up) : 0;
    bool ok = m_bitmap != 0;
    for (auto [name, slot] : {std::pair{down, &m_bitmapSel}, {focus, &m_bitmapFocus}, {disabled, &m_bitmapDisabled}}) {
        if (!name) continue;
        *slot = LoadBitmap(instance, name);
        ok = ok && *slot;
    }
    if (!ok) FreeBitmaps();
    return ok;
}

bool CBitmapButton::LoadBitmaps(UINT up, UINT down, UINT focus, UINT disabled) {
    // Id 0 becomes a null name, which means that the face is not supplied.
    auto name = [](UINT id) { return id ? MAKEINTRESOURCE(static_cast<WORD>(id)) : nullptr; };
    return LoadBitmaps(name(up), name(down), name(focus), name(disabled));
}

void CBitmapButton::SizeToContent() {
    BITMAP bm{};
    if (!m_hWnd || !m_bitmap || !GetObject(m_bitmap, sizeof bm, &bm)) return;
    SetWindowPos(m_hWnd, 0, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(DRAWITEMSTRUCT* di) {
    // The order of the tests sets the precedence: selected wins over focused, and focused over
    // disabled.
    HBITMAP face = m_bitmap;
    if ((di->itemState & ODS_SELECTED) && m_bitmapSel)
        face = m_bitmapSel;
    else if ((di->itemState & ODS_FOCUS) && m_bitmapFocus)
        face = m_bitmapFocus;
    else if ((di->itemState & ODS_DISABLED) && m_bitmapDisabled)
        face = m_bitmapDisabled;
    if (!face) return;
    HDC mem = CreateCompatibleDC(di->hDC);
    HGDIOBJ old = SelectObject(mem, face);
    const RECT& r = di->rcItem;
    BitBlt(di->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, SRCCOPY);
    // The face must be selected out, since a bitmap still selected into a device context cannot be
    // deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
}
