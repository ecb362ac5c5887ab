// Dialog control layout: anchors expanded from a constant table, edges measured
// once at initialisation, and each resize applied control by control.
#include "kvcommon/layout_dialog.h"

#include <algorithm>
#include <map>

#include "win/user.h"

namespace {

// Keeps dialog controls in proportion as the dialog grows. DlgLayoutInit copies the caller's
// table, replaces an entry whose mode is an anchor code with the one to four plain rows of that
// code, and stores each control's starting rectangle and reference coordinate. DlgLayoutOnSize
// computes from those stored values, not from current positions, so repeated resizes add up no
// rounding error; it does nothing while the layout is not active. CLayoutDialog puts its window
// procedure in front of the dialog's, finds its object through a map keyed by window handle and
// feeds WM_SIZE to the layout.
struct AnchorRow {
    uint16_t mode;
    bool self;
    uint16_t edgeA;
    uint16_t edgeB;
};

// Just the first `rows` elements of `row` count; the unused ones are zero, which would read as a
// valid mode 0.
struct Anchor {
    uint16_t code;
    int rows;
    AnchorRow row[4];
};

// The rows each anchor code expands into.
constexpr Anchor kDlgLayoutAnchors[] = {
    {8, 1, {{0, false, 2, 2}}},
    {9, 1, {{4, false, 5, 5}}},
    {10, 2, {{0, false, 2, 2}, {4, false, 5, 5}}},
    {11, 1, {{4, false, 4, 5}}},
    {12, 1, {{0, false, 0, 2}}},
    {13, 1, {{0, true, 0, 2}}},
    {14, 1, {{4, true, 4, 5}}},
    {15, 2, {{0, false, 2, 2}, {4, true, 4, 5}}},
    {16, 2, {{0, true, 0, 2}, {4, false, 5, 5}}},
    {17, 2, {{0, false, 0, 2}, {4, true, 4, 5}}},
    {18, 2, {{0, true, 0, 2}, {4, false, 4, 5}}},
    {19, 2, {{2, false, 0, 2}, {7, false, 4, 5}}},
    {20, 3, {{0, false, 0, 2}, {2, false, 2, 2}, {7, false, 4, 5}}},
    {21, 3, {{4, false, 4, 5}, {2, false, 0, 2}, {7, false, 5, 5}}},
    {22, 4, {{0, false, 0, 2}, {4, false, 4, 5}, {2, false, 2, 2}, {7, false, 5, 5}}},
    {23, 2, {{2, false, 2, 2}, {7, false, 4, 5}}},
    {24, 3, {{4, false, 4, 5}, {2, false, 2, 2}, {5, false, 5, 5}}},
    {25, 2, {{5, false, 5, 5}, {2, false, 2, 2}}},
};

// Null means that the mode is no anchor code; DlgLayoutInit then keeps the entry's mode and
// references as the caller gave them.
const Anchor* FindAnchor(uint16_t code) {
    for (const Anchor& a : kDlgLayoutAnchors)
        if (a.code == code) return &a;
    return nullptr;
}

bool IsHorizontalEdge(uint16_t edge) { return edge <= kEdgeRightToo; }
// These modes shift both edges of an axis and so keep the size; the others shift the right or
// bottom edge alone and stretch the control.
bool IsMoveMode(uint16_t mode) { return mode == 0 || mode == 1 || mode == 4 || mode == 6; }
bool IsHorizontalMode(uint16_t mode) { return mode <= 3; }

// The rectangle of item `id` (0: the client area) in the dialog's client coordinates.
RECT ReferenceRect(HWND dialog, uint16_t id) {
    RECT rc{0, 0, 0, 0};
    if (id == 0) {
        GetClientRect(dialog, &rc);
        return rc;
    }
    HWND item = GetDlgItem(dialog, id);
    // A missing item gives an empty rectangle, so its edges all measure as 0.
    if (!item) return rc;
    GetWindowRect(item, &rc);
    // GetWindowRect answers in screen coordinates, while MoveWindow needs the dialog's client
    // coordinates for a child.
    POINT corners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    MapWindowPoints(0, dialog, corners, 2);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

int16_t MeasureEdge(const RECT& rc, uint16_t edge) {
    switch (edge) {
    case kEdgeLeft:
    case kEdgeLeftToo:
        return rc.left;
    case kEdgeRight:
    case kEdgeRightToo:
        return rc.right;
    case kEdgeTop:
    case kEdgeTopToo:
        return rc.top;
    case kEdgeBottom:
    case kEdgeBottomToo:
        return rc.bottom;
    default:
        return 0;
    }
}

// The middle is the mean of two reference coordinates: edges at 0 and 200 give 100, and one edge
// named twice gives that edge itself. Edges on different axes share no middle and store 0. The
// rectangles are read live, so this has to run while the controls still stand at their starting
// places.
void Measure(HWND dialog, DlgLayoutEntry& entry) {
    RECT own = ReferenceRect(dialog, entry.control);
    entry.rect[0] = own.left;
    entry.rect[1] = own.top;
    entry.rect[2] = own.right;
    entry.rect[3] = own.bottom;
    int32_t a = MeasureEdge(ReferenceRect(dialog, entry.referenceA), entry.edgeA);
    int32_t b = MeasureEdge(ReferenceRect(dialog, entry.referenceB), entry.edgeB);
    bool sameDirection = IsHorizontalEdge(entry.edgeA) == IsHorizontalEdge(entry.edgeB);
    entry.middle = sameDirection ? static_cast<int16_t>((a + b) / 2) : 0;
    entry.horizontal = IsHorizontalEdge(entry.edgeB) ? 1 : 0;
}

void Apply(HWND dialog, uint16_t control, const int16_t rect[4]) {
    if (HWND item = GetDlgItem(dialog, control))
        MoveWindow(item, rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1], TRUE);
}

}  // namespace

