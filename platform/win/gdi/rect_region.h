// Regions as sets of disjoint rectangles in integer coordinates: what clipping,
// update regions and the region calls of GDI work on.
#pragma once

#include <algorithm>
#include <vector>

#include "win/windef.h"

namespace win::detail {

struct Rc {
    // Half-open: r and b lie just outside, so rectangles that share an edge have no point in
    // common.
    int l = 0, t = 0, r = 0, b = 0;
    bool Empty() const { return r <= l || b <= t; }
    bool Contains(int x, int y) const { return x >= l && x < r && y >= t && y < b; }
    // Without a common area the result can be inverted, such as l = 10, r = 4; test it with Empty
    // before use.
    Rc Intersect(const Rc& o) const { return {std::max(l, o.l), std::max(t, o.t), std::min(r, o.r), std::min(b, o.b)}; }
    Rc Offset(int dx, int dy) const { return {l + dx, t + dy, r + dx, b + dy}; }
    bool operator==(const Rc& o) const { return l == o.l && t == o.t && r == o.r && b == o.b; }
    RECT ToRECT() const {
        // Keeps only the low 16 bits of each coordinate: 40000 comes out as -25536.
        return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
    }
    static Rc From(const RECT& rc) { return {rc.left, rc.top, rc.right, rc.bottom}; }
};

class Rgn {
public:
    Rgn() = default;
    // An empty rectangle adds nothing, so that rects_.empty() means an empty region.
    explicit Rgn(const Rc& rc) {
        if (!rc.Empty()) rects_.push_back(rc);
    }
    const std::vector<Rc>& Rects() const { return rects_; }
    bool Empty() const { return rects_.empty(); }
    Rc Box() const;
    bool Contains(int x, int y) const {
        for (const Rc& rc : rects_)
            if (rc.Contains(x, y)) return true;
        return false;
    }
    bool Overlaps(const Rc& rc) const;
    // Moving all rectangles by the same amount keeps them disjoint and in order, so no new banding
    // is needed.
    void Offset(int dx, int dy) {
        for (Rc& rc : rects_) rc = rc.Offset(dx, dy);
    }
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Kind() const { return rects_.empty() ? 1 : rects_.size() == 1 ? 2 : 3; }
    // Comparing lists is enough because Combine yields one form for each area.
    bool operator==(const Rgn& o) const { return rects_ == o.rects_; }

    // kDiff is the first operand without the second, so there the order of the operands matters.
    enum Op { kAnd, kOr, kXor, kDiff };
    static Rgn Combine(const Rgn& a, const Rgn& b, Op op);
    Rgn Intersect(const Rgn& o) const { return Combine(*this, o, kAnd); }
    Rgn Intersect(const Rc& rc) const { return Combine(*this, Rgn(rc), kAnd); }
    Rgn Union(const Rgn& o) const { return Combine(*this, o, kOr); }
    Rgn Subtract(const Rgn& o) const { return Combine(*this, o, kDiff); }
    Rgn Subtract(const Rc& rc) const { return Combine(*this, Rgn(rc), kDiff); }

private:
    std::vector<Rc> rects_;  // disjoint, in bands top to bottom, left to right
};

}  // namespace win::detail
