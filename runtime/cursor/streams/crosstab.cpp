// The crosstab data streams: building the source stream and reading the
// crosstab text (row groups, column groups, cell and totals), making the heading and data columns, and producing
// the output rows in one forward pass over the source in group order with
// running aggregates per cell, the row total and the column totals. The cells'
// aggregates are made while the source is first read, one per source group,
// where the groups fit and give the same cells; otherwise the forward pass adds
// every source row.
#include "crosstab.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <unordered_map>

#include "application.h"
#include "cursor_changes.h"
#include "derived_streams.h"
#include "expr_column.h"
#include "kv/ascii.h"
#include "kvcommon/farstr.h"
#include "kvcommon/scanners.h"
#include "rt_form_base.h"
#include "rt_registry.h"
#include "signals.h"

namespace {

// Cell evaluation flags: reset, add this record, value.
constexpr uint32_t kCellReset = 0x4880;
constexpr uint32_t kCellAdd = 0x4900;
constexpr uint32_t kCellValue = 0x4A00;

// Reads the next item of `t` (one bracket level stripped, trimmed) into *out:
// 0, or the tokenizer's status (-300 at the end of the text).
int16_t NextItem(Tokenizer* t, std::string* out) {
    char delimiter = 0;
    int16_t code = TokenizerNextItem(t, &delimiter, 1, 1);
    if (code < 0) return code;
    *out = code == kTokEmptyItem ? std::string() : std::string(t->token.c_str());
    *out = kv::Trim(*out);
    return 0;
}

// Splits a comma list into trimmed items. One bracket level goes with each split, so an item that
// is itself a bracketed list can be split by a second call, as ParseGroups does.
std::vector<std::string> ItemsOf(const std::string& text) {
    std::vector<std::string> items;
    Tokenizer t;
    TokenizerInit(&t, text.c_str(), ',', nullptr);
    std::string item;
    while (NextItem(&t, &item) == 0) items.push_back(item);
    return items;
}

// Item number `n` (1-based) of a comma list, or false when the list is shorter.
bool ListItem(const std::string& list, int32_t n, std::string* out) {
    if (list.empty() || n < 1) return false;
    Tokenizer t;
    TokenizerInit(&t, list.c_str(), ',', nullptr);
    std::string item;
    for (int32_t i = 1;; ++i) {
        // Empty items count, so the number matches the list as written: item 3 of "A,,C" is C, and
        // asking for item 4 gives false.
        if (NextItem(&t, &item) != 0) return false;
        if (i == n) {
            *out = item;
            return true;
        }
    }
}

const char* ValueOf(CColumn* c) {
    const char* v = c ? c->GetValue(false) : nullptr;
    return v ? v : "";
}

// Empties a column and marks it NULL. The length indicator is written after SetValue so that the
// NULL mark is what remains.
void SetNull(CColumn* c) {
    c->columnFlags &= ~(kColChanged | kColTruncated);
    c->SetValue("", 0);
    if (auto* r = dynamic_cast<CResultColumn*>(c)) r->lengthIndicator = SQL_NULL_DATA;
}

bool IsNumericSqlType(int16_t t) {
    return t == SQL_NUMERIC || t == SQL_DECIMAL || t == SQL_INTEGER || t == SQL_SMALLINT || t == SQL_FLOAT ||
           t == SQL_REAL || t == SQL_DOUBLE || t == SQL_BIGINT || t == SQL_TINYINT;
}

}  // namespace

CCrosstabView::CCrosstabView(int16_t type) : crosstabType(type) { SetTypeText("ODcAT"); }

CCrosstabView::~CCrosstabView() {
    DestroySource();
    cellEval.FreeTree();
    rowTotalEval.FreeTree();
}

// The answer is 0 for yes and -1 for no, so it must not be used as a truth value. A crosstab
// without an owner counts as no.
int16_t CCrosstabView::IsCrosstabObject() const { return std::strncmp(typeText, "ODcAT", 5) == 0 && owner ? 0 : -1; }

void CCrosstabView::WriteTrace(const char* text, int16_t level, int32_t number, const char* second) {
    Trace(text, level, number, second);
}

// Several spellings lead to one aggregate code. Any other text, or null, gives -1, which the total
// kinds use to say that there is no such aggregate.
int16_t CCrosstabView::SummationCode(const char* name) {
    static const struct {
        const char* name;
        int16_t kind;
    } kNames[] = {{"Sum", kEvlAggSum},         {"Count", kEvlAggCount},    {"Avg", kEvlAggAverage},
                  {"Average", kEvlAggAverage}, {"Min", kEvlAggMinimum},    {"Minimum", kEvlAggMinimum},
                  {"Max", kEvlAggMaximum},     {"Maximum", kEvlAggMaximum}};
    for (const auto& n : kNames) {
        if (name && CompareText(name, n.name, true) == 0) return n.kind;
    }
    return -1;
}

// ---------------------------------------------------------------- lifecycle

void CCrosstabView::DestroySource() {
    // Unlinked before the source goes, so that Notify ignores whatever the source sends while it
    // is destroyed. The source pointer is cleared ahead of Destroy for the same reason: a call
    // that comes back in finds no source.
    parentLink = nullptr;
    if (!source) return;
    CSqlCursor* s = source;
    source = nullptr;
    if (s->owner) {
        // DataStreamCreate subscribed the source to the application's lists. It must leave them
        // here, or a later broadcast would reach a destroyed object.
        for (RtObjList& list : s->owner->signalLists) list.Remove(s);
    }
    s->Destroy();
}

int16_t CCrosstabView::Reset(int16_t flag) {
    parentLink = nullptr;
    actingMark = nullptr;
    DestroySource();
    return ForgetSource(flag);
}

// Lets go of everything that points into the source's columns.
int16_t CCrosstabView::ForgetSource(int16_t flag) {
    cellEval.FreeTree();
    columnTotals.clear();
    totalCounts.clear();
    rowTotalEval.FreeTree();
    totalsRowProduced = 0;
    groups.clear();
    rowGroupCount = columnGroupCount = 0;
    crosstabFlags = 0;
    rowTotalKind = columnTotalKind = grandTotalKind = -1;
    order.clear();
    keys.clear();
    ranks.clear();
    orderRead = false;
    orderOpenCount = -1;
    sourceCondition.clear();
    rowCells.clear();
    keptCells.clear();
    DropGroupCells();
    sourcePosition = 0;
    return CSqlCursor::Reset(flag);
}

void CCrosstabView::Destroy() {
    // Refused during event processing.
    if (stateWord & kStateEvents) return;
    // The crosstab leaves the signal lists before anything is taken apart, so no broadcast finds
    // it half dismantled.
    if (owner) SignalListRemove(this, kSignalSelectList1 | kSignalSelectList2, owner);
    Reset(0);
    hostObject = nullptr;
    Cleanup();
    WriteTrace("View Destroyed", 5);
    // The object ends here, and no member may be used afterwards. After a call refused during an
    // event, by contrast, it still exists.
    delete this;
}

void CCrosstabView::Dump(std::ostream* stream, int16_t mode) { DumpDerivedStream(*this, stream, mode, "", ""); }

// The parent link is the source: its columns are what the groups and the cell
// read, so a reset of the source (its connection closing, its view's parent
// reset) resets the crosstab, and a reopen of the source (a view's parent
// opened again) reopens it.
int16_t CCrosstabView::Notify(CRtObject* sender, int16_t list, void*, int32_t, int16_t code) {
    if (!sender || sender != parentLink) return 0;
    // The source is in the middle of its own reset: it is destroyed with the
    // crosstab's next build or reset, not under its feet.
    if (list == kSignalListConnection && code == KVSIG_RESET_OR_SHOWN) {
        parentLink = nullptr;
        return ForgetSource(0);
    }
    // While actingMark is set, the crosstab is opening the source itself and this signal is its
    // own doing. Reopening on it would start a second open inside the first.
    if (list == kSignalListData && code == KVSIG_OPENED && IsOpen() && !actingMark) {
        auto* from = dynamic_cast<CRecordObject*>(sender);
        uint32_t saved = accessMode;
        // The reopen runs under the sender's access mode, and the crosstab's own mode is put back
        // afterwards.
        if (from) accessMode = from->accessMode;
        Reopen();
        accessMode = saved;
    }
    return 0;
}

