// The grid control (kind 18) and the list-grid control (kind 27) of a form,
// and the bound grid window: the KVGRID wrapper over the "KVGrid50" window
// that answers the grid's row and cell requests from the bound data stream
// and writes the user's changes back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "kv/events.h"
#include "kv/grid.h"
#include "kvcommon/textbuf.h"
#include "kvwrap/wrappers.h"
#include "list_ports.h"
#include "visual_control.h"

class CSqlCursor;
class CKvGridControl;

// The tag of a bound grid window: the form host takes a window object from
// `CallBack` only with it; with `Col2` -10 it tells the host what `CallBack` is.
inline constexpr int32_t kBoundGridTag = 2512;
inline constexpr int32_t kBoundGridColMarker = -10;
// Host properties of a grid control.
inline constexpr int16_t kGridPropCol2 = 24;
inline constexpr int16_t kGridPropRow2 = 39;
inline constexpr int16_t kGridPropCallBack = 40;

// Errors.
inline constexpr int16_t kErrGridNoWindowMemory = -10921;
inline constexpr int16_t kErrGridAttachWindow = -10922;
inline constexpr int16_t kErrListPortNotEdit = -10942;

inline constexpr int16_t kGridMaxPortColumns = 255;

// Memory tags of the row image and the edit buffer.
inline constexpr uint16_t kMemTagGridRowImage = 110;
inline constexpr uint16_t kMemTagGridEditBuffer = 111;

// What an event of the grid window carries.
struct GridEventArgs {
    int32_t propertyOffset;  // -1: the event has no property
    int16_t argument1;
    int32_t argument2;
    int16_t event;
};

class CBoundGridWnd : public KVGRID {
public:
    CBoundGridWnd(CRtApplication* app, CKvGridControl* control);
    ~CBoundGridWnd() override;

    void ResetState();

    // Requests of the grid (rows and cells).
    int16_t OnGetRow(KVGRIDINFO* info, KVGRIDROW* row) override;
    int16_t OnGetCell(KVGRIDINFO* info, KVGRIDCELL* cell) override;
    int16_t OnGetCellCombo(KVGRIDCELL* cell, KVCOMBODEF* def) override;
    int16_t OnCellComboGetListColumn(void* p) override;
    int16_t OnCellComboGetListRow(void* p) override;
    int16_t OnCellComboGetListCell(void* p) override;
    int16_t OnCellComboDropDown(void* p) override;
    void OnGridLButtonDblClk(uint16_t flags, POINT pt) override;
    void OnGridLButtonUp(uint16_t flags, POINT pt) override;

    // Editing, row changes and events.
    void OnGridDestroy() override;
    void OnGridSetFocus(CWnd* other) override;
    void OnGridKillFocus(CWnd* other) override;
    int16_t OnEnterNewRow(KVGRIDINFO* info, KVGRIDCELL* cell) override;
    int16_t OnBeginEdit(int32_t row, int32_t col) override;
    int16_t OnEndEdit(KVGRIDCELL* cell) override;
    void OnCancelRowEdit(int32_t row) override;
    int16_t OnStoreNewRow(int32_t row) override;
    int16_t OnCellChanging(KVGRIDINFO* info) override;
    void OnCellChanged(KVGRIDINFO* info) override;
    int16_t OnRowChanging(KVGRIDINFO* info) override;
    void OnSelChanged(KVGRIDINFO* info) override;
    int16_t OnKeyPastEnd() override;
    int16_t OnKeyPastStart() override;
    void OnScrolled(KVGRIDINFO* info, int32_t row, int32_t col) override;
    void OnSelected(KVGRIDINFO* info) override;
    void OnRangeRemoved(KVGRIDINFO* info) override;
    void OnSelectionCleared() override;
    void OnRowResized(int32_t row, uint16_t height) override;
    void OnColumnsMoved(int32_t target, int32_t first, int32_t last) override;
    int16_t OnRowsMoving(int32_t target, int32_t first, int32_t last) override;
    int16_t OnGridKeyDown(uint16_t key, uint16_t repeat, uint16_t flags) override;
    int16_t OnGridKeyUp(uint16_t key, uint16_t repeat, uint16_t flags) override;
    int16_t OnGridChar(uint16_t ch, uint16_t repeat, uint16_t flags) override;
    void OnGridRButtonDown(uint16_t flags, POINT pt) override;
    void OnGridRButtonUp(uint16_t flags, POINT pt) override;
    void OnGridRButtonDblClk(uint16_t flags, POINT pt) override;
    void OnGridMouseMove() override;
    void OnGridCommand(void* cell) override;

    // Operations of the control and of the form host.
    int16_t PositionCursor(int32_t row, bool absolute);
    int16_t GetCursorColumnNo(int32_t gridColumn);
    void GetCurrentCell();
    void CellFromPoint(int16_t x, int16_t y);
    int16_t RowMarkIO(int32_t row, uint8_t* header, bool write, int16_t column, bool redraw);
    int16_t GetCellText(int32_t row, int32_t column, std::string* text);
    // `keepEdited`: the row stays the edited row afterwards, so that leaving
    // it writes the text (the form host's write action).
    int16_t SetCellText(int32_t row, int32_t column, const char* text, bool keepEdited = false);
    int16_t GetMarkedRange(int32_t* firstRow, int32_t* lastRow, int32_t* firstCol, int32_t* lastCol, int32_t* nextRow,
                           bool anyMarks);
    const char* ConvertCellText(const char* text, CColumn* column, bool toDisplay, int16_t kind);
    uint16_t GetPictureHandle(CColumn* column);
    int32_t FireGridEvent(const GridEventArgs& args);
    int16_t FireCellMoveEvent(KVGRIDINFO* info, int16_t event, int32_t propertyOffset);
    int16_t SortBySelectedColumns();
    void ShadeCell(int32_t row, int32_t col, COLORREF* back);
    int16_t WriteMarkRange();
    int16_t AdjustMarkRange(int32_t first, int32_t last, bool adding);
    bool ReadDefinition(KVGRIDDEF* def);
    // The port column of a grid column (leading columns added), or null.
    CColumn* PortOf(int32_t gridColumn);
    CSqlCursor* Stream() const;
    // The number of rows the row image's mark says are marked.
    bool IsMarked(int32_t row);
    // Ends any editing: closes an open editor and drops a row edit.
    void EndEditing();
    void AfterWrite();

