// The view data stream: a memory cursor over another, already built cursor
// (its parent). It shows parent columns and columns of its own, the parent's
// records that pass a filter in the order of a sort list, keeps its own index
// file over the parent's data file, and mirrors changes in both directions
// through the signal lists. It never talks to the database itself.
#pragma once

#include <cstdint>
#include <vector>

#include "cursor.h"
#include "row_files.h"
#include "sort_filter.h"

// Access bit of the build: the view follows its parent's current record.
inline constexpr uint32_t kAccSynchronise = 0x00000040;
// The requested access bits a view keeps (before it always browses).
inline constexpr uint32_t kViewAccessKept = 0x4847;

// Size of the view's own columns: precision and display size, value buffer.
inline constexpr int16_t kViewOwnColumnSize = 63;
inline constexpr uint16_t kViewOwnBufferSize = 80;

// Error codes of the view.
inline constexpr int16_t kErrViewNameRepeated = -12144;  // "View Build - column name is repeated "
inline constexpr int16_t kErrViewNameIllegal = -12145;   // "View Build - column name is illegal "
inline constexpr int16_t kErrViewNameEmpty = -12146;     // "View Build - column name cann't be empty "
inline constexpr int16_t kErrViewNumberRange = -12147;   // "View Build - column number must exist in parent cursor "
inline constexpr int16_t kErrViewNoComma = -12148;       // "View Build - column names must be separated by comma "
inline constexpr int16_t kErrViewNotOpen = -12413;
inline constexpr int16_t kErrViewFilterRefused = -14710;  // the record does not pass the filter (internal)

class CCursorView : public CSqlCursor, public RowFileView {
public:
    CCursorView();
    ~CCursorView() override;

    int16_t Notify(CRtObject* source, int16_t list, void* info, int32_t value, int16_t code) override;
    void Destroy() override;
    void Dump(std::ostream* stream, int16_t mode) override;
    // The statement is the column list, the connection names the parent stream;
    // kind, expression-column and group texts are not used.
    int16_t Build(const char* columnList, int16_t kind, const char* parentName, uint32_t access,
                  const char* expressionText, const char* groupText) override;
    int16_t Act(int16_t code, const char* text, int32_t* result, int32_t lParam, int16_t wParam) override;
    void AfterFetch() override;
    int16_t IsView() const override { return 1; }
    int16_t UpdateRecord(const char* table, int32_t* result, int32_t lParam, int16_t wParam) override;
    int16_t InsertRecord(const char* table, int32_t* result, int32_t lParam, int16_t wParam) override;
    int16_t DeleteRecord(const char* table, int32_t* result, int32_t lParam, int16_t wParam) override;
    int16_t FetchNextFromSource() override;
    void ResetCursor() override { Reset(0); }

    // Open text: "sort-filter text[,T]" (T or t: synchronise).
    int16_t Open(const char* text, int32_t lParam, int16_t wParam);
    int16_t Reopen();
    int16_t Start();
    int16_t Close();
    int16_t Reset(int16_t flag);
    // 0 for a view that belongs to an application, else -1.
    int16_t IsViewObject() const;

    int16_t BuildColumns();
    // Makes view column `column` a copy of parent column `number` (an own
    // column named `token` when `number` is 0 or below).
    int16_t CopyParentColumn(CResultColumn* column, int16_t number, const char* token);
    // Brings parent record `number` and takes its values; -14710 when the
    // filter refuses it (always checked with `filterFlag` 1).
    int16_t CopyFromParent(int32_t number, int16_t filterFlag);
    // Puts the view's values into the parent's columns.
    int16_t CopyToParent();
    // The view record that shows parent row `physical` (brought), or 0.
    int32_t FindByParentRecord(int32_t physical);
    // The parent column view column `viewColumn` shows, 0 for an own column.
    int16_t SourceColumnOf(int16_t viewColumn) override;

    // What the view file reads of the view.
    CRecordObject* SourceCursor() override { return parent; }
    CRecordObject* ViewRecord() override { return this; }
    int16_t OwnColumnCount() override { return ownColumnCount; }
    const uint8_t* SourceEntry() override { return sourceEntry; }

    CSqlCursor* parent = nullptr;
    int32_t parentRecord = 0;
    int16_t ownColumnCount = 0;
    CRtObject* actingMark = nullptr;
    CSortFilter sortFilter;
    CTempViewFile viewFile;
    // The parent row file's index entry of the parent record last brought,
    // its bytes 14 to 17 holding the parent's physical row number.
    uint8_t sourceEntry[kIndexEntrySize] = {};
    int16_t synchronise = 0;
    // Per view column, the parent column number it shows (0: own column).
    std::vector<int16_t> sourceColumns;

private:
    // Takes the parent's row-cache position block as the source entry.
    void TakeParentEntry();
    // Takes the stored index entry of the current row as the source entry,
    // so that rewriting the row keeps it on its own parent row.
    void TakeRowEntry();
};

// A cursor's reaction to a change one of its views made (signals 116 to 118).
int16_t CursorTakeViewChange(CSqlCursor& cursor, CCursorView& view, int16_t code);
