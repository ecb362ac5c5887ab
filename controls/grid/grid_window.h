// The grid object behind each "KVGrid50" window: its scrolling base, the live
// and pending definitions, the column list, the current cell, the selection
// block and the notifier that asks the host for everything it shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "afx/afx_wnd.h"
#include "grid_format.h"
#include "kv/grid.h"
#include "win/controls.h"

namespace kvgrid {

class CCellFormatEdit;
class CCellButton;
class CCellCombo;

// Mouse modes.
inline constexpr uint32_t kMouseSelect = 0x1;
inline constexpr uint32_t kMouseMoveRows = 0x20;
inline constexpr uint32_t kMouseMoveCols = 0x40;
inline constexpr uint32_t kMouseResizeRow = 0x80;
inline constexpr uint32_t kMouseResizeCol = 0x100;
inline constexpr uint32_t kMouseProbe = 0x200;
inline constexpr UINT kAutoScrollTimer = 1001;
inline constexpr UINT kAutoScrollInterval = 350;

// A scroll position or total: columns in x, rows in y.
struct ScrollPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const ScrollPoint&) const = default;
};

// Scroll flags of the notification's +22.
inline constexpr uint32_t kScrollingX = 0x00100000;
inline constexpr uint32_t kScrollingY = 0x00200000;
// Above this a scroll total is scaled into the 16-bit bars.
inline constexpr int32_t kMaxBarRange = 30000;

// The scrolling base: positions in rows and columns, the fixed strip in pixels.
class CGridScrollWnd : public CWnd {
public:
    ScrollPoint m_pos;
    ScrollPoint m_total{500, 500};
    ScrollPoint m_max;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    ScrollPoint m_pageUp{10, 10};
    ScrollPoint m_pageDown{10, 10};
    ScrollPoint m_lineUp{1, 1};
    ScrollPoint m_lineDown{1, 1};
    int16_t m_originX = 0;
    int16_t m_originY = 0;
    uint32_t m_scrollFlags = 0;
    uint16_t m_updating = 0;
    int16_t m_clientW = 0;
    int16_t m_clientH = 0;
    // The bars the window was made with (WS_HSCROLL, WS_VSCROLL).
    DWORD m_hasBars = 0;

    // Moves the view from `oldPos` to `newPos`; 0 vetoes the move.
    virtual int OnScrollBy(ScrollPoint newPos, ScrollPoint oldPos);

    void SetScrollSizesCore(const ScrollPoint* total, const POINT* origin, const ScrollPoint* pos);
    void SetFixedOrigin(POINT origin);
    void UpdateBars(ScrollPoint pos);
    void ScrollToPosition(ScrollPoint pos);
    void OnScroll(int bar, UINT code, UINT thumb);
    void OnSizeBase(int cx, int cy);
};

// The pending definition: a second header and column list that only
// ENDDEFINE makes live.
struct PendingDefinition {
    KVGRIDDEF def;
    std::vector<KVGRIDCOLUMN*> columns;
    ~PendingDefinition();
};

// A stored range of whole columns of a multiple selection.
struct GridRangeRecord {
    int32_t firstCol;
    int32_t lastCol;
};

// The selection block.
struct SelectionBlock {
    int32_t firstRow = -1;
    int32_t lastRow = -1;
    int32_t firstCol = -1;
    int32_t lastCol = -1;
    int32_t kind = kGridSelNone;
};

class CGridWindow : public CGridScrollWnd {
public:
    CGridWindow();
    ~CGridWindow() override;

    // ---- the window's messages
    LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Get(WPARAM sub, LPARAM lParam);
    LRESULT Set(WPARAM sub, LPARAM lParam);
    int OnCreateGrid(CREATESTRUCT* cs);
    void OnDestroyGrid();
    void OnSizeGrid(int cx, int cy);
    void OnSetFocusGrid(HWND old);
    void OnKillFocusGrid(HWND next);
    void OnPaintGrid(WPARAM wParam, LPARAM lParam);
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

    // ---- notifications
    int16_t NotifyHost(uint16_t code, int32_t row, int32_t col);
    void SetInfoVisibleBlock();

    // ---- definition
    LRESULT Define(const KVGRIDDEF* def);
    LRESULT AddColumn(const KVGRIDCOLUMN* col);
    LRESULT EndDefine();
    LRESULT SetHeader(const KVGRIDDEF* def);
    LRESULT ResetRows(int32_t row);
    void NormaliseColumn(KVGRIDCOLUMN* col, const KVGRIDDEF& def, bool insertRules) const;
    KVGRIDCOLUMN* CopyColumnRecord(const KVGRIDCOLUMN* src, const KVGRIDDEF& def, bool insertRules) const;
    static void FreeColumn(KVGRIDCOLUMN* col);
    void CloseEditor();