// ---------------------------------------------------------------- build

int16_t CCrosstabView::Build(const char* statementText, int16_t, const char* connection, uint32_t access,
                             const char* exprText, const char* groupText) {
    WriteTrace("Build Cross Tab View -1", 5);
    UpdateButtonMask();
    if (stateWord & kStateEvents) return kErrDuringEvent;
    // The texts are copied before Reset, so they stay usable even when the caller's pointers lead
    // into fields that Reset or the assignments below overwrite.
    std::string connectionCopy = connection ? connection : "";
    std::string exprCopy = exprText ? exprText : "";
    std::string layoutText = groupText ? groupText : "";
    TextBuf text;
    int16_t substituted = 0;
    if (access & kAccSubstitute) {
        int16_t n = SubstituteParameters(connectionCopy.c_str(), statementText ? statementText : "", &text, owner);
        if (n < 0) return kErrSubstBuild;
        substituted = n;
    } else {
        TextBufSet(&text, statementText ? statementText : "");
    }
    Reset(0);
    ownColumnCount = 0;
    TextBufSet(&connectionName, connectionCopy.c_str());
    dbmsName[0] = '\0';
    // Stored after Reset, as are the texts and modes around it, so that the reset cannot wipe what
    // this build sets up.
    substitutionCount = substituted;
    columnAreaSize = kColumnAreaStream;
    TextBufSet(&statement, text.c_str());
    TextBufSet(&expressionText, exprCopy.c_str());
    cursorKind = kCursorMemory;
    // Of the low 16 bits only 0x4800 survive, with browse access added; the high 16 bits pass
    // unchanged. An access of 0x00014C03 thus becomes 0x00014800 plus kAccBrowse.
    accessMode = (((access & 0xFFFFu) & 0x4800u) | kAccBrowse) | (access & 0xFFFF0000u);
    dbLink = &link;
    if (owner && !(owner->env.Flags & kAppFlagStatusWindow)) stateWord |= kStateNoStatusText;
    // The source is built from the statement, connection name and access mode just stored, so
    // those must be set first. ReadLayout in turn needs the finished source, because groups and
    // cell refer to its columns.
    if (int16_t rc = CreateSourceStream(exprCopy.c_str()); rc < 0) return rc;
    preparedFlag = 1;
    int16_t rc = ReadLayout(layoutText.c_str());
    if (rc >= 0) UpdateButtonMask();
    return rc;
}

int16_t CCrosstabView::CreateSourceStream(const char* exprText) {
    if (!owner) return kErrXtSourceObject;
    int16_t type = crosstabType == kStreamCrosstabView ? kStreamCursorView : kStreamCursor;
    // With a leading '$' and no form handle, DataStreamCreate files the stream under the
    // application and not under the current form. That is the list it is taken out of again below.
    std::string sourceName = "$CrsTb*";
    owner->MakeUniqueName(&sourceName);
    RtHandle handle = 0;
    if (int16_t rc = DataStreamCreate(*owner, sourceName.c_str(), type, 0, &handle); rc < 0) return rc;
    auto* stream = dynamic_cast<CSqlCursor*>(RtHandleLookup(handle, kKindStream));
    if (!stream) return kErrXtSourceObject;
    // Held from here on even if its Build fails; the next Reset or the destructor then destroys
    // it.
    source = stream;
    // Reached only through the crosstab from now on.
    owner->streams.Remove(stream->name);
    int16_t rc = source->Build(statement.c_str(), kCursorSelect, connectionName.c_str(), accessMode, exprText, nullptr);
    if (rc < 0) return rc;
    // AddColumn takes the date formats from this copy, so it must be made before the layout
    // creates columns.
    link = source->link;
    // Set only after a successful build: from now on Notify listens to the source.
    parentLink = source;
    return rc;
}

// Reads four items in a fixed order: row groups, column groups, cell, summations. A text that ends
// early returns the tokenizer's status. The order matters inside too, since the cell and the
// columns are made from the groups and the source.
int16_t CCrosstabView::ReadLayout(const char* text) {
    Tokenizer t;
    TokenizerInit(&t, text ? text : "", ',', nullptr);
    std::string item;
    groups.clear();
    rowGroupCount = columnGroupCount = 0;
    if (int16_t rc = NextItem(&t, &item); rc < 0) return rc;
    ParseGroups(item.c_str(), true);
    // Row groups fill the front of the vector and column groups the rest. The class relies on
    // this: index rowGroupCount is the first column group.
    rowGroupCount = static_cast<int16_t>(groups.size());
    if (int16_t rc = NextItem(&t, &item); rc < 0) return rc;
    if (int16_t rc = ParseGroups(item.c_str(), false); rc < 0) return rc;
    columnGroupCount = static_cast<int16_t>(groups.size() - rowGroupCount);
    if (rowGroupCount < 1 || columnGroupCount < 1) return kErrXtNoGroups;
    if (int16_t rc = NextItem(&t, &item); rc < 0) return rc;
    if (int16_t rc = ParseCell(item.c_str()); rc < 0) return rc;
    if (int16_t rc = NextItem(&t, &item); rc < 0) return rc;
    ParseSummations(item.c_str());
    if (int16_t rc = DefineSourceGroups(); rc < 0) return rc;
    groupCount = 0;
    if (int16_t rc = MakeColumns(); rc < 0) return rc;
    // The record layout follows from the columns, so it is made after the last of them exists.
    if (int16_t rc = LayoutRecord(); rc < 0) return rc;
    stateWord |= kStatePrepared;
    return 0;
}

// Each item is a list of its own: a source column, then optionally an expression to group by and a
// list of fixed headings. An unknown column ends the parse with an error, and the groups read
// before it stay in the vector.
int16_t CCrosstabView::ParseGroups(const char* text, bool rows) {
    for (const std::string& item : ItemsOf(text ? text : "")) {
        std::vector<std::string> parts = ItemsOf(item);
        std::string columnName = parts.empty() ? std::string() : parts[0];
        int16_t n = source->ColumnNumberFromName(columnName.c_str());
        if (n < 1 || !source->GetColumn(n)) return kErrXtGroupColumn;
        CrosstabGroup group;
        // The pointer belongs to the source. This is why the groups must be dropped whenever the
        // source resets or is destroyed.
        group.column = source->GetColumn(n);
        group.name = group.column->name;
        if (parts.size() > 1 && !parts[1].empty()) {
            CExprColumn* expr = nullptr;
            // An expression that cannot be added leaves the group on the plain column.
            if (AddExprColumn(*source, ("{" + parts[1] + "}").c_str(), &expr) == 0 && expr) {
                group.column = expr;
                group.expression = expr;
            }
        }
        if (parts.size() > 2) {
            group.fixedHeadings = parts[2];
            // One group with a list is enough to switch that whole side of the crosstab to fixed
            // headings.
            if (!parts[2].empty()) crosstabFlags |= rows ? kXtFixedRows : kXtFixedColumns;
        }
        groups.push_back(group);
    }
    return 0;
}

int16_t CCrosstabView::ParseCell(const char* text) {
    if (!text || !*text) return kErrXtNoCell;
    if (int16_t rc = cellEval.ParseForCursor(source, text, false, nullptr); rc != 0) return rc;
    cellResultType = cellEval.resultType;
    return 0;
}

