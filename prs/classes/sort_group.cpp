// The group rows of the sorting and grouping dialog and their
// "GroupedColumns" text.
#include "sort_group.h"

#include <cctype>
#include <cstdlib>

namespace {

// Splits stored group text into rows, applies row moves, deletions and drop-down choices to them,
// and joins the rows into text again. Read cuts the text at its outer commas, then cuts each group
// the same way into name, interval and order. The row being worked on exists twice, stored in rows
// and as the copy in edit: Load fills the copy, Choose changes it, and Commit must store it before
// Load, Move or Remove replaces it. Clear has to run before Read, which adds to beyond without
// emptying it.
bool IsDateType(int16_t sqlType) { return sqlType == 9 || sqlType == 10 || sqlType == 11; }

// Indexed by filter minus 1, so filter 3 gives "Month(". The order must match kDates and the
// numbers DatePart returns.
const char* const kDateOpeners[] = {"Year(", "Qtr(", "Month(", "Week(", "Day(", "Hour(", "Minute("};

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The items of `text` at its outer level: separated by "," outside quotes,
// braces and parentheses.
std::vector<std::string> Items(const std::string& text) {
    // The last push comes after the loop, so there is at least one item and callers may take
    // element 0 unchecked. Quotes and brackets stay in the items: "{A,,Descending},{B}" gives
    // "{A,,Descending}" and "{B}".
    std::vector<std::string> out;
    std::string item;
    int depth = 0;
    char quote = 0;
    for (char c : text) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '{' || c == '(') {
            ++depth;
        } else if ((c == '}' || c == ')') && depth > 0) {
            --depth;
        } else if (c == ',' && depth == 0) {
            out.push_back(Trim(item));
            item.clear();
            continue;
        }
        item += c;
    }
    out.push_back(Trim(item));
    return out;
}

// The text inside the brackets that enclose the whole of `item`, or the item.
std::string Inner(const std::string& item) {
    if (item.size() >= 2 &&
        ((item.front() == '{' && item.back() == '}') || (item.front() == '(' && item.back() == ')')))
        return item.substr(1, item.size() - 2);
    return item;
}

// "Word(rest)": the word and the text inside its parentheses.
bool Call(const std::string& item, std::string* word, std::string* inside) {
    size_t open = item.find('(');
    // Text without "(" fails before back() is reached, which covers the empty string. For
    // "Interval(A,10)" open is 8 and the size 14, so the 4 characters "A,10" are taken.
    if (open == std::string::npos || item.back() != ')') return false;
    *word = Trim(item.substr(0, open));
    *inside = item.substr(open + 1, item.size() - open - 2);
    return true;
}

// The date-part filter named by its first letters; 0 when none.
int16_t DatePart(const std::string& word) {
    if (word.empty()) return 0;
    char a = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
    char b = word.size() > 1 ? static_cast<char>(std::tolower(static_cast<unsigned char>(word[1]))) : 0;
    switch (a) {
    case 'y':
        return 1;
    case 'q':
        return 2;
    case 'm':
        // Two part names begin with m, so the second letter decides: "Month" gives 3, "Minute" 7
        // and a bare "M" 0.
        return b == 'o' ? 3 : b == 'i' ? 7 : 0;
    case 'w':
        return 4;
    case 'd':
        return 5;
    case 'h':
        return 6;
    default:
        return 0;
    }
}

// The interval part of a stored group read into `row`.
void ReadInterval(const std::string& item, const std::string& name, SortGroupRow* row) {
    std::string word, inside;
    // Text that is not an Interval call changes nothing: the row keeps filter 0 and the interval
    // "1" that Read gave it.
    if (!Call(item, &word, &inside) || !EqualNoCase(word, "Interval")) return;
    std::vector<std::string> parts = Items(inside);
    // For a date column the name sits inside a date part: "Month(Due),2" gives filter 3 and
    // interval "2".
    if (IsDateType(row->sqlType)) {
        std::string part, column;
        if (!Call(parts[0], &part, &column)) return;
        row->filter = DatePart(part);
        if (!EqualNoCase(Trim(column), name)) return;
        if (parts.size() > 1) row->interval = parts[1];
        return;
    }
    // Other types use the plain form: "Amount,10" gives filter 1 and interval "10".
    if (parts.size() < 2 || !EqualNoCase(parts[0], name)) return;
    row->filter = 1;
    row->interval = parts[1];
}

}  // namespace

// Refuses exactly -4 to -1; -5 and 0 pass.
bool SortGroupIsGroupable(int16_t sqlType) { return sqlType > -1 || sqlType < -4; }

const std::vector<const char*>& SortGroupFilters(int16_t sqlType) {
    // A row's filter is an index into these lists, so their order is part of what a row means.
    // They are static, which keeps the returned reference valid.
    static const std::vector<const char*> kDates = {"Each Value", "Year", "Qtr",  "Month",
                                                    "Week",       "Day",  "Hour", "Minute"};
    static const std::vector<const char*> kCharacters = {"Each Value", "Prefix Characters"};
    static const std::vector<const char*> kOthers = {"Each Value", "Interval"};
    if (IsDateType(sqlType)) return kDates;
    if (sqlType == 1 || sqlType == 12) return kCharacters;
    return kOthers;
}