    // ---- rows, columns and cells
    int GetRowInfo(KVGRIDROW* row);
    int GetColumnInfo(KVGRIDCOLUMN* col);
    int16_t RowHeight(int32_t row);
    int16_t ColumnWidth(int32_t col);
    bool IsNewRow(int32_t row) const;
    bool IsPendingNewRow(int32_t row) const;
    void LearnEnd(int32_t lastRow);
    int32_t GetRowCount();
    int GetCellInfo(KVGRIDCELL* cell, bool askHost, bool formatForDisplay);
    int HitTest(int x, int y, KVGRIDCELL* cell);
    bool IsCellVisible(int32_t row, int32_t col) const;
    bool IsCellPartlyVisible(int32_t row, int32_t col) const;
    bool IsCellNearVisible(int32_t row, int32_t col) const;
    int SetRowHeight(const KVGRIDROW* row);
    int SetColumnDefinition(const KVGRIDCOLUMN* col);
    int RedrawCell(int32_t row, int32_t col);
    int RedrawRow(int32_t row);
    int InsertColumn(const KVGRIDCOLUMN* col);
    int DeleteColumns(int32_t first, int32_t last);
    int DeleteRows(int32_t first, int32_t last);
    int MoveColumns(int32_t first, int32_t last, int32_t target);
    int MoveRows(int32_t first, int32_t last, int32_t target);
    int MoveRange(bool columns, int32_t first, int32_t last, int32_t target);
    void TellCurrentMoved(bool columns, int32_t old);
    void HideEditor();

    // ---- layout and scrolling
    POINT FixedStrip();
    void SetScrollSizes(const ScrollPoint* total, const POINT* origin, const ScrollPoint* pos);
    void RecomputeVisibleRows();
    void RecomputeVisibleCols();
    void RecomputeVisible(bool columns);
    int OnScrollBy(ScrollPoint newPos, ScrollPoint oldPos) override;
    void MovePicture(ScrollPoint newPos, ScrollPoint oldPos);
    void ScrollToCell(int32_t row, int32_t col);
    int EnsureVisible(int32_t row, int32_t col);
    int SetScrollPosition(int32_t row, int32_t col);
    int32_t RowsOnLastPage(int32_t row);
    int32_t ColumnsOnLastPage(int32_t col);
    int32_t OnLastPage(bool columns, int32_t at);
    ScrollPoint Totals() const;