// Takes up to three items: row total, column totals, grand total; missing ones count as empty. The
// row total may also be an expression, which leaves rowTotalKind at -1 and sets the flag alone.
int16_t CCrosstabView::ParseSummations(const char* text) {
    std::vector<std::string> items = ItemsOf(text ? text : "");
    auto item = [&](size_t i) { return i < items.size() ? items[i] : std::string(); };
    std::string rowTotal = item(0);
    rowTotalKind = SummationCode(rowTotal.c_str());
    if (rowTotalKind >= 0) {
        crosstabFlags |= kXtRowTotal;
    } else if (!rowTotal.empty() && CompareText(rowTotal.c_str(), "None", true) != 0) {
        crosstabFlags |= kXtRowTotal;
        // The flag is already set, so the total column is made even if this parse fails. CloseRow
        // then finds no parsed expression and leaves the column NULL.
        if (rowTotalEval.ParseForCursor(source, rowTotal.c_str(), false, nullptr) == 0) {
            rowTotalResultType = rowTotalEval.resultType;
        }
    }
    columnTotalKind = SummationCode(item(1).c_str());
    if (columnTotalKind >= 0) crosstabFlags |= kXtColumnTotals;
    grandTotalKind = SummationCode(item(2).c_str());
    if (grandTotalKind >= 0) crosstabFlags |= kXtGrandTotal;
    return 0;
}

// The source is read in the order of the groups (row groups outermost) and
// each record's group starts and ends follow from its neighbours in that
// order, compared by the group column's type as the cursor's group breaks
// compare them.
int16_t CCrosstabView::DefineSourceGroups() {
    for (CrosstabGroup& g : groups) g.breakFlags = 0;
    orderRead = false;
    return 0;
}

std::string CCrosstabView::GroupValue(const CrosstabGroup& group) {
    if (group.expression) {
        TextBuf t;
        // A value that cannot be computed is treated as empty, so its record sorts with the empty
        // values.
        if (group.expression->eval.Evaluate(&t, 0) < 0) return std::string();
        return t.c_str();
    }
    return ValueOf(group.column);
}

int16_t CCrosstabView::GroupSqlType(size_t group) const {
    const CrosstabGroup& g = groups[group];
    if (g.expression) return g.expression->resultSqlType;
    return g.column ? g.column->sqlType : static_cast<int16_t>(SQL_CHAR);
}

// Orders the values of group `group` in source records `first` and `second`
// (0-based): empty values first, numbers by value (read once per distinct
// value), texts byte by byte, other types as the cursor compares them.
int16_t CCrosstabView::CompareGroupValue(size_t group, size_t first, size_t second, double x, double y) const {
    const std::string& a = keys[first][group];
    const std::string& b = keys[second][group];
    if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? -1 : 1);
    // The texts are not consulted again, so "1" and "1.0" are equal here although they are
    // different keys. GroupCellsServe has to allow for that.
    if (numericGroups[group]) return x < y ? -1 : (x > y ? 1 : 0);
    int r = a.compare(b);
    if (r == 0) return 0;
    if (IsTextSqlType(GroupSqlType(group))) return r < 0 ? -1 : 1;
    // Different texts that compare equal by type fall back to byte order, so in these groups only
    // identical texts form one group.
    int16_t typed = CompareTypedText(GroupSqlType(group), a.c_str(), b.c_str());
    return typed != 0 ? typed : (r < 0 ? -1 : 1);
}

// Reads the source once from start to end, keeps the group values of its records, and leaves in
// `order` the record numbers sorted by group. While aggregateOnFirstRead holds, the cell
// aggregates are made in the same pass. A source that is not open gives an empty order and 0.
int16_t CCrosstabView::ReadSourceOrder() {
    order.clear();
    keys.clear();
    ranks.clear();
    currentKey = -1;
    orderRead = true;
    numericGroups.assign(groups.size(), 0);
    for (size_t g = 0; g < groups.size(); ++g) numericGroups[g] = IsNumericSqlType(GroupSqlType(g)) ? 1 : 0;
    DropGroupCells();
    if (!source || !source->IsOpen()) return 0;
    // Remembered so that StartRows can tell whether the source was opened again since this
    // reading.
    orderOpenCount = source->openCount;
    hashing = aggregateOnFirstRead;
    for (int32_t n = 1;; ++n) {
        int16_t rc = source->BringRecord(n, kRefetchNoShow);
        if (rc == kEndOfData) break;
        if (rc < 0) {
            DropGroupCells();
            return rc;
        }
        source->rowStamp = std::max(source->rowStamp, source->generation) + 1;
        std::vector<std::string> k;
        k.reserve(groups.size());
        for (const CrosstabGroup& g : groups) k.push_back(GroupValue(g));
        // Must run while the record is current, because the cell expression reads the source's
        // columns. The call may switch hashing off for the records that follow; the keys are
        // collected regardless.
        if (hashing) AddToGroupCell(k);
        keys.push_back(std::move(k));
    }
    // The last aggregate is still inside the evaluator. It goes back to its cell, and the
    // evaluator gets its own state again.
    if (loadedCell >= 0) SwapCell(groupCells[static_cast<size_t>(loadedCell)]);
    loadedCell = -1;
    cellIndex.clear();
    // Each group's distinct values are ordered once; records then compare
    // by the ranks of their values.
    const size_t groupTotal = groups.size();
    // A flat table with one row per record: the rank of record r (0-based) in group g is at r *
    // groupTotal + g. With 3 groups, record 4 and group 1 are at 13.
    ranks.assign(keys.size() * groupTotal, 0);
    for (size_t g = 0; g < groupTotal; ++g) {
        std::unordered_map<std::string, int32_t> distinct;
        std::vector<size_t> firstRecord;
        std::vector<int32_t> valueOf(keys.size(), 0);
        for (size_t r = 0; r < keys.size(); ++r) {
            // Each distinct text gets a number in order of first appearance, so the costly
            // comparisons below run on distinct values and not on records.
            auto [it, added] = distinct.try_emplace(keys[r][g], static_cast<int32_t>(firstRecord.size()));
            if (added) firstRecord.push_back(r);
            valueOf[r] = it->second;
        }
        std::vector<double> number(firstRecord.size(), 0.0);
        if (numericGroups[g]) {
            for (size_t i = 0; i < firstRecord.size(); ++i) {
                number[i] = std::strtod(keys[firstRecord[i]][g].c_str(), nullptr);
            }
        }
        auto compare = [&](int32_t x, int32_t y) {
            auto i = static_cast<size_t>(x), j = static_cast<size_t>(y);
            return CompareGroupValue(g, firstRecord[i], firstRecord[j], number[i], number[j]);
        };
        std::vector<int32_t> byOrder(firstRecord.size());
        for (size_t i = 0; i < byOrder.size(); ++i) byOrder[i] = static_cast<int32_t>(i);
        std::sort(byOrder.begin(), byOrder.end(), [&](int32_t x, int32_t y) { return compare(x, y) < 0; });
        std::vector<int32_t> rankOf(byOrder.size(), 0);
        int32_t rank = 0;
        for (size_t i = 0; i < byOrder.size(); ++i) {
            // The rank rises only where neighbours differ. The numeric values 10, 9 and 9.0 sort
            // as 9, 9.0, 10 and get the ranks 0, 0 and 1, so 9 and 9.0 become one group.
            if (i > 0 && compare(byOrder[i - 1], byOrder[i]) != 0) ++rank;
            rankOf[static_cast<size_t>(byOrder[i])] = rank;
        }
        for (size_t r = 0; r < keys.size(); ++r) ranks[r * groupTotal + g] = rankOf[static_cast<size_t>(valueOf[r])];
    }
    order.resize(keys.size());
    // `order` holds record numbers from 1, as BringRecord takes them, while keys, ranks and
    // cellOfRecord are indexed from 0. Hence the - 1 wherever one leads to the other.
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i + 1);
    // The sort is stable so that records of one group stay in source order. AddToGroupCell adds
    // them in that order, and both ways of making a cell must see the same sequence.
    std::stable_sort(order.begin(), order.end(), [this, groupTotal](int32_t x, int32_t y) {
        const int32_t* a = &ranks[static_cast<size_t>(x - 1) * groupTotal];
        const int32_t* b = &ranks[static_cast<size_t>(y - 1) * groupTotal];
        for (size_t g = 0; g < groupTotal; ++g) {
            if (a[g] != b[g]) return a[g] < b[g];
        }
        return false;
    });
    // Hashing is false here if the budget ran out, and then there are no cells to check. When
    // GroupCellsServe agrees, it has also shortened `order` to one record per source group.
    cellsRead = hashing && GroupCellsServe();
    if (!cellsRead) DropGroupCells();
    return 0;
}