// Returns 0 and leaves the layout untouched when an argument is null or the count is out of range,
// else 1.
int16_t DlgLayoutInit(HWND dialog, DlgLayout* layout, const DlgLayoutEntry* table, int16_t count) {
    if (!layout || !table || count < 1 || count > kDlgLayoutMaxInput) return 0;
    std::copy(table, table + count, layout->entries);
    layout->count = count;
    RECT client{0, 0, 0, 0};
    GetClientRect(dialog, &client);
    layout->initialWidth = static_cast<int16_t>(client.right - client.left);
    layout->initialHeight = static_cast<int16_t>(client.bottom - client.top);

    for (int16_t i = 0; i < layout->count; ++i) {
        const Anchor* anchor = FindAnchor(layout->entries[i].mode);
        if (!anchor) {
            Measure(dialog, layout->entries[i]);
            continue;
        }
        // The first row overwrites the entry in place, so later rows are built from this copy.
        DlgLayoutEntry original = layout->entries[i];
        int16_t at = i;
        for (int r = 0; r < anchor->rows; ++r) {
            if (r > 0) {
                // With the table full, the remaining rows of the anchor are dropped.
                if (layout->count >= kDlgLayoutMaxEntries) continue;
                ++at;
                // Opens a gap at `at`; the ranges overlap with the target higher up, so the copy
                // must run from the back.
                std::copy_backward(layout->entries + at, layout->entries + layout->count,
                                   layout->entries + layout->count + 1);
                layout->entries[at] = original;
                ++layout->count;
            }
            DlgLayoutEntry& entry = layout->entries[at];
            const AnchorRow& row = anchor->row[r];
            entry.mode = row.mode;
            // Reference 0 stands for the client area; a `self` row measures against the control's
            // own edges.
            entry.referenceA = entry.referenceB = row.self ? entry.control : 0;
            entry.edgeA = row.edgeA;
            entry.edgeB = row.edgeB;
            Measure(dialog, entry);
        }
        // The rows just inserted are already measured, so the loop goes on after the last of them.
        i = at;
    }
    layout->active = 1;
    return 1;
}

