// The "EDIT" class: single-line and multi-line text with a selection, an
// undo step, a limit, line queries, read-only, upper- and lower-case and
// password forms, and the clipboard. Multi-line text keeps "\r\n" between
// lines; without horizontal scrolling lines wrap at word boundaries.
#include <algorithm>
#include <cstring>
#include <vector>

#include "controls_internal.h"

namespace win::detail {
namespace {

// Keeps the text of an edit control as one byte string and turns window messages into changes of
// that string, its selection and its scroll position. Lines are only offsets into the string,
// rebuilt by Layout, and caret movement, hit testing, painting and line queries all read that
// table, so it must be rebuilt after a change of text, font or width before they run. Typing,
// pasting and deleting go through Replace, which saves the undo step, applies the limit and calls
// Changed to lay out, place the caret and notify the parent. The parent may destroy the window
// while it is being notified, so state is checked or fetched again at several points.
struct Line {
    int start = 0, len = 0;
};

// One per window, from WM_NCCREATE to WM_NCDESTROY. Positions are byte offsets into text, and
// lines holds at least one entry once Layout has run.
struct EditState {
    std::string text;
    // The anchor stays put while a selection is extended and the caret moves, so either may be the
    // larger. Equal values mean that nothing is selected.
    int anchor = 0, caret = 0;
    int limit = kEditDefaultLimit;
    bool modified = false;
    // A single snapshot of the whole text and selection, which Undo swaps with the current one.
    std::string undoText;
    int undoAnchor = 0, undoCaret = 0;
    bool canUndo = false;
    // Zero shows the text as it is; any other value is drawn in place of each character.
    char password = 0;
    HFONT font = 0;
    bool focus = false;
    bool tracking = false;
    int scrollX = 0;    // pixels scrolled off to the left
    int firstLine = 0;  // the first visible line (multi-line)
    // Tab stops in pixels, already converted from dialog units.
    std::vector<int16_t> tabs;
    RECT format{};  // the formatting rectangle
    // Once a program has set its own rectangle, it is used as it stands and no longer follows the
    // client area.
    bool formatSet = false;
    std::vector<Line> lines;
};

DWORD Style(HWND hwnd) { return StyleOf(hwnd); }
bool Multi(HWND hwnd) { return (Style(hwnd) & ES_MULTILINE) != 0; }
bool ReadOnly(HWND hwnd) { return (Style(hwnd) & ES_READONLY) != 0; }
int SelStart(const EditState& s) { return std::min(s.anchor, s.caret); }
int SelEnd(const EditState& s) { return std::max(s.anchor, s.caret); }

RECT FormatRect(HWND hwnd, const EditState& s) {
    if (s.formatSet) return s.format;
    RECT rc;
    GetClientRect(hwnd, &rc);
    // A margin of one pixel, as Windows left inside the border.
    InflateRect(&rc, -1, 0);
    if (Multi(hwnd)) InflateRect(&rc, 0, 0);
    return rc;
}

// The masked string has the same length as the real one, so offsets into text serve for measuring
// and drawing in both cases.
std::string Shown(const EditState& s, int start, int len) {
    if (s.password) return std::string(static_cast<size_t>(len), s.password);
    return s.text.substr(static_cast<size_t>(start), static_cast<size_t>(len));
}

// Measures what is shown, not what is stored, in the font that Paint uses, so that caret and hit
// positions agree with the drawn characters.
int Width(HWND hwnd, const EditState& s, int start, int len) {
    if (len <= 0) return 0;
    HDC hdc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(hdc, FontOr(s.font));
    std::string t = Shown(s, start, len);
    int w;
    // Paint makes the same choice between tabbed and plain output; if the two differed, widths
    // would no longer match the drawing.
    if (!s.tabs.empty() || t.find('\t') != std::string::npos)
        w = LOWORD(GetTabbedTextExtent(hdc, t.c_str(), static_cast<int>(t.size()), static_cast<int>(s.tabs.size()),
                                       s.tabs.empty() ? nullptr : s.tabs.data()));
    else
        w = TextWidth(hdc, t.c_str(), static_cast<int>(t.size()));
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    return w;
}

// Splits the text into visible lines: at every "\r\n", and for a multi-line
// edit without horizontal scrolling also where a word would pass the right edge.
void Layout(HWND hwnd, EditState& s) {
    s.lines.clear();
    if (!Multi(hwnd)) {
        // An empty text still gets its one line, so callers can index the table without checking.
        s.lines.push_back({0, static_cast<int>(s.text.size())});
        return;
    }
    bool wrap = !(Style(hwnd) & (ES_AUTOHSCROLL | WS_HSCROLL));
    RECT fr = FormatRect(hwnd, s);
    int maxW = fr.right - fr.left;
    int n = static_cast<int>(s.text.size());
    int i = 0;
    for (;;) {
        // Only the pair "\r\n" ends a line here; a lone '\r' or '\n' stays part of it.
        int end = i;
        while (end < n && !(s.text[end] == '\r' && end + 1 < n && s.text[end + 1] == '\n')) ++end;
        int start = i;
        // With room for 8 characters of equal width, "one two three" breaks after the blank at 7:
        // the pieces are {0, 8} and {8, 5}.
        while (wrap && maxW > 0 && Width(hwnd, s, start, end - start) > maxW) {
            // Break after the last blank that keeps the piece inside the edge.
            int lo = start, best = -1;
            for (int j = start; j < end; ++j)
                if (s.text[j] == ' ' && Width(hwnd, s, start, j - start) <= maxW) best = j;
            if (best < 0) {
                // No blank fits, so the word itself is split. Starting at one character makes each
                // piece at least that long, so the loop advances even when a single character is
                // wider than the edge.
                int j = start + 1;
                while (j < end && Width(hwnd, s, start, j - start + 1) <= maxW) ++j;
                best = j;
                s.lines.push_back({start, best - start});
                start = best;
            } else {
                // The blank stays at the end of its piece, so wrapped pieces follow each other
                // with no gap in the offsets.
                s.lines.push_back({start, best + 1 - start});
                start = best + 1;
            }
            (void)lo;
        }
        // Added even when empty, so "a\r\n" gives {0, 1} and {3, 0} and the caret has a line to
        // stand on after a final break.
        s.lines.push_back({start, end - start});
        if (end >= n) break;
        i = end + 2;
    }
}

int LineOf(const EditState& s, int pos) {
    for (size_t i = 0; i + 1 < s.lines.size(); ++i)
        if (pos < s.lines[i + 1].start) return static_cast<int>(i);
    return static_cast<int>(s.lines.size()) - 1;
}

int VisibleLines(HWND hwnd, const EditState& s) {
    RECT fr = FormatRect(hwnd, s);
    // Counts whole lines only, but at least one, so that Page Up and Page Down always have a step.
    return std::max(1, (fr.bottom - fr.top) / LineHeight(s.font));
}

void PlaceCaret(HWND hwnd, EditState& s);

void Changed(HWND hwnd, EditState& s) {
    s.modified = true;
    // The line table must match the new text before PlaceCaret indexes it, and both come before
    // the parent is told, since its handler may query the control.
    Layout(hwnd, s);
    PlaceCaret(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, EN_UPDATE);
    // The EN_UPDATE handler may have destroyed the window, and the state with it.
    if (IsWindow(hwnd)) Notify(hwnd, EN_CHANGE);
}

// Keeps the caret in view and moves the system caret to it.
void PlaceCaret(HWND hwnd, EditState& s) {
    RECT fr = FormatRect(hwnd, s);
    int lh = LineHeight(s.font);
    int line = LineOf(s, s.caret);
    const Line& L = s.lines[static_cast<size_t>(line)];
    int x = Width(hwnd, s, L.start, s.caret - L.start);
    int width = fr.right - fr.left;
    bool autoH =
        !Multi(hwnd) ? (Style(hwnd) & ES_AUTOHSCROLL) != 0 : (Style(hwnd) & (ES_AUTOHSCROLL | WS_HSCROLL)) != 0;
    // Scrolling jumps by a third of the width, so that typing does not scroll at every character.
    // With width 90 and the caret at 100, scrollX becomes 100 - 90 + 30 = 40, which shows the
    // caret at 60.
    if (autoH) {
        if (x - s.scrollX > width - 1) s.scrollX = x - width + width / 3;
        if (x < s.scrollX) s.scrollX = std::max(0, x - width / 3);
    } else {
        s.scrollX = 0;
    }
    if (Multi(hwnd)) {
        int vis = VisibleLines(hwnd, s);
        if (line < s.firstLine) s.firstLine = line;
        if (line >= s.firstLine + vis) s.firstLine = line - vis + 1;
    }
    // The system caret is shared between windows, so it is moved only while this control has the
    // focus.
    if (s.focus) {
        int y = fr.top + (Multi(hwnd) ? (line - s.firstLine) * lh : std::max(0, (fr.bottom - fr.top - lh) / 2));
        SetCaretPos(fr.left + x - s.scrollX, y);
    }
}

// Clamping both ends here keeps the selection inside the text whatever the caller passes. The
// order of a and c is kept, so the caret may come before the anchor.
void SetSel(HWND hwnd, EditState& s, int a, int c) {
    int n = static_cast<int>(s.text.size());
    s.anchor = std::clamp(a, 0, n);
    s.caret = std::clamp(c, 0, n);
    PlaceCaret(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Must run before the text is changed. It overwrites the previous snapshot, so there is one step
// of undo.
void SaveUndo(EditState& s) {
    s.undoText = s.text;
    s.undoAnchor = s.anchor;
    s.undoCaret = s.caret;
    s.canUndo = true;
}

// Replaces the selection with `in`, cut to the limit; false when nothing fitted.
bool Replace(HWND hwnd, EditState& s, std::string in, bool user) {
    DWORD style = Style(hwnd);
    // Works on the by-value copy, so the caller's string is not altered.
    if (style & ES_UPPERCASE) AnsiUpper(in.data());
    if (style & ES_LOWERCASE) AnsiLower(in.data());
    if (!Multi(hwnd)) {
        // A single line keeps no line breaks.
        std::string flat;
        for (char c : in)
            if (c != '\r' && c != '\n') flat += c;
        in = flat;
    }
    int a = SelStart(s), b = SelEnd(s);
    // The selected characters are about to go, so they count as free room: with limit 10, text of
    // 9 and 3 selected, 10 - (9 - 3) leaves 4.
    int room = s.limit - (static_cast<int>(s.text.size()) - (b - a));
    bool cut = false;
    if (static_cast<int>(in.size()) > room) {
        // Room can be negative, because WM_SETTEXT does not apply the limit and EM_LIMITTEXT does
        // not shorten existing text.
        in.resize(static_cast<size_t>(std::max(0, room)));
        cut = true;
    }
    // With nothing to insert and nothing selected, the text and the undo step are left alone.
    // Empty input with a selection goes on, as that is how deletion works.
    if (in.empty() && a == b) {
        if (cut) Notify(hwnd, EN_MAXTEXT);
        return false;
    }
    (void)user;
    SaveUndo(s);
    s.text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), in);
    s.anchor = s.caret = a + static_cast<int>(in.size());
    Changed(hwnd, s);
    // Changed has already notified the parent, which may have destroyed the window.
    if (cut && IsWindow(hwnd)) Notify(hwnd, EN_MAXTEXT);
    return true;
}

int PosFromPoint(HWND hwnd, EditState& s, int px, int py) {
    RECT fr = FormatRect(hwnd, s);
    int lh = LineHeight(s.font);
    // Points above or below the text fall on the nearest existing line, so a drag outside the
    // window still gives a valid position.
    int line = Multi(hwnd) ? std::clamp(s.firstLine + (py - fr.top) / lh, 0, static_cast<int>(s.lines.size()) - 1) : 0;
    const Line& L = s.lines[static_cast<size_t>(line)];
    int x = px - fr.left + s.scrollX;
    int best = L.start;
    for (int i = 0; i <= L.len; ++i) {
        int w = Width(hwnd, s, L.start, i);
        int next = i < L.len ? Width(hwnd, s, L.start, i + 1) : w;
        best = L.start + i;
        // The border between two positions is the middle of a character: for one drawn from 10 to
        // 18, x = 13 lands before it and x = 14 after it. Past the last character, the end of the
        // line is taken.
        if (x < (w + next) / 2 || i == L.len) break;
    }
    return best;
}

void Paint(HWND hwnd, HDC hdc, EditState& s) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    bool enabled = IsWindowEnabled(hwnd);
    // Must come before GetTextColor, since the parent sets its colours in this DC while choosing
    // the brush.
    HBRUSH bg = ControlColor(hwnd, hdc, CTLCOLOR_EDIT);
    if (ReadOnly(hwnd) && win::ThreeDLook()) bg = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(hdc, &rc, bg);
    COLORREF textColor = enabled ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
    HGDIOBJ old = SelectObject(hdc, FontOr(s.font));
    RECT fr = FormatRect(hwnd, s);
    // Keeps text that is scrolled sideways, or a last line only partly in view, inside the
    // formatting rectangle.
    IntersectClipRect(hdc, fr.left, fr.top, fr.right, fr.bottom);
    int lh = LineHeight(s.font);
    bool showSel = s.focus || (Style(hwnd) & ES_NOHIDESEL);
    int a = SelStart(s), b = SelEnd(s);
    DWORD style = Style(hwnd);
    int first = Multi(hwnd) ? s.firstLine : 0;
    for (int i = first; i < static_cast<int>(s.lines.size()); ++i) {
        int y = fr.top + (Multi(hwnd) ? (i - first) * lh : std::max(0, (fr.bottom - fr.top - lh) / 2));
        if (y >= fr.bottom) break;
        const Line& L = s.lines[static_cast<size_t>(i)];
        int lineW = Width(hwnd, s, L.start, L.len);
        int x0 = fr.left - s.scrollX;
        if (style & ES_CENTER)
            x0 = fr.left + (fr.right - fr.left - lineW) / 2;
        else if (style & ES_RIGHT)
            x0 = fr.right - lineW - 1;
        // Three runs: before, inside and after the selection.
        int cuts[4] = {L.start, std::clamp(a, L.start, L.start + L.len), std::clamp(b, L.start, L.start + L.len),
                       L.start + L.len};
        // For a line at 10 with length 5 and a selection from 12 to 14, the cuts are 10, 12, 14
        // and 15. On a line outside the selection the clamped cuts coincide, and the empty runs
        // are skipped.
        for (int r = 0; r < 3; ++r) {
            int from = cuts[r], to = cuts[r + 1];
            if (to <= from) continue;
            bool sel = r == 1 && showSel;
            int x = x0 + Width(hwnd, s, L.start, from - L.start);
            std::string t = Shown(s, from, to - from);
            if (sel) {
                SetBkMode(hdc, OPAQUE);
                SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
                SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                SetBkMode(hdc, TRANSPARENT);
                SetTextColor(hdc, textColor);
            }
            // The tab origin is the start of the line, not of the run, so a tab after the
            // selection still reaches the same column.
            if (!s.tabs.empty() || t.find('\t') != std::string::npos)
                TabbedTextOut(hdc, x, y, t.c_str(), static_cast<int>(t.size()), static_cast<int>(s.tabs.size()),
                              s.tabs.empty() ? nullptr : s.tabs.data(), x0);
            else
                TextOut(hdc, x, y, t.c_str(), static_cast<int>(t.size()));
        }
    }
    SelectObject(hdc, old);
}

// Skips blanks backwards, then the word before them: in "one two", 7 gives 4 and 4 gives 0. A '\n'
// stops it, so it does not cross into the previous line.
int WordStart(const EditState& s, int pos) {
    while (pos > 0 && s.text[static_cast<size_t>(pos - 1)] == ' ') --pos;
    while (pos > 0 && s.text[static_cast<size_t>(pos - 1)] != ' ' && s.text[static_cast<size_t>(pos - 1)] != '\n')
        --pos;
    return pos;
}

// Goes past the word and the blanks after it, so in "one two" position 0 gives 4. It stops at a
// '\r'.
int WordEnd(const EditState& s, int pos) {
    int n = static_cast<int>(s.text.size());
    while (pos < n && s.text[static_cast<size_t>(pos)] != ' ' && s.text[static_cast<size_t>(pos)] != '\r') ++pos;
    while (pos < n && s.text[static_cast<size_t>(pos)] == ' ') ++pos;
    return pos;
}

void Copy(HWND hwnd, EditState& s) {
    // Masked text is never put on the clipboard, and an empty selection leaves the clipboard's
    // contents alone.
    if (s.password || SelStart(s) == SelEnd(s)) return;
    std::string t = s.text.substr(static_cast<size_t>(SelStart(s)), static_cast<size_t>(SelEnd(s) - SelStart(s)));
    if (!OpenClipboard(hwnd)) return;
    EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(t.size() + 1));
    // One byte more than the text, for the terminating zero that CF_TEXT needs.
    if (h) {
        if (auto* p = static_cast<char*>(GlobalLock(h))) {
            std::memcpy(p, t.c_str(), t.size() + 1);
            GlobalUnlock(h);
        }
        // The clipboard owns the block from here on, so it is not freed.
        SetClipboardData(CF_TEXT, h);
    }
    CloseClipboard();
}

