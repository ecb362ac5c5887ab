// KVGRIDACTION: the properties of a grid on a property-set form turned into
// the grid's definition and style bits, the run-time properties carried out
// on the bound grid window (attributes, widths, the Action property), and the
// column layout of "ColAttr" shown at design time.
#include "kvlib/grid_action.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bound_grid.h"
#include "column.h"
#include "cursor.h"
#include "grid_column_text.h"
#include "grid_layout.h"
#include "host_interface.h"
#include "kv/prs_records.h"
#include "kvlib/hostctl.h"
#include "kvlib/memory.h"
#include "object_reference.h"
#include "win/user.h"

namespace {

// Takes each message about a grid on a property-set form at KVGRIDACTION and turns it into a
// changed grid definition, a stored row mark or an action. The PrsGridExtra record is the shared
// state: callers put row, column and value in it, and results go back into it. The created message
// must come first, since ApplyGridProperties does nothing before it. At run time a CallBack
// property must then bind the grid window, because attributes, widths and actions go through that
// window. At design time a CGridLayout held by the record shows the columns instead.
constexpr uint16_t kMsgSetFont = 48, kMsgNcDestroy = 130, kMsgBuilder = 3850, kMsgCreated = 4096,
                   kMsgPropertyRead = 4099, kMsgPropertyWritten = 4101;
constexpr uint32_t kStyleNoRowMove = 0x20;
constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr int16_t kListBoxDesignWidth = 3000;
constexpr int16_t kNarrowestWidth = 22;
// Each bit says that the matching field of a row header or cell area holds a value, so a field and
// its bit have to be written together. The flags are at offset 62 of a row header but at offset 0
// of a cell area.
constexpr uint32_t kRowFore = 0x10000, kRowBack = 0x20000, kRowFont = 0x40000, kRowBitmap = 0x80000,
                   kRowHeight = 0x100000, kCellKind = 0x200000, kCellCaption = 0x800000;
// Byte offsets into the stored record header. Several 32-bit fields start at offsets that are not
// multiples of four, such as 18 and 22, so they are moved with the Load and Store helpers and not
// through a cast pointer.
constexpr int kHdrRowFore = 18, kHdrRowBack = 22, kHdrRowHeight = 26, kHdrRowFont = 32, kHdrRowBitmap = 34,
              kHdrFlags = 62;
constexpr int kAreaFore = 4, kAreaBack = 8, kAreaFont = 44, kAreaBitmap = 46;
// The named object of a button cell follows its kind in the cell area.
constexpr int kAreaKind = 12, kAreaObject = 20, kAreaCaption = 28, kAreaCaptionMost = 15;
constexpr int16_t kNamedObjectKind = 102;

// A property value outside its table adds no style bits.
uint32_t FromTable(const uint32_t* table, int count, int16_t value) {
    return value >= 0 && value < count ? table[value] : 0;
}
// The tables are indexed by the property's value, and value 0 is not always the one without bits:
// RowHeaders 0 gives 0x00010000 while 1 gives none.
constexpr uint32_t kSelTypeBits[] = {0, 0x1, 0x2, 0x1C};
constexpr uint32_t kGridLinesBits[] = {0, 0x1000, 0x0800, 0x1800};
constexpr uint32_t kRowHeadersBits[] = {0x00010000, 0, 0x0400};
constexpr uint32_t kRowResizeBits[] = {0x00080000, 0, 0x0080};
constexpr uint32_t kColSelBits[] = {0x48, 0x40, 0};

// False for a null or destroyed window or an answer that is not positive; the definition must not
// be used then.
bool GetDef(HWND w, KVGRIDDEF* def) {
    return w && IsWindow(w) && SendMessage(w, KVGRIDMSG_GET, KVGRIDGET_DEFINITION, reinterpret_cast<LPARAM>(def)) > 0;
}
// Writes the whole definition back, so it has to be filled by GetDef first, or settings the caller
// did not mean to touch would be overwritten.
void SetDef(HWND w, KVGRIDDEF* def) {
    SendMessage(w, KVGRIDMSG_SET, KVGRIDSET_DEFINITION, reinterpret_cast<LPARAM>(def));
}

// The definition's cell font comes first and the window's own font stands in when it has none;
// character widths and the default row height are measured with it.
HFONT FontOf(HWND w, const KVGRIDDEF& def) {
    return def.cellFont ? def.cellFont : static_cast<HFONT>(SendMessage(w, WM_GETFONT, 0, 0));
}

bool DesignMode(intptr_t host) {
    return HostGetModeOf(kHostTypeHosted, reinterpret_cast<void*>(host)) == kHostModeDesign;
}

}  // namespace

// ---------------------------------------------------------------- the design-time column layout