void DlgLayoutOnSize(HWND dialog, DlgLayout* layout, UINT sizeType, int16_t width, int16_t height) {
    if (!layout || !layout->active) return;
    // Minimizing is ignored, so the controls keep their last positions.
    if (sizeType != SIZE_RESTORED && sizeType != SIZE_MAXIMIZED) return;
    // Both sizes serve as divisors below.
    if (layout->initialWidth <= 0 || layout->initialHeight <= 0) return;

    int16_t rect[4] = {0, 0, 0, 0};
    int16_t accountX = 0, accountY = 0;
    uint16_t pending = 0;
    bool havePending = false;
    for (int16_t i = 0; i < layout->count; ++i) {
        const DlgLayoutEntry& entry = layout->entries[i];
        // A control's entries are gathered into one rectangle and moved once. They must be
        // adjacent in the table: a later separate group would start again from the initial
        // rectangle and override the first.
        if (!havePending || entry.control != pending) {
            if (havePending) Apply(dialog, pending, rect);
            pending = entry.control;
            havePending = true;
            std::copy(entry.rect, entry.rect + 4, rect);
            accountX = accountY = 0;
        }
        bool horizontal = entry.horizontal != 0;
        // Below its initial size the dialog counts as having that size, so controls never move
        // closer together than they were at the start.
        int32_t grown = horizontal ? std::max(width, layout->initialWidth) : std::max(height, layout->initialHeight);
        int32_t initial = horizontal ? layout->initialWidth : layout->initialHeight;
        int16_t& account = horizontal ? accountX : accountY;
        int16_t scaled = static_cast<int16_t>(int32_t{entry.middle} * grown / initial);
        // The account holds what earlier move entries already shifted this control on the axis.
        // With width 200 grown to 300, a move at middle 100 shifts both edges by 50; a stretch at
        // middle 200 then scales to 300 and adds 300 - 200 - 50 = 50 to the right edge, 100 in
        // all.
        auto shift = static_cast<int16_t>(scaled - entry.middle - account);
        bool moveX = IsHorizontalMode(entry.mode);
        if (IsMoveMode(entry.mode)) {
            rect[moveX ? 0 : 1] = static_cast<int16_t>(rect[moveX ? 0 : 1] + shift);
            rect[moveX ? 2 : 3] = static_cast<int16_t>(rect[moveX ? 2 : 3] + shift);
            account = static_cast<int16_t>(account + shift);
        } else {
            rect[moveX ? 2 : 3] = static_cast<int16_t>(rect[moveX ? 2 : 3] + shift);
        }
    }
    // The loop applies a control when the next one begins, so the last is still waiting here.
    if (havePending) Apply(dialog, pending, rect);
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
}

// ---------------------------------------------------------------- CLayoutDialog

namespace {
std::map<HWND, CLayoutDialog*>& Attached() {
    static std::map<HWND, CLayoutDialog*> map;
    return map;
}
}  // namespace

CLayoutDialog::~CLayoutDialog() { Detach(); }

bool CLayoutDialog::Attach(HWND dialog) {
    // One object serves one dialog, and a dialog has at most one object.
    if (hwnd_ || !IsWindow(dialog) || Attached().count(dialog)) return false;
    hwnd_ = dialog;
    // The map entry comes first, because WindowProc sends messages of an unknown window to
    // DefWindowProc.
    Attached()[dialog] = this;
    previous_ = reinterpret_cast<WNDPROC>(SetWindowLong(dialog, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc)));
    return true;
}

void CLayoutDialog::Detach() {
    if (!hwnd_) return;
    if (IsWindow(hwnd_) && previous_) SetWindowLong(hwnd_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    Attached().erase(hwnd_);
    hwnd_ = 0;
    previous_ = nullptr;
}

LRESULT CLayoutDialog::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = Attached().find(hwnd);
    if (it == Attached().end()) return DefWindowProc(hwnd, msg, wParam, lParam);
    CLayoutDialog* self = it->second;
    // Read before WM_NCDESTROY clears the member, so that the earlier procedure still receives
    // that last message.
    WNDPROC previous = self->previous_;
    if (msg == WM_SIZE) {
        DlgLayoutOnSize(hwnd, &self->layout_, wParam, static_cast<int16_t>(LOWORD(static_cast<uint32_t>(lParam))),
                        static_cast<int16_t>(HIWORD(static_cast<uint32_t>(lParam))));
    }
    if (msg == WM_NCDESTROY) {
        // The window is going away, so the object forgets it and a later Detach finds nothing to
        // restore.
        Attached().erase(it);
        self->hwnd_ = 0;
        self->previous_ = nullptr;
    }
    return previous ? CallWindowProc(previous, hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}