void Paste(HWND hwnd, EditState& s) {
    if (ReadOnly(hwnd) || !OpenClipboard(hwnd)) return;
    std::string t;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (auto* p = static_cast<const char*>(GlobalLock(h))) {
            t = p;
            GlobalUnlock(h);
        }
    }
    // The text has been copied out, so the clipboard is closed before Replace notifies the parent,
    // whose handler may want to open it.
    CloseClipboard();
    if (!t.empty()) Replace(hwnd, s, t, true);
}

void Undo(HWND hwnd, EditState& s) {
    if (!s.canUndo) return;
    // Swapping instead of copying keeps the undone text as the new snapshot, so a second undo
    // brings it back.
    std::swap(s.text, s.undoText);
    std::swap(s.anchor, s.undoAnchor);
    std::swap(s.caret, s.undoCaret);
    Changed(hwnd, s);
}

void Key(HWND hwnd, EditState& s, UINT vk) {
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    int n = static_cast<int>(s.text.size());
    int pos = s.caret;
    int line = LineOf(s, pos);
    // Refers into the line table, which Replace rebuilds through Layout, so it must not be used
    // after a change of text.
    const Line& L = s.lines[static_cast<size_t>(line)];
    auto move = [&](int to) {
        // Without Shift, Left or Right only collapses an existing selection to that side, and the
        // target worked out by the caller is dropped.
        if (!shift && SelStart(s) != SelEnd(s) && (vk == VK_LEFT || vk == VK_RIGHT)) {
            to = vk == VK_LEFT ? SelStart(s) : SelEnd(s);
        }
        SetSel(hwnd, s, shift ? s.anchor : to, to);
    };
    // Finds the last position on the target line that is not right of the caret's present x. That
    // x is taken afresh for each key, so passing through a short line loses the earlier column.
    auto column = [&](int toLine) {
        toLine = std::clamp(toLine, 0, static_cast<int>(s.lines.size()) - 1);
        int x = Width(hwnd, s, L.start, pos - L.start);
        const Line& T = s.lines[static_cast<size_t>(toLine)];
        int best = T.start;
        for (int i = 0; i <= T.len; ++i) {
            if (Width(hwnd, s, T.start, i) > x) break;
            best = T.start + i;
        }
        return best;
    };
    switch (vk) {
    case VK_LEFT:
        // Outside the Ctrl case, a "\r\n" pair is crossed in one step, so that the caret does not
        // stop between its halves.
        if (ctrl)
            move(WordStart(s, pos));
        else if (pos > 0 && pos >= 2 && s.text.compare(static_cast<size_t>(pos - 2), 2, "\r\n") == 0)
            move(pos - 2);
        else
            move(std::max(0, pos - (shift || SelStart(s) == SelEnd(s) ? 1 : 0)));
        break;
    case VK_RIGHT:
        if (ctrl)
            move(WordEnd(s, pos));
        else if (pos + 1 < n && s.text.compare(static_cast<size_t>(pos), 2, "\r\n") == 0)
            move(pos + 2);
        else
            move(std::min(n, pos + (shift || SelStart(s) == SelEnd(s) ? 1 : 0)));
        break;
    case VK_HOME:
        move(ctrl ? 0 : L.start);
        break;
    case VK_END:
        move(ctrl ? n : L.start + L.len);
        break;
    case VK_UP:
        if (Multi(hwnd)) move(column(line - 1));
        break;
    case VK_DOWN:
        if (Multi(hwnd)) move(column(line + 1));
        break;
    case VK_PRIOR:
        if (Multi(hwnd)) move(column(line - VisibleLines(hwnd, s)));
        break;
    case VK_NEXT:
        if (Multi(hwnd)) move(column(line + VisibleLines(hwnd, s)));
        break;
    case VK_DELETE:
        if (ReadOnly(hwnd)) break;
        // Shift+Delete is the older key for Cut, so the selection is copied before it is removed.
        if (shift) {
            Copy(hwnd, s);
            Replace(hwnd, s, "", true);
        } else {
            if (SelStart(s) == SelEnd(s)) {
                if (pos >= n) break;
                // Selects the next character, or a whole "\r\n", and lets Replace delete it. The
                // undo snapshot is taken after this, so undoing brings the character back
                // selected.
                s.anchor = pos;
                s.caret = pos + ((pos + 1 < n && s.text.compare(static_cast<size_t>(pos), 2, "\r\n") == 0) ? 2 : 1);
            }
            Replace(hwnd, s, "", true);
        }
        break;
    case VK_INSERT:
        if (ctrl)
            Copy(hwnd, s);
        else if (shift)
            Paste(hwnd, s);
        break;
    default:
        break;
    }
}

