// KVCOMBOACTION: the properties of a combo on a property-set form copied into
// its bound combo window, and the combo's text read back as its Text property.
#include "kvlib/combo_action.h"

#include "bound_combo.h"
#include "host_interface.h"
#include "kv/prs_records.h"
#include "kvlib/hostctl.h"
#include "win/user.h"

namespace {

constexpr uint16_t kMsgCreated = 4096, kMsgPropertyRead = 4099, kMsgPropertyWritten = 4101;
constexpr uint32_t kStyleNoHorzLines = 0x0800, kStyleNoVertLines = 0x1000, kStyleNoRowHeaders = 0x0400,
                   kStyleNoColHeaders = 0x0200;
constexpr int kTextMost = 256;

// The tag can only be read through the pointer, so r->window must be null or point to a live
// object. A different tag gives null, which callers treat as no window attached.
CBoundComboWnd* BoundWindow(PrsGridExtra* r) {
    auto* w = static_cast<CBoundComboWnd*>(r->window);
    return w && w->tag == kBoundComboTag ? w : nullptr;
}

// Only fields of the window object change here and no message goes to the combo. The control's
// DefineCombo reads these fields when it builds the combo's next definition.
void CopySetting(const PrsGridExtra* r, CBoundComboWnd* w, int16_t property) {
    switch (property) {
    case kComboPropertyRowHeight:
        w->rowHeight = r->RowHeight;
        break;
    case kComboPropertyGridLines:
        // Both bits are cleared first, so a change of GridLines from 3 to 1 leaves just the
        // vertical-lines bit set. A value outside 1 to 3 leaves both clear.
        w->style &= ~(kStyleNoHorzLines | kStyleNoVertLines);
        if (r->GridLines == 1) w->style |= kStyleNoVertLines;
        if (r->GridLines == 2) w->style |= kStyleNoHorzLines;
        if (r->GridLines == 3) w->style |= kStyleNoHorzLines | kStyleNoVertLines;
        break;
    case kComboPropertyRowHeaders:
        // The number is kept beside the style bit because DefineCombo also tells 0, which adds row
        // numbers, from the other values.
        w->rowHeaders = r->RowHeaders;
        if (r->RowHeaders == 2)
            w->style |= kStyleNoRowHeaders;
        else
            w->style &= ~kStyleNoRowHeaders;
        break;
    case kComboPropertyColHeaders:
        if (r->ColHeaders)
            w->style &= ~kStyleNoColHeaders;
        else
            w->style |= kStyleNoColHeaders;
        break;
    case kComboPropertyDisplayRows:
        w->displayRows = r->DisplayRows;
        break;
    case kComboPropertySort:
        w->sort = r->Sort;
        break;
    case kComboPropertyDropStyle:
        w->dropStyle = r->DropStyle;
        break;
    case kComboPropertyAutoExpand:
        w->autoExpand = r->AutoExpand;
        break;
    default:
        break;
    }
}

// This list is both what is copied when a window is attached and the filter for later property
// writes. A case added to CopySetting has no effect until its property is listed here too.
constexpr int16_t kSettings[] = {kComboPropertyRowHeight,  kComboPropertyGridLines,   kComboPropertyRowHeaders,
                                 kComboPropertyColHeaders, kComboPropertyDisplayRows, kComboPropertySort,
                                 kComboPropertyDropStyle,  kComboPropertyAutoExpand};

}  // namespace

// Returns 1 for a written property that is not in kSettings or that comes while no window is
// attached, and 0 otherwise. Exceptions end here and also give 0.
KV_EXPORT int32_t KVCOMBOACTION(void* recordIn, intptr_t host, HWND window, uint16_t message, int16_t property,
                                intptr_t, int16_t) try {
    auto* r = static_cast<PrsGridExtra*>(recordIn);
    if (!r) return 0;
    switch (message) {
    case kMsgCreated:
        r->created = 1;
        return 0;
    case kMsgPropertyRead:
        if (property == kComboPropertyText && window && host) {
            char text[kTextMost + 1] = "";
            GetWindowText(window, text, sizeof text);
            HostSetProperty(reinterpret_cast<void*>(host), kComboPropertyText, reinterpret_cast<intptr_t>(text),
                            kHostTypeHosted, false);
        }
        return 0;
    case kMsgPropertyWritten:
        break;
    default:
        return 0;
    }
    if (property == kComboPropertyCallBack) {
        // CallBack is taken as a pointer only while Row2 holds the tag, so Row2 has to be written
        // first. Writing 0 to CallBack detaches the window object.
        r->window = r->CallBack && r->Row2 == kBoundComboTag ? reinterpret_cast<void*>(r->CallBack) : nullptr;
        if (CBoundComboWnd* w = BoundWindow(r)) {
            // Settings written before the window was attached reached no window object, so the
            // whole set is copied now.
            for (int16_t p : kSettings) CopySetting(r, w, p);
            w->backColor = r->backColor;
            w->foreColor = r->foreColor;
        }
        return 0;
    }
    CBoundComboWnd* w = BoundWindow(r);
    if (!w) return 1;
    for (int16_t p : kSettings) {
        if (p == property) {
            CopySetting(r, w, property);
            return 0;
        }
    }
    return 1;
} catch (...) {
    return 0;
}
