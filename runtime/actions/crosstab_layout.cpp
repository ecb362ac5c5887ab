/*
 * Turns crosstab text into a model and back, and edits one side of that model row by row. Reading
 * resolves names to 1-based column numbers and list positions, and writing reverses this, so both
 * need the same column list. Row and column groups share one vector, split at rowGroupCount, and
 * the grid class finds its side through that border. Grid changes wait in `edit`: Select loads it,
 * the Choose methods and EndEdit fill it, and Commit stores it. Commit must come before the next
 * Select, ShowRows or Delete, which discard the record.
 */
#include "crosstab_layout.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "kv/ascii.h"
#include "kvcommon/scanners.h"
#include "kvlib/cursor_info.h"
#include "kvlib/streams.h"

namespace {

// Characters that would make the reader split a heading or take part of it
// as a group or a quotation.
constexpr std::string_view kHeadingSpecials = ",{}()\"'";

std::vector<std::string> ItemsOf(const std::string& text) {
    std::vector<std::string> items = TokenizerItems(text.c_str());
    for (std::string& item : items) item = kv::Trim(item);
    return items;
}

// A heading that the reader would not take whole goes in quotation marks,
// inner quotation marks doubled.
std::string HeadingText(const std::string& heading) {
    // Outer blanks also call for quotation marks, because ItemsOf trims its items and would lose
    // them.
    bool quote = heading.find_first_of(kHeadingSpecials) != std::string::npos || kv::Trim(heading) != heading;
    if (!quote) return heading;
    std::string out = "\"";
    for (char c : heading) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// Undoes HeadingText. The stored "a""b" gives a, then one mark while the index steps over its
// twin, then b; text without both outer marks comes back as it is.
std::string HeadingFromText(const std::string& text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return text;
    std::string out;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        out += text[i];
        if (text[i] == '"' && text[i + 1] == '"') ++i;
    }
    return out;
}

// The reader finds the end of a braced group by counting braces alone, so a
// heading can be carried only when its braces pair up.
bool BracesPair(const std::string& text) {
    int depth = 0;
    for (char c : text) {
        if (c == '{') ++depth;
        // Testing inside the loop refuses "}{", where the counts match but the order does not.
        if (c == '}' && --depth < 0) return false;
    }
    return depth == 0;
}

// Codes 9 and 91 share a class, as do 10 and 92, and 11 and 93. ParseGroupExpression recognises
// dates and times by a class of 9 or more, so a new class has to respect that split.
int16_t TypeClass(int16_t sqlType) {
    switch (sqlType) {
    case 1:
    case 12:
        return 1;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
        return 2;
    case 9:
    case 91:
        return 9;
    case 10:
    case 92:
        return 10;
    case 11:
    case 93:
        return 11;
    default:
        return 0;
    }
}

// The position is 0-based, with -1 for no match; group types are stored 1-based, so their callers
// add 1, while summations keep the index unchanged.
int16_t IndexIn(const std::vector<const char*>& list, const std::string& name) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (kv::EqualNoCase(list[i], name)) return static_cast<int16_t>(i);
    }
    return -1;
}

// Splits "Name(inner)" into its word and the inner text; false when the text
// is not a word followed by one parenthesised group that ends it.
bool SplitCall(const std::string& text, std::string* word, std::string* inner) {
    size_t open = text.find('(');
    if (open == std::string::npos || text.empty() || text.back() != ')') return false;
    int depth = 0;
    // The depth shows where the first parenthesis closes. "Interval(Month(D), 2)" closes at its
    // last character and splits into "Interval" and "Month(D), 2"; "A(b)+C(d)" closes early and is
    // refused. On failure the outputs stay untouched.
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth == 0 && i + 1 != text.size()) return false;
    }
    if (depth != 0) return false;
    *word = kv::Trim(text.substr(0, open));
    *inner = text.substr(open + 1, text.size() - open - 2);
    return true;
}

bool IsWord(const std::string& text) { return !text.empty() && text.find_first_of(" \t(){}\",'") == std::string::npos; }

}  // namespace