// ---------------------------------------------------------------- cells of the first read

void CCrosstabView::SwapCell(CellState& s) {
    // An exchange, so calling it twice with the same cell restores both sides. The evaluator's
    // parsed expression is not touched, only its running state.
    std::swap(cellEval.count, s.count);
    std::swap(cellEval.running, s.running);
    std::swap(cellEval.extremeState, s.extremeState);
    std::swap(cellEval.extremeValues, s.extremeValues);
    std::string text = cellEval.extremeText.c_str();
    TextBufSet(&cellEval.extremeText, s.extremeText.c_str());
    s.extremeText = std::move(text);
}

void CCrosstabView::DropGroupCells() {
    // A cell still loaded is swapped out first, so the evaluator gets back its own state before
    // the cells are freed.
    if (loadedCell >= 0 && static_cast<size_t>(loadedCell) < groupCells.size()) {
        SwapCell(groupCells[static_cast<size_t>(loadedCell)]);
    }
    loadedCell = -1;
    groupCells.clear();
    cellOfRecord.clear();
    cellIndex.clear();
    groupCellBytes = 0;
    // This also ends aggregation in a reading that is under way, since ReadSourceOrder tests the
    // flag for each record.
    hashing = false;
    cellsRead = false;
}

// Adds the source's current record, whose group values are `key`, to the
// running aggregate of its source group. Records of one group are added in
// source order, the order the walk in group order adds them in.
void CCrosstabView::AddToGroupCell(const std::vector<std::string>& key) {
    // What the groups may take before the crosstab falls back to its second walk.
    constexpr size_t kGroupCellBudget = 16u << 20;
    // A Min or Max keeps every value it chooses from.
    constexpr size_t kHeldValueBytes = 128;
    std::string joined;
    for (const std::string& v : key) {
        // The length in front keeps the joined key unambiguous: "ab" and "c" give "2:ab1:c", while
        // "a" and "bc" give "1:a2:bc". Joined plainly, both would be "abc".
        joined += std::to_string(v.size());
        joined += ':';
        joined += v;
    }
    auto [it, added] = cellIndex.try_emplace(std::move(joined), static_cast<int32_t>(groupCells.size()));
    if (added) {
        groupCells.emplace_back();
        // An estimate, not a measurement: the cell, the key text counted twice and a flat 64
        // bytes.
        groupCellBytes += sizeof(CellState) + 2 * it->first.size() + 64;
    }
    const int32_t cell = it->second;
    // Swapping is needed only when the group changes, so runs of records from one group cost
    // nothing extra. A new group always gets here, because its index is one past the cells that
    // existed before.
    if (cell != loadedCell) {
        if (loadedCell >= 0) SwapCell(groupCells[static_cast<size_t>(loadedCell)]);
        SwapCell(groupCells[static_cast<size_t>(cell)]);
        loadedCell = cell;
        // The reset comes after the swap, so it clears the new cell's state and not that of the
        // group loaded before.
        if (added) EvaluateCell(kCellReset, nullptr);
    }
    EvaluateCell(kCellAdd, nullptr);
    cellOfRecord.push_back(cell);
    if (cellEval.extremeState == kExtremeHeld || cellEval.extremeState == kExtremeEmpty) {
        groupCellBytes += kHeldValueBytes;
    }
    groupCellBytes += sizeof(int32_t);
    // Above 16,777,216 estimated bytes the cells are given up and the records are added one by one
    // in the forward pass.
    if (groupCellBytes > kGroupCellBudget) DropGroupCells();
}

// Whether the first read's aggregates give the cells the walk over every
// source row would: each source group in the group order has exactly one
// aggregate (values that differ but compare equal, as 1 and 1.0 in a numeric
// group, would mix two), and no two column groups share a heading but for
// case (their cells continue one another in the walk). If so, the group order
// keeps one record per source group, its last, which the walk would have
// current when it evaluates the cell.
bool CCrosstabView::GroupCellsServe() {
    const size_t total = order.size();
    // Each record needs a cell.
    if (cellOfRecord.size() != keys.size()) return false;
    for (size_t p = 0; p + 1 < total; ++p) {
        // Equal ranks but different cells mean that one source group was split over two
        // aggregates, as with 1 and 1.0. Since such records are neighbours in the order, comparing
        // adjacent pairs finds each case.
        if (FirstDifference(static_cast<int32_t>(p), static_cast<int32_t>(p + 1)) == groups.size() &&
            cellOfRecord[static_cast<size_t>(order[p] - 1)] != cellOfRecord[static_cast<size_t>(order[p + 1] - 1)]) {
            return false;
        }
    }
    // Column headings by their folded text, each with the ranks of its column groups.
    std::unordered_map<std::string, std::vector<int32_t>> headings;
    const size_t groupTotal = groups.size();
    const size_t firstColumn = static_cast<size_t>(rowGroupCount);
    int32_t savedKey = currentKey;
    const std::vector<std::string>* previous = nullptr;
    for (size_t p = 0; p < total; ++p) {
        auto record = static_cast<size_t>(order[p] - 1);
        // The same column values as the record before: the same heading and ranks.
        const std::vector<std::string>& key = keys[record];
        if (previous && std::equal(key.begin() + static_cast<std::ptrdiff_t>(firstColumn), key.end(),
                                   previous->begin() + static_cast<std::ptrdiff_t>(firstColumn))) {
            continue;
        }
        previous = &key;
        // FormatColumnHeading reads through currentKey, so it is pointed at this record for the
        // moment and put back on both ways out.
        currentKey = static_cast<int32_t>(record);
        std::string heading;
        FormatColumnHeading(&heading);
        std::vector<int32_t> columnRanks(ranks.begin() + static_cast<std::ptrdiff_t>(record * groupTotal + firstColumn),
                                         ranks.begin() + static_cast<std::ptrdiff_t>((record + 1) * groupTotal));
        auto [it, added] = headings.emplace(kv::LowerAscii(heading), columnRanks);
        // "East" and "EAST" fold to one heading but have different ranks in a text group. The
        // forward pass would let the second continue the first one's cell, which separate
        // aggregates cannot do.
        if (!added && it->second != columnRanks) {
            currentKey = savedKey;
            return false;
        }
    }
    currentKey = savedKey;
    std::vector<int32_t> last;
    last.reserve(groupCells.size());
    for (size_t p = 0; p < total; ++p) {
        // A record is kept when the next one belongs to another source group or there is no next
        // one. If records 3 and 5 form one group and record 1 the next, the order 3, 5, 1 shrinks
        // to 5, 1.
        if (p + 1 == total || FirstDifference(static_cast<int32_t>(p), static_cast<int32_t>(p + 1)) < groupTotal) {
            last.push_back(order[p]);
        }
    }
    order = std::move(last);
    return true;
}