    // ---- current cell and selection
    int SetCurrentCell(int32_t row, int32_t col, bool notify, bool select);
    int CommitNewRow();
    int AddPendingRow();
    bool HasNoSelection() const { return m_sel.kind == kGridSelNone; }
    // In the block only (the row records' marks are not asked).
    bool IsInBlock(int32_t row, int32_t col) const;
    bool IsInBlockOrRanges(int32_t row, int32_t col) const;
    bool IsCellSelected(int32_t row, int32_t col);
    void ClearSelection();
    void ClearSelectionAndRepaint();
    int ExtendSelection(int32_t row, int32_t col);
    int ToggleSelection(int32_t row, int32_t col);
    int SelectionCommand(const KVGRIDINFO* info);
    int AddColumnRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t kind);
    int RemoveRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t kind);
    int32_t GetSelectionCount();
    std::vector<GridRangeRecord> MergedRanges() const;
    int GetRangeAt(int32_t n, KVGRIDINFO* out);
    int GetSelectionRange(KVGRIDINFO* info);
    bool GetBlockRect(const SelectionBlock& block, RECT* rc);
    void InvalidateBlockChange(const SelectionBlock& oldBlock, const SelectionBlock& newBlock);

    // ---- mouse and keys
    void ReleaseGridCapture();
    void TakeGridCapture();
    bool HoldsCapture() const;
    void SetInfoSelection();
    void SetInfoMouse(int x, int y);
    void NotifySelected();
    bool HitResizeZone(int x, int y, KVGRIDCELL* cell);
    bool HitMoveZone(const KVGRIDCELL& cell);
    // Drawn twice, the line is gone: NOT-XOR with the screen.
    void DrawTrackLine(bool columns);
    LRESULT OnSetCursorGrid();
    void OnLButtonDownGrid(UINT flags, int x, int y);
    void OnMouseMoveGrid(UINT flags, int x, int y);
    void DragStep(UINT flags, int x, int y);
    void OnTimerGrid(UINT id);
    void OnLButtonUpGrid(int x, int y);
    void OnLButtonDblClkGrid(int x, int y);
    void OnRButton(uint16_t code, int x, int y);
    // Also the entry of the keys the editors hand back.
    void OnKeyDownGrid(UINT key, UINT repeat, LPARAM lParam);
    void OnKeyUpGrid(UINT key, LPARAM lParam);
    void OnCharGrid(UINT ch, LPARAM lParam);
    void OnSysKey(uint16_t code, WPARAM wParam, LPARAM lParam);

    // ---- editing
    void AttachEditors();
    void BeginEdit(UINT ch, bool comboOnly);
    int SetupCellEdit(const KVGRIDCOLUMN& column);
    int CancelPendingRow();
    // Invalidates the current cell when it is in view, else scrolls to it.
    void InvalidateOrShowCurrentCell();
    int RepaintRowMarker();
    void OnDrawItemGrid(UINT id, const DRAWITEMSTRUCT* di);

    // ---- painting
    void FillEmptyArea(HDC hdc, const RECT& rc);
    int StretchCellBitmap(HDC hdc, HBITMAP bitmap, const RECT& rc);
    void DrawHeaderCell(HDC hdc, const KVGRIDCELL& cell, const char* text, bool pressed, bool button);
    void DrawDataCell(HDC hdc, KVGRIDCELL& cell);
    // Whether the line along a row's bottom (a column's right) edge is one of
    // the black lines that stay when the light-grey lines are switched off.
    bool BlackRowLine(int32_t row) const;
    bool BlackColumnLine(int32_t col) const;
    void DrawHeader(HDC hdc, KVGRIDCELL& cell);
    void PaintCells(HDC hdc, bool printing);
    void PaintPreview(HDC screen, HDC printer);
    int PaintCurrentCell(HDC hdc, bool refreshMarker);
    void PlaceEditor(const KVGRIDCELL& cell);
    // Removes or draws the frame on the screen now.
    int PaintCurrentCellNow(bool refreshMarker);

    // ---- state, in the order the grid keeps it
    PendingDefinition* m_pending = nullptr;
    KVGRIDINFO m_info{};
    HWND m_activeEditor = 0;
    HWND m_editors[6] = {};
    KVGRIDDEF m_def{};
    KVGRIDCELL m_current{};
    uint16_t m_endOfRowsKnown = 0;
    uint16_t m_rowDirty = 0;
    uint16_t m_newRowPending = 0;
    uint16_t m_editorShown = 0;
    bool m_laidOut = false;  // set by the first ENDDEFINE
    // The highest row the host has answered for since the rows were last
    // defined or reset: rows up to it need not be asked whether they exist.
    int32_t m_knownRow = 0;
    bool m_printing = false;  // while painting into a printing DC
    uint32_t m_mouseMode = 0;
    uint16_t m_capture = 0;
    std::vector<KVGRIDCOLUMN*> m_columns;
    SelectionBlock m_sel;
    std::vector<GridRangeRecord> m_ranges;
    uint16_t m_multiSelection = 0;
    // A gesture of the mouse.
    uint16_t m_autoScrollReady = 0;
    POINT m_storedPoint{0, 0};
    UINT m_storedFlags = 0;
    int m_resizeOffset = 0;
    KVGRIDCELL m_hit{};
    // The edit's format record: data type, length and display format.
    int16_t m_editType = 1;
    uint32_t m_editLength = 255;
    std::string m_editFormat;
    GridEditFormat m_format;
    int16_t m_beginAlignment = 0;
    std::unique_ptr<CCellFormatEdit> m_leftEdit;
    std::unique_ptr<CCellFormatEdit> m_rightEdit;
    std::unique_ptr<CCellButton> m_pushButton;
    std::unique_ptr<CCellButton> m_twoState;
    std::unique_ptr<CCellButton> m_checkBox;
    // The host of the combo laid over cells of kinds 4 and 5.
    std::unique_ptr<CCellCombo> m_cellCombo;
};

// A column's letters: 1 "A", 26 "Z", 27 "AA".
std::string ColumnLetters(int32_t n);

// The grid object of a window, or null (a linear search of the table).
CGridWindow* FromHwnd(HWND hwnd);

// Library-wide data shared by every grid.
struct GridResources {
    HBRUSH lightGreyBrush = 0;
    HBRUSH darkGreyBrush = 0;
    HPEN lightGreyPen = 0;
    HBRUSH dottedBrush = 0;
    HFONT normalFont = 0;
    HFONT boldFont = 0;
    HBITMAP currRowBitmap = 0;
    HBITMAP penBitmap = 0;
    HCURSOR gridCursor = 0;
    HCURSOR noDropCursor = 0;
    HCURSOR moveCursor = 0;
    HCURSOR multiMoveCursor = 0;
    HCURSOR colResizeCursor = 0;
    HCURSOR rowResizeCursor = 0;
};
GridResources& Resources();
HINSTANCE LibraryInstance();
// Set while a grid creates its in-cell combo: the combo's drop-down grid then
// makes only its plain edit child.
extern bool g_creatingCellCombo;

inline constexpr int kGridTableSlots = 100;
inline constexpr int16_t kMinRowHeight = 16;
inline constexpr int16_t kMinColWidth = 22;
inline constexpr int16_t kDefaultRowHeaderWidth = 60;
inline constexpr int16_t kDefaultColHeaderHeight = 20;
inline constexpr int32_t kProvisionalRows = 500;
inline constexpr size_t kMaxFormatText = 255;
inline constexpr int16_t kParkedPos = -1000;
inline constexpr int16_t kParkedSize = 600;

}  // namespace kvgrid
