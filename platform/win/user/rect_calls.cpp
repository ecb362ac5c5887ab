// Rectangle arithmetic of USER.
#include <algorithm>

#include "user_internal.h"

namespace {

// Cuts an int back to the 16 bits a coordinate is stored in, keeping the low bits: a right edge of
// 32760 moved by 10 comes out as -32766.
int16_t S(int v) { return static_cast<int16_t>(v); }

}  // namespace

extern "C" {

void SetRect(RECT* rc, int left, int top, int right, int bottom) {
    if (rc) *rc = {S(left), S(top), S(right), S(bottom)};
}

void SetRectEmpty(RECT* rc) {
    if (rc) *rc = {0, 0, 0, 0};
}

void CopyRect(RECT* dst, const RECT* src) {
    if (dst && src) *dst = *src;
}

// Right and bottom lie just outside the rectangle, so equal edges already mean empty, as do
// reversed ones and a null pointer.
BOOL IsRectEmpty(const RECT* rc) { return !rc || rc->right <= rc->left || rc->bottom <= rc->top; }

BOOL PtInRect(const RECT* rc, POINT pt) {
    return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}

void OffsetRect(RECT* rc, int dx, int dy) {
    if (rc) *rc = {S(rc->left + dx), S(rc->top + dy), S(rc->right + dx), S(rc->bottom + dy)};
}

// Negative amounts shrink and may turn the edges round: left 0 and right 10 with dx -6 give 6 and
// 4, which IsRectEmpty counts as empty.
void InflateRect(RECT* rc, int dx, int dy) {
    if (rc) *rc = {S(rc->left - dx), S(rc->top - dy), S(rc->right + dx), S(rc->bottom + dy)};
}

BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    // Rectangles that only touch, one ending at 10 where the other starts, meet in zero width and
    // count as apart.
    if (IsRectEmpty(&r)) {
        *dst = {0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    // An empty operand is left out, since its coordinates would otherwise stretch the result.
    if (IsRectEmpty(a)) {
        *dst = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
    } else if (IsRectEmpty(b)) {
        *dst = *a;
    } else {
        *dst = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(dst);
}

BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    *dst = *a;
    RECT i;
    if (!IntersectRect(&i, a, b)) return !IsRectEmpty(dst);
    // Only a cut across a whole side leaves a rectangle.
    if (i.top == a->top && i.bottom == a->bottom) {
        // From 0..10 a cut of 0..4 leaves 4..10. A cut of 3..6 touches neither end and leaves the
        // whole; a cut of 0..10 moves left onto right, which is found empty below.
        if (i.left == a->left)
            dst->left = i.right;
        else if (i.right == a->right)
            dst->right = i.left;
    } else if (i.left == a->left && i.right == a->right) {
        if (i.top == a->top)
            dst->top = i.bottom;
        else if (i.bottom == a->bottom)
            dst->bottom = i.top;
    }
    if (IsRectEmpty(dst)) {
        *dst = {0, 0, 0, 0};
        return FALSE;
    }
    return TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

}  // extern "C"
