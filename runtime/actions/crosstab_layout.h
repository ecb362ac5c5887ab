// The "CrossTabSpec" text of a crosstab data stream, read into and written
// from the model the crosstab dialog edits: the row groups,
// the column groups, the cell and the three totals. Everything here works on
// a list of the source stream's columns, so it runs without windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kv/handles.h"

// One column of the crosstab's source stream.
struct CrosstabSourceColumn {
    std::string name;
    int16_t sqlType = 1;
};

// One row or column group. `column` is 1-based; `type` is the 1-based index
// into the group-type list of the column's type (1 "Each Value").
struct CrosstabSpecGroup {
    int16_t column = 0;
    int16_t type = 1;
    std::string heading;
    int32_t interval = 0;
    bool operator==(const CrosstabSpecGroup&) const = default;
};

struct CrosstabSpecModel {
    // The row groups first, then the column groups.
    std::vector<CrosstabSpecGroup> groups;
    int16_t rowGroupCount = 0;
    int16_t cellColumn = 1;
    int16_t cellSummation = 0;
    // "RowTotal", "Column Total", "Grand Total".
    int16_t totals[3] = {0, 0, 0};
    int16_t ColumnGroupCount() const { return static_cast<int16_t>(groups.size()) - rowGroupCount; }
    bool operator==(const CrosstabSpecModel&) const = default;
};

// "None", "Sum", "Average", "Count", "Minimum", "Maximum" (index 0 to 5).
const std::vector<const char*>& CrosstabSummationNames();
// "RowTotal", "Column Total", "Grand Total".
const std::vector<const char*>& CrosstabTotalCategories();
// The group types offered for a column of SQL type `sqlType` (index 1 is the
// first entry); "Each Value" alone for types without a list.
const std::vector<const char*>& CrosstabGroupTypes(int16_t sqlType);
// The group's expression: empty for "Each Value" and for the types without
// one; an interval's closing parenthesis is followed by a blank.
std::string FormatCrosstabGroup(const CrosstabSourceColumn& column, const CrosstabSpecGroup& group);
// Reads a group expression into `group` (type and interval).
void ParseGroupExpression(const std::string& expression, const CrosstabSourceColumn& column, CrosstabSpecGroup* group);
// Appends the groups of a group list; groups whose column is not a source
// column are dropped.
void ParseCrosstabGroups(const std::string& list, const std::vector<CrosstabSourceColumn>& columns,
                         std::vector<CrosstabSpecGroup>* groups);
// Reads a whole CrossTabSpec text (an empty one gives the empty model). 0, or 1
// when malformed cell parentheses stopped the reading (the totals are not read).
int16_t ReadCrosstabSpec(const std::string& text, const std::vector<CrosstabSourceColumn>& columns,
                         CrosstabSpecModel* model);
// Writes the CrossTabSpec text; false (and `text` untouched) when a group or the
// cell names no source column.
bool WriteCrosstabSpec(const CrosstabSpecModel& model, const std::vector<CrosstabSourceColumn>& columns,
                       std::string* text);
// The columns a source stream shows, read through its exported information.
std::vector<CrosstabSourceColumn> CrosstabSourceColumns(RtHandle source);
// The 1-based number of the source column named `name` (letter case ignored), 0 when none.
int16_t CrosstabColumnNumber(const std::vector<CrosstabSourceColumn>& columns, const std::string& name);

// The record of the upper grid's row being edited, kept apart from the groups
// until the row is left.
struct CrosstabGroupEdit {
    int16_t column = 0;
    int16_t type = 1;
    int32_t interval = 0;
    std::string heading;
    bool changed = false;
    int32_t row = 0;
};

// The groups of one side (rows or columns) as the upper grid shows
// them: row n is the n-th group of the side shown; the row after
// the last is the grid's new row.
class CrosstabGroupRows {
public:
    CrosstabGroupRows(CrosstabSpecModel* model, const std::vector<CrosstabSourceColumn>* columns)
        : model_(model), columns_(columns) {}

    // Which side is shown; the edit record starts afresh.
    void ShowRows(bool rows);
    bool ShowingRows() const { return rows_; }
    int32_t RowCount() const;
    const CrosstabSpecGroup& Group(int32_t row) const { return model_->groups[Index(row)]; }
    // What a cell shows: the edit record for the edit row, else the group.
    std::string CellText(int32_t row, int32_t col) const;
    // The grid's current row became `row`: the record is reset and loaded
    // from the row's group when there is one.
    void Select(int32_t row);
    // A row chosen in the in-cell list of column 1 (a source column) or 2 (a group type).
    void ChooseColumn(int16_t column);
    void ChooseType(int16_t type);
    // The end of an edit in column `col`; `typed` is the text typed into
    // columns 3 and 4 (null when nothing was typed).
    void EndEdit(int32_t col, const char* typed);
    // Leaving the row: a changed record goes into its group, or becomes a new
    // group when it was the new row. False when nothing was stored.
    bool Commit();
    // The groups of rows `a` and `b` exchange places.
    void Swap(int32_t a, int32_t b);
    // Removes the groups of the given rows (any order, repeats allowed),
    // highest row first so each removal leaves the others' rows in place.
    void Delete(std::vector<int32_t> rows);

    CrosstabGroupEdit edit;

private:
    size_t Index(int32_t row) const;
    const std::vector<const char*>& EditTypes() const;

    CrosstabSpecModel* model_;
    const std::vector<CrosstabSourceColumn>* columns_;
    bool rows_ = true;
};