// The model holds positions in this list but the text holds the names, so a renamed entry no
// longer matches specs already stored. "None" must stay at index 0, the model's default.
const std::vector<const char*>& CrosstabSummationNames() {
    static const std::vector<const char*> names = {"None", "Sum", "Average", "Count", "Minimum", "Maximum"};
    return names;
}

const std::vector<const char*>& CrosstabTotalCategories() {
    static const std::vector<const char*> names = {"RowTotal", "Column Total", "Grand Total"};
    return names;
}

// "Each Value" leads all the lists, so the default type 1 fits whatever column is chosen. For
// dates and times the names double as the expression's function words, as in "Month(D)"; for text
// the second entry is a label and the expression says "Left".
const std::vector<const char*>& CrosstabGroupTypes(int16_t sqlType) {
    static const std::vector<const char*> text = {"Each Value", "Prefix Characters"};
    static const std::vector<const char*> number = {"Each Value", "Interval"};
    static const std::vector<const char*> date = {"Each Value", "Quarter",   "Month",   "Year",
                                                  "Day",        "MonthName", "DayName", "QtrStr"};
    static const std::vector<const char*> time = {"Each Value", "Hour", "Minute", "Second"};
    static const std::vector<const char*> stamp = {"Each Value", "Quarter", "Month", "Year",   "Day",   "MonthName",
                                                   "DayName",    "QtrStr",  "Hour",  "Minute", "Second"};
    static const std::vector<const char*> other = {"Each Value"};
    switch (TypeClass(sqlType)) {
    case 1:
        return text;
    case 2:
        return number;
    case 9:
        return date;
    case 10:
        return time;
    case 11:
        return stamp;
    default:
        return other;
    }
}

std::string FormatCrosstabGroup(const CrosstabSourceColumn& column, const CrosstabSpecGroup& group) {
    if (group.type <= 1) return {};
    const std::vector<const char*>& types = CrosstabGroupTypes(column.sqlType);
    if (static_cast<size_t>(group.type) > types.size()) return {};
    std::string interval = std::to_string(group.interval);
    switch (TypeClass(column.sqlType)) {
    case 1:
        // A text or number group without an interval is written like "Each Value", so it reads
        // back as type 1.
        return group.interval ? "Left(" + column.name + ", " + interval + ") " : std::string();
    case 2:
        return group.interval ? "Interval(" + column.name + ", " + interval + ") " : std::string();
    case 9:
    case 10:
    case 11: {
        // Type 3 on a date column D gives "Month(D)", and with interval 2 "Interval(Month(D), 2)
        // ".
        std::string part = std::string(types[group.type - 1]) + "(" + column.name + ")";
        return group.interval ? "Interval(" + part + ", " + interval + ") " : part;
    }
    default:
        return {};
    }
}

// An expression that is not understood leaves `group` as the caller set it. The type list comes
// from `column`; the name inside the expression is not compared with it.
void ParseGroupExpression(const std::string& expression, const CrosstabSourceColumn& column, CrosstabSpecGroup* group) {
    std::string text = kv::Trim(expression);
    if (text.empty()) return;
    const std::vector<const char*>& types = CrosstabGroupTypes(column.sqlType);
    bool dated = TypeClass(column.sqlType) >= 9;
    std::string word, inner;
    if (!SplitCall(text, &word, &inner)) return;
    // These words are tested before the list because they carry an interval. On a date column,
    // "Interval(Month(D), 2)" finds "Month" at index 2, giving type 3 and interval 2; "Interval(D,
    // 2)" has no inner call and gives type 1 with interval 2.
    if (kv::EqualNoCase(word, "Interval") || kv::EqualNoCase(word, "Left")) {
        std::vector<std::string> items = ItemsOf(inner);
        if (items.empty()) return;
        if (dated) {
            std::string part, partInner;
            int16_t index = SplitCall(items[0], &part, &partInner) ? IndexIn(types, part) : -1;
            group->type = static_cast<int16_t>(index >= 0 ? index + 1 : 1);
        } else {
            group->type = 2;
        }
        if (items.size() > 1) group->interval = std::atoi(items[1].c_str());
        return;
    }
    if (int16_t index = IndexIn(types, word); index >= 0) group->type = static_cast<int16_t>(index + 1);
}

