// Region arithmetic: both operands are cut into horizontal bands at every edge,
// each band's spans are combined, and equal neighbouring bands are merged, so
// that equal areas always give equal rectangle lists.
#include "rect_region.h"

namespace win::detail {

namespace {

using Spans = std::vector<std::pair<int, int>>;

// No rectangle edge may lie strictly between y0 and y1; Combine ensures this by cutting at every
// edge. A rectangle then covers the whole band or none of it.
Spans BandSpans(const std::vector<Rc>& rects, int y0, int y1) {
    Spans spans;
    for (const Rc& rc : rects)
        if (rc.t <= y0 && rc.b >= y1) spans.push_back({rc.l, rc.r});
    std::sort(spans.begin(), spans.end());
    Spans merged;
    // Sorting by left edge lets one pass join overlapping and touching spans: {0, 5} and {5, 9}
    // become {0, 9}.
    for (auto& s : spans) {
        if (!merged.empty() && s.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, s.second);
        else
            merged.push_back(s);
    }
    return merged;
}

bool Inside(const Spans& spans, int x) {
    for (auto& s : spans)
        if (x >= s.first && x < s.second) return true;
    return false;
}

// Between neighbouring edges neither operand changes, so testing the left end decides the whole
// piece. With a = {0, 10}, b = {4, 6} and kDiff the edges are 0, 4, 6, 10 and the result is {0,
// 4}, {6, 10}.
Spans CombineSpans(const Spans& a, const Spans& b, Rgn::Op op) {
    std::vector<int> xs;
    for (auto& s : a) xs.insert(xs.end(), {s.first, s.second});
    for (auto& s : b) xs.insert(xs.end(), {s.first, s.second});
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    Spans out;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        bool ia = Inside(a, xs[i]), ib = Inside(b, xs[i]);
        bool in = op == Rgn::kAnd ? ia && ib : op == Rgn::kOr ? ia || ib : op == Rgn::kXor ? ia != ib : ia && !ib;
        if (!in) continue;
        if (!out.empty() && out.back().second == xs[i])
            out.back().second = xs[i + 1];
        else
            out.push_back({xs[i], xs[i + 1]});
    }
    return out;
}

}  // namespace

// An empty region gives the all-zero Rc, which is itself empty.
Rc Rgn::Box() const {
    if (rects_.empty()) return {};
    Rc box = rects_.front();
    for (const Rc& rc : rects_) {
        box.l = std::min(box.l, rc.l);
        box.t = std::min(box.t, rc.t);
        box.r = std::max(box.r, rc.r);
        box.b = std::max(box.b, rc.b);
    }
    return box;
}

// Rectangles that only share an edge do not overlap, as their intersection has no area.
bool Rgn::Overlaps(const Rc& rc) const {
    for (const Rc& r : rects_)
        if (!r.Intersect(rc).Empty()) return true;
    return false;
}

Rgn Rgn::Combine(const Rgn& a, const Rgn& b, Op op) {
    std::vector<int> ys;
    for (const Rc& rc : a.rects_) ys.insert(ys.end(), {rc.t, rc.b});
    for (const Rc& rc : b.rects_) ys.insert(ys.end(), {rc.t, rc.b});
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    Rgn out;
    Spans previous;
    size_t previousStart = 0;
    int previousBottom = 0;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        int y0 = ys[i], y1 = ys[i + 1];
        Spans spans = CombineSpans(BandSpans(a.rects_, y0, y1), BandSpans(b.rects_, y0, y1), op);
        // An empty band resets previous, so equal spans above and below a gap stay separate
        // rectangles.
        if (!spans.empty() && spans == previous && previousBottom == y0) {
            for (size_t k = previousStart; k < out.rects_.size(); ++k) out.rects_[k].b = y1;
        } else {
            // Stays at the first rectangle of the current band while later bands are merged into
            // it, so the loop above lengthens all of that band's rectangles.
            previousStart = out.rects_.size();
            for (auto& s : spans) out.rects_.push_back({s.first, y0, s.second, y1});
        }
        previous = spans;
        previousBottom = y1;
    }
    return out;
}

}  // namespace win::detail