// Takes two 0-based positions in the group order and returns the outermost group in which they
// differ, or groups.size() when they belong to the same source group.
size_t CCrosstabView::FirstDifference(int32_t first, int32_t second) const {
    const size_t groupTotal = groups.size();
    const int32_t* a = &ranks[static_cast<size_t>(order[static_cast<size_t>(first)] - 1) * groupTotal];
    const int32_t* b = &ranks[static_cast<size_t>(order[static_cast<size_t>(second)] - 1) * groupTotal];
    for (size_t g = 0; g < groupTotal; ++g) {
        if (a[g] != b[g]) return g;
    }
    return groups.size();
}

// Brings source record `position` of the group order and sets the groups'
// break flags for it. -300 beyond the last.
int16_t CCrosstabView::FetchSource(int32_t position) {
    auto total = static_cast<int32_t>(order.size());
    // Positions run from 1, and both ends are checked, so an empty order reports the end at once.
    if (position < 1 || position > total) return kEndOfData;
    int32_t p = position - 1;
    if (int16_t rc = source->BringRecord(order[static_cast<size_t>(p)], kRefetchNoShow); rc < 0) return rc;
    source->rowStamp = std::max(source->rowStamp, source->generation) + 1;
    SetBreakFlags(p);
    return 0;
}

void CCrosstabView::SetBreakFlags(int32_t p) {
    auto total = static_cast<int32_t>(order.size());
    currentKey = order[static_cast<size_t>(p)] - 1;
    // A break in an outer group is also a break in the groups inside it. With region, city and
    // year, a new city starts city and year but not region. The first record starts all of them
    // and the last ends all of them.
    size_t starts = p == 0 ? 0 : FirstDifference(p - 1, p);
    size_t ends = p == total - 1 ? 0 : FirstDifference(p, p + 1);
    for (size_t g = 0; g < groups.size(); ++g) {
        groups[g].breakFlags = static_cast<int16_t>((g >= starts ? kGroupStart : 0) | (g >= ends ? kGroupEnd : 0));
    }
}

// Reads the values kept by ReadSourceOrder, so the source need not stand on the record. Without a
// current record the answer is a shared empty text.
const std::string& CCrosstabView::CurrentValue(size_t group) const {
    static const std::string kNone;
    if (currentKey < 0 || static_cast<size_t>(currentKey) >= keys.size()) return kNone;
    const std::vector<std::string>& k = keys[static_cast<size_t>(currentKey)];
    return group < k.size() ? k[group] : kNone;
}

// Tests one side of the layout, rows or columns. Because inner groups break with outer ones, a new
// row group also counts as a start for the column groups.
int16_t CCrosstabView::GroupFlagSet(int16_t mask, bool rows) const {
    size_t from = rows ? 0 : static_cast<size_t>(rowGroupCount);
    size_t to = rows ? static_cast<size_t>(rowGroupCount) : groups.size();
    for (size_t g = from; g < to && g < groups.size(); ++g) {
        if (int16_t f = static_cast<int16_t>(groups[g].breakFlags & mask)) return f;
    }
    return 0;
}

// ---------------------------------------------------------------- columns

int16_t CCrosstabView::FormatColumnHeading(std::string* out) {
    out->clear();
    for (int16_t i = 0; i < columnGroupCount; ++i) {
        // Later groups follow in brackets: 2001 and Q1 give "2001(Q1)". An empty later value still
        // leaves its brackets, as in "2001()".
        const std::string& v = CurrentValue(static_cast<size_t>(rowGroupCount + i));
        if (i == 0)
            *out = v;
        else
            *out += "(" + v + ")";
    }
    return 0;
}

// Returns 1 when the heading already has a column, otherwise 0 with the index to insert at. With
// one row group and the headings A and C, the heading B gives index 2. The scan relies on the data
// columns being sorted by heading.
int16_t CCrosstabView::FindHeadingPosition(const char* heading, int16_t* position) {
    int16_t last = columnCount;
    for (int16_t p = rowGroupCount; p < last; ++p) {
        int16_t sorted = CompareText(columns[static_cast<size_t>(p)]->header.c_str(), heading, true);
        if (sorted == 0) return 1;
        if (sorted > 0) {
            *position = p;
            return 0;
        }
    }
    *position = last;
    return 0;
}

int16_t CCrosstabView::AddColumn(int16_t position, CColumn* sourceColumn, const char* heading, int16_t resultType,
                                 bool sorted) {
    // Callers append; a sorted heading gets its real place just below.
    if (position != columnCount) return kErrColumnSequence;
    if (position >= rowGroupCount && heading && sorted && !(crosstabFlags & kXtFixedColumns)) {
        // A heading that exists already is no error: no column is added and the call returns 0.
        // With fixed column headings this step is skipped, so they keep the order of their lists.
        if (FindHeadingPosition(heading, &position) == 1) return 0;
    }
    auto* c = new (std::nothrow) CResultColumn();
    if (!c) return kErrNoColumnMemory;
    c->owner = owner;
    c->columnOwner = this;
    if (sourceColumn) {
        TextBufSet(&c->header, sourceColumn->header.c_str());
        c->SetName(sourceColumn->name);
        c->bufferSize = sourceColumn->bufferSize;
        c->displaySize = sourceColumn->displaySize;
        c->precision = sourceColumn->precision;
        c->scale = sourceColumn->scale;
        c->sqlType = sourceColumn->sqlType;
    } else {
        // Named by the count of columns made so far, so that a column inserted
        // before earlier ones does not repeat their names.
        std::string columnName = "CtCol" + std::to_string(columnCount + 1);
        c->SetName(columnName.c_str());
        TextBufSet(&c->header, columnName.c_str());
        switch (resultType) {
        case kEvlLong:
            c->sqlType = SQL_INTEGER;
            c->bufferSize = 14;
            c->displaySize = 14;
            c->precision = 10;
            c->scale = 0;
            break;
        case kEvlChar:
            c->sqlType = SQL_CHAR;
            c->bufferSize = 255;
            c->displaySize = 30;
            c->precision = 255;
            c->scale = 0;
            break;
        default:
            c->sqlType = SQL_NUMERIC;
            c->bufferSize = 22;
            c->displaySize = 20;
            c->precision = 18;
            c->scale = 4;
            break;
        }
    }
    c->SetDefaultAttributes();
    if (heading) TextBufSet(&c->header, heading);
    StrCopyN(c->displayDateFormat, link.displayDateFormat, kDateFormatSize);
    StrCopyN(c->driverDateFormat, link.driverDateFormat, kDateFormatSize);
    if (position > 0) c->columnFlags = columns[static_cast<size_t>(position - 1)]->columnFlags & kColLong;
    columns.insert(columns.begin() + position, c);
    ++columnCount;
    // An insertion shifts the columns behind it, so the numbers are given out again from 1.
    for (size_t i = 0; i < columns.size(); ++i) columns[i]->columnNumber = static_cast<int16_t>(i + 1);
    return 0;
}

// Makes a column for each combination of the listed headings. The lists 2001, 2002 and Q1, Q2 give
// 2001(Q1), 2001(Q2), 2002(Q1), 2002(Q2).
int16_t CCrosstabView::MakeFixedColumns() {
    std::vector<std::vector<std::string>> lists;
    for (int16_t i = 0; i < columnGroupCount; ++i) {
        const std::string& text = groups[static_cast<size_t>(rowGroupCount + i)].fixedHeadings;
        lists.push_back(text.empty() ? std::vector<std::string>() : ItemsOf(text));
    }
    // A group without a list contributes nothing; the first listed group varies slowest.
    std::vector<size_t> used;
    for (size_t i = 0; i < lists.size(); ++i) {
        if (!lists[i].empty()) used.push_back(i);
    }
    if (used.empty()) return 0;
    std::vector<size_t> at(used.size(), 0);
    for (;;) {
        std::string heading;
        bool first = true;
        for (size_t k = 0; k < used.size(); ++k) {
            const std::string& v = lists[used[k]][at[k]];
            // An empty list item adds nothing to the heading, so no empty brackets appear here.
            if (v.empty()) continue;
            heading += first ? v : "(" + v + ")";
            first = false;
        }
        if (int16_t rc = AddColumn(columnCount, nullptr, heading.c_str(), cellResultType, true); rc < 0) return rc;
        size_t k = used.size();
        while (k > 0) {
            --k;
            // Counts like an odometer: the last list moves on first, and one that runs out returns
            // to its start and carries to the list before it. A carry out of the first list means
            // that the combinations are used up.
            if (++at[k] < lists[used[k]].size()) break;
            at[k] = 0;
            if (k == 0) return 0;
        }
    }
}

