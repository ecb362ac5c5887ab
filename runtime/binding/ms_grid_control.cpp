// Visual Basic's grid bound to a data stream: the column headers, each fetched
// row as a row of cells, the column widths of the widest values, the
// alignments after the last row, and the rows taken out again on a new open
// and when the grid is unbound.
#include "ms_grid_control.h"

#include <cstdio>
#include <ostream>
#include <string>

#include "column.h"
#include "control_classes.h"
#include "cursor.h"
#include "host_interface.h"
#include "signals.h"
#include "vbhost/vbhost.h"

namespace {

constexpr char kMsGridTitle[] = "\n **************** MICROSOFT GRID VISUAL CONTROL -- ";
constexpr int16_t kErrNoGridControl = -10925;  // "MSgrid has no corresponding VBhctl"
constexpr uint16_t kColumnCapacity = 255;
constexpr int32_t kBlankRows = 9;
constexpr int16_t kIndexTypeShort = 2;
// A fetch code from -13899 to -13800 lets the fill loop in Notify go on to the next row; other
// negative codes end it.
constexpr int16_t kTruncatedFirst = -13899, kTruncatedLast = -13800;
constexpr int16_t kFixedCentred = 2, kFixedLeft = 1;
constexpr size_t kShortestKept = 3;

}  // namespace

CMsGridControl::CMsGridControl() {
    kindCode = kVcMsGrid;
    SetTypeText(VisualControlKindTag(kVcMsGrid));
    // Display only: nothing goes back to a stream.
    portMasks[kPortOut] = 0;
}

// Ends in delete this, so the caller's pointer is dead on return. The grid leaves the owner's
// signal list first, because an entry left there would point at freed memory.
void CMsGridControl::Destroy() {
    if (owner) SignalListRemove(this, kSignalSelectList2, owner);
    ControlWindowDetach(controlWindow);
    window = 0;
    ReleaseWindow();
    delete this;
}

void CMsGridControl::Dump(std::ostream* stream, int16_t mode) { DumpControl(stream, mode, kMsGridTitle); }

int16_t CMsGridControl::GetPortRowMode(int16_t) { return kRowModeList; }

int16_t CMsGridControl::ShowColumn(CColumn*) { return 0; }

int16_t CMsGridControl::ReadColumn(CColumn* column) {
    if (column) column->SetValue("", 0);
    return 0;
}

// Builds columns up to the number asked for, so a first call for 3 creates 1, 2 and 3. While
// listPartner is null, a call with a valid number releases the earlier columns and starts over, so
// a pointer from a previous call must not be kept.
CColumn* CMsGridControl::GetColumn(int16_t number) {
    if (number < 1 || number > kReferenceColumns) return nullptr;
    if (!listPartner && !columns.empty()) {
        for (CColumn* c : columns) c->Release();
        columns.clear();
        columnCount = 0;
        samples.clear();
    }
    while (static_cast<int16_t>(columns.size()) < number) {
        auto* column = new CVisualColumn(this, static_cast<int16_t>(columns.size() + 1));
        column->bufferSize = kColumnCapacity;
        column->displayWidth = 0;
        AddColumn(column);
    }
    return columns[static_cast<size_t>(number - 1)];
}

void* CMsGridControl::Host() { return hostObject; }

void CMsGridControl::SetNumber(const char* property, intptr_t value) {
    HostSetPropertyByName(Host(), property, value, hostType, true);
}

void CMsGridControl::SetIndexed(const char* property, int16_t index, int32_t value) {
    VbIndexedValue record{value, 1, kIndexTypeShort, index};
    HostSetPropertyByName(Host(), property, reinterpret_cast<intptr_t>(&record), hostType, true);
}

void CMsGridControl::SetColumnWidth(int16_t gridColumn, const char* text) {
    int16_t pixels = TextWidth(text, nullptr);
    auto width = static_cast<int32_t>(VbControlCall(kVbPixelsToColWidth, pixels, 0, 0, 0));
    SetIndexed("ColWidth", gridColumn, width);
}