    int32_t tag = kBoundGridTag;
    CRtApplication* application = nullptr;
    CKvGridControl* control = nullptr;
    int16_t live = 0;
    int32_t fetchedRow = 0;
    int32_t newRow = 0;
    int32_t editedRow = 0;
    int32_t selectedRow = 0;
    int32_t markRuns = 0;
    int32_t markNumber = 100;
    int32_t rangeFirst = 2147483647;
    int32_t rangeLast = 0;
    int32_t reserved = 0;
    int32_t markedRows = 0;
    int32_t writeCounter = 0;
    int32_t highestRow = 0;
    CRecordObject* dataStream = nullptr;
    CRecordObject* listStream = nullptr;
    int32_t hitRow = 0;
    int16_t hitColumn = 0;
    uint16_t gridFlags = 0;
    int16_t shading = 0;
    int16_t listTextMode = 0;
    int16_t allowSort = 0;
    char listCellText[257] = "";
    uint8_t areaBuffer[48] = {};
    char valueBuffer[223] = "";
    int16_t typeAhead = 0;
    TextBuf typeAheadText;
    uint16_t pictureHandle = 0;
    TextBuf pictureName;
    const char* columnText = nullptr;
    int32_t previousSelectedRow = 0;
    // The selected-range walk of the form host's actions 5 and 6.
    int32_t actionNextRow = 0;
    bool actionOwnRanges = false;
    // The form host's item data of rows (column 0) and cells, by (row, column):
    // the row files keep no place for it.
    std::map<std::pair<int32_t, int32_t>, int32_t> itemData;
    std::string convertBuffer;  // the text ConvertCellText gives
    std::string cellText;       // a cell's text served from the stream
};

// Window flags.
inline constexpr uint16_t kGridFlagEvent = 0x1, kGridFlagRange = 0x2, kGridFlagRepaint = 0x8,
                          kGridFlagListPositioned = 0x10, kGridFlagRepositioned = 0x20;

class CKvGridControl : public CVisualControl {
public:
    CKvGridControl();
    void Destroy() override;
    void Dump(std::ostream* stream, int16_t mode) override;
    int16_t Notify(CRtObject* source, int16_t list, void* info, int32_t value, int16_t code) override;
    int16_t GetPortRowMode(int16_t column) override;
    // A grid makes its port columns as they are bound: a reference to its
    // columns reaches as far as a grid can have them.
    int16_t GetColumnCount() override { return kGridMaxPortColumns; }
    int16_t ShowColumn(CColumn* column) override;
    int16_t ReadColumn(CColumn* column) override;
    int16_t Trigger(int16_t a, int16_t b, int16_t code) override;
    int16_t OnBind(CColumn* own, CColumn* partner) override;
    int16_t OnUnbind(CColumn* own, int16_t port) override;
    CColumn* GetColumn(int16_t number) override;
    int16_t SetCurrentRow(int32_t record) override;
    int16_t Attach() override;
    bool AttachesWindowObject() const override { return false; }
    int16_t Clear() override;
    virtual int16_t GetGridColumnCount();

    // 0 for a grid control of an application, -1 otherwise.
    static int16_t IsGridControl(CRtObject* object);
    int16_t AddGridColumn(CColumn* column, int16_t width);
    void SetColumnEditor(CColumn* column, KVGRIDCOLUMN* record);
    void DefineGrid(CSqlCursor* stream, int32_t value);

    int16_t areaSize = 0;
    CBoundGridWnd* windowObject = nullptr;
    int16_t leadingColumns = 0;
    int16_t keptColumns = 0;
    int16_t sorting = 0;
};

class CKvListControl : public CKvGridControl {
public:
    CKvListControl();
    int16_t Notify(CRtObject* source, int16_t list, void* info, int32_t value, int16_t code) override;
    int16_t GetPortRowMode(int16_t column) override;
    int16_t ShowColumn(CColumn* column) override;
    int16_t ReadColumn(CColumn* column) override;
    int16_t OnBind(CColumn* own, CColumn* partner) override;
    int16_t Attach() override;
    int16_t GetGridColumnCount() override;

    CColumn* EditColumn() { return columns.size() > 0 ? columns[0] : nullptr; }
    CColumn* CodeColumn() { return columns.size() > 1 ? columns[1] : nullptr; }
    CColumn* ListColumn() { return columns.size() > 2 ? columns[2] : nullptr; }
};

// The confirmation box of a row operation: 1 Yes, 0 No.
int16_t ConfirmGridOperation(int32_t row, const char* operation, CVisualControl* control);
// The pixel width of `n` characters of `font` for a column of `sqlType`.
int16_t CharsToPixels(int16_t n, HFONT font, int16_t sqlType);
int16_t FontHeight(HFONT font);