// Replaces the output columns: row groups first, then one column per heading, then the row total.
// FindHeadingColumn depends on this arrangement.
int16_t CCrosstabView::MakeColumns() {
    for (CColumn* c : columns) c->Destroy();
    columns.clear();
    columnCount = 0;
    if (!source->IsOpen()) {
        int32_t ignored = 0;
        if (crosstabType == kStreamCrosstabView && owner) {
            if (auto* parent = dynamic_cast<CDataStream*>(owner->FindDataStream(connectionName.c_str(), Form()))) {
                if (auto* p = dynamic_cast<CSqlCursor*>(parent); !p || !p->IsOpen()) {
                    // A crosstab over a view needs the view's parent open before the view itself
                    // can be opened.
                    parent->Act(KVACT_OPEN, "", &ignored, 0, 0);
                }
            }
        }
        int16_t rc = source->Act(KVACT_OPEN, "", &ignored, 0, 0);
        // A source without records is accepted; the crosstab then has no headings taken from data.
        if (rc < 0 && rc != kEndOfData) return rc;
    }
    if (int16_t rc = ReadSourceOrder(); rc < 0) return rc;
    for (int16_t i = 0; i < rowGroupCount; ++i) {
        if (int16_t rc = AddColumn(i, groups[static_cast<size_t>(i)].column, nullptr, kEvlLong, true); rc < 0) {
            return rc;
        }
    }
    if (crosstabFlags & kXtFixedColumns) {
        if (int16_t rc = MakeFixedColumns(); rc < 0) return rc;
    } else {
        // The headings of the column groups as they start in the source.
        for (int32_t p = 0; p < static_cast<int32_t>(order.size()); ++p) {
            // The kept keys are enough to format headings, so the source is not fetched again.
            // Repeats from later row groups are dropped by AddColumn.
            SetBreakFlags(p);
            if (!GroupFlagSet(kGroupStart, false)) continue;
            std::string heading;
            FormatColumnHeading(&heading);
            if (int16_t rc = AddColumn(columnCount, nullptr, heading.c_str(), cellResultType, true); rc < 0) {
                return rc;
            }
        }
    }
    if (crosstabFlags & kXtRowTotal) {
        int16_t type = rowTotalKind == -1 ? rowTotalResultType : static_cast<int16_t>(kEvlDecimal);
        // Added unsorted and after the headings, so the total stays the last column whatever its
        // neighbours are called.
        if (int16_t rc = AddColumn(columnCount, nullptr, "RowTotal", type, false); rc < 0) return rc;
    }
    for (size_t i = static_cast<size_t>(rowGroupCount); i < columns.size(); ++i) {
        columns[i]->columnNumber = static_cast<int16_t>(i + 1);
    }
    return 0;
}

// ---------------------------------------------------------------- open and close

int16_t CCrosstabView::Open(const char* text, int32_t lParam, int16_t wParam) {
    if (lParam != 0 || wParam != 0) return kErrOpenParams;
    // From the first open on, the statement field holds the open condition and no longer the built
    // text. The source keeps the statement it was built with.
    TextBufSet(&statement, "");
    WriteTrace("Open Crosstab View -1", 5, cursorKind, text);
    if (text && *text) {
        TextBuf substituted;
        if (accessMode & kAccSubstitute) {
            if (SubstituteParameters(connectionName.c_str(), text, &substituted, owner) < 0) return kErrSubstOpen;
        } else {
            TextBufSet(&substituted, text);
        }
        TextBufSet(&statement, substituted.c_str());
    }
    // Start refuses an open crosstab, so the flag is dropped first. This lets Open act as a reopen
    // with another condition.
    stateWord &= ~kStateOpen;
    return Start();
}

// Runs again with the condition of the last open, since the statement field is left alone.
int16_t CCrosstabView::Reopen() {
    WriteTrace("Crosstab View Reopen", 5);
    if (!IsOpen()) return kErrXtNotOpen;
    stateWord &= ~kStateOpen;
    return Start();
}

int16_t CCrosstabView::Start() {
    if (IsOpen()) return kErrAlreadyOpen;
    if (!source) return kErrNotPrepared;
    // The source's own signals while the crosstab opens it are no news.
    CRtObject* outerMark = actingMark;
    // The former mark is put back afterwards and not simply cleared, so a nested start does not
    // end the protection of the outer one.
    actingMark = this;
    int16_t rc = StartRows();
    actingMark = outerMark;
    return rc;
}

int16_t CCrosstabView::StartRows() {
    BeginDerivedOpen(*this);
    rowFilePtr = &rowFile;
    if (int16_t rc = rowFile.Open(this, -1, -1); rc < 0) {
        ShowRecord(kShowClear);
        stateWord &= ~kStateOpen;
        return rc;
    }
    if (accessMode & kAccQueryEvents)
        preOpenResult = FireCursorEvent(*this, kEvPreOpen, 100, nullptr, kOffPreOpen, 0) == 3;
    sourcePosition = 0;
    totalsRowProduced = 0;
    RefreshFormControls(*this, 0x888);
    int32_t ignored = 0;
    // An open text is the source's condition: the source runs again with it,
    // and as built again once an open comes without one.
    if (sourceCondition != statement.c_str()) {
        // Closing first makes the new condition take effect. sourceCondition remembers it, so an
        // open with the same text leaves a source that is still open as it is.
        source->Act(KVACT_CLOSE, "", &ignored, 0, 0);
        source->Act(KVACT_OPEN, statement.c_str(), &ignored, 0, 0);
        sourceCondition = statement.c_str();
    } else if (!source->IsOpen()) {
        source->Act(KVACT_OPEN, statement.c_str(), &ignored, 0, 0);
    }
    // The order read while the columns were made serves the first open as well. It is read again
    // after a Close, or when the source was opened in between.
    if (!orderRead || orderOpenCount != source->openCount) {
        if (int16_t rc = ReadSourceOrder(); rc < 0) {
            // The error is kept while the open runs to its end, and is returned below. Meanwhile
            // the flag makes FetchNextFromSource refuse to produce rows.
            stateWord |= kStateFetchFailed;
            deferredError = rc;
        }
    }
    // Sent after the source order is read, so receivers that react to the signal find the crosstab
    // ready to fetch.
    SignalSend(this, kSignalListData, nullptr, openCount, KVSIG_OPENED);
    Fetch(nullptr, nullptr, 0, kFetchFirst);
    if (deferredError >= 0) {
        WriteTrace("Crosstab View opened", 5);
        return 0;
    }
    int16_t rc = deferredError;
    deferredError = 0;
    return rc;
}

int16_t CCrosstabView::Close() {
    int32_t ignored = 0;
    if (source) source->Act(KVACT_CLOSE, "", &ignored, 0, 0);
    rowFile.Close(kRowFileBoth);
    // Forces the next open to read the source again, even if its open count has not changed.
    orderRead = false;
    stateWord &= ~(kStateAllFetched | kStatePrepared | kStateOpen | kStateFetchFailed);
    ShowRecord(kShowClear);
    if (accessMode & kAccQueryEvents) FireCursorEvent(*this, kEvClose, 101, nullptr, kOffClose, 0);
    WriteTrace("View Closed", 6);
    return 0;
}

