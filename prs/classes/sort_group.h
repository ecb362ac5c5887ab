// The groups of a report as the sorting and grouping dialog keeps them: up
// to eight rows, each on one column of the master query, the "GroupedColumns"
// text they are read from and written to, and what the grid's row moves and
// deletions do to them. The rows know the master stream and the report's
// sections only through SortGroupSource, so they work without a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kv/export.h"

inline constexpr int32_t kSortGroupRows = 8;
inline constexpr int16_t kSortGroupNoColumn = -1;
// "GroupedColumns" that cannot be read.
inline constexpr int16_t kSortGroupErrNoName = -11880;
inline constexpr int16_t kSortGroupErrNotAColumn = -11840;

struct SortGroupRow {
    int16_t column = kSortGroupNoColumn;  // from 1
    int16_t sortOrder = 0;                // 1 descending
    int16_t filter = 0;                   // index into the column type's filter list
    int16_t header = 0;
    int16_t footer = 0;
    int16_t keepTogether = 0;  // 0 None, 1 With at least One Detail, 2 Whole Group
    int16_t sqlType = 0;
    std::string interval;
    int16_t headerOption = 0;  // 0 Beginning of Group, 1 Beginning of Every Page
};

// The section ids of the group in row `row` (from 1).
inline int16_t SortGroupHeaderId(int32_t row) { return static_cast<int16_t>(row + 2); }
inline int16_t SortGroupFooterId(int32_t row) { return static_cast<int16_t>(999 - row); }

// Long character and binary columns cannot be grouped.
bool SortGroupIsGroupable(int16_t sqlType);
// The group filter list of a column type: eight date parts, "Prefix
// Characters", or "Interval".
const std::vector<const char*>& SortGroupFilters(int16_t sqlType);

// What the rows read of the master stream and the report.
class SortGroupSource {
public:
    virtual ~SortGroupSource() = default;
    virtual int16_t ColumnCount() = 0;
    virtual bool ColumnInfo(int16_t number, std::string* name, int16_t* sqlType) = 0;
    // The number (from 1) of the column of that name; below 1 when none.
    virtual int16_t ColumnNumber(const std::string& name) = 0;
    // The section with `id`: its keep-together and group-header values;
    // false when the report has no such section.
    virtual bool ReadSection(int16_t id, bool header, int16_t* keepTogether, int16_t* headerOption) = 0;
    // Sets them where the section exists.
    virtual void WriteSection(int16_t id, bool header, int16_t keepTogether, int16_t headerOption) = 0;
};

// What the controls beside the grid show for the current row.
struct SortGroupControls {
    int16_t header = 0;
    int16_t footer = 0;
    int16_t keepTogether = 0;
    int16_t headerOption = 0;
};

class SortGroupModel {
public:
    SortGroupModel();

    // Every row empty, no groups beyond them.
    void Clear();
    // The groupable columns of the master stream (the drop-down of column 1).
    void CountColumns(SortGroupSource& source);
    // Reads "GroupedColumns": 0, kSortGroupErrNoName or kSortGroupErrNotAColumn.
    int16_t Read(const char* text, SortGroupSource& source);
    // The text of the rows in use, after the section values were written.
    std::string Write(SortGroupSource& source);

    // The edit copy of the row being left goes into its row; false when the
    // move to `entering` is refused.
    bool Commit(int32_t leaving, int32_t entering, const SortGroupControls& controls);
    // The stored row becomes the edit copy.
    void Load(int32_t row);
    // Row `from` placed before row `target`; the row it lands on.
    int32_t Move(int32_t from, int32_t target);
    // Removes group `row`.
    void Remove(int32_t row);

    // The text of a cell (row from 1, grid column 1 to 4); false for none.
    bool CellText(int32_t row, int32_t col, SortGroupSource& source, std::string* text) const;
    // Number of entries of the drop-down of grid column `col` for the edit copy.
    int32_t ListCount(int32_t col) const;
    bool ListText(int32_t col, int32_t entry, SortGroupSource& source, std::string* text) const;
    // Entry `entry` (from 1) of the drop-down of `col` chosen for the edit copy.
    void Choose(int32_t col, int32_t entry, SortGroupSource& source);

    SortGroupRow rows[kSortGroupRows];
    int32_t inUse = 0;
    SortGroupRow edit;
    int32_t current = -1;  // from 1; -1 before the first row is shown
    // Groups of the stored text beyond the eighth: kept as stored and written
    // back after the rows, so that no group is lost.
    std::vector<std::string> beyond;
    std::vector<int16_t> listTable;  // column numbers of the groupable columns
};

// The text of one group.
std::string SortGroupText(const SortGroupRow& row, const std::string& name);