std::string SortGroupText(const SortGroupRow& row, const std::string& name) {
    std::string text = "{" + name;
    if (row.filter != 0) {
        text += ",Interval(";
        // The range test keeps the index inside the seven openers. Filter 3 with interval "2"
        // gives "{Due,Interval(Month(Due),2)}".
        if (IsDateType(row.sqlType) && row.filter >= 1 && row.filter <= 7)
            text += std::string(kDateOpeners[row.filter - 1]) + name + "),";
        else
            text += name + ",";
        text += row.interval + ")";
        if (row.sortOrder) text += ",Descending";
    } else if (row.sortOrder) {
        // The empty second item keeps "Descending" in third place, where Read looks for it:
        // "{City,,Descending}".
        text += ",,Descending";
    }
    return text + "}";
}

SortGroupModel::SortGroupModel() { Clear(); }

// listTable is not touched here; CountColumns empties and refills it.
void SortGroupModel::Clear() {
    for (SortGroupRow& r : rows) r = SortGroupRow{};
    inUse = 0;
    edit = SortGroupRow{};
    current = -1;
    beyond.clear();
}

void SortGroupModel::CountColumns(SortGroupSource& source) {
    // Entry and column numbers differ once a column is skipped: if column 2 is not groupable,
    // listTable is {1, 3} and entry 2 means column 3.
    listTable.clear();
    int16_t count = source.ColumnCount();
    for (int16_t n = 1; n <= count; ++n) {
        std::string name;
        int16_t type = 0;
        if (source.ColumnInfo(n, &name, &type) && SortGroupIsGroupable(type)) listTable.push_back(n);
    }
}

int16_t SortGroupModel::Read(const char* text, SortGroupSource& source) {
    std::string all = Trim(text ? text : "");
    // Empty text means no groups. Without this return Items would yield one empty item and the
    // name check would fail.
    if (all.empty()) return 0;
    int32_t read = 0;
    for (const std::string& item : Items(all)) {
        std::vector<std::string> parts = Items(Inner(item));
        std::string name = parts[0];
        if (name.empty()) return kSortGroupErrNoName;
        int16_t number = source.ColumnNumber(name);
        // An error return leaves the rows filled so far and inUse unchanged, so the caller has to
        // Clear the model.
        if (number < 1) return kSortGroupErrNotAColumn;
        // The name checks come before this limit, so a bad group past the eighth still fails the
        // read.
        if (read >= kSortGroupRows) {
            beyond.push_back(item);
            continue;
        }
        SortGroupRow& row = rows[read];
        const int32_t at = read + 1;
        row = SortGroupRow{};
        if (source.ReadSection(SortGroupHeaderId(at), true, &row.keepTogether, &row.headerOption)) row.header = 1;
        // The footer is read into locals because the header's values win when both sections exist.
        int16_t keep = 0, option = 0;
        if (source.ReadSection(SortGroupFooterId(at), false, &keep, &option)) {
            row.footer = 1;
            if (!row.header) row.keepTogether = keep, row.headerOption = option;
        }
        row.column = number;
        row.interval = "1";
        std::string ignored;
        // Must come before ReadInterval, which chooses the expected form by sqlType.
        source.ColumnInfo(number, &ignored, &row.sqlType);
        if (parts.size() > 1) ReadInterval(parts[1], name, &row);
        // A capital "A" at the start means ascending and other text descending; a missing or empty
        // third item leaves 0.
        if (parts.size() > 2 && !parts[2].empty()) row.sortOrder = parts[2][0] == 'A' ? 0 : 1;
        ++read;
    }
    inUse = read;
    return 0;
}

std::string SortGroupModel::Write(SortGroupSource& source) {
    std::string text;
    for (int32_t i = 0; i < inUse; ++i) {
        const SortGroupRow& row = rows[i];
        std::string name;
        int16_t type = 0;
        // A row skipped here has no section values written either. Ids follow the row's position,
        // so row 1 uses 3 and 998.
        if (row.column <= 0 || !source.ColumnInfo(row.column, &name, &type)) continue;
        source.WriteSection(SortGroupHeaderId(i + 1), true, row.keepTogether, row.headerOption);
        source.WriteSection(SortGroupFooterId(i + 1), false, row.keepTogether, row.headerOption);
        if (!text.empty()) text += ",";
        text += SortGroupText(row, name);
    }
    for (const std::string& group : beyond) {
        if (!text.empty()) text += ",";
        text += group;
    }
    return text;
}