int16_t CCrosstabView::Act(int16_t code, const char* text, int32_t* result, int32_t lParam, int16_t wParam) {
    return ActOnDerivedStream(*this, code, text, result, lParam, wParam, true);
}

// ---------------------------------------------------------------- output rows

int16_t CCrosstabView::EvaluateCell(uint32_t flags, TextBuf* out) { return cellEval.Evaluate(out, flags); }

// Starts the cell of data column `column`: a cell this output row already
// summed (a source group whose heading equals an earlier one but for case)
// goes on from its running aggregate, any other starts from a reset.
void CCrosstabView::StartCell(int16_t column) {
    for (CellState& s : keptCells) {
        // A heading without a column has number 0 and is never continued, so it always starts from
        // a reset.
        if (column <= 0 || s.column != column) continue;
        cellEval.count = s.count;
        cellEval.running = s.running;
        TextBufSet(&cellEval.extremeText, s.extremeText.c_str());
        cellEval.extremeState = s.extremeState;
        // The values move between the cell and the evaluator, never copied.
        cellEval.extremeValues = std::move(s.extremeValues);
        // A moved-from container is in no defined state, so it is emptied explicitly.
        s.extremeValues.Clear();
        return;
    }
    EvaluateCell(kCellReset, nullptr);
}

// Stores the evaluator's running state under the column, one entry per column. The held values are
// moved out, so the cell's value must be taken before this call.
void CCrosstabView::KeepCell(int16_t column) {
    CellState* s = nullptr;
    for (CellState& k : keptCells) {
        if (k.column == column) s = &k;
    }
    if (!s) {
        keptCells.emplace_back();
        s = &keptCells.back();
        s->column = column;
    }
    s->count = cellEval.count;
    s->running = cellEval.running;
    s->extremeText = cellEval.extremeText.c_str();
    s->extremeState = cellEval.extremeState;
    s->extremeValues = std::move(cellEval.extremeValues);
    cellEval.extremeValues.Clear();
}

// On entry *position is the first column number to try, on return the number found or 0. Numbers
// count from 1.
int16_t CCrosstabView::FindHeadingColumn(int16_t* position) {
    std::string heading;
    FormatColumnHeading(&heading);
    int16_t first = std::max<int16_t>(*position, static_cast<int16_t>(rowGroupCount + 1));
    // The total column is left out so that a source heading called RowTotal cannot land in it.
    // With 2 row groups, 6 columns and a row total, the columns 3 to 5 are searched.
    int16_t last = static_cast<int16_t>(columnCount - ((crosstabFlags & kXtRowTotal) ? 1 : 0));
    for (int16_t n = first; n <= last; ++n) {
        if (CompareText(columns[static_cast<size_t>(n - 1)]->header.c_str(), heading.c_str(), true) == 0) {
            *position = n;
            return 0;
        }
    }
    *position = 0;
    return 0;
}

int16_t CCrosstabView::SetCell(const char* value, int16_t column) {
    // An empty result leaves the column NULL and out of the row total.
    if (!value || !*value) return 0;
    if (column <= 0 || column > columnCount) return kErrXtGroupColumn;
    columns[static_cast<size_t>(column - 1)]->SetValue(value, 0);
    // A column written twice in one row, as when its cell is continued, replaces its earlier
    // value. Otherwise the row total would count the first part twice.
    for (auto& cell : rowCells) {
        if (cell.first == column) {
            cell.second = value;
            return 0;
        }
    }
    rowCells.emplace_back(column, value);
    return 0;
}

// Compares the current source value with the heading due for the next output row. Returns 0 when
// they match, 1 when the heading gets a row without source data, a negative value when no heading
// wants the source value, and kEndOfData after the last heading. The headings must be in ascending
// order for this to work.
int16_t CCrosstabView::FixedRowHeading(size_t group, int16_t column) {
    CColumn* target = columns[static_cast<size_t>(column - 1)];
    std::string h;
    if (!ListItem(groups[group].fixedHeadings, recordsRead + 1, &h)) return kEndOfData;
    const std::string& value = CurrentValue(group);
    int16_t sorted = CompareText(value.c_str(), h.c_str(), true);
    if (sorted == 0) {
        target->SetValue(value.c_str(), 0);
        return 0;
    }
    bool exhausted = sourcePosition >= static_cast<int32_t>(order.size());
    // With headings A, B, C and source values A, C, row 2 finds C beyond B and shows B alone. Once
    // the source is used up, the current value is still its last one and compares low, so the
    // second test lets the remaining headings through.
    if (sorted > 0 || exhausted) {
        target->SetValue(h.c_str(), 0);
        return 1;
    }
    return sorted;
}

int16_t CCrosstabView::FillRowHeadings() {
    int16_t result = 0;
    for (int16_t i = 0; i < rowGroupCount; ++i) {
        const CrosstabGroup& g = groups[static_cast<size_t>(i)];
        // A row group without a list of its own shows its values under fixed headings too.
        if ((crosstabFlags & kXtFixedRows) && !g.fixedHeadings.empty()) {
            int16_t r = FixedRowHeading(static_cast<size_t>(i), static_cast<int16_t>(i + 1));
            if (r < 0) {
                // The first row group decides when the headings are used up or a source group is
                // unwanted. A negative result from an inner group only leaves that column
                // unfilled.
                if (i == 0) return r;
                continue;
            }
            // A 1 from an outer group must survive a later 0, because the whole row is then a
            // heading without source data.
            if (!(result == 1 && r == 0)) result = r;
        } else {
            columns[static_cast<size_t>(i)]->SetValue(CurrentValue(static_cast<size_t>(i)).c_str(), 0);
        }
    }
    return result;
}

// Mode 2 starts new accumulators, mode 1 adds the row now in the columns, and mode 0 writes the
// results into the columns as the totals row.
int16_t CCrosstabView::ColumnTotals(int16_t mode) {
    size_t from = static_cast<size_t>(rowGroupCount);
    size_t to = columns.size();
    // Without a grand total the row total column takes no part, and it stays NULL in the totals
    // row.
    if (rowTotalKind >= 0 && grandTotalKind == -1 && to > from) --to;
    size_t n = to > from ? to - from : 0;
    if (mode == 2) {
        columnTotals.clear();
        totalCounts.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            columnTotals.push_back(std::make_unique<CEval>());
            CellAggReset(*columnTotals.back(), columnTotalKind);
        }
        return 0;
    }
    if (columnTotals.size() < n) return 0;
    for (size_t i = 0; i < n; ++i) {
        CColumn* c = columns[from + i];
        if (mode == 1) {
            // An empty cell has no value to total.
            const char* v = ValueOf(c);
            if (!*v) continue;
            CellAggAdd(*columnTotals[i], columnTotalKind, v);
            ++totalCounts[i];
            continue;
        }
        // A column that never had a value gets NULL, not a zero; a count is the exception.
        if (totalCounts[i] == 0 && columnTotalKind != kEvlAggCount) {
            SetNull(c);
            continue;
        }
        TextBuf text;
        CellAggResult(*columnTotals[i], columnTotalKind, &text);
        std::string value = text.c_str();
        // The result is cut to a whole number for integer columns: 12.50 becomes 12.
        if (c->sqlType == SQL_INTEGER) value = std::to_string(std::atol(value.c_str()));
        c->SetValue(value.c_str(), 0);
    }
    return 0;
}

