// The engine stand-in's design mode. A form loaded for the designer fills
// the design frame: rulers along the top and left, its Sections stacked
// below each other under a band with their captions, the grid in each
// section, all from the designer's metrics. A click selects a control
// (handles around it), Shift adds or removes one, a drag moves the
// selection, a handle sizes, and with a palette tool a click or a drag drops
// a new object; each of these tells the designer through a design event of
// the object before the engine writes the new layouts. The design frame's
// design-window messages are answered here too: selection, alignment,
// spacing, sizing, order, sections, paste target and tab-order mode.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kv/events.h"
#include "standin_state.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/user.h"

namespace ryx::detail {

namespace {

// The fields are cut to 16 bits: a coordinate outside -32768 to 32767 wraps round, 40000 becoming
// -25536.
RECT Rc(int left, int top, int right, int bottom) {
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                static_cast<int16_t>(bottom)};
}
POINT Pt(int x, int y) { return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

constexpr int32_t kTwipsPerInch = 1440;
// Class-procedure messages: set a property raw, a property's id by name,
// move the object among its siblings (1 last, -1 first).
constexpr uint16_t kMsgSetProperty = 3899;
// Asked first by StoreProperty: a property is written by its id, and ids are found by name.
constexpr uint16_t kMsgPropertyId = 3901;
constexpr uint16_t kMsgMoveInSiblings = 3857;
// Handles are centred on the edges of their control, so half of these pixels lie outside it.
constexpr int kHandleSize = 6;
constexpr int kBandHeight = 18;
// In pixels, and for each axis by itself: a press that stays below it on both axes is a click.
constexpr int kDragThreshold = 3;
constexpr int kTabLabelWidth = 20, kTabLabelHeight = 14;
// The section preferred for pasting when nothing current offers a container.
constexpr int16_t kDetailSectionCode = 500;
// Stand in for a width or height that comes out as zero pixels or less.
constexpr int kDefaultSectionWidth = 480, kDefaultSectionHeight = 96;
constexpr COLORREF kWorkspaceColor = 0x808080;
constexpr COLORREF kBandColor = 0xC0C0C0;
constexpr COLORREF kRulerColor = 0xFFFFFF;
constexpr COLORREF kInkColor = 0x000000;
constexpr COLORREF kGridColor = 0x000000;
constexpr COLORREF kHandleColor = 0x000000;
constexpr COLORREF kOtherHandleColor = 0x808080;
constexpr COLORREF kTabLabelColor = 0x80FFFF;
constexpr COLORREF kTabNumberedColor = 0x00FFFF;
constexpr const char kHandleClass[] = "ZUBCTRLDesignHandle";
constexpr const char kTabLabelClass[] = "ZUBCTRLTabLabel";

// What the captured mouse is doing. A press on a control starts as kPending and turns into kMove
// once the cursor has gone kDragThreshold pixels, so a click never shifts anything. kDrop and
// kSelect draw a rubber band, kSize moves edges of one control, kSection changes the height of one
// section.
enum class Drag { kNone, kPending, kMove, kSize, kDrop, kSelect, kSection };
// The mark kind of the four edges of a rubber band.
constexpr int kBandEdge = -2;

// A small window of the design: a sizing handle (0 to 7 from the top left,
// clockwise) or the tab number of a control.
struct Mark {
    // Not owned. DesignForget destroys the marks before it deletes the design, so the pointer does
    // not outlive its target.
    DesignForm* design = nullptr;
    PrsRunBlock* block = nullptr;
    // 0 to 7 for a sizing handle, -1 for a tab number, kBandEdge for an edge of the rubber band;
    // painting and mouse handling tell the kinds apart by this number.
    int handle = -1;
};

}  // namespace

// The state of one form in design, made by BeginDesign and deleted by DesignForget when the form's
// own object goes. The objects of the form point to it through their `design` member. While the
// mouse is down, windows move as a preview only; layouts are written when the button comes up.
struct DesignForm {
    WindowObject* form = nullptr;
    HWND host = 0;
    // The procedure the host window had before HostProc took its place. It stays null when another
    // design already answers for that host.
    WNDPROC hostProc = nullptr;
    // Kept by run block: the windows of a re-parented object are made anew.
    std::vector<PrsRunBlock*> selection;
    // The object that was clicked last. It may be the form or a section, which are never in
    // `selection`.
    PrsRunBlock* current = nullptr;
    // Set while a move to another container is being told: the windows made anew in that time must
    // not drop out of the selection.
    bool keepSelection = false;
    // Set as the form goes down, so that no new marks are made on windows about to vanish.
    bool closing = false;
    // The ruler and grid words as the last 3940 and 3941 gave them (the
    // designer flips its metrics after telling the windows); -1: the metrics'.
    int16_t rulers = -1;
    int16_t grid = -1;
    bool tabOrder = false;
    // The index the next click hands out, from 0 on.
    int16_t nextTab = 0;
    // The controls clicked so far in tab-order mode; the mode ends when they are as many as the
    // controls that take a tab.
    std::set<PrsRunBlock*> numbered;
    Drag drag = Drag::kNone;
    // Where the button went down, in screen coordinates, since later messages can come from other
    // windows.
    POINT start{};
    int handle = -1;
    // The control being sized, or in a section drag the section whose height changes.
    PrsRunBlock* sized = nullptr;
    // The container a drop or a selecting drag began in.
    PrsRunBlock* target = nullptr;
    // The rectangles at the press, in parent coordinates. Each mouse move is worked out from these
    // and not from the last position, so snapping does not add up.
    std::vector<std::pair<PrsRunBlock*, RECT>> startRects;
    std::vector<HWND> marks;
    // The rubber band of a palette drag or of a selecting drag: four edges.
    std::vector<HWND> band;
    // A section's height being dragged (its band below, or the last one's
    // bottom edge), in pixels; -1 when none.
    int sectionHeight = -1;
    // The height at the press. The release compares with it to see whether there is anything to
    // write.
    int sectionStart = 0;
};

namespace {

// Finds the mark behind a window. A window without an entry is left to DefWindowProc, which also
// covers marks still being created or already given up.
std::map<HWND, Mark>& Marks() {
    static std::map<HWND, Mark> marks;
    return marks;
}

// Which design answers the messages of a host window. A host holds one entry; a second design on
// it does not replace the first.
std::map<HWND, DesignForm*>& Hosts() {
    static std::map<HWND, DesignForm*> hosts;
    return hosts;
}

// A null block counts as no section, so callers need no check of their own.
bool IsSection(const PrsRunBlock* block) {
    return block && PrsBaseClassId(static_cast<uint16_t>(block->baseClassId)) == kPrsClassSection;
}

// The objects that can hold others: the form, Sections, Frames and Panels. Both the drop and the
// paste target are chosen by this.
bool IsContainer(const WindowObject* object) {
    if (!object || !object->block) return false;
    if (object->form) return true;
    uint16_t cls = PrsBaseClassId(static_cast<uint16_t>(object->block->baseClassId));
    return cls == kPrsClassSection || cls == kPrsClassFrame || cls == kPrsClassPanel;
}

// The controls that take part in the tab order.
bool TakesTab(const PrsRunBlock* block) {
    switch (PrsBaseClassId(static_cast<uint16_t>(block->baseClassId))) {
    case kPrsClassTextBox:
    case kPrsClassCheckBox:
    case kPrsClassRadioButton:
    case kPrsClassPushButton:
    case kPrsClassKVGrid:
    case kPrsClassKVCombo:
    case kPrsClassKVList:
        return true;
    default:
        return false;
    }
}

// Null when the form has no block, or when MetricsOf finds none. Callers then go on without
// rulers, grid, snapping and palette tool.
DesignMetrics* Metrics(const DesignForm* d) { return d->form && d->form->block ? MetricsOf(d->form->block) : nullptr; }

// Takes the designer's figure first, then the screen's, then 96. The result is above zero whatever
// the metrics hold, which the conversions rely on when they divide by it.
int PixelsPerInch(const DesignForm* d, bool vertical) {
    if (const DesignMetrics* m = Metrics(d)) {
        int ppi = vertical ? m->PixelsPerInchY : m->PixelsPerInchX;
        if (ppi > 0) return ppi;
    }
    HDC screen = GetDC(0);
    int ppi = screen ? GetDeviceCaps(screen, vertical ? LOGPIXELSY : LOGPIXELSX) : 96;
    if (screen) ReleaseDC(0, screen);
    return ppi > 0 ? ppi : 96;
}

int32_t ToTwips(const DesignForm* d, int pixels, bool vertical) {
    // Multiplied in 64 bits so that large values do not overflow. At 96 pixels per inch 48 pixels
    // are 48 * 1440 / 96 = 720 twips.
    return static_cast<int32_t>(static_cast<int64_t>(pixels) * kTwipsPerInch / PixelsPerInch(d, vertical));
}

int ToPixels(const DesignForm* d, int32_t twips, bool vertical) {
    // Fractions are cut off, so going there and back loses a little: 100 twips give 6 pixels at 96
    // per inch, and 6 pixels give 90 twips. Layouts that did not change should therefore not be
    // sent through pixels.
    return static_cast<int>(static_cast<int64_t>(twips) * PixelsPerInch(d, vertical) / kTwipsPerInch);
}

bool RulersShown(const DesignForm* d) {
    const DesignMetrics* m = Metrics(d);
    if (!m) return false;
    // The word of the last host message wins over the metrics, which may not have been flipped yet
    // when the windows are told.
    return d->rulers >= 0 ? d->rulers != 0 : m->RulersShown != 0;
}

bool GridShown(const DesignForm* d) {
    const DesignMetrics* m = Metrics(d);
    if (!m) return false;
    return d->grid >= 0 ? d->grid != 0 : m->GridShown != 0;
}

// Where the form's content begins in its window: inside the rulers.
POINT ContentOrigin(const DesignForm* d) {
    const DesignMetrics* m = Metrics(d);
    if (!RulersShown(d)) return Pt(0, 0);
    // RulersShown is true only when there are metrics, so the pointer needs no second check.
    return Pt(m->RulerDepthX, m->RulerDepthY);
}

// The grid's positions within one inch (0 first, the inch last).
std::vector<int> GridSteps(const DesignForm* d, bool vertical) {
    // With 96 pixels per inch and 8 divisions of 12 pixels the list is 0, 12, 24 and so on to 96.
    std::vector<int> steps{0};
    const DesignMetrics* m = Metrics(d);
    int ppi = PixelsPerInch(d, vertical);
    int divisions = m ? (vertical ? m->GridDivisionsY : m->GridDivisionsX) : 0;
    // No divisions, or more than the table has entries for: the grid falls back to whole inches, 0
    // and the inch itself.
    if (divisions <= 0 || divisions >= kDesignRulerEntries) {
        steps.push_back(ppi);
        return steps;
    }
    int at = 0;
    for (int i = 1; i <= divisions; ++i) {
        at += vertical ? m->Grid[i].stepY : m->Grid[i].stepX;
        steps.push_back(at);
    }
    // The last position is set to the true inch. Steps that do not add up to it exactly would
    // otherwise let the grid drift further with every inch.
    steps.back() = ppi;
    return steps;
}

// The nearest grid position while snapping is on.
int Snap(const DesignForm* d, int value, bool vertical) {
    const DesignMetrics* m = Metrics(d);
    if (!m || !m->SnapToGrid) return value;
    int ppi = PixelsPerInch(d, vertical);
    // Rounds down for negative values too, so `within` is never below zero. For -5 at 96 per inch
    // the inch is -1 and `within` 91; with steps of 12 the nearest position is 96, and the result
    // is 0.
    int inch = value >= 0 ? value / ppi : -((-value + ppi - 1) / ppi);
    int within = value - inch * ppi;
    // The comparison in the loop is strict, so halfway between two positions the lower one wins: 6
    // on a grid of 12 goes to 0.
    int best = 0;
    for (int s : GridSteps(d, vertical))
        if (std::abs(s - within) < std::abs(best - within)) best = s;
    return inch * ppi + best;
}

std::string NameOf(const PrsRunBlock* block) { return BlockName(block); }

std::vector<WindowObject*> ObjectsOf(const DesignForm* d) {
    std::vector<WindowObject*> out;
    for (WindowObject* o : State().objects)
        if (o->design == d && o->block && o->hwnd) out.push_back(o);
    return out;
}

// The form's Sections in the order they are shown: by code (headers, page
// header, group headers, detail, group footers, page footer, footer).
std::vector<WindowObject*> Sections(const DesignForm* d) {
    std::vector<WindowObject*> out;
    for (WindowObject* o : ObjectsOf(d))
        if (IsSection(o->block) && GetParent(o->hwnd) == d->form->hwnd) out.push_back(o);
    // A stable sort keeps sections with the same code in the order of the object list, so they do
    // not change places from one call to the next.
    std::stable_sort(out.begin(), out.end(), [](const WindowObject* a, const WindowObject* b) {
        return a->block->ChildId < b->block->ChildId;
    });
    return out;
}

// Every section is as wide as the form (its own width when the form has none).
int SectionWidth(const DesignForm* d, const PrsRunBlock* block) {
    // The form's width comes first, then the section's own, then the default of 480 pixels.
    int width = ToPixels(d, d->form->block->Layout.Width, false);
    if (width <= 0) width = ToPixels(d, block->Layout.Width, false);
    return width > 0 ? width : kDefaultSectionWidth;
}

int SectionHeight(const DesignForm* d, const PrsRunBlock* block) {
    // During a drag the height under the mouse stands in for the stored one. Placing, painting and
    // hit testing all go through here, so they follow the drag before anything is written.
    if (d->drag == Drag::kSection && d->sized == block && d->sectionHeight >= 0) return d->sectionHeight;
    int height = ToPixels(d, block->Layout.Height, true);
    return height > 0 ? height : kDefaultSectionHeight;
}

// Both rectangles are in the form window's coordinates. The band is only painted on the form,
// while the area is where the section's own window lies.
struct SectionPlace {
    WindowObject* section;
    RECT band;
    RECT area;
};

// Stacks the sections downwards from the content's origin. With rulers 20 pixels deep and a first
// section 100 high, its band runs from 20 to 38, its area from 38 to 138, and the next band begins
// at 138. Nothing is cached, so each call sees the present heights.
std::vector<SectionPlace> Places(const DesignForm* d) {
    std::vector<SectionPlace> out;
    POINT origin = ContentOrigin(d);
    int y = origin.y;
    for (WindowObject* s : Sections(d)) {
        int width = SectionWidth(d, s->block), height = SectionHeight(d, s->block);
        RECT band = Rc(origin.x, y, origin.x + width, y + kBandHeight);
        RECT area = Rc(origin.x, band.bottom, origin.x + width, band.bottom + height);
        out.push_back({s, band, area});
        y = area.bottom;
    }
    return out;
}

// The section whose height a press at `p` (form window coordinates) drags:
// the one above the band pressed, or the last one at its bottom edge.
PrsRunBlock* SectionAbove(const DesignForm* d, POINT p) {
    std::vector<SectionPlace> places = Places(d);
    for (size_t i = 0; i < places.size(); ++i) {
        const SectionPlace& place = places[i];
        // The first band is left out, as there is no section above it to size.
        if (i > 0 && PtInRect(&place.band, p)) return places[i - 1].section->block;
        // The last section has no band below it, so a strip of kDragThreshold + 1 pixels, that is
        // 4, under its bottom edge takes that part.
        if (i + 1 == places.size() && p.x >= place.area.left && p.x < place.area.right && p.y >= place.area.bottom &&
            p.y < place.area.bottom + kDragThreshold + 1)
            return place.section->block;
    }
    return nullptr;
}

// The offset of the grid in a container's window: the form's content
// begins inside the rulers.
POINT GridOrigin(const DesignForm* d, HWND container) {
    // Children placed directly on the form are shifted by the rulers; in a section, frame or panel
    // the grid begins at the window's own corner.
    if (container == d->form->hwnd) return ContentOrigin(d);
    return Pt(0, 0);
}

bool Selected(const DesignForm* d, const PrsRunBlock* block) {
    return std::find(d->selection.begin(), d->selection.end(), block) != d->selection.end();
}

// A window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND hwnd) {
    // GetWindowRect gives screen coordinates. Both corners are mapped into the parent, which is
    // the form MoveWindow expects for a child window.
    RECT rc;
    GetWindowRect(hwnd, &rc);
    POINT tl = Pt(rc.left, rc.top), br{rc.right, rc.bottom};
    HWND parent = GetParent(hwnd);
    ScreenToClient(parent, &tl);
    ScreenToClient(parent, &br);
    return Rc(tl.x, tl.y, br.x, br.y);
}

void DestroyMarks(DesignForm* d) {
    // The list is emptied first, because destroying a mark sends WM_NCDESTROY to MarkProc, which
    // removes the window from the same list and would upset the loop.
    std::vector<HWND> marks;
    marks.swap(d->marks);
    for (HWND h : marks) {
        Marks().erase(h);
        // A mark shares its parent with its control, and may already have gone when that parent
        // was destroyed.
        if (IsWindow(h)) DestroyWindow(h);
    }
}

LRESULT MarkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

void EnsureMarkClass(const char* name) {
    WNDCLASS wc{};
    // Registers a class once; later calls find it and return.
    if (GetClassInfo(0, name, &wc)) return;
    wc.lpfnWndProc = MarkProc;
    wc.lpszClassName = name;
    // Without CS_DBLCLKS a double click on a tab number or handle would arrive as two single
    // presses.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    RegisterClass(&wc);
}

// Makes one small child window and enters it in both the map and the design's list. Parent and
// rectangle must belong together: marks are siblings of the control they belong to, not its
// children, so they can reach over its edge.
HWND MakeMark(DesignForm* d, const char* cls, PrsRunBlock* block, int handle, const RECT& rc, HWND parent) {
    EnsureMarkClass(cls);
    HWND h = CreateWindow(cls, "", WS_CHILD | WS_VISIBLE, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                          parent, 0, 0, nullptr);
    if (!h) return 0;
    Marks()[h] = Mark{d, block, handle};
    d->marks.push_back(h);
    // A new child does not reliably lie above its siblings, so the mark is raised over the control
    // it stands on, without taking the activation.
    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return h;
}

// The handles of the selection, or the tab numbers in tab-order mode.
void UpdateMarks(DesignForm* d) {
    // Marks are made anew from the present windows and not moved along, so this has to be called
    // after any change of selection, place or mode.
    if (d->closing) return;
    DestroyMarks(d);
    if (d->tabOrder) {
        for (WindowObject* o : ObjectsOf(d)) {
            // A label would be pointless on a control that is hidden or takes no tab.
            if (!TakesTab(o->block) || !IsWindowVisible(o->hwnd)) continue;
            RECT r = RectInParent(o->hwnd);
            MakeMark(d, kTabLabelClass, o->block, -1,
                     Rc(r.left, r.top, r.left + kTabLabelWidth, r.top + kTabLabelHeight), GetParent(o->hwnd));
        }
        return;
    }
    for (PrsRunBlock* block : d->selection) {
        // A selected block can be without a window for a moment, for instance while it moves to
        // another parent.
        WindowObject* o = ObjectOf(block);
        if (!o || !o->hwnd) continue;
        RECT r = RectInParent(o->hwnd);
        // Left, middle and right, each pulled back by half a handle. A control from 10 to 110 gets
        // handles at 7, 57 and 107.
        int xs[3] = {r.left - kHandleSize / 2, (r.left + r.right) / 2 - kHandleSize / 2, r.right - kHandleSize / 2};
        int ys[3] = {r.top - kHandleSize / 2, (r.top + r.bottom) / 2 - kHandleSize / 2, r.bottom - kHandleSize / 2};
        // Clockwise from the top left.
        const int order[8][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
        // The number `i` is stored in the mark, and SizedRect and SetDesignCursor read from it
        // which edges move; the order above must match theirs.
        for (int i = 0; i < 8; ++i) {
            int x = xs[order[i][0]], y = ys[order[i][1]];
            MakeMark(d, kHandleClass, block, i, Rc(x, y, x + kHandleSize, y + kHandleSize), GetParent(o->hwnd));
        }
    }
}

void HideBand(DesignForm* d) {
    // Emptied before the windows go, for the same reason as in DestroyMarks.
    std::vector<HWND> band;
    band.swap(d->band);
    for (HWND h : band) {
        Marks().erase(h);
        if (IsWindow(h)) DestroyWindow(h);
    }
}

// The band from `a` to `b` (screen points) inside the container's window.
void ShowBand(DesignForm* d, WindowObject* container, POINT a, POINT b) {
    // The band is built anew for each mouse move, so at most four edges exist at a time.
    HideBand(d);
    if (!container || !container->hwnd) return;
    ScreenToClient(container->hwnd, &a);
    ScreenToClient(container->hwnd, &b);
    // The drag may run in any direction, hence the minimum and maximum. The added 1 takes in the
    // pixel under the cursor, as right and bottom are exclusive.
    int l = std::min(a.x, b.x), t = std::min(a.y, b.y), r = std::max(a.x, b.x) + 1, btm = std::max(a.y, b.y) + 1;
    const RECT edges[4] = {Rc(l, t, r, t + 1), Rc(l, btm - 1, r, btm), Rc(l, t, l + 1, btm), Rc(r - 1, t, r, btm)};
    for (const RECT& e : edges) {
        // MakeMark adds the edge to `marks`. It is taken out there again and kept in `band`, so
        // that UpdateMarks does not destroy the rubber band together with the handles.
        size_t before = d->marks.size();
        if (HWND h = MakeMark(d, kHandleClass, container->block, kBandEdge, e, container->hwnd)) {
            d->marks.resize(before);
            d->band.push_back(h);
        }
    }
}

// Raises a design event of the object through its class procedure, which
// hands it to the event handler of its form (the designer's).
int32_t Raise(PrsRunBlock* block, int16_t event, intptr_t first, intptr_t second) {
    // A block without a class procedure has nobody to tell; the answer is then 0.
    if (!block || !block->classProc) return 0;
    Log("DesignEvent(" + NameOf(block) + "," + std::to_string(event) + ")");
    int32_t result = 0, auxiliary = 0;
    // The record carries addresses, so the two values need variables that last through the call. A
    // handler that has to give something back writes through the pointer passed as `first`, as
    // with the line's slant.
    intptr_t a = first, b = second;
    KVGENEVENT record{&result, &a, &b, &auxiliary, nullptr, block, nullptr, nullptr};
    block->classProc(block, block->window, kRyxEventMessage, static_cast<uint16_t>(event),
                     reinterpret_cast<intptr_t>(&record));
    return result;
}

// Returns -1 when the class does not know the name or cannot be asked.
int16_t PropertyId(PrsRunBlock* block, const char* name) {
    if (!block || !block->classProc) return -1;
    int32_t id = block->classProc(block, block->window, kMsgPropertyId, 0, reinterpret_cast<intptr_t>(name));
    return id < 0 ? -1 : static_cast<int16_t>(id);
}

// Writes a property through the object's class procedure: the store keeps
// it and tells the engine again (a layout moves the window).
void StoreProperty(PrsRunBlock* block, const char* name, const void* value) {
    // A property the class does not have is passed over in silence. `value` is an address, and
    // what it points to must have the property's own type: an int16_t for TabIndex, a
    // PrsLayoutValue for Layout.
    int16_t id = PropertyId(block, name);
    if (id < 0) return;
    block->classProc(block, block->window, kMsgSetProperty, static_cast<uint16_t>(id),
                     reinterpret_cast<intptr_t>(value));
}

}  // namespace

void StoreThroughClass(PrsRunBlock* block, const char* name, const void* value) { StoreProperty(block, name, value); }

namespace {

// An unchanged layout is neither logged nor written, so callers may pass a whole selection without
// looking first. The layout comes by value, so the address handed on stays apart from the block's
// own Layout while that is changed.
void StoreLayout(PrsRunBlock* block, PrsLayoutValue layout) {
    if (layout.Left == block->Layout.Left && layout.Top == block->Layout.Top && layout.Width == block->Layout.Width &&
        layout.Height == block->Layout.Height)
        return;
    Log("DesignLayout(" + NameOf(block) + "," + std::to_string(layout.Left) + "," + std::to_string(layout.Top) + "," +
        std::to_string(layout.Width) + "," + std::to_string(layout.Height) + ")");
    StoreProperty(block, "Layout", &layout);
}

void SetCurrent(DesignForm* d, PrsRunBlock* block) {
    if (d->current == block) return;
    // Set before the event is raised: a handler that asks the host for the current object must
    // already get the new one. An object that is current already raises nothing, and clearing it
    // is silent.
    d->current = block;
    if (block) Raise(block, kRyxEventSelected, 0, 0);
}

// The selection's live run blocks, in selection order.
std::vector<PrsRunBlock*> LiveSelection(const DesignForm* d) {
    // Pointers are only compared with those of living objects and not followed, so a block that
    // has gone in the meantime can be sorted out here.
    std::set<const PrsRunBlock*> live;
    for (WindowObject* o : ObjectsOf(d)) live.insert(o->block);
    std::vector<PrsRunBlock*> out;
    for (PrsRunBlock* b : d->selection)
        if (live.count(b)) out.push_back(b);
    return out;
}

void Prune(DesignForm* d) {
    d->selection = LiveSelection(d);
    std::set<const PrsRunBlock*> live;
    for (WindowObject* o : ObjectsOf(d)) live.insert(o->block);
    // The form's own block may stay current in any case. Another one that has lost its object is
    // cleared without an event.
    if (d->current && !live.count(d->current) && d->current != d->form->block) d->current = nullptr;
}

// Null for a window that belongs to no object, such as the host or a mark.
WindowObject* ObjectAt(HWND hwnd) {
    auto it = State().windows.find(hwnd);
    return it == State().windows.end() ? nullptr : it->second;
}

// The innermost container under a screen point that none of the selected
// objects holds: a Section, a Frame or Panel, or the form itself when it
// has no Sections. Null over rulers and bands.
WindowObject* ContainerAt(DesignForm* d, POINT screen, bool excludeSelection) {
    WindowObject* best = nullptr;
    int bestDepth = -1;
    // Once a form has Sections they cover its content, and the form itself no longer takes
    // objects.
    bool sections = !Sections(d).empty();
    std::vector<HWND> excluded;
    if (excludeSelection)
        for (PrsRunBlock* b : d->selection)
            if (WindowObject* o = ObjectOf(b); o && o->hwnd) excluded.push_back(o->hwnd);
    for (WindowObject* o : ObjectsOf(d)) {
        if (!IsContainer(o) || !IsWindowVisible(o->hwnd)) continue;
        if (o->form && sections) continue;
        bool inside = false;
        // A selected frame and what lies in it are passed over, otherwise a moved frame would find
        // itself as its new container.
        for (HWND e : excluded) inside |= e == o->hwnd || IsChild(e, o->hwnd);
        if (inside) continue;
        RECT rc;
        GetWindowRect(o->hwnd, &rc);
        if (o->form) {
            // The rulers are painted on the form's window but are no place for objects, so they
            // are cut off before the test.
            POINT origin = ContentOrigin(d);
            rc.left += origin.x;
            rc.top += origin.y;
        }
        if (!PtInRect(&rc, screen)) continue;
        // Containers can lie in one another and all hold the point. The one with the longest chain
        // of parents is the innermost and wins.
        int depth = 0;
        for (HWND p = GetParent(o->hwnd); p; p = GetParent(p)) ++depth;
        if (depth > bestDepth) {
            best = o;
            bestDepth = depth;
        }
    }
    return best;
}

// A point of the screen in a container's grid coordinates (pixels).
POINT InContainer(DesignForm* d, WindowObject* container, POINT screen) {
    POINT p = screen;
    ScreenToClient(container->hwnd, &p);
    // Takes the rulers off for points on the form: with rulers 20 pixels deep, 50 in its window
    // becomes 30 in its content.
    POINT origin = GridOrigin(d, container->hwnd);
    return Pt(p.x - origin.x, p.y - origin.y);
}

void Capture(DesignForm* d, POINT screen, Drag drag) {
    d->drag = drag;
    d->start = screen;
    // With the capture on the form, moves and the release arrive even when the cursor leaves the
    // control or the whole window. They then come with the form as the object hit, which is why
    // the drag's own object is kept in the design.
    SetCapture(d->form->hwnd);
}

// Called after the selection is settled and before the capture; MoveDelta and EndMove work from
// this list.
void RecordStart(DesignForm* d) {
    d->startRects.clear();
    for (PrsRunBlock* b : d->selection)
        if (WindowObject* o = ObjectOf(b); o && o->hwnd) d->startRects.push_back({b, RectInParent(o->hwnd)});
}

// `raise` tells who ended the mode: true when it ended by a click, Escape or for want of controls,
// so the designer must hear of it, and false when the designer itself switched it off.
void EndTabOrder(DesignForm* d, bool raise) {
    if (!d->tabOrder) return;
    d->tabOrder = false;
    d->numbered.clear();
    // The mode is already off here, so this takes the number labels away and shows the handles of
    // the selection, if any.
    UpdateMarks(d);
    if (raise) Raise(d->form->block, kRyxEventTabOrderEnded, 0, 0);
}

void TabClick(DesignForm* d, WindowObject* hit) {
    if (!hit || !TakesTab(hit->block)) return;
    // A control that has its number keeps it; a second click does not use up another.
    if (d->numbered.count(hit->block)) return;
    // With three controls the clicks give 0, 1 and 2, and the third ends the mode.
    int16_t index = d->nextTab++;
    StoreProperty(hit->block, "TabIndex", &index);
    d->numbered.insert(hit->block);
    size_t all = 0;
    for (WindowObject* o : ObjectsOf(d))
        if (TakesTab(o->block)) ++all;
    if (d->numbered.size() >= all) {
        EndTabOrder(d, true);
        return;
    }
    // The labels stay where they are and only need their new number and colour.
    for (HWND h : d->marks)
        if (IsWindow(h)) InvalidateRect(h, nullptr, TRUE);
}

// Decides what a press begins, and the order of the tests matters: tab-order mode takes every
// press, then a palette tool, then a sizing handle, then a section's edge, then the empty ground,
// and last a control. Each branch records what its release will need before or along with the
// capture.
void MouseDown(DesignForm* d, WindowObject* hit, int handle, POINT screen, WPARAM keys) {
    // The form keeps the focus in design, so that arrow keys and Escape reach it whichever control
    // was clicked.
    if (GetFocus() != d->form->hwnd) SetFocus(d->form->hwnd);
    if (d->tabOrder) {
        TabClick(d, hit);
        return;
    }
    const DesignMetrics* m = Metrics(d);
    if (m && m->ToolClassId) {
        // Selected containers count here, as a new object may well be dropped into a selected
        // frame.
        WindowObject* target = ContainerAt(d, screen, false);
        if (!target) return;
        d->target = target->block;
        Capture(d, screen, Drag::kDrop);
        return;
    }
    if (!hit) return;
    if (handle >= 0) {
        d->sized = hit->block;
        d->handle = handle;
        // Sizing concerns the one control whose handle was pressed, even when several are
        // selected.
        d->startRects = {{hit->block, RectInParent(hit->hwnd)}};
        Capture(d, screen, Drag::kSize);
        return;
    }
    bool shift = (keys & MK_SHIFT) != 0;
    // Bands and the last section's lower edge belong to the form's window, so only a press on the
    // form can start a section drag.
    if (hit->form) {
        POINT p = screen;
        ScreenToClient(hit->hwnd, &p);
        if (PrsRunBlock* section = SectionAbove(d, p)) {
            d->sized = section;
            d->sectionStart = SectionHeight(d, section);
            Capture(d, screen, Drag::kSection);
            d->sectionHeight = d->sectionStart;
            return;
        }
    }
    if (hit->form || IsSection(hit->block)) {
        // With Shift the selection stays, and the band adds to it.
        if (!shift) d->selection.clear();
        SetCurrent(d, hit->block);
        UpdateMarks(d);
        // A drag from here selects the controls its band touches.
        d->target = hit->block;
        Capture(d, screen, Drag::kSelect);
        return;
    }
    if (shift) {
        auto it = std::find(d->selection.begin(), d->selection.end(), hit->block);
        if (it != d->selection.end()) {
            // Shift on a selected control takes it out and starts no drag. The one selected last
            // among the rest becomes current.
            d->selection.erase(it);
            UpdateMarks(d);
            SetCurrent(d, d->selection.empty() ? nullptr : d->selection.back());
            return;
        }
        d->selection.push_back(hit->block);
    } else if (!Selected(d, hit->block)) {
        // A control not yet selected replaces the selection. One that is already in it leaves the
        // group as it is, so that the whole group can be dragged by any member.
        d->selection = {hit->block};
    }
    UpdateMarks(d);
    SetCurrent(d, hit->block);
    // SetCurrent may have raised an event, and its handler may have changed the selection; a drag
    // must not start on an object no longer in it.
    if (!Selected(d, hit->block)) return;
    RecordStart(d);
    Capture(d, screen, Drag::kPending);
}

// The move of the selection for the cursor's offset: the object under the
// cursor (the current one) lands on the grid, the others keep their places
// beside it.
POINT MoveDelta(DesignForm* d, POINT screen) {
    // Works out one offset for the whole group. If the current object began at 10, the grid is 12
    // and the cursor went 5 to the right, 15 snaps to 12 and the whole selection moves by 2.
    POINT delta = Pt(screen.x - d->start.x, screen.y - d->start.y);
    for (const auto& [block, rc] : d->startRects) {
        if (block != d->current) continue;
        WindowObject* o = ObjectOf(block);
        if (!o) break;
        // The grid begins inside the rulers for objects on the form, so the position is snapped
        // relative to that origin.
        POINT origin = GridOrigin(d, GetParent(o->hwnd));
        int x = rc.left - origin.x + delta.x, y = rc.top - origin.y + delta.y;
        delta.x += Snap(d, x, false) - x;
        delta.y += Snap(d, y, true) - y;
    }
    return delta;
}

RECT SizedRect(DesignForm* d, POINT screen) {
    // Always starts from the rectangle at the press, moving only the edges the handle stands for.
    RECT rc = d->startRects.empty() ? RECT{} : d->startRects[0].second;
    WindowObject* o = ObjectOf(d->sized);
    POINT origin = o ? GridOrigin(d, GetParent(o->hwnd)) : Pt(0, 0);
    int dx = screen.x - d->start.x, dy = screen.y - d->start.y;
    // Snaps an edge in the container's grid and returns it in window coordinates, so the offset is
    // taken off and put back.
    auto edge = [&](int value, int delta, int offset, bool vertical) {
        return Snap(d, value + delta - offset, vertical) + offset;
    };
    int h = d->handle;
    // Handles count clockwise from the top left: 0, 6 and 7 move the left edge, 2, 3 and 4 the
    // right, 0, 1 and 2 the top, 4, 5 and 6 the bottom. A corner thus moves two edges. The minimum
    // and maximum keep at least one pixel between opposite edges, so a control cannot be turned
    // inside out.
    if (h == 0 || h == 6 || h == 7) rc.left = std::min(edge(rc.left, dx, origin.x, false), rc.right - 1);
    if (h == 2 || h == 3 || h == 4) rc.right = std::max(edge(rc.right, dx, origin.x, false), rc.left + 1);
    if (h == 0 || h == 1 || h == 2) rc.top = std::min(edge(rc.top, dy, origin.y, true), rc.bottom - 1);
    if (h == 4 || h == 5 || h == 6) rc.bottom = std::max(edge(rc.bottom, dy, origin.y, true), rc.top + 1);
    return rc;
}

// Moves the window only; the stored layout is not touched.
void PlaceWindow(WindowObject* o, const RECT& rc) {
    MoveWindow(o->hwnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
}

// Shows the drag as it goes, without writing layouts or raising the design events of a move or
// size. The point is in screen coordinates, like the start it is compared with.
void MouseMove(DesignForm* d, POINT screen) {
    switch (d->drag) {
    case Drag::kPending:
        if (std::abs(screen.x - d->start.x) < kDragThreshold && std::abs(screen.y - d->start.y) < kDragThreshold)
            return;
        // The threshold is passed once and then forgotten: moving back near the start goes on as a
        // move. Falling through places the windows in this same message.
        d->drag = Drag::kMove;
        [[fallthrough]];
    case Drag::kMove: {
        POINT delta = MoveDelta(d, screen);
        for (const auto& [block, rc] : d->startRects)
            if (WindowObject* o = ObjectOf(block))
                PlaceWindow(o, Rc(rc.left + delta.x, rc.top + delta.y, rc.right + delta.x, rc.bottom + delta.y));
        UpdateMarks(d);
        return;
    }
    case Drag::kSize:
        if (WindowObject* o = ObjectOf(d->sized)) {
            PlaceWindow(o, SizedRect(d, screen));
            UpdateMarks(d);
        }
        return;
    case Drag::kDrop:
    case Drag::kSelect:
        ShowBand(d, d->target == d->form->block ? d->form : ObjectOf(d->target), d->start, screen);
        return;
    case Drag::kSection:
        // The height is snapped and not the edge's place in the window. From 100 pixels with the
        // mouse 10 lower, 110 goes to 108 on a grid of 12. It can shrink to 0 but not below.
        d->sectionHeight = std::max(0, Snap(d, d->sectionStart + screen.y - d->start.y, true));
        // All sections are placed again, as those below the dragged one move with its height.
        for (const SectionPlace& p : Places(d)) PlaceWindow(p.section, p.area);
        InvalidateRect(d->form->hwnd, nullptr, TRUE);
        UpdateMarks(d);
        return;
    default:
        return;
    }
}

// The dragged section's new height: told (7207), then written.
void EndSection(DesignForm* d) {
    PrsRunBlock* section = d->sized;
    int height = d->sectionHeight;
    // Ends the preview: from here SectionHeight answers with the stored height, which the placing
    // at the end needs. The drag is still kSection at this point.
    d->sectionHeight = -1;
    if (section && height >= 0 && height != d->sectionStart) {
        // Told before the write, so a handler can still read the old layout.
        Raise(section, kRyxEventSized, 0, 0);
        // Copied after the event, so a change made by the handler is kept and only the height
        // replaced.
        PrsLayoutValue layout = section->Layout;
        layout.Height = ToTwips(d, height, true);
        StoreLayout(section, layout);
    }
    for (const SectionPlace& p : Places(d)) PlaceWindow(p.section, p.area);
    InvalidateRect(d->form->hwnd, nullptr, TRUE);
    UpdateMarks(d);
}

// The controls of the container that the band from the press to `screen`
// touches join the selection; the last of them becomes current.
void EndSelect(DesignForm* d, POINT screen) {
    WindowObject* container = d->target == d->form->block ? d->form : ObjectOf(d->target);
    // A press without a drag has already done its work in MouseDown, which cleared the selection
    // or kept it.
    if (!container ||
        (std::abs(screen.x - d->start.x) < kDragThreshold && std::abs(screen.y - d->start.y) < kDragThreshold))
        return;
    // In screen coordinates, to match GetWindowRect below. The added 1 keeps a purely horizontal
    // or vertical drag from giving an empty rectangle.
    RECT band = Rc(std::min(d->start.x, screen.x), std::min(d->start.y, screen.y), std::max(d->start.x, screen.x) + 1,
                   std::max(d->start.y, screen.y) + 1);
    PrsRunBlock* last = nullptr;
    for (WindowObject* o : ObjectsOf(d)) {
        // Only direct children of the container count; what lies in a frame inside it is not
        // picked along with the frame.
        if (GetParent(o->hwnd) != container->hwnd || IsSection(o->block)) continue;
        RECT rc, common;
        GetWindowRect(o->hwnd, &rc);
        if (!IntersectRect(&common, &rc, &band)) continue;
        if (!Selected(d, o->block)) d->selection.push_back(o->block);
        last = o->block;
    }
    UpdateMarks(d);
    if (last) SetCurrent(d, last);
}

// Turns a window rectangle back into a layout. Without `size` the old width and height are kept as
// they are: sent through pixels, a width of 100 twips would come back as 90 at 96 pixels per inch.
PrsLayoutValue LayoutAt(DesignForm* d, HWND parent, const RECT& rc, const PrsLayoutValue& old, bool size) {
    POINT origin = GridOrigin(d, parent);
    PrsLayoutValue layout = old;
    layout.Left = ToTwips(d, rc.left - origin.x, false);
    layout.Top = ToTwips(d, rc.top - origin.y, true);
    if (size) {
        layout.Width = ToTwips(d, rc.right - rc.left, false);
        layout.Height = ToTwips(d, rc.bottom - rc.top, true);
    }
    return layout;
}

void EndMove(DesignForm* d, POINT screen) {
    // Worked out before the windows go back, with the snapping the preview showed.
    POINT delta = MoveDelta(d, screen);
    std::vector<std::pair<PrsRunBlock*, RECT>> starts = d->startRects;
    // The windows go back: the store's layouts are what the designer's
    // undo checkpoint takes before the move is written.
    for (const auto& [block, rc] : starts)
        if (WindowObject* o = ObjectOf(block)) PlaceWindow(o, rc);
    if (delta.x == 0 && delta.y == 0) {
        UpdateMarks(d);
        return;
    }
    // The event is raised for one object on behalf of the group: the current one when it is
    // selected, otherwise the first.
    PrsRunBlock* moved = d->current && Selected(d, d->current) ? d->current : d->selection.front();
    WindowObject* movedObject = ObjectOf(moved);
    WindowObject* oldParent = movedObject ? ObjectAt(GetParent(movedObject->hwnd)) : nullptr;
    // Selected objects are left out of the search, so this is the container beneath what is being
    // dragged.
    WindowObject* under = ContainerAt(d, screen, true);
    if (under && oldParent && under != oldParent) {
        RECT rc{};
        for (const auto& [block, r] : starts)
            if (block == moved) rc = r;
        // The new corner goes from the old parent's coordinates to the screen and from there into
        // the new container.
        POINT tl = Pt(rc.left + delta.x, rc.top + delta.y);
        ClientToScreen(oldParent->hwnd, &tl);
        POINT at = InContainer(d, under, tl);
        // What the event carries is a difference in twips, not a place. If the object's Left is
        // 1440 and it lands at pixel 48, which is 720 twips at 96 per inch, the shift is -720.
        // Width and height take no part.
        PrsLayoutValue shift{ToTwips(d, Snap(d, at.x, false), false) - moved->Layout.Left,
                             ToTwips(d, Snap(d, at.y, true), true) - moved->Layout.Top, 0, 0};
        // Between containers the engine writes nothing itself; the handler gets the shift and the
        // new container. Windows made anew during the event would be taken out of the selection by
        // DesignForget, which this flag holds off. Prune afterwards drops the blocks that have no
        // object any more.
        d->keepSelection = true;
        Raise(moved, kRyxEventMoved, reinterpret_cast<intptr_t>(&shift), reinterpret_cast<intptr_t>(under->block));
        d->keepSelection = false;
        Prune(d);
        UpdateMarks(d);
        return;
    }
    // No shift and no container: a move within the same parent. The layouts are written after the
    // event.
    Raise(moved, kRyxEventMoved, 0, 0);
    for (const auto& [block, rc] : starts) {
        WindowObject* o = ObjectOf(block);
        // Asked again for each object, since the event's handler may have removed or deselected
        // it.
        if (!o || !Selected(d, block)) continue;
        RECT to = Rc(rc.left + delta.x, rc.top + delta.y, rc.right + delta.x, rc.bottom + delta.y);
        StoreLayout(block, LayoutAt(d, GetParent(o->hwnd), to, block->Layout, false));
    }
    UpdateMarks(d);
}

void EndSize(DesignForm* d, POINT screen) {
    WindowObject* o = ObjectOf(d->sized);
    if (!o || d->startRects.empty()) return;
    RECT to = SizedRect(d, screen);
    // The window goes back before the event, as in EndMove, so the handler finds window and layout
    // in their old state.
    PlaceWindow(o, d->startRects[0].second);
    // Snapping can bring the edge back to where it was; then there is nothing to tell or to write.
    if (EqualRect(&to, &d->startRects[0].second)) {
        UpdateMarks(d);
        return;
    }
    PrsRunBlock* block = d->sized;
    Raise(block, kRyxEventSized, 0, 0);
    // The object is looked up again, because the handler may have removed it or given it a new
    // window.
    if ((o = ObjectOf(block)) != nullptr) StoreLayout(block, LayoutAt(d, GetParent(o->hwnd), to, block->Layout, true));
    UpdateMarks(d);
}

void EndDrop(DesignForm* d, POINT screen) {
    WindowObject* target = ObjectOf(d->target);
    const DesignMetrics* m = Metrics(d);
    // The tool can have been put away between press and release; then nothing is dropped.
    if (!target || !m || !m->ToolClassId) return;
    POINT a = InContainer(d, target, d->start), b = InContainer(d, target, screen);
    bool click = std::abs(b.x - a.x) < kDragThreshold && std::abs(b.y - a.y) < kDragThreshold;
    PrsLayoutValue layout{};
    if (click) {
        // A click gives only a place. Width and height stay 0, which tells the handler that no
        // size was drawn.
        layout = {ToTwips(d, Snap(d, a.x, false), false), ToTwips(d, Snap(d, a.y, true), true), 0, 0};
    } else {
        // Both corners are snapped, so a small drag can end up with no width or height; the size
        // is then raised to one pixel and cannot be mistaken for a click.
        int left = Snap(d, std::min(a.x, b.x), false), top = Snap(d, std::min(a.y, b.y), true);
        int right = Snap(d, std::max(a.x, b.x), false), bottom = Snap(d, std::max(a.y, b.y), true);
        layout = {ToTwips(d, left, false), ToTwips(d, top, true), ToTwips(d, std::max(right - left, 1), false),
                  ToTwips(d, std::max(bottom - top, 1), true)};
    }
    if (PrsBaseClassId(m->ToolClassId) == kPrsClassLine) {
        int32_t slant = 0;
        // The handler answers through the address of `slant`. The value is only logged here; the
        // drop event below does not carry it.
        Raise(target->block, kRyxEventLineSlant, reinterpret_cast<intptr_t>(&slant), 0);
        Log("DesignLineSlant(" + std::to_string(slant) + ")");
    }
    // The object is not made here: the container's handler gets the place and creates it.
    Raise(target->block, kRyxEventDrop, reinterpret_cast<intptr_t>(&layout), 0);
}

void MouseUp(DesignForm* d, POINT screen) {
    // The drag is remembered and then cleared before the move, size and drop events are raised, so
    // that what their handlers do is not taken for part of it. The section drag is finished ahead
    // of that.
    Drag drag = d->drag;
    if (drag == Drag::kSection) EndSection(d);
    d->drag = Drag::kNone;
    if (GetCapture() == d->form->hwnd) ReleaseCapture();
    switch (drag) {
    case Drag::kMove:
        EndMove(d, screen);
        break;
    case Drag::kSize:
        EndSize(d, screen);
        break;
    case Drag::kDrop:
        HideBand(d);
        EndDrop(d, screen);
        break;
    case Drag::kSelect:
        HideBand(d);
        EndSelect(d, screen);
        break;
    // A press on a control that never passed the threshold ends here: it was a click, and
    // MouseDown has done all of it.
    default:
        break;
    }
    d->startRects.clear();
    d->target = nullptr;
    d->sized = nullptr;
}

void DoubleClick(DesignForm* d, WindowObject* hit) {
    // In tab-order mode, or with a palette tool chosen, a double click has no meaning of its own.
    if (d->tabOrder || !hit) return;
    const DesignMetrics* m = Metrics(d);
    if (m && m->ToolClassId) return;
    SetCurrent(d, hit->block);
    Raise(hit->block, kRyxEventDoubleClicked, 0, 0);
}

// An arrow key moves the selection one grid step (a pixel without
// snapping); with Shift it sizes the selected objects by a step.
void ArrowKey(DesignForm* d, WPARAM key, bool size) {
    std::vector<PrsRunBlock*> sel = LiveSelection(d);
    // Keys are ignored while a drag is under way, because its start rectangles would no longer
    // fit.
    if (sel.empty() || d->tabOrder || d->drag != Drag::kNone) return;
    const DesignMetrics* m = Metrics(d);
    bool vertical = key == VK_UP || key == VK_DOWN;
    int sign = key == VK_LEFT || key == VK_UP ? -1 : 1;
    int step = 1;
    if (m && m->SnapToGrid) {
        std::vector<int> steps = GridSteps(d, vertical);
        // Entry 0 is the origin, so entry 1 is the width of one step. On a grid of 12 pixels at 96
        // per inch an arrow key moves by 180 twips.
        step = steps.size() > 1 ? steps[1] : 1;
    }
    int32_t twips = ToTwips(d, step, vertical) * sign;
    // Told once for the whole group, ahead of the writes.
    Raise(sel.front(), size ? kRyxEventSized : kRyxEventMoved, 0, 0);
    for (PrsRunBlock* b : sel) {
        PrsLayoutValue l = b->Layout;
        int32_t& field = size ? (vertical ? l.Height : l.Width) : (vertical ? l.Top : l.Left);
        // A size stays at one pixel or more. A position has no limit and may become negative.
        field = size ? std::max<int32_t>(field + twips, ToTwips(d, 1, vertical)) : field + twips;
        StoreLayout(b, l);
    }
    UpdateMarks(d);
}

// A palette tool's cursor goes before all others. Opposite handles share a shape, as they size
// along the same line.
bool SetDesignCursor(DesignForm* d, int handle) {
    const DesignMetrics* m = Metrics(d);
    if (m && m->ToolClassId) {
        SetCursor(m->ToolCursor ? m->ToolCursor : LoadCursor(0, IDC_CROSS));
        return true;
    }
    LPCSTR shape = IDC_ARROW;
    POINT at{};
    GetCursorPos(&at);
    ScreenToClient(d->form->hwnd, &at);
    // A handle of -1 means no sizing handle. The section cursor shows over a draggable edge and
    // stays during the whole drag, even where the cursor has left the edge.
    if (handle == -1 && (d->drag == Drag::kSection || SectionAbove(d, at))) shape = IDC_SIZENS;
    if (handle == 0 || handle == 4) shape = IDC_SIZENWSE;
    if (handle == 2 || handle == 6) shape = IDC_SIZENESW;
    if (handle == 1 || handle == 5) shape = IDC_SIZENS;
    if (handle == 3 || handle == 7) shape = IDC_SIZEWE;
    SetCursor(LoadCursor(0, shape));
    return true;
}

POINT ScreenPoint(HWND hwnd, LPARAM lParam) {
    // The words are read as signed: with the mouse captured the cursor can be left of or above the
    // window, where 0xFFFB means -5 and not 65531.
    POINT p = Pt(static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                 static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam))));
    ClientToScreen(hwnd, &p);
    return p;
}