void CGridLayout::Apply(HWND window, bool reread) {
    // The flag stops re-entry: writing ColAttr below can come back as a written property, which
    // calls Apply again. Every exit after this point has to clear it.
    if (busy || !window) return;
    busy = 1;
    this->window = window;
    KVGRIDDEF def{};
    if (!Attach(window)) {
        busy = 0;
        return;
    }
    m_attached = 1;
    if (GetDef(window, &def)) {
        bool inCharacters = false;
        std::vector<GridColumnItem> items;
        // Without a reread the columns already held are used, so changes made to them since the
        // last reading are kept.
        if (reread) {
            columnsShown.clear();
            HFONT font = FontOf(window, def);
            items = ReadGridColumnText(record->ColAttr);
            for (GridColumnItem& item : items) {
                Column c;
                c.title = item.header;
                // A negative width counts characters: -10 becomes the pixel width of 10 characters
                // in the grid's font. A column without a width gets 0.
                long width = item.hasWidth ? item.width : 0;
                c.width =
                    width < 0 ? CharsToPixels(static_cast<int16_t>(-width), font, 1) : static_cast<int16_t>(width);
                if (width < 0) inCharacters = true;
                // The item is changed as well, because the items are what is written back to
                // ColAttr as text.
                item.width = c.width;
                columnsShown.push_back(c);
            }
        }
        // Widths given in characters are kept in pixels from now on.
        if (inCharacters && host) {
            std::string text = WriteGridColumnText(items);
            HostSetProperty(reinterpret_cast<void*>(host), kGridPropertyColAttr,
                            reinterpret_cast<intptr_t>(text.c_str()), kHostTypeHosted, true);
        }
        // The grid refers to this layout only while it is being defined; both fields are cleared
        // again below, so it keeps no pointer to an object that may be deleted later.
        def.userData = this;
        def.callback = m_callback;
        ::SendMessage(window, KVGRIDMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def));
        // While the column dialog is open its list says which columns show, in its order.
        std::vector<const Column*> shown;
        if (dialog) {
            for (const Column* c : dialog->ListedItems()) shown.push_back(c);
        } else {
            for (const Column& c : columnsShown) {
                if (!c.hidden) shown.push_back(&c);
            }
        }
        for (const Column* c : shown) {
            KVGRIDCOLUMN column = KvGridColumnInitial();
            column.title = const_cast<char*>(c->title.c_str());
            // Widths from 1 to 21 are passed as 0, while 22 and more go through as they are.
            column.width = (c->width >= 1 && c->width < kNarrowestWidth) ? 0 : c->width;
            ::SendMessage(window, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
        }
        ::SendMessage(window, KVGRIDMSG_ENDDEFINE, 0, 0);
        // The window is tested again because the messages just sent may have ended it.
        if (::IsWindow(window) && GetDef(window, &def)) {
            def.userData = nullptr;
            def.callback = nullptr;
            SetDef(window, &def);
        }
    }
    m_attached = 0;
    Detach();
    busy = 0;
}

// ---------------------------------------------------------------- applying the properties