// The row total and the column totals of an output row with `produced` fills.
void CCrosstabView::CloseRow(int16_t produced) {
    if (produced <= 0 || !(crosstabFlags & kXtRowTotal) || columns.empty()) return;
    CColumn* total = columns.back();
    if (rowTotalKind >= 0) {
        CEval acc;
        CellAggReset(acc, rowTotalKind);
        // rowCells holds the non-empty cells of this row only, so headings and NULL cells do not
        // enter the total.
        for (const auto& cell : rowCells) CellAggAdd(acc, rowTotalKind, cell.second.c_str());
        // A heading row without source rows shows the reset total's result too.
        TextBuf text;
        CellAggResult(acc, rowTotalKind, &text);
        total->SetValue(text.c_str(), 0);
    } else if (produced > rowGroupCount && rowTotalEval.IsParsed()) {
        TextBuf text;
        if (rowTotalEval.Evaluate(&text, 0) >= 0) total->SetValue(text.c_str(), 0);
    }
}

// Produces one output row and stores it in the row file. With a Sum cell and the source rows East
// 2001 10, East 2002 5 and West 2001 7, the calls give East 10 5, then West 7 NULL, then the
// totals 17 5 if column totals are on, then the end.
int16_t CCrosstabView::FetchNextFromSource() {
    if (!IsOpen()) return kErrFetchNextClosed;
    if (stateWord & kStateFetchFailed) return kErrFetchAfterFailure;
    if (stateWord & kStateAllFetched) return kEndOfData;
    for (CColumn* c : columns) {
        if (!(c->columnFlags & kColComputed)) SetNull(c);
    }
    rowCells.clear();
    keptCells.clear();
    // While no source record has been used up, the totals start afresh. totalsRowProduced keeps an
    // empty source from starting them again after its totals row.
    if (sourcePosition == 0 && columnTotalKind >= 0 && !totalsRowProduced) ColumnTotals(2);
    int16_t j = 0;
    bool columnGroupOpen = false;
    bool exhausted = false;
    int16_t status = 0;
    for (;;) {
        // This only looks ahead: sourcePosition moves on once the record is taken into the row. A
        // row that ends before that leaves the record for the next call.
        int16_t rc = FetchSource(sourcePosition + 1);
        // The source has ended, but fixed headings may remain, and each still gets a row of its
        // own.
        if (rc == kEndOfData && (crosstabFlags & kXtFixedRows) && !columnGroupOpen) {
            int16_t s = FillRowHeadings();
            if (s == kEndOfData)
                exhausted = true;
            else if (s >= 0)
                ++j;
            status = s;
            break;
        }
        if (rc < 0) {
            if (rc == kEndOfData) exhausted = true;
            status = rc;
            if (columnGroupOpen && rc == kEndOfData) {
                TextBuf value;
                EvaluateCell(kCellValue, &value);
                int16_t n = 0;
                FindHeadingColumn(&n);
                if (n > 0) SetCell(value.c_str(), n);
                status = 0;
            }
            break;
        }
        if (GroupFlagSet(kGroupStart, true)) {
            int16_t s = FillRowHeadings();
            if (s == kEndOfData) {
                exhausted = true;
                status = s;
                break;
            }
            if (s < 0) {
                // A source group that no fixed heading wants: skip to its end.
                while (!GroupFlagSet(kGroupEnd, true)) {
                    ++sourcePosition;
                    // Moves to the last record of the unwanted row group, and the increment after
                    // the loop passes it. For a group in positions 4 to 6, sourcePosition goes
                    // from 3 to 6 and the next fetch asks for 7.
                    if (FetchSource(sourcePosition + 1) < 0) break;
                }
                ++sourcePosition;
                continue;
            }
            ++j;
            // The heading comes before the current source group, so the row ends here without
            // taking the record.
            if (s > 0) {
                status = 0;
                break;
            }
        }
        ++sourcePosition;
        if (cellsRead) {
            // The record stands for its whole source group, whose aggregate the first read made.
            CellState& cell = groupCells[static_cast<size_t>(cellOfRecord[static_cast<size_t>(currentKey)])];
            TextBuf value;
            SwapCell(cell);
            EvaluateCell(kCellValue, &value);
            // Swapped back after use, so the aggregates remain for a reopen that walks the same
            // order again.
            SwapCell(cell);
            int16_t n = 0;
            FindHeadingColumn(&n);
            if (n > 0) {
                SetCell(value.c_str(), n);
                ++j;
            }
            if (GroupFlagSet(kGroupEnd, true)) break;
            continue;
        }
        if (GroupFlagSet(kGroupStart, false)) {
            int16_t n = 0;
            FindHeadingColumn(&n);
            StartCell(n);
            columnGroupOpen = true;
        }
        EvaluateCell(kCellAdd, nullptr);
        if (GroupFlagSet(kGroupEnd, false)) {
            TextBuf value;
            EvaluateCell(kCellValue, &value);
            int16_t n = 0;
            FindHeadingColumn(&n);
            if (n > 0) {
                SetCell(value.c_str(), n);
                // Kept after the value is taken, because a later heading in this row that differs
                // only in case continues from this state.
                KeepCell(n);
                ++j;
            }
            columnGroupOpen = false;
        }
        if (GroupFlagSet(kGroupEnd, true)) break;
    }
    if (status < 0 && status != kEndOfData) {
        stateWord |= kStateFetchFailed;
        return status;
    }
    // The row total must be in its column before ColumnTotals(1) runs, or the grand total would
    // miss it.
    CloseRow(j);
    if (exhausted && j == 0) {
        // With column totals, the first call that finds nothing more makes the totals row; the
        // call after it reports the end.
        if (columnTotalKind < 0 || totalsRowProduced) {
            stateWord |= kStateAllFetched;
            CursorActionState& st = ActionState(*this);
            // The last-record event is sent once, however often the end is reached.
            if ((accessMode & kAccQueryEvents) && !st.endFired) {
                st.endFired = true;
                FireCursorEvent(*this, kEvLastRecord, 102, &recordsRead, kOffLastRecord, 0);
            }
            Trace("Last record fetched", 6, recordsRead);
            ShowFetchStatus(kEndOfData, recordsRead);
            return kEndOfData;
        }
        ColumnTotals(0);
        j = 1;
        totalsRowProduced = 1;
    } else if (columnTotalKind >= 0) {
        ColumnTotals(1);
    }
    status = 0;
    if ((accessMode & kAccFetchEvents) && !(stateWord & kStateHostBound)) {
        CopyToHost();
        int32_t saved = currentRecord;
        // The handler sees the number of the row being made. The old number returns afterwards,
        // since the row is not stored yet.
        currentRecord = recordsRead + 1;
        if (FireCursorEvent(*this, kEvFetch, 200, nullptr, kOffFetch, 0) == kAnswerHostChanged) {
            // Values changed by the host are read back before the record is written, so the row
            // file gets the changed row.
            ReadHostValues();
        }
        currentRecord = saved;
    }
    RefreshFormControls(*this, 0x908);
    // The record header: cleared, then the row's place in the row file.
    ClearRecord(recordBuffer);
    for (CColumn* c : columns) {
        if (!c->valuePointer || !c->valuePointer[0])
            StoreU32(recordBuffer + c->valueOffset - kColumnAreaSize, kValueNull);
    }
    int32_t physical = rowFile.MapRecordNumber(recordsRead + 1);
    StoreI32(recordBuffer + kHdrRecordNumber, physical);
    StoreU16(recordBuffer + kHdrColumnCount, static_cast<uint16_t>(columns.size()));
    if (int16_t rc = rowFile.WriteRecord(physical, recordBuffer); rc < 0) {
        stateWord |= kStateFetchFailed;
        return rc;
    }
    std::memcpy(positionBlock, rowFile.entry, kIndexEntrySize);
    // Counted only after a successful write. The count also selects the next fixed row heading, so
    // a step that changes it moves the headings along.
    ++recordsRead;
    ShowFetchStatus(0, recordsRead);
    RefreshFormControls(*this, 0x908);
    return status;
}
