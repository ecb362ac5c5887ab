/*
 * Turns an action list between its text form and rows of name and arguments, and holds those rows
 * while they are edited. Reading and writing are the two ends; between them ActionRows keeps the
 * list beside one working copy, edit, that belongs to row editRow, counted from 1. Select loads
 * the copy, EndEdit and SetArguments change it, and Commit stores it, so Commit has to come before
 * the next Select. ActionTypeAhead gathers typed characters and finds the action they begin
 * through a binary search of kActionTable.
 */
#include "action_list_text.h"

#include <algorithm>
#include <functional>

#include "action_table.h"
#include "kv/ascii.h"
#include "kvcommon/scanners.h"

namespace {

constexpr char kEscape = 0x1B, kBackspace = 0x08;

std::vector<std::string> OuterItems(const std::string& text) {
    std::vector<std::string> items = TokenizerItems(text.c_str());
    for (std::string& item : items) item = kv::Trim(item);
    return items;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = kv::ToUpperAscii(a[i]), y = kv::ToUpperAscii(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

std::vector<ActionRow> ReadActionListText(const std::string& text) {
    std::vector<ActionRow> rows;
    for (const std::string& item : OuterItems(text)) {
        size_t end = item.find_first_of("( \t");
        ActionRow row{item.substr(0, end), {}};
        if (row.name.empty()) continue;
        size_t open = item.find('(', end == std::string::npos ? item.size() : end);
        if (open != std::string::npos && kv::Trim(item.substr(end, open - end)).empty()) {
            int depth = 0;
            size_t close = open;
            // Counts nested parentheses to find the one that closes the first: Set(a(1),b) opens
            // at 3 and closes at 10, which leaves a(1),b. If none closes it, the arguments run to
            // the end of the item.
            for (; close < item.size(); ++close) {
                if (item[close] == '(') ++depth;
                if (item[close] == ')' && --depth == 0) break;
            }
            row.arguments = item.substr(open + 1, close - open - 1);
        }
        rows.push_back(row);
    }
    return rows;
}

std::string WriteActionListText(const std::vector<ActionRow>& rows) {
    std::string text;
    for (const ActionRow& r : rows) {
        if (!text.empty()) text += ',';
        text += "{" + r.name + "(" + r.arguments + ")}";
    }
    return text;
}

int FindActionByPrefix(const std::string& prefix, int start) {
    if (prefix.empty() || start < 1 || start > kActionCount) return 0;
    const ActionEntry* first = kActionTable + (start - 1);
    const ActionEntry* last = kActionTable + kActionCount;
    // The binary search needs kActionTable sorted by name without regard to case. It yields the
    // first name from start on that is not below the prefix, so if that one does not begin with
    // it, none after it does.
    const ActionEntry* found = std::lower_bound(
        first, last, prefix, [](const ActionEntry& e, const std::string& p) { return CompareNoCase(e.name, p) < 0; });
    if (found == last || !kv::StartsWithNoCase(found->name, prefix)) return 0;
    return static_cast<int>(found - kActionTable) + 1;
}

int ActionTypeAhead::Char(char ch, bool control, bool alt, int position) {
    if (control || alt) return 0;
    int start = 1;
    if (ch == kEscape) {
        text_.clear();
        return 0;
    }
    if (ch == kBackspace) {
        if (!text_.empty()) text_.pop_back();
        if (text_.empty()) return 0;
    } else if (static_cast<unsigned char>(ch) >= 0x20) {
        text_ += ch;
        // A typed character searches on from the present position, while Backspace keeps start at
        // 1, since the shorter prefix may match an earlier name.
        start = position < 1 ? 1 : position;
    } else {
        return 0;
    }
    int found = FindActionByPrefix(text_, start);
    if (found) text_ = std::string(kActionTable[found - 1].name).substr(0, text_.size());
    return found;
}

std::string ActionRows::CellText(int32_t row, int32_t col) const {
    // The entry row past the last shows the copy only while it is the row
    // being edited: it never repeats another row's copy.
    const ActionRow* r = nullptr;
    if (row == editRow) {
        r = &edit;
    } else if (row >= 1 && row <= Count()) {
        r = &rows_[static_cast<size_t>(row - 1)];
    }
    if (!r) return {};
    return col == 1 ? r->name : r->arguments;
}

void ActionRows::Select(int32_t row) {
    editRow = row;
    changed = false;
    edit = row >= 1 && row <= Count() ? rows_[static_cast<size_t>(row - 1)] : ActionRow();
}

void ActionRows::EndEdit(int32_t col, const std::string& text) {
    (col == 1 ? edit.name : edit.arguments) = text;
    changed = true;
}

void ActionRows::SetArguments(const std::string& text) {
    edit.arguments = text;
    changed = true;
}

bool ActionRows::Commit() {
    if (!changed || editRow < 1) return false;
    if (editRow <= Count()) {
        rows_[static_cast<size_t>(editRow - 1)] = edit;
    } else {
        // An entry row without a name is not appended. Once appended, the row counts as an
        // existing one, so a later Commit overwrites it.
        if (edit.name.empty()) return false;
        rows_.push_back(edit);
        editRow = Count();
    }
    changed = false;
    return true;
}

void ActionRows::Swap(int32_t from, int32_t to) {
    if (from >= 1 && to >= 1 && from <= Count() && to <= Count() && from != to) {
        std::swap(rows_[static_cast<size_t>(from - 1)], rows_[static_cast<size_t>(to - 1)]);
    }
    editRow = 0;
    changed = false;
}

std::vector<int32_t> ActionRows::Delete(const std::vector<std::pair<int32_t, int32_t>>& ranges) {
    std::vector<int32_t> rows;
    for (const auto& [first, last] : ranges) {
        if (first != last) break;
        if (first >= 1 && first <= Count()) rows.push_back(first);
    }
    // Rows go from the highest down, as removing one shifts those after it: for 2 and 4, removing
    // 2 first would leave the old 4 at 3. Repeated numbers are dropped, or a second row would go.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int32_t row : rows) rows_.erase(rows_.begin() + (row - 1));
    editRow = 0;
    changed = false;
    return rows;
}