std::vector<CrosstabSourceColumn> CrosstabSourceColumns(RtHandle source) {
    std::vector<CrosstabSourceColumn> columns;
    KVCURSORINFO info{};
    if (KVGETCURSORINFO(source, &info) < 0) return columns;
    for (int16_t n = 1; n <= info.s_ncols; ++n) {
        KVCOLINFO column{};
        // Stopping at a failure instead of skipping the column keeps list position n - 1 in step
        // with stream column n; the columns read so far are returned.
        if (KVGETCOLINFO(source, &column, n) < 0) break;
        columns.push_back({column.name, column.sqlType});
    }
    return columns;
}

int16_t CrosstabColumnNumber(const std::vector<CrosstabSourceColumn>& columns, const std::string& name) {
    for (size_t i = 0; i < columns.size(); ++i) {
        if (kv::EqualNoCase(columns[i].name, name)) return static_cast<int16_t>(i + 1);
    }
    return 0;
}

void ParseCrosstabGroups(const std::string& list, const std::vector<CrosstabSourceColumn>& columns,
                         std::vector<CrosstabSpecGroup>* groups) {
    for (const std::string& item : ItemsOf(list)) {
        std::vector<std::string> parts = ItemsOf(item);
        if (parts.empty()) continue;
        CrosstabSpecGroup group;
        group.column = CrosstabColumnNumber(columns, parts[0]);
        // The number is used as an index just below, so an unknown name has to be dropped first.
        if (group.column < 1) continue;
        if (parts.size() > 1) ParseGroupExpression(parts[1], columns[group.column - 1], &group);
        if (parts.size() > 2) group.heading = HeadingFromText(parts[2]);
        groups->push_back(group);
    }
}

// The text {{City,,}},{{D,Month(D),}},{Sum(2,Amount)},{{Sum},{None},{None}} gives one row group,
// one column group of type 3 when D is a date, summation 1 and totals 1, 0, 0. After a return of 1
// the model holds the groups, with defaults for the rest.
int16_t ReadCrosstabSpec(const std::string& text, const std::vector<CrosstabSourceColumn>& columns,
                         CrosstabSpecModel* model) {
    *model = CrosstabSpecModel();
    std::vector<std::string> items = ItemsOf(text);
    auto item = [&](size_t i) { return i < items.size() ? items[i] : std::string(); };
    ParseCrosstabGroups(item(0), columns, &model->groups);
    // The border counts the groups kept, not the items listed, and must be taken before the column
    // groups join the same vector.
    model->rowGroupCount = static_cast<int16_t>(model->groups.size());
    ParseCrosstabGroups(item(1), columns, &model->groups);
    std::string cell = item(2);
    if (cell.find('(') != std::string::npos || cell.find(')') != std::string::npos) {
        std::string name, inner;
        if (!SplitCall(cell, &name, &inner)) return 1;
        std::vector<std::string> args = ItemsOf(inner);
        // The first argument is the group count that WriteCrosstabSpec puts there; it has to be a
        // word, but its value is not used.
        if (args.size() != 2 || !IsWord(args[0]) || !IsWord(args[1])) return 1;
        // An unknown summation or column name is no error: the defaults, "None" and column 1,
        // stay.
        if (int16_t index = IndexIn(CrosstabSummationNames(), name); index >= 0) model->cellSummation = index;
        if (int16_t n = CrosstabColumnNumber(columns, args[1]); n > 0) model->cellColumn = n;
    } else if (int16_t n = CrosstabColumnNumber(columns, cell); n > 0) {
        model->cellColumn = n;
    }
    std::vector<std::string> totals = ItemsOf(item(3));
    for (size_t i = 0; i < totals.size() && i < 3; ++i) {
        int16_t index = IndexIn(CrosstabSummationNames(), totals[i]);
        // An unknown name gives -1, stored as 0 for "None", the same as a total the text leaves
        // out.
        model->totals[i] = static_cast<int16_t>(index > 0 ? index : 0);
    }
    return 0;
}

