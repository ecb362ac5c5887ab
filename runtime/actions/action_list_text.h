// What the action-list editor edits, without windows: the rows read from and
// written to an event property's action-list text, the rows as the editor's
// grid shows them with the row being edited kept apart, and the type-ahead of
// the in-cell action list.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ActionRow {
    std::string name;
    std::string arguments;  // the text between the parentheses
    bool operator==(const ActionRow&) const = default;
};

// Items at the outer commas (braces removed): the first word is the name, the
// parenthesised group after it the arguments. Items without a name are dropped.
std::vector<ActionRow> ReadActionListText(const std::string& text);
// "{name(arguments)}" per row, separated by ",".
std::string WriteActionListText(const std::vector<ActionRow>& rows);

// The first action (1-based, lowest index) from `start` on whose name begins
// with `prefix`, case ignored; 0 when none.
int FindActionByPrefix(const std::string& prefix, int start = 1);

// Type-ahead in the in-cell action list.
class ActionTypeAhead {
public:
    // A character typed while the list shows action `position` (1-based):
    // the action found (1-based) or 0. Escape empties the text, Backspace
    // removes its last character; both search again from the first action.
    // Keys with Control or Alt held are ignored.
    int Char(char ch, bool control, bool alt, int position);
    void Clear() { text_.clear(); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// The editor's rows; `edit` holds the row being edited (row 0: none).
class ActionRows {
public:
    explicit ActionRows(std::vector<ActionRow> rows) : rows_(std::move(rows)) {}

    const std::vector<ActionRow>& Rows() const { return rows_; }
    int32_t Count() const { return static_cast<int32_t>(rows_.size()); }
    // The text of a cell: the edit copy for the edited row; past the last
    // (the entry row) empty unless it is the edited one.
    std::string CellText(int32_t row, int32_t col) const;
    // The grid's current row became `row`: the edit copy is loaded, unchanged.
    void Select(int32_t row);
    // An edit of a cell of the edited row.
    void EndEdit(int32_t col, const std::string& text);
    void SetArguments(const std::string& text);
    // Leaving the row: a changed copy goes back into its row, or is appended
    // past the last one (never with an empty name). False when nothing was stored.
    bool Commit();
    // Dragging row `from` onto `to` exchanges the two; no row is edited afterwards.
    void Swap(int32_t from, int32_t to);
    // The grid's selection ranges (first row, last row) in order: each
    // single-row range's row is removed, up to the first range of more rows.
    // Rows go highest first, so each removal takes the row that was selected.
    // The rows removed, highest first.
    std::vector<int32_t> Delete(const std::vector<std::pair<int32_t, int32_t>>& ranges);

    ActionRow edit;
    int32_t editRow = 0;
    bool changed = false;

private:
    std::vector<ActionRow> rows_;
};