void Char(HWND hwnd, EditState& s, char c) {
    switch (c) {
    case 3:
        Copy(hwnd, s);
        return;  // Ctrl+C
    case 22:
        Paste(hwnd, s);
        return;  // Ctrl+V
    case 24:     // Ctrl+X
        if (ReadOnly(hwnd) || s.password) return;
        Copy(hwnd, s);
        Replace(hwnd, s, "", true);
        return;
    case 26:
        Undo(hwnd, s);
        return;  // Ctrl+Z
    default:
        break;
    }
    // Stands after the Ctrl codes, so that copying still works in a read-only control.
    if (ReadOnly(hwnd)) return;
    if (c == '\b') {
        if (SelStart(s) == SelEnd(s)) {
            int pos = s.caret;
            if (pos == 0) return;
            // Backspace works like Delete but selects backwards, again taking a "\r\n" as one
            // character.
            s.anchor = pos;
            s.caret = pos - ((pos >= 2 && s.text.compare(static_cast<size_t>(pos - 2), 2, "\r\n") == 0) ? 2 : 1);
        }
        Replace(hwnd, s, "", true);
        return;
    }
    // Either code is stored as the "\r\n" pair that Layout looks for; a single-line control
    // ignores both.
    if (c == '\r' || c == '\n') {
        if (Multi(hwnd)) Replace(hwnd, s, "\r\n", true);
        return;
    }
    if (c == '\t' && !Multi(hwnd)) return;
    // The cast matters where char is signed: 0xE9 would be -23 and be dropped as a control code,
    // but as unsigned it is 233 and is kept.
    if (static_cast<unsigned char>(c) < 32 && c != '\t') return;
    Replace(hwnd, s, std::string(1, c), true);
}