bool WriteCrosstabSpec(const CrosstabSpecModel& model, const std::vector<CrosstabSourceColumn>& columns,
                       std::string* text) {
    auto columnOf = [&](int16_t n) -> const CrosstabSourceColumn* {
        return n >= 1 && static_cast<size_t>(n) <= columns.size() ? &columns[n - 1] : nullptr;
    };
    std::string lists[2];
    for (size_t i = 0; i < model.groups.size(); ++i) {
        const CrosstabSpecGroup& g = model.groups[i];
        const CrosstabSourceColumn* column = columnOf(g.column);
        if (!column || !BracesPair(g.heading)) return false;
        // Vector order is kept within both lists, and the index against rowGroupCount picks the
        // list.
        std::string& list = lists[i < static_cast<size_t>(model.rowGroupCount) ? 0 : 1];
        if (!list.empty()) list += ',';
        // Empty places are still written, as in {City,,}, so that the heading remains the third
        // part.
        list += "{" + column->name + "," + FormatCrosstabGroup(*column, g) + ",";
        if (!g.heading.empty()) list += "{" + HeadingText(g.heading) + "}";
        list += "}";
    }
    const CrosstabSourceColumn* cellColumn = columnOf(model.cellColumn);
    if (!cellColumn) return false;
    const std::vector<const char*>& names = CrosstabSummationNames();
    // An index outside the list is written as "None" instead of reading past the names.
    auto name = [&](int16_t index) {
        return index >= 0 && static_cast<size_t>(index) < names.size() ? names[index] : names[0];
    };
    std::string cell = cellColumn->name;
    if (model.cellSummation != 0) {
        // The count covers row and column groups together: one of each with Sum over Amount gives
        // "Sum(2,Amount)".
        cell = std::string(name(model.cellSummation)) + "(" + std::to_string(model.groups.size()) + "," + cell + ")";
    }
    std::string totals;
    for (int i = 0; i < 3; ++i) totals += std::string(i ? "," : "") + "{" + name(model.totals[i]) + "}";
    *text = "{" + lists[0] + "},{" + lists[1] + "},{" + cell + "},{" + totals + "}";
    return true;
}

// ---------------------------------------------------------------- the upper grid's rows

void CrosstabGroupRows::ShowRows(bool rows) {
    // The record's row number would mean a different group on the other side, so the record cannot
    // outlive the switch.
    rows_ = rows;
    edit = CrosstabGroupEdit();
}

int32_t CrosstabGroupRows::RowCount() const { return rows_ ? model_->rowGroupCount : model_->ColumnGroupCount(); }

size_t CrosstabGroupRows::Index(int32_t row) const {
    // With two row groups, row 1 of the column side is index 0 + 2 = 2. The range is not checked
    // here; callers must keep `row` within 1 to RowCount().
    return static_cast<size_t>(row - 1) + (rows_ ? 0 : static_cast<size_t>(model_->rowGroupCount));
}

const std::vector<const char*>& CrosstabGroupRows::EditTypes() const {
    bool known = edit.column >= 1 && static_cast<size_t>(edit.column) <= columns_->size();
    return CrosstabGroupTypes(known ? (*columns_)[edit.column - 1].sqlType : 0);
}

std::string CrosstabGroupRows::CellText(int32_t row, int32_t col) const {
    CrosstabGroupEdit shown;
    // The edit row comes first so that uncommitted changes show, and because the new row has no
    // group to read.
    if (row == edit.row) {
        shown = edit;
    } else if (row >= 1 && row <= RowCount()) {
        const CrosstabSpecGroup& g = Group(row);
        shown = {g.column, g.type, g.interval, g.heading, false, row};
    } else {
        return {};
    }
    bool known = shown.column >= 1 && static_cast<size_t>(shown.column) <= columns_->size();
    switch (col) {
    case 1:
        return known ? (*columns_)[shown.column - 1].name : std::string();
    case 2: {
        const std::vector<const char*>& types = CrosstabGroupTypes(known ? (*columns_)[shown.column - 1].sqlType : 0);
        return known && shown.type >= 1 && static_cast<size_t>(shown.type) <= types.size() ? types[shown.type - 1]
                                                                                           : std::string();
    }
    case 3:
        return shown.interval ? std::to_string(shown.interval) : std::string();
    case 4:
        return shown.heading;
    default:
        return {};
    }
}