bool SortGroupModel::Commit(int32_t leaving, int32_t entering, const SortGroupControls& controls) {
    // A new row with a column counts before the move is judged: with inUse 2 and row 3 filled,
    // inUse becomes 3 and row 4 may be entered.
    if (edit.column > 0 && leaving > inUse && leaving <= kSortGroupRows) inUse = leaving;
    if (entering > inUse + 1) return false;
    // Entering equal to leaving is exempt, because the dialog commits the current row onto itself,
    // blank or not, before a deletion, a move or closing.
    if (edit.column <= 0 && entering != leaving && entering >= inUse + 1) return false;
    if (leaving < 1 || leaving > kSortGroupRows) return true;
    // Check box and combo changes do not reach edit by themselves, so they are taken over at this
    // point.
    edit.header = controls.header;
    edit.footer = controls.footer;
    edit.keepTogether = controls.keepTogether;
    edit.headerOption = controls.headerOption;
    rows[leaving - 1] = edit;
    return true;
}

void SortGroupModel::Load(int32_t row) {
    if (row < 1 || row > kSortGroupRows) return;
    edit = rows[row - 1];
    current = row;
}

int32_t SortGroupModel::Move(int32_t from, int32_t target) {
    // A target of kSortGroupRows + 1 is allowed and means after the last row.
    if (from < 1 || from > kSortGroupRows || target < 1 || target > kSortGroupRows + 1) return from;
    SortGroupRow moved = rows[from - 1];
    int32_t landed;
    // Moving up: Move(3, 1) turns A B C into C A B and lands on 1.
    if (target <= from) {
        for (int32_t r = from; r > target; --r) rows[r - 1] = rows[r - 2];
        landed = target;
    } else {
        // Moving down closes the gap first, so the landing row is one less than the target:
        // Move(1, 3) turns A B C into B A C and lands on 2.
        for (int32_t r = from; r < target - 1; ++r) rows[r - 1] = rows[r];
        landed = target - 1;
    }
    rows[landed - 1] = moved;
    Load(landed);
    return landed;
}

void SortGroupModel::Remove(int32_t row) {
    if (row < 1 || row > inUse) return;
    if (row == inUse) {
        rows[row - 1] = SortGroupRow{};
        --inUse;
        if (current > inUse) current = inUse < 1 ? 1 : inUse;
    } else {
        for (int32_t r = row; r < inUse; ++r) rows[r - 1] = rows[r];
        rows[inUse - 1] = SortGroupRow{};
        --inUse;
    }
    // current keeps its number when a middle row goes, so this load fetches whatever now stands
    // there. With no groups left it is blank row 1.
    Load(current < 1 ? 1 : current);
}

bool SortGroupModel::CellText(int32_t row, int32_t col, SortGroupSource& source, std::string* text) const {
    if (row < 1 || row > kSortGroupRows) return false;
    // The current row is shown from edit, so choices not yet committed are visible, even in a new
    // row past inUse.
    const SortGroupRow& r = row == current ? edit : rows[row - 1];
    if (r.column <= 0 || (row != current && row > inUse)) return false;
    switch (col) {
    case 1: {
        int16_t type = 0;
        return source.ColumnInfo(r.column, text, &type);
    }
    case 2:
        *text = r.sortOrder ? "Descending" : "Ascending";
        return true;
    case 3: {
        const std::vector<const char*>& filters = SortGroupFilters(r.sqlType);
        if (r.filter < 0 || r.filter >= static_cast<int16_t>(filters.size())) return false;
        *text = filters[static_cast<size_t>(r.filter)];
        return true;
    }
    case 4:
        *text = r.interval;
        return true;
    default:
        return false;
    }
}

int32_t SortGroupModel::ListCount(int32_t col) const {
    switch (col) {
    case 1:
        return static_cast<int32_t>(listTable.size());
    case 2:
        return 2;
    case 3:
        // The length follows the type of the column in edit: eight entries for dates, otherwise
        // two.
        return static_cast<int32_t>(SortGroupFilters(edit.sqlType).size());
    default:
        return 0;
    }
}

bool SortGroupModel::ListText(int32_t col, int32_t entry, SortGroupSource& source, std::string* text) const {
    if (entry < 1 || entry > ListCount(col)) return false;
    switch (col) {
    case 1: {
        int16_t type = 0;
        return source.ColumnInfo(listTable[static_cast<size_t>(entry - 1)], text, &type);
    }
    case 2:
        *text = entry == 1 ? "Ascending" : "Descending";
        return true;
    case 3:
        *text = SortGroupFilters(edit.sqlType)[static_cast<size_t>(entry - 1)];
        return true;
    default:
        return false;
    }
}

void SortGroupModel::Choose(int32_t col, int32_t entry, SortGroupSource& source) {
    if (entry < 1 || entry > ListCount(col)) return;
    switch (col) {
    case 1: {
        edit.column = listTable[static_cast<size_t>(entry - 1)];
        std::string name;
        // Zeroed first, so a failed lookup does not leave the previous column's type behind.
        edit.sqlType = 0;
        source.ColumnInfo(edit.column, &name, &edit.sqlType);
        // The old filter indexes the old type's list: 5 is "Day" for a date but lies outside a
        // two-entry list.
        edit.sortOrder = 0;
        edit.filter = 0;
        edit.interval = "0";
        break;
    }
    case 2:
        edit.sortOrder = static_cast<int16_t>(entry - 1);
        break;
    case 3:
        edit.filter = static_cast<int16_t>(entry - 1);
        break;
    default:
        break;
    }
}