LRESULT LineLength(HWND hwnd, EditState& s, int index) {
    if (!Multi(hwnd)) return static_cast<LRESULT>(s.text.size());
    if (index == -1) {
        // The characters of the selection's lines that are not selected.
        int a = SelStart(s), b = SelEnd(s);
        const Line& first = s.lines[static_cast<size_t>(LineOf(s, a))];
        const Line& last = s.lines[static_cast<size_t>(LineOf(s, b))];
        return (a - first.start) + (last.start + last.len - b);
    }
    // The index is a character position, not a line number, and is clamped to the text before its
    // line is looked up.
    return s.lines[static_cast<size_t>(LineOf(s, std::clamp(index, 0, static_cast<int>(s.text.size()))))].len;
}

}  // namespace

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null before WM_NCCREATE has stored a state and after WM_NCDESTROY has cleared it, so those
    // two messages are handled ahead of the null check.
    EditState* s = StateOf<EditState>(hwnd);
    switch (msg) {
    case WM_NCCREATE: {
        auto* st = new EditState;
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs && (static_cast<DWORD>(cs->style) & ES_PASSWORD) && !(static_cast<DWORD>(cs->style) & ES_MULTILINE))
            st->password = '*';
        // Stored before the default procedure runs, so that a message sent from within it already
        // finds the state.
        SetState(hwnd, st);
        DefWindowProc(hwnd, msg, wParam, lParam);
        // The name may be a resource number instead of a pointer, in which case the text stays
        // empty.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) st->text = cs->lpszName;
        Layout(hwnd, *st);
        return TRUE;
    }
    case WM_NCDESTROY:
        return DestroyState(hwnd, s, wParam, lParam);
    default:
        break;
    }
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_GETDLGCODE: {
        UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (Multi(hwnd)) {
            code |= DLGC_WANTALLKEYS;
            auto* m = reinterpret_cast<const MSG*>(lParam);
            // Gives Tab, Escape and, without ES_WANTRETURN, Enter back to the dialog, which would
            // otherwise lose them to a multi-line edit. A null lParam is a general question about
            // no particular key.
            if (m && m->message == WM_KEYDOWN &&
                ((m->wParam == VK_RETURN && !(Style(hwnd) & ES_WANTRETURN)) || m->wParam == VK_TAB ||
                 m->wParam == VK_ESCAPE))
                code &= ~DLGC_WANTALLKEYS;
        }
        return code;
    }
    case WM_SIZE:
        // A new width moves the wrap points, so lines are rebuilt before the caret is placed.
        Layout(hwnd, *s);
        PlaceCaret(hwnd, *s);
        return 0;
    case WM_SETTEXT: {
        s->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (!Multi(hwnd)) {
            std::string flat;
            for (char c : s->text)
                if (c != '\r' && c != '\n') flat += c;
            s->text = flat;
        }
        s->anchor = s->caret = 0;
        s->scrollX = 0;
        s->firstLine = 0;
        // The snapshot belongs to the text just replaced, so it can no longer be undone.
        s->canUndo = false;
        Layout(hwnd, *s);
        Changed(hwnd, *s);
        // A text set by the program is not a change by the user.
        if (EditState* again = StateOf<EditState>(hwnd)) again->modified = false;
        return TRUE;
    }
    case WM_GETTEXT: {
        char* buf = reinterpret_cast<char*>(lParam);
        if (!buf || wParam == 0) return 0;
        // One byte of the buffer is kept for the zero: with wParam 5, "abcdef" copies 4 characters
        // and returns 4.
        size_t n = std::min(s->text.size(), static_cast<size_t>(wParam - 1));
        std::memcpy(buf, s->text.data(), n);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(s->text.size());
    case WM_SETFONT:
        s->font = static_cast<HFONT>(wParam);
        Layout(hwnd, *s);
        // The system caret has a fixed height, so a new font needs a new caret, which starts
        // hidden.
        if (s->focus) {
            CreateCaret(hwnd, 0, 1, LineHeight(s->font));
            ShowCaret(hwnd);
        }
        PlaceCaret(hwnd, *s);
        if (LOWORD(static_cast<DWORD>(lParam))) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return s->font;
    case WM_PAINT:
        return PaintWith(hwnd, wParam, [&](HDC hdc) { Paint(hwnd, hdc, *s); });
    case WM_ERASEBKGND:
        // Reports the background as erased, because Paint fills the whole client area itself;
        // erasing first would flicker.
        return 1;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        // Set first, since PlaceCaret moves the system caret only while this flag is on.
        s->focus = true;
        CreateCaret(hwnd, 0, 1, LineHeight(s->font));
        PlaceCaret(hwnd, *s);
        ShowCaret(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focus = false;
        DestroyCaret();
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // Changing the focus runs handlers in other windows, which may destroy this one, so the
        // state is fetched again.
        if (!(s = StateOf<EditState>(hwnd))) return 0;
        int pos = PosFromPoint(hwnd, *s, static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                               static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam))));
        SetSel(hwnd, *s, (wParam & MK_SHIFT) ? s->anchor : pos, pos);
        s->tracking = true;
        // Capture keeps mouse moves coming when the drag leaves the window. The coordinates are
        // read as signed because they can then be negative.
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->tracking) {
            int pos = PosFromPoint(hwnd, *s, static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                                   static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam))));
            SetSel(hwnd, *s, s->anchor, pos);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s->tracking) {
            s->tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        int pos = PosFromPoint(hwnd, *s, static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                               static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam))));
        // Starting one further right keeps a click on a word's first letter in that word: in "one
        // two", position 4 gives WordStart(5) = 4, where WordStart(4) would give 0.
        int a = WordStart(*s, std::min(pos + 1, static_cast<int>(s->text.size())));
        SetSel(hwnd, *s, a, WordEnd(*s, pos));
        return 0;
    }
    case WM_KEYDOWN:
        Key(hwnd, *s, wParam);
        return 0;
    case WM_CHAR:
        Char(hwnd, *s, static_cast<char>(wParam));
        return 0;
    case WM_CUT:
        // Copy refuses masked text, so cutting it would delete the characters without saving them
        // anywhere.
        if (ReadOnly(hwnd) || s->password) return 0;
        Copy(hwnd, *s);
        Replace(hwnd, *s, "", true);
        return 0;
    case WM_COPY:
        Copy(hwnd, *s);
        return 0;
    case WM_PASTE:
        Paste(hwnd, *s);
        return 0;
    case WM_CLEAR:
        if (!ReadOnly(hwnd)) Replace(hwnd, *s, "", true);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        Undo(hwnd, *s);
        return s->canUndo;
    case EM_CANUNDO:
        return s->canUndo;
    case EM_EMPTYUNDOBUFFER:
        s->canUndo = false;
        return 0;
    case EM_GETSEL:
        // The start is in the low word and the end in the high word, in text order whichever end
        // the caret is at.
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(SelStart(*s)), static_cast<WORD>(SelEnd(*s))));
    case EM_SETSEL: {
        // Windows 3.1: the start and end in the words of lParam; 0xFFFF as the
        // end means the end of the text; a start of 0xFFFF removes the selection.
        WORD a = LOWORD(static_cast<DWORD>(lParam)), b = HIWORD(static_cast<DWORD>(lParam));
        int n = static_cast<int>(s->text.size());
        if (a == 0xFFFF) {
            SetSel(hwnd, *s, s->caret, s->caret);
            return TRUE;
        }
        int start = std::min<int>(a, n), end = b == 0xFFFF ? n : std::min<int>(b, n);
        SetSel(hwnd, *s, start, end);
        return TRUE;
    }
    case EM_REPLACESEL:
        Replace(hwnd, *s, lParam ? reinterpret_cast<const char*>(lParam) : "", false);
        return 0;
    case EM_LIMITTEXT:
        // Zero stands for the largest limit, 0x7FFE or 32766. Text already longer is not cut.
        s->limit = wParam ? static_cast<int>(wParam) : 0x7FFE;
        return 0;
    case EM_GETMODIFY:
        return s->modified;
    case EM_SETMODIFY:
        s->modified = wParam != 0;
        return 0;
    case EM_GETLINECOUNT:
        return Multi(hwnd) ? static_cast<LRESULT>(s->lines.size()) : 1;
    case EM_LINEINDEX: {
        // The signed cast turns 0xFFFF into -1, which asks for the caret's line.
        int line = static_cast<int16_t>(wParam);
        if (line == -1) line = LineOf(*s, s->caret);
        if (line < 0 || line >= static_cast<int>(s->lines.size())) return -1;
        return s->lines[static_cast<size_t>(line)].start;
    }
    case EM_LINELENGTH:
        return LineLength(hwnd, *s, static_cast<int16_t>(wParam));
    case EM_LINEFROMCHAR: {
        int pos = static_cast<int16_t>(wParam);
        if (pos == -1) pos = SelStart(*s);
        return LineOf(*s, std::clamp(pos, 0, static_cast<int>(s->text.size())));
    }
    case EM_GETLINE: {
        // The buffer's first word holds its size; the copy is not terminated.
        char* buf = reinterpret_cast<char*>(lParam);
        int line = Multi(hwnd) ? static_cast<int>(wParam) : 0;
        if (!buf || line < 0 || line >= static_cast<int>(s->lines.size())) return 0;
        WORD size;
        // The size must be read before the copy overwrites it; memcpy is used because the buffer
        // need not be aligned for a WORD.
        std::memcpy(&size, buf, sizeof size);
        const Line& L = s->lines[static_cast<size_t>(line)];
        int n = std::min<int>(L.len, size);
        std::memcpy(buf, s->text.data() + L.start, static_cast<size_t>(n));
        return n;
    }
    case EM_GETFIRSTVISIBLELINE:
        return Multi(hwnd) ? s->firstLine : 0;
    case EM_LINESCROLL: {
        int dy = static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam)));
        int dx = static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)));
        if (Multi(hwnd))
            s->firstLine = std::clamp(s->firstLine + dy, 0, std::max(0, static_cast<int>(s->lines.size()) - 1));
        // One horizontal step counts as half the line height: 4 steps at height 16 scroll by 32
        // pixels. The left end stops at zero.
        s->scrollX = std::max(0, s->scrollX + dx * LineHeight(s->font) / 2);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case EM_SETREADONLY: {
        DWORD st = Style(hwnd);
        // The window style is the only place the read-only state is kept, and ReadOnly reads it
        // afresh each time.
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG_PTR>(wParam ? (st | ES_READONLY) : (st & ~ES_READONLY)));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        if (Multi(hwnd)) return 0;
        s->password = static_cast<char>(wParam);
        Layout(hwnd, *s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_GETPASSWORDCHAR:
        return static_cast<unsigned char>(s->password);
    case EM_SETTABSTOPS: {
        s->tabs.clear();
        auto* stops = reinterpret_cast<const int16_t*>(lParam);
        // Tab stops come in dialog units: a quarter of the average character width.
        int unit = LOWORD(static_cast<DWORD>(GetDialogBaseUnits()));
        if (wParam == 1 && stops)
            s->tabs.push_back(static_cast<int16_t>(stops[0] * unit / 4));
        else
            for (UINT i = 0; i < wParam && stops; ++i) s->tabs.push_back(static_cast<int16_t>(stops[i] * unit / 4));
        Layout(hwnd, *s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case EM_GETRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect(hwnd, *s);
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (lParam) {
            s->format = *reinterpret_cast<const RECT*>(lParam);
            s->formatSet = true;
            Layout(hwnd, *s);
            // EM_SETRECTNP does the same work but leaves the repaint to the caller.
            if (msg == EM_SETRECT) InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace win::detail