int16_t CMsGridControl::Attach() {
    if (hostType == 0) hostObject = HostControlFromWindow(*this, window);
    if (!hostObject) return kErrNoGridControl;
    if (owner) SignalListAdd(this, kSignalSelectList2, owner);
    auto read = [&](const char* property) {
        intptr_t value = 0;
        HostGetPropertyByName(Host(), property, &value, hostType, true);
        return static_cast<int16_t>(value);
    };
    rows = read("Rows");
    fixedCols = read("FixedCols");
    fixedRows = read("FixedRows");
    // With Rows at 10 this is 9, and OnUnbind later removes rows until lastRow is back at that
    // figure.
    lastRow = rows - 1;
    if (fixedCols > 0) SetColumnWidth(static_cast<int16_t>(fixedCols - 1), "123");
    return 0;
}

// The width ends two above the longest text: from 0, a header of 4 characters gives 6, another
// text of 4 leaves it because 5 is below 6, and one of 5 makes it 7. A null column, used for the
// row number, is trimmed but not measured.
std::string CMsGridControl::Kept(CColumn* column, const char* text) {
    std::string kept = text ? text : "";
    while (kept.size() > kShortestKept && static_cast<unsigned char>(kept.back()) < '!') kept.pop_back();
    if (column && static_cast<int32_t>(kept.size()) + 1 >= column->displayWidth) {
        column->displayWidth = static_cast<int16_t>(kept.size() + 2);
        samples[column->columnNumber] = kept;
    }
    return kept;
}

// A null column means the last fixed column. With one fixed row and one fixed column, data row 3
// of column 2 lands in grid row 3, column 2, and row 0 is the header line. Row and Col are set
// before Text because Text writes to the grid's current cell.
void CMsGridControl::WriteCell(int32_t row, CColumn* column, const char* text) {
    auto gridColumn = static_cast<int16_t>(fixedCols - 1 + (column ? column->columnNumber : 0));
    std::string kept = Kept(column, text);
    SetNumber("Row", row + fixedRows - 1);
    SetNumber("Col", gridColumn);
    SetNumber("Text", reinterpret_cast<intptr_t>(kept.c_str()));
}