void CrosstabGroupRows::Select(int32_t row) {
    edit = CrosstabGroupEdit();
    // The number is kept even when no group exists there; that is how Commit later recognises the
    // new row.
    edit.row = row;
    if (row >= 1 && row <= RowCount()) {
        const CrosstabSpecGroup& g = Group(row);
        edit.column = g.column;
        edit.type = g.type;
        edit.interval = g.interval;
        edit.heading = g.heading;
    }
}

// Choosing fills the record without marking it changed; EndEdit on column 1 or 2 does that.
void CrosstabGroupRows::ChooseColumn(int16_t column) {
    if (column < 1 || static_cast<size_t>(column) > columns_->size()) return;
    edit.column = column;
    // A type the new column's list does not hold means nothing for it.
    if (static_cast<size_t>(edit.type) > EditTypes().size()) edit.type = 1;
}

void CrosstabGroupRows::ChooseType(int16_t type) {
    if (type >= 1 && static_cast<size_t>(type) <= EditTypes().size()) edit.type = type;
}

void CrosstabGroupRows::EndEdit(int32_t col, const char* typed) {
    switch (col) {
    case 1:
    case 2:
        if (edit.column >= 1) edit.changed = true;
        break;
    case 3:
        // Null or empty text keeps the old value and leaves the record unmarked.
        if (typed && *typed) {
            edit.interval = std::atoi(typed);
            edit.changed = true;
        }
        break;
    case 4:
        if (typed && *typed) {
            edit.heading = typed;
            edit.changed = true;
        }
        break;
    default:
        break;
    }
}

bool CrosstabGroupRows::Commit() {
    // A record without a column is held back, since WriteCrosstabSpec refuses a model containing
    // such a group.
    if (!edit.changed || edit.column < 1) return false;
    CrosstabSpecGroup g{edit.column, edit.type, edit.heading, edit.interval};
    if (edit.row >= 1 && edit.row <= RowCount()) {
        model_->groups[Index(edit.row)] = g;
    } else if (rows_) {
        // A new row group goes in at the border, so the count is raised after the insert. With two
        // row groups and one column group it lands at index 2, the column group moves to 3 and the
        // count becomes 3. Storing that in edit.row makes a later Commit overwrite this group
        // instead of adding another.
        model_->groups.insert(model_->groups.begin() + model_->rowGroupCount, g);
        ++model_->rowGroupCount;
        edit.row = model_->rowGroupCount;
    } else {
        model_->groups.push_back(g);
        edit.row = RowCount();
    }
    edit.changed = false;
    return true;
}

void CrosstabGroupRows::Swap(int32_t a, int32_t b) {
    // Both rows lie on the side shown, so the border stays put. A record loaded earlier keeps its
    // values until the next Select.
    if (a < 1 || b < 1 || a > RowCount() || b > RowCount() || a == b) return;
    std::swap(model_->groups[Index(a)], model_->groups[Index(b)]);
}

void CrosstabGroupRows::Delete(std::vector<int32_t> rows) {
    std::sort(rows.begin(), rows.end(), std::greater<>());
    // unique drops neighbouring repeats alone, so it needs the sorted order; rows 1, 3, 3 become
    // 3, 1. A repeat left in could remove a second group.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int32_t row : rows) {
        if (row < 1 || row > RowCount()) continue;
        model_->groups.erase(model_->groups.begin() + static_cast<std::ptrdiff_t>(Index(row)));
        // Without this the first column group would slip over the border and count as a row group.
        if (rows_) --model_->rowGroupCount;
    }
    // Rows may have moved up, so the record's row number can no longer be relied on.
    edit = CrosstabGroupEdit();
}