// Mouse input of a window of the design (a control, section, the form, a
// handle or a tab number).
bool DesignMouse(DesignForm* d, WindowObject* hit, int handle, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_LBUTTONDOWN:
        MouseDown(d, hit, handle, ScreenPoint(hwnd, lParam), wParam);
        return true;
    case WM_MOUSEMOVE:
        // Swallowed without a drag as well, so that the control underneath never sees the mouse.
        if (d->drag != Drag::kNone) MouseMove(d, ScreenPoint(hwnd, lParam));
        return true;
    case WM_LBUTTONUP:
        if (d->drag != Drag::kNone) MouseUp(d, ScreenPoint(hwnd, lParam));
        return true;
    case WM_LBUTTONDBLCLK:
        DoubleClick(d, hit);
        return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        // The other buttons do nothing in design, but must not reach the control's own procedure
        // either.
        return true;
    case WM_SETCURSOR:
        return SetDesignCursor(d, handle);
    default:
        return false;
    }
}

// ---------------------------------------------------------------- painting

void FillColor(HDC dc, const RECT& rc, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveTo(dc, x1, y1);
    LineTo(dc, x2, y2);
}

HFONT RulerFont(const DesignForm* d) {
    // A height of 7 points: at 96 pixels per inch 96 * 7 / 72 gives 9, negative to ask for the
    // character height. The caller has to delete the font.
    return CreateFont(-(PixelsPerInch(d, true) * 7 / 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_STRING_PRECIS,
                      CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
}

// One ruler along [from, to) of the axis, from `zero` on; `depth` across.
void PaintRuler(const DesignForm* d, HDC dc, bool vertical, int zero, int from, int to, int depth) {
    // Called only while rulers are shown, so there are metrics to read.
    const DesignMetrics* m = Metrics(d);
    const DesignRulerEntry* entries = vertical ? m->VerticalRuler : m->HorizontalRuler;
    // Kept within the table, whose entry 0 is not used for a tick.
    int divisions = std::clamp<int>(m->RulerDivisions, 1, kDesignRulerEntries - 1);
    int ppi = PixelsPerInch(d, vertical);
    for (int inch = 0; zero + inch * ppi < to; ++inch) {
        // Each inch starts from its own multiple, so steps that do not quite fill an inch cannot
        // add up along the ruler.
        int at = zero + inch * ppi;
        for (int i = 1; i <= divisions; ++i) {
            at += entries[i].step;
            if (at < from || at >= to) continue;
            int tick = std::clamp<int>(entries[i].tickTop, 0, depth);
            if (vertical)
                Line(dc, tick, at, depth, at);
            else
                Line(dc, at, tick, at, depth);
            // The last division is the full inch and carries the number: the first inch ends with
            // "1".
            if (i == divisions) {
                std::string n = std::to_string(inch + 1);
                // The inch's number just past its tick.
                if (vertical)
                    TextOut(dc, 2, at + 1, n.c_str(), static_cast<int>(n.size()));
                else
                    TextOut(dc, at + 2, 1, n.c_str(), static_cast<int>(n.size()));
            }
        }
    }
}

void PaintGrid(const DesignForm* d, HDC dc, const RECT& area, POINT origin) {
    if (!GridShown(d)) return;
    // The last entry of each list is the inch itself, which is the next inch's 0. The loops stop
    // one short, so that no dot is drawn twice.
    std::vector<int> xs = GridSteps(d, false), ys = GridSteps(d, true);
    int ppiX = PixelsPerInch(d, false), ppiY = PixelsPerInch(d, true);
    for (int iy = 0; origin.y + iy * ppiY < area.bottom; ++iy)
        for (size_t y = 0; y + 1 < ys.size(); ++y) {
            int py = origin.y + iy * ppiY + ys[y];
            if (py < area.top || py >= area.bottom) continue;
            for (int ix = 0; origin.x + ix * ppiX < area.right; ++ix)
                for (size_t x = 0; x + 1 < xs.size(); ++x) {
                    int px = origin.x + ix * ppiX + xs[x];
                    if (px >= area.left && px < area.right) SetPixel(dc, px, py, kGridColor);
                }
        }
}

// Paints from back to front: the workspace, the section bands, the content of a form without
// sections, and the rulers over their edges. Sections are windows of their own and paint
// themselves.
void PaintForm(DesignForm* d, HDC dc) {
    RECT client;
    GetClientRect(d->form->hwnd, &client);
    FillColor(dc, client, kWorkspaceColor);
    POINT origin = ContentOrigin(d);
    std::vector<SectionPlace> places = Places(d);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kInkColor);
    HFONT font = RulerFont(d);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : 0;
    HPEN pen = CreatePen(PS_SOLID, 1, kInkColor);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    for (const SectionPlace& p : places) {
        FillColor(dc, p.band, kBandColor);
        RECT inner = p.band;
        win::DrawBevel(dc, inner, false);
        RECT text = p.band;
        text.left += 4;
        const char* caption = p.section->block->Caption ? p.section->block->Caption : "";
        DrawText(dc, caption, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    // Without sections the form shows its own ground and grid, at least one pixel wide and high;
    // with sections PaintSection does both.
    if (places.empty()) {
        const PrsRunBlock* f = d->form->block;
        RECT area = Rc(origin.x, origin.y, origin.x + std::max(ToPixels(d, f->Layout.Width, false), 1),
                       origin.y + std::max(ToPixels(d, f->Layout.Height, true), 1));
        FillColor(dc, area, EffectiveBackColor(f));
        PaintGrid(d, dc, area, origin);
    }
    if (RulersShown(d)) {
        const DesignMetrics* m = Metrics(d);
        RECT top = Rc(origin.x, 0, client.right, m->RulerDepthY);
        RECT left = Rc(0, origin.y, m->RulerDepthX, client.bottom);
        FillColor(dc, top, kRulerColor);
        FillColor(dc, left, kRulerColor);
        // The corner where the two rulers meet belongs to neither.
        FillColor(dc, Rc(0, 0, origin.x, origin.y), kBandColor);
        Line(dc, origin.x, m->RulerDepthY - 1, client.right, m->RulerDepthY - 1);
        Line(dc, m->RulerDepthX - 1, origin.y, m->RulerDepthX - 1, client.bottom);
        PaintRuler(d, dc, false, origin.x, origin.x, client.right, m->RulerDepthY);
        if (places.empty()) {
            PaintRuler(d, dc, true, origin.y, origin.y, client.bottom, m->RulerDepthX);
        } else {
            // The vertical ruler starts again in each section; the bands are grey.
            for (const SectionPlace& p : places) {
                FillColor(dc, Rc(0, p.band.top, m->RulerDepthX - 1, p.band.bottom), kBandColor);
                PaintRuler(d, dc, true, p.area.top, p.area.top, p.area.bottom, m->RulerDepthX);
            }
        }
    }
    // Pen and font must be out of the device context before they are deleted.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    if (oldFont) SelectObject(dc, oldFont);
    if (font) DeleteObject(font);
}

void PaintSection(DesignForm* d, WindowObject* section, HDC dc) {
    RECT rc;
    GetClientRect(section->hwnd, &rc);
    FillColor(dc, rc, EffectiveBackColor(section->block));
    PaintGrid(d, dc, rc, Pt(0, 0));
}

void PaintMark(HWND hwnd, const Mark& mark) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (mark.handle == kBandEdge) {
        FillColor(dc, rc, kInkColor);
    } else if (mark.handle >= 0) {
        // The handles of the current object differ in colour from those of the rest of the
        // selection; alignment to a common size takes its measure from that object.
        FillColor(dc, rc, mark.block == mark.design->current ? kHandleColor : kOtherHandleColor);
    } else {
        bool numbered = mark.design->numbered.count(mark.block) != 0;
        FillColor(dc, rc, numbered ? kTabNumberedColor : kTabLabelColor);
        HBRUSH frame = CreateSolidBrush(kInkColor);
        FrameRect(dc, &rc, frame);
        DeleteObject(frame);
        // Numbers are shown from 1 on, while TabIndex starts at 0.
        std::string n = std::to_string(mark.block->TabIndex + 1);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kInkColor);
        HFONT font = RulerFont(mark.design);
        HGDIOBJ old = font ? SelectObject(dc, font) : 0;
        DrawText(dc, n.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (old) SelectObject(dc, old);
        if (font) DeleteObject(font);
    }
    EndPaint(hwnd, &ps);
}

LRESULT MarkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = Marks().find(hwnd);
    if (it == Marks().end()) return DefWindowProc(hwnd, msg, wParam, lParam);
    // A copy, because handling the message can call UpdateMarks, which destroys this very mark and
    // its entry in the map.
    Mark mark = it->second;
    switch (msg) {
    case WM_NCDESTROY: {
        Marks().erase(hwnd);
        // Reached when a mark goes with its parent and not through DestroyMarks. Its handle is
        // taken out of both lists, as the number may later belong to another window.
        for (auto* list : {&mark.design->marks, &mark.design->band})
            list->erase(std::remove(list->begin(), list->end(), hwnd), list->end());
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_PAINT:
        PaintMark(hwnd, mark);
        return 0;
    case WM_ERASEBKGND:
        // Painting fills the whole mark, so erasing first would only flicker.
        return 1;
    default:
        break;
    }
    // A tab number stands for its control.
    if (DesignMouse(mark.design, ObjectOf(mark.block), mark.handle, hwnd, msg, wParam, lParam)) return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------- the design frame's messages

std::vector<PrsRunBlock*> SelectionFor(DesignForm* d, size_t least) {
    std::vector<PrsRunBlock*> sel = LiveSelection(d);
    // Too few objects for a command give an empty list, which makes the command do nothing.
    if (sel.size() < least) sel.clear();
    return sel;
}

// The object whose size the others take: the current one if it is in the list, otherwise the
// first. The list must not be empty.
PrsRunBlock* Reference(DesignForm* d, const std::vector<PrsRunBlock*>& sel) {
    if (std::find(sel.begin(), sel.end(), d->current) != sel.end()) return d->current;
    return sel.front();
}

// The size of the container an object lies in, in twips.
PrsLayoutValue ContainerSize(DesignForm* d, PrsRunBlock* block) {
    WindowObject* o = ObjectOf(block);
    WindowObject* parent = o ? ObjectAt(GetParent(o->hwnd)) : nullptr;
    if (!parent) return PrsLayoutValue{};
    // The form's window is stretched to fill its host, so its client area says nothing about the
    // form; its size is taken from the layout.
    if (parent->form) return PrsLayoutValue{0, 0, parent->block->Layout.Width, parent->block->Layout.Height};
    RECT rc;
    GetClientRect(parent->hwnd, &rc);
    return PrsLayoutValue{0, 0, ToTwips(d, rc.right, false), ToTwips(d, rc.bottom, true)};
}

void Arrange(DesignForm* d, UINT msg) {
    // Aligning and equal sizes need two objects. Centring and front or back make sense for one,
    // and spacing needs one between two others, hence three.
    size_t least = 2;
    if (msg == kRyxDwmCenterHorizontally || msg == kRyxDwmCenterVertically || msg == kRyxDwmBringToFront ||
        msg == kRyxDwmSendToBack)
        least = 1;
    if (msg == kRyxDwmSpaceHorizontally || msg == kRyxDwmSpaceVertically) least = 3;
    std::vector<PrsRunBlock*> sel = SelectionFor(d, least);
    if (sel.empty()) return;
    if (msg == kRyxDwmBringToFront || msg == kRyxDwmSendToBack) {
        bool front = msg == kRyxDwmBringToFront;
        for (PrsRunBlock* b : sel) {
            // The order is changed twice: among the siblings of the block, and for the windows on
            // the screen. No layout is involved, so the command ends here.
            b->classProc(b, b->window, kMsgMoveInSiblings, static_cast<uint16_t>(front ? 1 : -1), 0);
            if (WindowObject* o = ObjectOf(b))
                SetWindowPos(o->hwnd, front ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        // A control brought to the front would cover its handles; making them anew puts them on
        // top again.
        UpdateMarks(d);
        return;
    }
    // The new layouts are worked out on copies and written together at the end, so no result
    // depends on one already changed.
    std::vector<PrsLayoutValue> to;
    for (PrsRunBlock* b : sel) to.push_back(b->Layout);
    int32_t minLeft = INT32_MAX, minTop = INT32_MAX, maxRight = INT32_MIN, maxBottom = INT32_MIN;
    for (const PrsLayoutValue& l : to) {
        minLeft = std::min(minLeft, l.Left);
        minTop = std::min(minTop, l.Top);
        maxRight = std::max(maxRight, l.Left + l.Width);
        maxBottom = std::max(maxBottom, l.Top + l.Height);
    }
    const PrsLayoutValue ref = Reference(d, sel)->Layout;
    // Keeps the outer objects in place and makes the gaps between neighbours equal. Three objects
    // 100 wide at 0, 150 and 400 span 500 and fill 300; the 200 left make two gaps of 100, so they
    // come to 0, 200 and 400. If they are wider than the span, the gaps turn negative and they
    // overlap evenly.
    auto space = [&](bool vertical) {
        std::vector<size_t> order(to.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        auto pos = [&](size_t i) -> int32_t& { return vertical ? to[i].Top : to[i].Left; };
        auto len = [&](size_t i) { return vertical ? to[i].Height : to[i].Width; };
        // Neighbours are found by position and not by the order of selection; the indices are
        // sorted and the layouts stay where they are.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return pos(a) < pos(b); });
        int64_t total = 0;
        for (size_t i : order) total += len(i);
        int64_t span = (vertical ? maxBottom - minTop : maxRight - minLeft) - total;
        int64_t at = vertical ? minTop : minLeft;
        int64_t gaps = static_cast<int64_t>(order.size()) - 1;
        for (size_t k = 0; k < order.size(); ++k) {
            size_t i = order[k];
            // The share of the free space is taken from the whole for each object, so the
            // remainder of the division does not pile up in the last gap. At least three objects
            // are required, so `gaps` is not zero.
            pos(i) = static_cast<int32_t>(at + span * static_cast<int64_t>(k) / gaps);
            at += len(i);
        }
    };
    switch (msg) {
    case kRyxDwmAlignLeft:
        for (auto& l : to) l.Left = minLeft;
        break;
    case kRyxDwmAlignTop:
        for (auto& l : to) l.Top = minTop;
        break;
    case kRyxDwmAlignRight:
        for (auto& l : to) l.Left = maxRight - l.Width;
        break;
    case kRyxDwmAlignBottom:
        for (auto& l : to) l.Top = maxBottom - l.Height;
        break;
    case kRyxDwmCenterHorizontally: {
        PrsLayoutValue box = ContainerSize(d, sel.front());
        // The group is centred as one block and keeps its inner distances. In a container 7200
        // wide, a group from 1000 to 3000 moves by (7200 - 2000) / 2 - 1000 = 1600 and then runs
        // from 2600 to 4600. The container is that of the first object selected.
        int32_t shift = (box.Width - (maxRight - minLeft)) / 2 - minLeft;
        for (auto& l : to) l.Left += shift;
        break;
    }
    case kRyxDwmCenterVertically: {
        PrsLayoutValue box = ContainerSize(d, sel.front());
        int32_t shift = (box.Height - (maxBottom - minTop)) / 2 - minTop;
        for (auto& l : to) l.Top += shift;
        break;
    }
    case kRyxDwmSpaceHorizontally:
        space(false);
        break;
    case kRyxDwmSpaceVertically:
        space(true);
        break;
    case kRyxDwmSameWidth:
        for (auto& l : to) l.Width = ref.Width;
        break;
    case kRyxDwmSameHeight:
        for (auto& l : to) l.Height = ref.Height;
        break;
    case kRyxDwmSameSize:
        for (auto& l : to) {
            l.Width = ref.Width;
            l.Height = ref.Height;
        }
        break;
    default:
        return;
    }
    // Objects already in place are passed over by StoreLayout. Unlike a drag, these commands raise
    // no moved or sized event here.
    for (size_t i = 0; i < sel.size(); ++i) StoreLayout(sel[i], to[i]);
    UpdateMarks(d);
}

PrsRunBlock* PasteTarget(DesignForm* d) {
    WindowObject* current = ObjectOf(d->current);
    // The form is taken from the design itself, so it is found whatever ObjectOf gives for its
    // block.
    if (d->current == d->form->block) current = d->form;
    if (current && current->hwnd) {
        // A current container takes the paste itself, except a form with Sections, for which a
        // section is chosen below.
        if (IsContainer(current) && !(current->form && !Sections(d).empty())) return current->block;
        WindowObject* parent = ObjectAt(GetParent(current->hwnd));
        // A current control passes the paste on to what it lies in, provided that belongs to the
        // same design.
        if (parent && parent->design == d) return parent->block;
    }
    std::vector<WindowObject*> sections = Sections(d);
    for (WindowObject* s : sections)
        if (s->block->ChildId == kDetailSectionCode) return s->block;
    // Without a section of the preferred code the topmost one is used, and without any section the
    // form.
    if (!sections.empty()) return sections.front()->block;
    return d->form->block;
}

bool HostMessage(DesignForm* d, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    // Only the messages that pass a block's address in lParam use this; for the others the value
    // is not looked at.
    auto** out = reinterpret_cast<PrsRunBlock**>(lParam);
    switch (msg) {
    case kRyxDwmRulers:
        // Set before the objects are placed, because DesignRect asks for the content's origin,
        // which depends on it.
        d->rulers = wParam ? 1 : 0;
        for (WindowObject* o : ObjectsOf(d))
            if (GetParent(o->hwnd) == d->form->hwnd) PlaceWindow(o, DesignRect(o, d->form->hwnd));
        UpdateMarks(d);
        InvalidateRect(d->form->hwnd, nullptr, TRUE);
        return true;
    case kRyxDwmGrid:
        d->grid = wParam ? 1 : 0;
        InvalidateRect(d->form->hwnd, nullptr, TRUE);
        for (WindowObject* s : Sections(d)) InvalidateRect(s->hwnd, nullptr, TRUE);
        return true;
    case kRyxDwmToolChanged:
        // Nothing to update: the tool is read from the metrics at each press and each change of
        // cursor.
        return true;
    case kRyxDwmSelectedCount:
        *result = static_cast<LRESULT>(LiveSelection(d).size());
        return true;
    case kRyxDwmNextSelected: {
        if (!out) return true;
        // A walk over the selection: the caller passes null to get the first object and then the
        // one it got last. After the last one, or from an object no longer selected, it gets null
        // and the result -1.
        std::vector<PrsRunBlock*> sel = LiveSelection(d);
        if (!*out) {
            *out = sel.empty() ? nullptr : sel.front();
        } else {
            auto it = std::find(sel.begin(), sel.end(), *out);
            *out = it == sel.end() || it + 1 == sel.end() ? nullptr : *(it + 1);
        }
        *result = *out ? 0 : -1;
        return true;
    }
    case kRyxDwmCurrentObject:
        // Forgets an object that has gone, so the caller is not given a block without a window.
        Prune(d);
        if (out) *out = d->current;
        *result = d->current ? 0 : -1;
        return true;
    case kRyxDwmSelectionOrigin: {
        auto* origin = reinterpret_cast<int32_t*>(lParam);
        std::vector<PrsRunBlock*> sel = LiveSelection(d);
        if (!origin) return true;
        origin[0] = origin[1] = 0;
        if (sel.empty()) return true;
        // Left and top are the smallest of each, which may come from two objects: (100, 900) and
        // (500, 300) give (100, 300).
        origin[0] = INT32_MAX;
        origin[1] = INT32_MAX;
        for (PrsRunBlock* b : sel) {
            origin[0] = std::min(origin[0], b->Layout.Left);
            origin[1] = std::min(origin[1], b->Layout.Top);
        }
        return true;
    }
    case kRyxDwmTabOrder:
        if (d->tabOrder) {
            // The same message switches the mode on and off. Here the caller ended it, so no event
            // is raised.
            EndTabOrder(d, false);
        } else {
            d->tabOrder = true;
            d->nextTab = 0;
            d->numbered.clear();
            // Handles and tab numbers share one list of marks, and clicks now number the controls,
            // so the selection is given up.
            d->selection.clear();
            UpdateMarks(d);
            // Nothing to number: the mode ends at once.
            bool any = false;
            for (WindowObject* o : ObjectsOf(d)) any |= TakesTab(o->block);
            if (!any) EndTabOrder(d, true);
        }
        return true;
    case kRyxDwmFindSection:
        if (!out) return true;
        *out = nullptr;
        for (WindowObject* s : Sections(d))
            if (s->block->ChildId == static_cast<int16_t>(wParam)) *out = s->block;
        *result = *out ? 0 : -1;
        return true;
    case kRyxDwmPasteTarget:
        Prune(d);
        if (out) *out = PasteTarget(d);
        return true;
    default:
        // Takes the arranging messages as one range, so their numbers have to lie together between
        // these two.
        if (msg >= kRyxDwmAlignLeft && msg <= kRyxDwmSendToBack) {
            Arrange(d, msg);
            return true;
        }
        return false;
    }
}

LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = Hosts().find(hwnd);
    if (it == Hosts().end()) return DefWindowProc(hwnd, msg, wParam, lParam);
    DesignForm* d = it->second;
    // Kept apart from the design, because the call below may destroy the form and delete `d`.
    WNDPROC proc = d->hostProc;
    LRESULT result = 0;
    // A message answered here does not go on to the host's own procedure.
    if (HostMessage(d, msg, wParam, lParam, &result)) return result;
    result = CallWindowProc(proc, hwnd, msg, wParam, lParam);
    if (msg == WM_SIZE) {
        // Looked up anew after that call, as the design may no longer exist.
        it = Hosts().find(hwnd);
        if (it != Hosts().end() && it->second->form->hwnd)
            MoveWindow(it->second->form->hwnd, 0, 0, LOWORD(static_cast<DWORD>(lParam)),
                       HIWORD(static_cast<DWORD>(lParam)), TRUE);
    }
    return result;
}

}  // namespace

// ---------------------------------------------------------------- entry points of the stand-in

void BeginDesign(WindowObject* form, HWND host) {
    auto* d = new DesignForm;
    d->form = form;
    d->host = host;
    // The form itself is current at first, set directly and so without an event.
    d->current = form->block;
    form->design = d;
    State().designForms.insert(d);
    // A host is taken over once. Doing it again would store HostProc as the procedure to hand on
    // to, and it would call itself without end.
    if (!Hosts().count(host)) {
        d->hostProc = reinterpret_cast<WNDPROC>(GetWindowLong(host, GWL_WNDPROC));
        SetWindowLong(host, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&HostProc));
        Hosts()[host] = d;
    }
    Log("DesignMode(" + NameOf(form->block) + ")");
}

// Lets an object being created in `parent` find the design it belongs to; null when the parent is
// no object or not in design.
DesignForm* DesignOfParent(HWND parent) {
    WindowObject* o = ObjectAt(parent);
    return o ? o->design : nullptr;
}

RECT DesignRect(const WindowObject* object, HWND parent) {
    DesignForm* d = object->design;
    RECT rc = PixelRect(object->block->Layout);
    // The form itself and objects inside sections, frames or panels need no shift; their layout
    // gives the place directly.
    if (!d || object->form || parent != d->form->hwnd) return rc;
    if (IsSection(object->block)) {
        for (const SectionPlace& p : Places(d))
            if (p.section == object) return p.area;
        // Not among the sections yet (being made): below the others.
        POINT origin = ContentOrigin(d);
        // After the loop `y` is the bottom of the last section, or the content's origin when there
        // is none. The new section goes below it, leaving room for its band.
        int y = origin.y;
        for (const SectionPlace& p : Places(d)) y = p.area.bottom;
        int width = SectionWidth(d, object->block);
        return Rc(origin.x, y + kBandHeight, origin.x + width, y + kBandHeight + SectionHeight(d, object->block));
    }
    POINT origin = ContentOrigin(d);
    // An object directly on the form moves inwards by the depth of the rulers.
    OffsetRect(&rc, origin.x, origin.y);
    return rc;
}

void DesignPlaced(WindowObject* object) {
    DesignForm* d = object->design;
    if (!d || d->closing) return;
    if (IsSection(object->block) && GetParent(object->hwnd) == d->form->hwnd) {
        // A change to one section moves those below it, and the bands between them are painted on
        // the form.
        for (const SectionPlace& p : Places(d)) PlaceWindow(p.section, p.area);
        InvalidateRect(d->form->hwnd, nullptr, TRUE);
    }
    // Handles or numbers are separate windows and have to follow whatever has moved.
    if (!d->marks.empty()) UpdateMarks(d);
}

void DesignForget(WindowObject* object) {
    DesignForm* d = object->design;
    if (!d) return;
    // Cut off first, so that later messages of this object no longer reach the design.
    object->design = nullptr;
    if (object == d->form) {
        // Set before any window is destroyed, as that can lead back into UpdateMarks or
        // DesignPlaced.
        d->closing = true;
        if (GetCapture() == object->hwnd) ReleaseCapture();
        DestroyMarks(d);
        HideBand(d);
        // The design is about to be deleted, so the other objects must not keep a pointer to it.
        for (WindowObject* o : State().objects)
            if (o->design == d) o->design = nullptr;
        auto host = Hosts().find(d->host);
        if (host != Hosts().end() && host->second == d) {
            // The old procedure is put back only if HostProc is still the one installed. If
            // something else has hooked in since, overwriting it would cut that off; HostProc then
            // finds no entry and uses DefWindowProc.
            if (IsWindow(d->host) && GetWindowLong(d->host, GWL_WNDPROC) == reinterpret_cast<LONG_PTR>(&HostProc))
                SetWindowLong(d->host, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(d->hostProc));
            Hosts().erase(host);
        }
        State().designForms.erase(d);
        delete d;
        return;
    }
    PrsRunBlock* block = object->block;
    // During a move between containers the block lives on and gets a new window, so its place in
    // the selection is kept.
    if (d->keepSelection || !block) return;
    auto it = std::find(d->selection.begin(), d->selection.end(), block);
    bool selected = it != d->selection.end();
    if (selected) d->selection.erase(it);
    d->numbered.erase(block);
    // Cleared without an event. The selection's marks are only made anew if the object was part of
    // it.
    if (d->current == block) d->current = nullptr;
    if (selected) UpdateMarks(d);
}

// Stands before the object's normal procedure while its form is in design. True means the message
// is finished and `result` is the answer; false lets it run its usual course.
bool DesignWindowProc(WindowObject* object, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    DesignForm* d = object->design;
    *result = 0;
    switch (msg) {
    case WM_PAINT:
        if (object->base == Base::kEdit) {
            // An empty text box shows its name in grey, so that it can be told apart.
            *result = CallBase(object, msg, wParam, lParam);
            // The name is drawn over what the base control has painted, and only while its text is
            // empty.
            if (CallBase(object, WM_GETTEXTLENGTH, 0, 0) == 0 && object->block) {
                HDC dc = GetDC(hwnd);
                RECT rc;
                GetClientRect(hwnd, &rc);
                InflateRect(&rc, -2, 0);
                std::string name = NameOf(object->block);
                HFONT own = FontOf(object);
                HFONT made = own ? 0 : RulerFont(d);
                // The control's own font is borrowed and must not be deleted; the ruler font is
                // made here and is.
                HGDIOBJ old = SelectObject(dc, own ? own : made);
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, kOtherHandleColor);
                DrawText(dc, name.c_str(), -1, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
                SelectObject(dc, old);
                if (made) DeleteObject(made);
                ReleaseDC(hwnd, dc);
            }
            return true;
        }
        // Other controls based on a Windows class paint themselves as at run time.
        if (object->base != Base::kOwn) return false;
        if (object->form || IsSection(object->block)) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (object->form)
                PaintForm(d, dc);
            else
                PaintSection(d, object, dc);
            EndPaint(hwnd, &ps);
            return true;
        }
        {
            // An object that shows no text (a Query, an empty label) shows
            // its name, so that it can be found and picked.
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            PaintOwn(hwnd, object, dc);
            const PrsRunBlock* b = object->block;
            // Neither a caption nor a text in `cell`: PaintOwn has left nothing to recognise the
            // object by.
            bool empty = !(b->Caption && *b->Caption) && object->cell.empty();
            if (empty) {
                RECT rc;
                GetClientRect(hwnd, &rc);
                std::string name = NameOf(b);
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, kOtherHandleColor);
                DrawText(dc, name.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            }
            EndPaint(hwnd, &ps);
        }
        return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // No focus events in design: the run-time's events are not raised.
        if (object->base != Base::kOwn) *result = CallBase(object, msg, wParam, lParam);
        return true;
    case WM_KEYDOWN:
        // Escape leaves the mode with the numbers given so far, which were written at each click.
        if (wParam == VK_ESCAPE && d->tabOrder) EndTabOrder(d, true);
        if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN)
            ArrowKey(d, wParam, GetKeyState(VK_SHIFT) < 0);
        // Keys are swallowed along with the characters below, so nothing can be typed into a
        // control in design.
        return true;
    case WM_KEYUP:
    case WM_CHAR:
        return true;
    default:
        break;
    }
    // Mouse input on any window of the design goes to the object of that window.
    if (!DesignMouse(d, object, -1, hwnd, msg, wParam, lParam)) return false;
    // TRUE tells Windows that the cursor is set, so it does not put the class's cursor back.
    if (msg == WM_SETCURSOR) *result = TRUE;
    return true;
}

}  // namespace ryx::detail