namespace {

// Gives null when nothing is bound or the object does not carry the bound grid's tag; callers take
// null as "no bound grid".
CBoundGridWnd* BoundWindow(PrsGridExtra* r) {
    auto* w = static_cast<CBoundGridWnd*>(r->window);
    return w && w->tag == kBoundGridTag ? w : nullptr;
}

// Builds the style anew from the record and writes it with the sizes, fonts and colours into the
// grid's definition. `first` also sets the direction for the selection colours and the header
// font: grid to record when it is set, record to grid otherwise.
void ApplyGridProperties(PrsGridExtra* r, HWND window, bool first, bool design) {
    KVGRIDDEF def{};
    if (!r->created || !GetDef(window, &def)) return;
    // Starts from the record's style word, not from the grid's present style, so bits of an
    // earlier property value drop out. SelType 2, RowResize 1, RowHeaders 1, GridLines 1 and
    // ColSel 2 add 0x20 | 0x2 | 0x1000 = 0x1022.
    uint32_t style = r->styleWord | kStyleNoRowMove | FromTable(kSelTypeBits, 4, r->SelType) |
                     FromTable(kRowResizeBits, 3, r->RowResize) | FromTable(kRowHeadersBits, 3, r->RowHeaders) |
                     FromTable(kGridLinesBits, 4, r->GridLines) | FromTable(kColSelBits, 3, r->ColSel);
    if (r->ColHeaders)
        style &= ~KVGS_NOCOLHEADERS;
    else
        style |= KVGS_NOCOLHEADERS;
    // Only ever adds the bit, as MaxAlign does below. Taking it away happens in the record's style
    // word, when KVGRIDACTION handles the written property.
    if (!r->ColResize) style |= KVGS_NOCOLRESIZE;
    if (r->ListBoxMode) {
        style |= KVGS_LISTBOX;
        def.headerBackColor = kWhite;
    } else {
        style &= ~KVGS_LISTBOX;
    }
    if (r->MaxAlign) style |= KVGS_FULLPAGE;
    // Three bits of the access mode go to bits 13 to 15: mode 2 becomes 0x4000.
    style |= static_cast<uint32_t>(r->AccessMode & 7) << 13;
    def.style = style;
    def.fixedRows = r->FixedRows;
    def.fixedCols = r->FixedCols;
    def.formatsOn = r->MaskEnable ? 1 : 0;
    // A negative height leaves the grid's own header height in place.
    if (r->ColHdrHeight >= 0) def.colHeaderHeight = r->ColHdrHeight;
    // Later on at run time these three are left alone, because SetAttribute may have changed them
    // on the grid and the record's values would undo that. They are set before the font is looked
    // up, since the row height depends on it.
    if (first || design) {
        def.cellFont = static_cast<HFONT>(r->hFont);
        def.cellBackColor = r->backColor;
        def.cellTextColor = r->foreColor;
    }
    HFONT font = FontOf(window, def);
    // A row height of 0 or less means automatic: a font 16 pixels high gives rows of 21.
    def.rowHeight = r->RowHeight > 0 ? r->RowHeight : static_cast<int16_t>(FontHeight(font) + 5);
    // A negative width is a number of characters, as with the columns.
    def.rowHeaderWidth =
        r->RowHdrWidth < 0 ? CharsToPixels(static_cast<int16_t>(-r->RowHdrWidth), font, 1) : r->RowHdrWidth;
    if (first) {
        r->SelBackColor = static_cast<int32_t>(def.selBackColor);
        r->SelForeColor = static_cast<int32_t>(def.selTextColor);
        r->HdrFont = def.headerFont;
        r->HdrFrColor = static_cast<int32_t>(def.headerTextColor);
    } else {
        def.selBackColor = static_cast<COLORREF>(r->SelBackColor);
        def.selTextColor = static_cast<COLORREF>(r->SelForeColor);
        def.headerFont = static_cast<HFONT>(r->HdrFont);
        def.headerTextColor = static_cast<COLORREF>(r->HdrFrColor);
    }
    // A list box at design time is shown with one wide column. The definition travels with the
    // define message here, so SetDef is not needed.
    if (r->ListBoxMode && design && first) {
        def.style &= ~KVGS_COLCOUNTGIVEN;
        SendMessage(window, KVGRIDMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def));
        KVGRIDCOLUMN column = KvGridColumnInitial();
        column.width = kListBoxDesignWidth;
        SendMessage(window, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
        SendMessage(window, KVGRIDMSG_ENDDEFINE, 0, 0);
        return;
    }
    SetDef(window, &def);
}

// Some bits mean "no": ColHeaders 0 gives KVGS_NOCOLHEADERS and 1 gives nothing, while ListBoxMode
// works the other way round.
uint32_t StyleBitOf(int16_t property, int16_t value) {
    switch (property) {
    case kGridPropertyColHeaders:
        return value ? 0 : KVGS_NOCOLHEADERS;
    case kGridPropertyColResize:
        return value ? 0 : KVGS_NOCOLRESIZE;
    case kGridPropertyRowSel:
        return value ? 0 : KVGS_NOROWSEL;
    case kGridPropertyBlockSel:
        return value ? 0 : KVGS_NOBLOCKSEL;
    case kGridPropertyShowCurRow:
        return value ? KVGS_CURROWMARKER : 0;
    case kGridPropertyListBoxMode:
        return value ? KVGS_LISTBOX : 0;
    case kGridPropertyMaxAlign:
        return value ? KVGS_FULLPAGE : 0;
    default:
        return 0;
    }
}

// Joining the bits for off and on finds the property's bit whichever way round it works, so the
// old state can be cleared before the new one is set.
uint32_t StyleMaskOf(int16_t property) { return StyleBitOf(property, 0) | StyleBitOf(property, 1); }

// Covers the same properties as StyleBitOf; a new one has to be added to both and to the style
// cases of KVGRIDACTION.
int16_t ValueOf(const PrsGridExtra* r, int16_t property) {
    switch (property) {
    case kGridPropertyColHeaders:
        return r->ColHeaders;
    case kGridPropertyColResize:
        return r->ColResize;
    case kGridPropertyRowSel:
        return r->RowSel;
    case kGridPropertyBlockSel:
        return r->BlockSel;
    case kGridPropertyShowCurRow:
        return r->ShowCurRow;
    case kGridPropertyListBoxMode:
        return r->ListBoxMode;
    case kGridPropertyMaxAlign:
        return r->MaxAlign;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- run-time attributes

void SetAttribute(PrsGridExtra* r, CBoundGridWnd* w, HWND window, KVGRIDDEF& def, int16_t property, intptr_t value) {
    // Row and Col choose the target: both 0 is the whole grid, a row alone its header record, row
    // and column a cell, and a column alone the column's definition.
    const int32_t row = r->Row;
    // A height belongs to a whole row, so the column is dropped: Row 5 with Col 3 sets row 5, and
    // Row 0 sets the default height of the grid.
    const int16_t col = property == kGridPropertyRowHeight ? 0 : r->Col;
    // Heights, fonts and bitmaps come as 16-bit words from the record; colours and item data use
    // the full `value`.
    const int16_t word = r->ColumnValue;
    if (row == 0 && col == 0) {
        switch (property) {
        case kGridPropertyBackColor:
            def.cellBackColor = static_cast<COLORREF>(value);
            break;
        case kGridPropertyForeColor:
            def.cellTextColor = static_cast<COLORREF>(value);
            break;
        case kGridPropertyRowHeight:
            def.rowHeight = word;
            break;
        case kGridPropertyhFont:
            def.cellFont = static_cast<HFONT>(word);
            break;
        case kGridPropertyItemData:
            def.reserved0 = static_cast<uint32_t>(value);
            break;
        // Other attributes, the bitmap among them, have no grid-wide form and change nothing.
        default:
            return;
        }
        SetDef(window, &def);
        InvalidateRect(window, nullptr, TRUE);
        return;
    }
    // Item data of rows and cells is kept in the window's map and not in the stored marks; a whole
    // row is filed under column 0.
    if (row != 0 && property == kGridPropertyItemData) {
        w->itemData[{row, col}] = static_cast<int32_t>(value);
        return;
    }
    if (row != 0) {
        if (col == 0) {
            uint8_t header[kRecordHeaderSize];
            // The header is read, changed and written back as a whole, so marks set earlier
            // survive. If it cannot be read nothing is changed.
            if (!w->RowMarkIO(row, header, false, 0, false)) return;
            uint32_t flags = LoadU32(header + kHdrFlags);
            switch (property) {
            case kGridPropertyBackColor:
                StoreU32(header + kHdrRowBack, static_cast<uint32_t>(value)), flags |= kRowBack;
                break;
            case kGridPropertyForeColor:
                StoreU32(header + kHdrRowFore, static_cast<uint32_t>(value)), flags |= kRowFore;
                break;
            case kGridPropertyhFont:
                StoreU16(header + kHdrRowFont, static_cast<uint16_t>(word)), flags |= kRowFont;
                break;
            case kGridPropertyBitmapHandle:
                StoreU16(header + kHdrRowBitmap, static_cast<uint16_t>(word)), flags |= kRowBitmap;
                break;
            // The height goes both into the stored header and to the window, so the row changes
            // its size now as well.
            case kGridPropertyRowHeight: {
                StoreI16(header + kHdrRowHeight, word), flags |= kRowHeight;
                KVGRIDROW rowRecord{};
                rowRecord.row = row;
                rowRecord.height = word;
                SendMessage(window, KVGRIDMSG_SET, KVGRIDSET_ROWHEIGHT, reinterpret_cast<LPARAM>(&rowRecord));
                break;
            }
            // Returns before the write, so an attribute that rows do not have leaves the record
            // untouched.
            default:
                return;
            }
            StoreU32(header + kHdrFlags, flags);
            w->RowMarkIO(row, header, true, 0, true);
            return;
        }
        uint8_t area[kColumnAreaSize];
        if (!w->RowMarkIO(row, area, false, col, false)) return;
        // In a cell area the flags come first, unlike in the row header, but the bits for colours,
        // font and bitmap are the same.
        uint32_t flags = LoadU32(area);
        switch (property) {
        case kGridPropertyBackColor:
            StoreU32(area + kAreaBack, static_cast<uint32_t>(value)), flags |= kRowBack;
            break;
        case kGridPropertyForeColor:
            StoreU32(area + kAreaFore, static_cast<uint32_t>(value)), flags |= kRowFore;
            break;
        case kGridPropertyhFont:
            StoreI16(area + kAreaFont, word), flags |= kRowFont;
            break;
        case kGridPropertyBitmapHandle:
            StoreU16(area + kAreaBitmap, static_cast<uint16_t>(word)), flags |= kRowBitmap;
            break;
        default:
            return;
        }
        StoreU32(area, flags);
        w->RowMarkIO(row, area, true, col, true);
        return;
    }
    KVGRIDCOLUMN column = KvGridColumnInitial();
    // The number tells the grid which column to read, so it is set before the request; the record
    // filled by the answer is then changed and sent back.
    column.number = col;
    if (SendMessage(window, KVGRIDMSG_GET, KVGRIDGET_COLUMN, reinterpret_cast<LPARAM>(&column)) <= 0) return;
    switch (property) {
    case kGridPropertyBackColor:
        column.backColor = static_cast<COLORREF>(value);
        break;
    case kGridPropertyForeColor:
        column.textColor = static_cast<COLORREF>(value);
        break;
    case kGridPropertyhFont:
        column.font = static_cast<HFONT>(word);
        break;
    // A new bitmap also resets the column's alignment and flags to 0.
    case kGridPropertyBitmapHandle:
        column.bitmap = static_cast<HBITMAP>(word);
        column.alignment = 0;
        column.flags = 0;
        break;
    case kGridPropertyItemData:
        column.reserved0 = static_cast<uint32_t>(value);
        break;
    default:
        return;
    }
    SendMessage(window, KVGRIDMSG_SET, KVGRIDSET_COLUMN, reinterpret_cast<LPARAM>(&column));
}

// The item data at the record's Row and Col: of the grid, of a row or cell,
// or of a column.
int32_t GetItemData(PrsGridExtra* r, CBoundGridWnd* w, HWND window, const KVGRIDDEF& def) {
    // Looks in the same three places SetAttribute writes to. A row or cell without an entry gives
    // 0, and `find` is used so that reading adds no entry to the map.
    const int32_t row = r->Row;
    const int16_t col = r->Col;
    if (row == 0 && col == 0) return static_cast<int32_t>(def.reserved0);
    if (row != 0) {
        auto it = w->itemData.find({row, col});
        return it == w->itemData.end() ? 0 : it->second;
    }
    KVGRIDCOLUMN column = KvGridColumnInitial();
    column.number = col;
    if (SendMessage(window, KVGRIDMSG_GET, KVGRIDGET_COLUMN, reinterpret_cast<LPARAM>(&column)) <= 0) return 0;
    return static_cast<int32_t>(column.reserved0);
}

// The cell kinds of the VisualObject values: 4 and 5 change places.
int16_t VisualObjectKind(int16_t value) {
    switch (value) {
    case 1:
    case 2:
    case 3:
        return value;
    case 4:
        return 5;
    case 5:
        return 4;
    default:
        return 0;
    }
}

// The button attribute of the current column or cell (VisualObject).
void SetVisualObject(PrsGridExtra* r, intptr_t host, CBoundGridWnd* w, HWND window) {
    int16_t kind = VisualObjectKind(r->ColumnValue);
    const char* mask = r->InputMask ? r->InputMask : "";
    CRtObject* named = nullptr;
    // A non-empty input mask is first taken as the name of an object. If that name cannot be
    // resolved, or there is no application to ask, the kind falls to 0.
    if (*mask) {
        named = w->application ? ObjRefResolveName(*w->application, mask, kNamedObjectKind) : nullptr;
        if (!named) kind = 0;
    }
    auto* block = reinterpret_cast<PrsRunBlock*>(host);
    std::string caption = block && block->Caption ? block->Caption : "";
    const int32_t row = r->Row;
    const int16_t col = r->Col;
    // Row 0 changes the column's definition; any other row changes the stored area of one cell.
    if (row == 0) {
        if (col <= 0) return;
        KVGRIDCOLUMN column = KvGridColumnInitial();
        column.number = col;
        if (SendMessage(window, KVGRIDMSG_GET, KVGRIDGET_COLUMN, reinterpret_cast<LPARAM>(&column)) <= 0) return;
        column.cellKind = kind;
        // Which field is used depends on the kind: 1 and 2 pass the mask's text, 4 and 5 the
        // handle of the named object.
        if (kind == 1 || kind == 2) column.text2 = const_cast<char*>(mask);
        if ((kind == 4 || kind == 5) && named) column.reserved0 = static_cast<uint32_t>(named->handle);
        // The caption holds the two check values: "Yes,No" stores "Yes" and "No", and without a
        // comma the second one is empty.
        if ((kind == 2 || kind == 3) && !caption.empty()) {
            if (CColumn* port = w->PortOf(col)) {
                size_t comma = caption.find(',');
                TextBufSet(&port->checkValues[0], caption.substr(0, comma).c_str());
                TextBufSet(&port->checkValues[1], comma == std::string::npos ? "" : caption.substr(comma + 1).c_str());
            }
        }
        SendMessage(window, KVGRIDMSG_SET, KVGRIDSET_COLUMN, reinterpret_cast<LPARAM>(&column));
        InvalidateRect(window, nullptr, TRUE);
        return;
    }
    if (col <= 0) return;
    uint8_t area[kColumnAreaSize];
    if (!w->RowMarkIO(row, area, false, col, false)) return;
    StoreI16(area + kAreaKind, kind);
    w->itemData[{row, col}] = r->ItemData;
    StoreU32(area + kAreaObject, named ? static_cast<uint32_t>(named->handle) : 0);
    // All 16 bytes are cleared and at most 15 copied, so the caption stays terminated: one of 20
    // characters keeps its first 15.
    std::memset(area + kAreaCaption, 0, kAreaCaptionMost + 1);
    std::memcpy(area + kAreaCaption, caption.c_str(), std::min<size_t>(caption.size(), kAreaCaptionMost));
    // Both bits are set even for kind 0 or an empty caption, so the cell's record states these as
    // its own values.
    StoreU32(area, LoadU32(area) | kCellKind | kCellCaption);
    w->RowMarkIO(row, area, true, col, true);
}

// ---------------------------------------------------------------- the Action property

int32_t RunAction(PrsGridExtra* r, intptr_t host, CBoundGridWnd* w, HWND window, int16_t code) {
    // Carries out one action code with the record's Row and Col as input. Row and Col are written
    // back only at the end, so the early exits with -1 leave the caller's position as it was.
    if (!w->dataStream || !w->control) return 0;
    int32_t row = r->Row;
    int32_t col = r->Col;
    // A zero row or column is filled from the current cell, each on its own: Row 0 with Col 3
    // means column 3 of the current row. The outcome must still be a row above 0 and an existing
    // column.
    auto needsCell = [&] {
        if (row == 0 || col == 0) {
            w->GetCurrentCell();
            if (row == 0) row = w->hitRow;
            if (col == 0) col = w->hitColumn;
        }
        return row > 0 && col >= 1 && col <= w->control->GetGridColumnCount();
    };
    int32_t result = 0;
    std::string text;
    bool textRead = false;
    switch (code) {
    case 1: {
        KVGRIDVISIBLE v{};
        SendMessage(window, KVGRIDMSG_GET, KVGRIDGET_VISIBLEALT, reinterpret_cast<LPARAM>(&v));
        row = v.firstRow, col = v.firstCol;
        r->Row2 = v.lastRow, r->Col2 = static_cast<int16_t>(v.lastCol);
        break;
    }
    case 2: {
        if (!needsCell()) return -1;
        KVGRIDINFO i{};
        i.row1 = row, i.col1 = col;
        SendMessage(window, KVGRIDMSG_SET, KVGRIDSET_SCROLLPOS, reinterpret_cast<LPARAM>(&i));
        break;
    }
    case 3: {
        if (!needsCell()) return -1;
        KVGRIDCELL c{};
        c.row = row, c.col = col;
        result = SendMessage(window, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&c)) > 0 ? 0 : -1;
        break;
    }
    case 4:
        w->GetCurrentCell();
        row = w->hitRow, col = w->hitColumn;
        break;
    case 5:
        // Starts a walk over the marked ranges: it resets the position, decides whether the
        // window's own marks or the grid's selection are used, and returns their number. Code 6
        // relies on both settings, so 5 has to run before it.
        w->actionNextRow = 0;
        w->actionOwnRanges = w->markedRows > 0;
        result = w->actionOwnRanges ? w->markRuns
                                    : static_cast<int32_t>(SendMessage(window, KVGRIDMSG_GET, KVGRIDGET_SELCOUNT, 0));
        break;
    case 6: {
        int32_t firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0;
        if (w->GetMarkedRange(&firstRow, &lastRow, &firstCol, &lastCol, &w->actionNextRow, w->actionOwnRanges) < 0)
            return -1;
        // No first column means whole rows, so the range is widened to all columns of the grid.
        if (firstCol <= 0) firstCol = 1, lastCol = w->control->GetGridColumnCount();
        row = firstRow, col = firstCol;
        r->Row2 = lastRow, r->Col2 = static_cast<int16_t>(lastCol);
        break;
    }
    case 7: {
        if (!needsCell()) return -1;
        KVGRIDINFO i{};
        i.row1 = row, i.col1 = col;
        SendMessage(window, KVGRIDMSG_SCROLLTO, 0, reinterpret_cast<LPARAM>(&i));
        break;
    }
    case 8:
    case 9:
        if (!needsCell()) return -1;
        // Code 9 moves the cursor to the row in each case; code 8 leaves it alone when the row is
        // the edited or the new one.
        if (code == 9 || (row != w->editedRow && row != w->newRow)) {
            if (w->PositionCursor(row, false) < 0) return -1;
        }
        // For the edited or new row, code 9 reads the value from the bound column itself; the
        // other cases ask for the cell's text.
        if (code == 9 && (row == w->editedRow || row == w->newRow)) {
            CColumn* port = w->PortOf(col);
            const char* v = port ? port->GetValue(false) : nullptr;
            text = v ? v : "";
        } else {
            w->GetCellText(row, col, &text);
        }
        textRead = true;
        break;
    case 10: {
        if (!needsCell()) return -1;
        intptr_t value = 0;
        HostGetProperty(reinterpret_cast<void*>(host), kGridPropertyStrVal, &value, kHostTypeHosted, false);
        // Copied before the block is freed below; a null value counts as empty text.
        std::string written = value ? reinterpret_cast<const char*>(value) : "";
        if (value) {
            void* block = reinterpret_cast<void*>(value);
            KVFREEMEMORY(&block, 0);
        }
        result = w->SetCellText(row, col, written.c_str(), true) < 0 ? -1 : 0;
        break;
    }
    case 11:
    case 12: {
        KVGRIDINFO i{};
        // The corners are taken from the record as they stand, without the current cell filling in
        // for zeros. The two codes differ only in the character passed along.
        i.row1 = r->Row, i.col1 = r->Col, i.row2 = r->Row2, i.col2 = r->Col2;
        i.value2 = code == 11 ? ')' : '*';
        SendMessage(window, KVGRIDMSG_SET, KVGRIDSET_SELECT, reinterpret_cast<LPARAM>(&i));
        break;
    }
    case 13:
        result = w->SortBySelectedColumns() < 0 ? -1 : 0;
        break;
    default:
        return 0;
    }
    r->Row = row;
    r->Col = static_cast<int16_t>(col);
    // The text goes back through the StrVal property. The flag is needed because an empty cell is
    // a valid reading and has to be handed over too.
    if (textRead) {
        HostSetProperty(reinterpret_cast<void*>(host), kGridPropertyStrVal, reinterpret_cast<intptr_t>(text.c_str()),
                        kHostTypeHosted, false);
    }
    return result;
}

// Gives 1 when there is no bound grid or definition, or when the property is not one handled here.
// A handled property gives 0 even if its target was missing; an action's own result goes into
// LongVal.
int32_t RunTimeProperty(PrsGridExtra* r, intptr_t host, HWND window, int16_t property, intptr_t value) {
    CBoundGridWnd* w = BoundWindow(r);
    KVGRIDDEF def{};
    if (!w || !GetDef(window, &def)) return 1;
    switch (property) {
    case kGridPropertyBackColor:
    case kGridPropertyForeColor:
    case kGridPropertyRowHeight:
    case kGridPropertyhFont:
    case kGridPropertyBitmapHandle:
    case kGridPropertyItemData:
        SetAttribute(r, w, window, def, property, value);
        return 0;
    case kGridPropertyColWidth:
    case kGridPropertyInputMask: {
        CSqlCursor* s = w->Stream();
        // The column must exist in the cursor; column 0 has no width or mask to set.
        if (!s || r->Col < 1 || r->Col > s->GetColumnCount()) return 0;
        KVGRIDCOLUMN column = KvGridColumnInitial();
        column.number = r->Col;
        if (SendMessage(window, KVGRIDMSG_GET, KVGRIDGET_COLUMN, reinterpret_cast<LPARAM>(&column)) <= 0) return 0;
        if (property == kGridPropertyColWidth) {
            int16_t width = r->ColumnValue;
            column.width = width < 0 ? CharsToPixels(static_cast<int16_t>(-width), FontOf(window, def), 1) : width;
        } else {
            column.text2 = reinterpret_cast<char*>(value);
        }
        SendMessage(window, KVGRIDMSG_SET, KVGRIDSET_COLUMN, reinterpret_cast<LPARAM>(&column));
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case kGridPropertyAction:
        // Set to failure first, so an exception during the action, which ends in the catch of
        // KVGRIDACTION, leaves -1 and not an old result.
        r->LongVal = -1;
        // Only the low byte selects the action: 0x0105 runs action 5.
        r->LongVal = RunAction(r, host, w, window, static_cast<int16_t>(r->ColumnValue & 0xFF));
        return 0;
    case kGridPropertyVisualObject:
        SetVisualObject(r, host, w, window);
        return 0;
    case kGridPropertyBoundColumn:
        // The number is translated in place: the caller's column number is replaced by the
        // cursor's.
        r->BoundColumn = w->GetCursorColumnNo(r->BoundColumn);
        return 0;
    case kGridPropertyBackColorMode:
        w->shading = r->BackColorMode;
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case kGridPropertySortA:
    case kGridPropertySortB:
        w->allowSort = r->ColumnValue ? 1 : 0;
        return 0;
    default:
        return 1;
    }
}

}  // namespace

// Dispatches on the message and, for a written property, treats design time and run time apart.
// The whole body is inside a try block, so no exception leaves this exported function; one that is
// caught gives 0.
KV_EXPORT int32_t KVGRIDACTION(void* recordIn, intptr_t host, HWND window, uint16_t message, int16_t property,
                               intptr_t value, int16_t) try {
    auto* r = static_cast<PrsGridExtra*>(recordIn);
    if (!r) return 0;
    const bool design = DesignMode(host);
    // Controls with a list flag share this entry but get no column layout or column dialog.
    const bool gridClass = r->listFlag == 0;
    switch (message) {
    case kMsgSetFont: {
        KVGRIDDEF def{};
        if (GetDef(window, &def)) {
            def.cellFont = static_cast<HFONT>(r->hFont);
            SetDef(window, &def);
        }
        return 0;
    }
    case kMsgCreated:
        if (CBoundGridWnd* w = BoundWindow(r)) w->allowSort = r->Sort ? 1 : 0;
        // Must be set before the properties are applied, since ApplyGridProperties returns at once
        // while it is 0.
        r->created = 1;
        // ApplyGridProperties takes the current-row marker from the style word alone, so the bit
        // has to be right before it is called.
        if (r->ShowCurRow)
            r->styleWord |= KVGS_CURROWMARKER;
        else
            r->styleWord &= ~KVGS_CURROWMARKER;
        ApplyGridProperties(r, window, true, design);
        if (design && gridClass) {
            // The record holds the layout as a plain pointer and owns it; the destroy message
            // deletes it and clears the pointer.
            auto* layout = new CGridLayout(r, host);
            r->layout = layout;
            layout->Apply(window, true);
        }
        return 0;
    case kMsgNcDestroy:
        if (design && gridClass && r->layout) {
            delete static_cast<CGridLayout*>(r->layout);
            r->layout = nullptr;
        }
        return 0;
    case kMsgBuilder:
        if (design && gridClass && r->layout) {
            // The parent window's handle is in the low 16 bits of the value.
            auto parent = static_cast<HWND>(static_cast<uintptr_t>(value) & 0xFFFF);
            static_cast<CGridLayout*>(r->layout)->RunColumnDialog(window, parent);
        }
        return 0;
    case kMsgPropertyRead: {
        KVGRIDDEF def{};
        CBoundGridWnd* w = BoundWindow(r);
        // Only item data is answered here; `value` is then the address of the 32-bit result.
        if (property == kGridPropertyItemData && value && w && GetDef(window, &def)) {
            *reinterpret_cast<int32_t*>(value) = GetItemData(r, w, window, def);
        }
        return 0;
    }
    case kMsgPropertyWritten:
        break;
    default:
        return 0;
    }
    // A property was set.
    if (design && gridClass) {
        ApplyGridProperties(r, window, true, design);
        // The column text changes the layout and not the style, so the columns are read again and
        // the switch below is skipped.
        if (property == kGridPropertyColAttr) {
            if (auto* layout = static_cast<CGridLayout*>(r->layout)) layout->Apply(window, true);
            return 1;
        }
    }
    int32_t answer = 0;
    bool applied = false;
    switch (property) {
    case kGridPropertyColHeaders:
    case kGridPropertyColResize:
    case kGridPropertyRowSel:
    case kGridPropertyBlockSel:
    case kGridPropertyShowCurRow:
    case kGridPropertyListBoxMode:
    case kGridPropertyMaxAlign:
        // The old bit is cleared and the new one set: ColHeaders going from 1 to 0 turns
        // KVGS_NOCOLHEADERS on. It is kept in the record so later calls of ApplyGridProperties
        // start from it.
        r->styleWord = (r->styleWord & ~StyleMaskOf(property)) | StyleBitOf(property, ValueOf(r, property));
        ApplyGridProperties(r, window, false, design);
        applied = true;
        break;
    case kGridPropertyFixedRows:
    case kGridPropertyFixedCols:
    case kGridPropertyRowHdrWidth:
    case kGridPropertyColHdrHeight:
    case kGridPropertyHdrFont:
    case kGridPropertyHdrFrColor:
    case kGridPropertySelBackColor:
    case kGridPropertySelForeColor:
    case kGridPropertyGridLines:
    case kGridPropertyRowHeaders:
    case kGridPropertyRowResize:
    case kGridPropertySelType:
    case kGridPropertyAccessMode:
    case kGridPropertyColSel:
    case kGridPropertyMaskEnable:
        // These have no bit in the style word; ApplyGridProperties works them out from the record
        // each time.
        ApplyGridProperties(r, window, false, design);
        applied = true;
        break;
    case kGridPropertyBackColor:
    case kGridPropertyForeColor:
        // At run time a colour is an attribute of a grid, row, column or cell, so it is left to
        // RunTimeProperty.
        if (design) ApplyGridProperties(r, window, false, design), applied = true;
        break;
    default:
        answer = 1;
        break;
    }
    if (design) return applied ? 0 : answer;
    if (property == kGridPropertyCallBack) {
        // CallBack is taken as the address of a bound grid only when Row2 and Col2 hold the agreed
        // tag and marker; otherwise the binding is dropped. BoundWindow then tests the object's
        // own tag before it is used.
        bool named = r->CallBack && r->Row2 == kBoundGridTag && r->Col2 == kBoundGridColMarker;
        r->window = named ? reinterpret_cast<void*>(r->CallBack) : nullptr;
        if (CBoundGridWnd* w = BoundWindow(r)) {
            w->shading = r->BackColorMode;
            w->allowSort = r->Sort ? 1 : 0;
            auto* block = reinterpret_cast<PrsRunBlock*>(host);
            // The type-ahead setting comes from the run block for a grid, or 0 without one, and
            // from the record's AutoExpand for a list control.
            w->typeAhead = gridClass ? (block ? block->DisplayWhen : 0) : r->AutoExpand;
            w->columnText = r->ColAttr;
        }
        return 0;
    }
    // Without a bound window the properties handled above have still taken effect; the rest report
    // 1.
    if (!BoundWindow(r)) return answer;
    return RunTimeProperty(r, host, window, property, value);
} catch (...) {
    return 0;
}