// Takes the row from rowText, which the caller fills first. A row past lastRow is added to the
// grid in one call; a row the grid already holds is split at the tabs and rewritten cell by cell,
// and pieces beyond the last column are dropped.
int16_t CMsGridControl::WriteRow(int32_t row) {
    if (row < 0) return 0;
    if (row > lastRow) {
        intptr_t handle = HostCreateString(hostType, Host(), rowText.c_str());
        VbAddItemRecord record{3, 0, handle, static_cast<int16_t>(row + fixedRows - 1)};
        intptr_t answer =
            HostSendControlMessage(hostType, Host(), kVbGridMethod, kVbAddItem, reinterpret_cast<intptr_t>(&record));
        HostFreeString(hostType, handle);
        lastRow = row;
        return answer != 0 ? -1 : 0;
    }
    std::string text = rowText.c_str();
    size_t start = 0;
    for (int16_t number = 0;; ++number) {
        size_t tab = text.find('\t', start);
        std::string piece = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        CColumn* column = number == 0                                      ? nullptr
                          : number <= static_cast<int16_t>(columns.size()) ? columns[static_cast<size_t>(number - 1)]
                                                                           : nullptr;
        if (number == 0 || column) WriteCell(row, column, piece.c_str());
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return 0;
}

int16_t CMsGridControl::RemoveRow(int32_t row) {
    VbRemoveItemRecord record{2, 0, static_cast<int16_t>(row + fixedRows - 1)};
    intptr_t answer =
        HostSendControlMessage(hostType, Host(), kVbGridMethod, kVbRemoveItem, reinterpret_cast<intptr_t>(&record));
    return answer != 0 ? -1 : 0;
}

// Removes from the bottom up, so the remaining rows keep their numbers: with lastRow at 25, rows
// 25 down to 10 go. Rows 1 to 9 are then blanked, and a shorter grid grows to nine through
// WriteRow.
int16_t CMsGridControl::Clear() {
    while (lastRow > kBlankRows) {
        RemoveRow(lastRow);
        --lastRow;
    }
    std::string blank = " ";
    for (size_t i = 0; i < columns.size(); ++i) blank += " \t ";
    TextBufSet(&rowText, blank.c_str());
    for (int32_t row = 1; row <= kBlankRows; ++row) WriteRow(row);
    return 0;
}

// Acts on data signals of the list partner and answers 0 to others. Opening clears the grid and
// fetches, a shown row is written under its number in value, and the last record settles widths
// and alignments.
int16_t CMsGridControl::Notify(CRtObject* source, int16_t list, void* info, int32_t value, int16_t code) {
    (void)info;
    if (list != kSignalListData || !listPartner || source != listPartner) return 0;
    switch (code) {
    case KVSIG_OPENED: {
        Clear();
        SetNumber("Cols", static_cast<intptr_t>(columns.size()) + fixedCols);
        for (CColumn* column : columns) {
            // Reset before the header is written, so the header counts towards the new width and
            // the values of an earlier result do not.
            column->displayWidth = 0;
            const char* header = column->header.length ? column->header.c_str() : column->name;
            WriteCell(0, column, header);
        }
        auto* cursor = dynamic_cast<CDataStream*>(listPartner);
        if (!cursor) return 0;
        // The return inside is the only way out, so this case never runs on into the next one, and
        // the caller gets the code that ended the fetching.
        for (;;) {
            int32_t result = 0;
            int16_t rc = cursor->Act(KVACT_FETCH, nullptr, &result, 0, kFetchNext);
            if (rc < 0 && (rc < kTruncatedFirst || rc > kTruncatedLast)) return rc;
        }
    }
    case KVSIG_RESET_OR_SHOWN: {
        if (value <= 0) return 0;
        std::string text;
        for (int16_t i = 1; i < fixedCols; ++i) text += " \t";
        text += std::to_string(value);
        for (CColumn* column : columns) {
            const char* v = column->GetValue(false);
            text += " \t" + Kept(column, v);
        }
        TextBufSet(&rowText, text.c_str());
        return WriteRow(value);
    }
    case KVSIG_LAST_RECORD: {
        for (size_t i = 0; i < columns.size(); ++i) {
            CColumn* column = columns[i];
            auto gridColumn = static_cast<int16_t>(i + static_cast<size_t>(fixedCols));
            // A positive width is measured as that many letters A, a negative one by the stored
            // sample, and 0 leaves the grid's own width.
            if (column->displayWidth < 0) {
                SetColumnWidth(gridColumn, samples[column->columnNumber].c_str());
            } else if (column->displayWidth > 0) {
                SetColumnWidth(gridColumn, std::string(static_cast<size_t>(column->displayWidth), 'A').c_str());
            }
            SetIndexed("FixedAlignment", gridColumn, kFixedCentred);
            SetIndexed("ColAlignment", gridColumn, column->alignment);
        }
        if (fixedCols > 0) SetIndexed("FixedAlignment", static_cast<int16_t>(fixedCols - 1), kFixedLeft);
        return 0;
    }
    default:
        return code;
    }
}

// Acts once listPartner is gone and while the window exists, and takes the grid back to the number
// of rows it had at Attach.
int16_t CMsGridControl::OnUnbind(CColumn* own, int16_t port) {
    (void)own, (void)port;
    if (listPartner || !window) return 0;
    while (lastRow >= rows) {
        RemoveRow(lastRow);
        --lastRow;
    }
    return 0;
}

int16_t CMsGridControl::SetCurrentRow(int32_t record) {
    if (record > 0) SetNumber("Row", record + fixedRows - 1);
    return 0;
}
