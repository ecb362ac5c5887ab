// Group breaks of a fetch: the group state of each row (first and last in
// its groups), the before- and after-group events with the host's group
// records, the aggregate passes over the computed columns and their totals
// kept in the row file; the sort by the group columns on open; the report
// writer's fetch over a master and its fetch-trigger details.
#include <algorithm>
#include <cstring>

#include "application.h"
#include "cursor_changes.h"
#include "expr_column.h"
#include "kv/ascii.h"
#include "kvcommon/farstr.h"
#include "rt_form_base.h"

namespace {

constexpr int32_t kRefreshAfterFetch = 2048;
// Evaluation modes of the group passes.
constexpr int32_t kPassOpen = 0x0880;
constexpr int32_t kPassReset = 0x4888;
constexpr int32_t kPassAdd = 0x4908;
constexpr int32_t kPassValue = 0x4A08;

uint8_t Low(uint32_t word) { return static_cast<uint8_t>(word & 0xFF); }
uint8_t High(uint32_t word) { return static_cast<uint8_t>((word >> 8) & 0xFF); }

std::vector<std::unique_ptr<CCursorGroup>>& Groups(CSqlCursor& c) { return CursorExprStateOf(c).groups; }

const char* RecordValue(const CSqlCursor& c, const uint8_t* record, const CColumn* column) {
    if (!record || column->valueOffset <= 0 || column->valueOffset >= c.recordSize) return "";
    return reinterpret_cast<const char*>(record + column->valueOffset);
}

// The group's value in the record buffer: its expression's result, or the
// group column's value. The SQL type to compare it by goes to *sqlType.
std::string GroupValue(CSqlCursor& c, CCursorGroup& g, int16_t* sqlType) {
    if (g.eval.IsParsed() && !g.eval.HasAggregates()) {
        TextBuf text;
        *sqlType = EvlTypeToSqlType(g.eval.resultType);
        if (g.eval.Evaluate(&text, 0) == 0) return text.c_str();
        return {};
    }
    *sqlType = g.column ? g.column->sqlType : SQL_CHAR;
    return g.column ? RecordValue(c, c.recordBuffer, g.column) : "";
}

std::vector<CSqlCursor*> FetchTargets(CSqlCursor& c) {
    std::vector<CSqlCursor*> targets;
    for (int i = 0; i < c.triggerCount && i < kMaxTriggers; ++i) {
        CSqlCursor* target = nullptr;
        CColumn *local = nullptr, *other = nullptr;
        std::string condition;
        if (ParseTrigger(c, c.triggerTexts[i].c_str(), &target, &local, &other, &condition, false) == BVN_TRG_FETCH &&
            target && target != &c && std::find(targets.begin(), targets.end(), target) == targets.end()) {
            targets.push_back(target);
        }
    }
    return targets;
}

int16_t FetchBy(CSqlCursor& c, int16_t mode, int32_t record = 0) {
    int32_t result = 0;
    return CursorAct(c, KVACT_FETCH, nullptr, &result, record, mode);
}

bool OnFirstRecord(const CSqlCursor& c) { return !c.IsOpen() || c.recordsRead == 0 || c.currentRecord <= 1; }

}  // namespace

// ---------------------------------------------------------------- group state

void CSqlCursor::ClearHostGroupFlags() {
    for (auto& g : Groups(*this)) {
        if (g->hostRecord) *g->hostRecord = static_cast<int16_t>(*g->hostRecord & ~(kGroupStart | kGroupEnd));
    }
}

// Compares the current row with the next one and records the current row's
// group state in the row file. 1 on a break (the last row ends every group
// and the grand total), 0 without.
int16_t CSqlCursor::GroupBreakCheck() {
    auto& groups = Groups(*this);
    int32_t current = currentRecord;
    std::vector<std::pair<std::string, int16_t>> mine;
    for (auto& g : groups) {
        int16_t type = SQL_CHAR;
        std::string v = GroupValue(*this, *g, &type);
        mine.emplace_back(std::move(v), type);
    }
    std::memcpy(workRecordBuffer, recordBuffer, recordSize);
    uint32_t savedOptions = optionFlags;
    uint32_t savedBreak = groupBreakWord;
    groupBreakWord = 0;
    int16_t next = FetchAbsolute(current + 1, kFetchAbsolute);
    groupBreakWord = savedBreak;
    optionFlags = savedOptions;
    int16_t result = 0;
    uint32_t ended = 0;
    if (next < 0) {
        // No next record ends every group (and the grand total).
        lastRecordFlag = 1;
        ended = groups.empty() ? 0 : 1;
        result = 1;
    } else {
        for (size_t i = 0; i < groups.size(); ++i) {
            int16_t type = SQL_CHAR;
            std::string theirs = GroupValue(*this, *groups[i], &type);
            if (CompareTypedText(type, mine[i].first.c_str(), theirs.c_str()) != 0) {
                ended = static_cast<uint32_t>(i + 1);
                result = 1;
                break;
            }
        }
    }
    if (result == 1) {
        optionFlags |= kOptGroupEnd;
        groupBreakWord = (groupBreakWord & ~0xFFu) | ended;
    } else {
        optionFlags &= ~kOptGroupEnd;
        groupBreakWord &= ~0xFFu;
    }
    StoreU32(workRecordBuffer + kHdrGroupState, (optionFlags & 0xFFFF) | (groupBreakWord << 16));
    StoreU16(workRecordBuffer + kHdrGroupKnown, 0x40);
    int32_t physical = LoadI32(workRecordBuffer + kHdrRecordNumber);
    if (physical > 0) rowFilePtr->RowHeaderIO(physical, workRecordBuffer, 1);
    // Back on the row itself.
    if (next >= 0 || currentRecord != current) FetchAbsolute(current, kFetchAbsolute);
    std::memcpy(recordBuffer, workRecordBuffer, recordSize);
    currentRecord = current;
    return result;
}

// The state of record `target` for a grouped fetch; the records between the
// last known one and it are stepped through first, so that a jump forward
// sees the same groups as a walk.
int16_t CSqlCursor::FetchGrouped(int32_t n, int16_t mode) {
    ClearHostGroupFlags();
    optionFlags &= ~kOptGroupStart;
    groupBreakWord &= 0xFF;
    bool allFetched = (stateWord & kStateAllFetched) != 0;
    int32_t target = 0;
    switch (mode) {
    case kFetchNext:
        target = positioned ? currency + 1 : currency;
        break;
    case kFetchFirst:
        target = 1;
        break;
    case kFetchPrevious:
        target = std::max(currency - 1, 1);
        break;
    case kFetchLast:
        if (!allFetched) return kErrNonBrowse;
        target = recordsRead;
        break;
    case kFetchAbsolute:
        if (n == 0)
            target = currency;
        else if (n <= recordsRead + 1)
            target = n;
        else
            return kErrNonBrowse;
        break;
    case kFetchRelative:
        target = currency + n;
        break;
    case kFetchCurrent:
        if (!positioned) return kErrFetchCurrent;
        target = currency;
        break;
    default:
        return kErrFetchMode;
    }
    if (target < 0) return target;
    if (target <= groupKnownRecord) {
        if (int16_t rc = FetchAbsolute(target, kFetchAbsolute); rc < 0) return rc;
        uint32_t state = LoadU32(recordBuffer + kHdrGroupState);
        optionFlags = (optionFlags & ~(kOptGroupStart | kOptGroupEnd)) | (state & (kOptGroupStart | kOptGroupEnd));
        groupBreakWord = state >> 16;
        return 0;
    }
    // Go on from the state of the last record whose state is known (the
    // cursor may stand anywhere before it).
    if (groupKnownRecord > 0 && currentRecord != groupKnownRecord) {
        uint8_t header[kRecordHeaderSize] = {};
        if (rowFilePtr->RowHeaderIO(rowFilePtr->MapRecordNumber(groupKnownRecord), header, 0) >= 0) {
            uint32_t state = LoadU32(header + kHdrGroupState);
            optionFlags = (optionFlags & ~kOptGroupEnd) | (state & kOptGroupEnd);
            groupBreakWord = (state >> 16) & 0xFF;
        }
    }
    for (int32_t r = groupKnownRecord + 1; r <= target; ++r) {
        optionFlags &= ~kOptGroupStart;
        groupBreakWord &= 0xFF;
        if (int16_t rc = FetchAbsolute(r, kFetchAbsolute); rc < 0) return rc;
        if (optionFlags & kOptGroupEnd) {
            // The previous record ended a group: this one starts it again.
            optionFlags |= kOptGroupStart;
            groupBreakWord = (groupBreakWord & 0xFF) << 8;
            optionFlags &= ~kOptGroupEnd;
            if (int16_t rc = EvalExprCols(*this, r, kPassReset); rc < 0) return rc;
        }
        // Every row adds to the running aggregates of every group level.
        uint32_t savedBreak = groupBreakWord;
        groupBreakWord = 0;
        int16_t rc = EvalExprCols(*this, r, kPassAdd);
        groupBreakWord = savedBreak;
        if (rc < 0) return rc;
        groupKnownRecord = r;
        int16_t broke = GroupBreakCheck();
        if (currentRecord == recordsRead && (stateWord & kStateAllFetched)) lastRecordFlag = 1;
        if (broke == 1) {
            if (int16_t e = EvalExprCols(*this, r, kPassValue); e < 0) return e;
            if (int16_t e = BringRecord(r, kRefetchNoShow | kRefetchOnlyInRefetchMode); e < 0) return e;
        }
        if (r < target) {
            // A record passed over: its groups count, its events do not.
            if (optionFlags & kOptGroupStart) NoteGroupStarts();
            if (optionFlags & kOptGroupEnd) SaveAggregates();
        }
    }
    return 0;
}

void CSqlCursor::NoteGroupStarts() {
    auto& groups = Groups(*this);
    size_t level = High(groupBreakWord) > 0 ? High(groupBreakWord) - 1u : 0u;
    for (size_t i = level; i < groups.size(); ++i) groups[i]->firstRecord = currentRecord;
}

void CSqlCursor::FireBeforeGroupEvents() {
    auto& groups = Groups(*this);
    size_t level = High(groupBreakWord) > 0 ? High(groupBreakWord) - 1u : 0u;
    for (size_t i = level; i < groups.size(); ++i) {
        FireCursorEvent(*this, kEvBeforeGroup, static_cast<int32_t>(i + 1), nullptr, kOffBeforeGroup, 0);
        if (groups[i]->hostRecord) *groups[i]->hostRecord |= kGroupStart;
        groups[i]->firstRecord = currentRecord;
    }
}

void CSqlCursor::FireAfterGroupEvents() {
    auto& groups = Groups(*this);
    int last = std::max<int>(Low(groupBreakWord), 1);
    for (int g = static_cast<int>(groups.size()); g >= last; --g) {
        FireCursorEvent(*this, kEvAfterGroup, g, nullptr, kOffAfterGroup, 0);
        if (groups[g - 1]->hostRecord) *groups[g - 1]->hostRecord |= kGroupEnd;
    }
}

// In the silent pass: the totals of the groups that end here go into the row
// file, at the group's first record and at this one.
void CSqlCursor::SaveAggregates() {
    if (!(optionFlags & kOptSilentPass) || !(optionFlags & kOptGroupEnd)) return;
    auto& groups = Groups(*this);
    int ended = lastRecordFlag ? 0 : Low(groupBreakWord);
    int32_t here = recordBuffer ? LoadI32(recordBuffer + kHdrRecordNumber) : 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        auto* expr = dynamic_cast<CExprColumn*>(columns[i]);
        if (!expr || !expr->IsAggregate()) continue;
        int level = expr->GetGroupLevel();
        if (level < ended || level > static_cast<int>(groups.size())) continue;
        Trace("SaveAggs", 5, level);
        uint8_t area[kColumnAreaSize] = {};
        const char* value = expr->computedText.c_str();
        int32_t first = level == 0 ? 1 : groups[level - 1]->firstRecord;
        for (int32_t physical : {first > 0 ? rowFilePtr->MapRecordNumber(first) : 0, here}) {
            if (physical > 0) {
                rowFilePtr->ColumnIO(physical, static_cast<int16_t>(i + 1), area, const_cast<char*>(value), 1,
                                     static_cast<int16_t>(expr->bufferSize));
            }
        }
        if (recordBuffer && expr->valueOffset > 0) {
            StrCopyN(reinterpret_cast<char*>(recordBuffer + expr->valueOffset), value, expr->bufferSize);
        }
    }
}

// Outside the silent pass: a record that starts or ends groups gives the
// totals stored with it back to the computed columns of those groups.
void CSqlCursor::RestoreAggregates() {
    if (optionFlags & kOptSilentPass) return;
    bool start = (optionFlags & kOptGroupStart) != 0, end = (optionFlags & kOptGroupEnd) != 0;
    int level = 0;
    if (start && end)
        level = std::min(High(groupBreakWord), Low(groupBreakWord));
    else if (start)
        level = High(groupBreakWord);
    else if (end)
        level = Low(groupBreakWord);
    bool edge = currentRecord == 1 || ((stateWord & kStateAllFetched) && currentRecord == recordsRead);
    if (!start && !end && !edge) return;
    for (CColumn* c : columns) {
        auto* expr = dynamic_cast<CExprColumn*>(c);
        if (!expr || !expr->IsAggregate()) continue;
        int own = expr->GetGroupLevel();
        if (own >= level || (own == 0 && edge)) {
            Trace("RestoreAggs", 5, own);
            expr->SetValue(RecordValue(*this, recordBuffer, expr), 0);
        }
    }
}

int16_t CSqlCursor::SortByGroups() {
    auto& groups = Groups(*this);
    if (groups.empty()) return 0;
    std::vector<std::string> orderBy;
    LexScanner s;
    LexInit(owner, statement.c_str(), LexDefaultDelimiters, LexDefaultKeywords, nullptr, &s);
    TextBuf list;
    LexGetOrderBy(&s, &list);
    std::string all = list.c_str();
    size_t start = 0;
    while (start < all.size()) {
        size_t comma = all.find(',', start);
        std::string item = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        item = kv::TrimLeft(item, kv::kSpaceOnly);
        item = item.substr(0, item.find(' '));
        // A qualified name orders by its column.
        if (size_t dot = item.rfind('.'); dot != std::string::npos) item = item.substr(dot + 1);
        orderBy.push_back(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    std::string text = GroupSortText(*this, orderBy);
    if (text.empty()) return 0;
    Trace("SortByGroups", 6, 0, text.c_str());
    int32_t result = 0;
    int16_t action = runningAction;
    optionFlags &= ~kOptGroups;
    int16_t rc = Act(KVACT_FILTER_SORT, text.c_str(), &result, 0, 0);
    optionFlags |= kOptGroups;
    runningAction = action;
    return rc;
}

// ---------------------------------------------------------------- report fetch

int16_t CSqlCursor::RWFetch(int32_t record, int16_t mode, int32_t context, int16_t callType) {
    Trace("RWFetch", 6, mode);
    reportFetchFlag = 1;
    std::vector<CSqlCursor*> details = FetchTargets(*this);
    int16_t status = 0;
    switch (mode) {
    case 0: {
        bool produced = false;
        for (CSqlCursor* d : details) {
            if (d->IsOpen() && d->RWFetch(0, 0, context, 2) == 0) produced = true;
        }
        Trace("RWFetch :  FetchNext ", 6);
        if (produced) {
            ClearHostGroupFlags();
            return 0;
        }
        Trace("RWFetch : Fetching MasterQuery ...", 6);
        status = FetchBy(*this, kFetchNext);
        break;
    }
    case 3: {
        bool allFirst = std::all_of(details.begin(), details.end(), [](CSqlCursor* d) { return OnFirstRecord(*d); });
        if (allFirst) {
            Trace("RWFetch :  FetchPrev ", 6);
            if (OnFirstRecord(*this)) return kEndOfData;
            status = FetchBy(*this, kFetchPrevious);
            if (status >= 0) {
                for (CSqlCursor* d : details) {
                    if (d->IsOpen()) d->RWFetch(0, kFetchLast, context, 2);
                }
            }
        } else {
            for (CSqlCursor* d : details) {
                if (!OnFirstRecord(*d)) status = d->RWFetch(0, 3, context, 2);
            }
        }
        break;
    }
    case 8: {
        Trace("RWFetch :  Save Context ", 6);
        reportContext.clear();
        std::vector<CSqlCursor*> walk{this};
        for (size_t i = 0; i < walk.size() && walk.size() < 256; ++i) {
            reportContext.push_back(walk[i]->currentRecord);
            for (CSqlCursor* d : FetchTargets(*walk[i])) {
                if (std::find(walk.begin(), walk.end(), d) == walk.end()) walk.push_back(d);
            }
        }
        return 0;
    }
    case 9: {
        Trace("RWFetch :  Restore Context ", 6);
        std::vector<CSqlCursor*> walk{this};
        for (size_t i = 0; i < walk.size() && i < reportContext.size(); ++i) {
            // The master's fetch reopens its details: they come back after it.
            if (reportContext[i] > 0) {
                int16_t rc = FetchBy(*walk[i], kFetchAbsolute, reportContext[i]);
                if (i == 0) status = rc;
            }
            for (CSqlCursor* d : FetchTargets(*walk[i])) {
                if (std::find(walk.begin(), walk.end(), d) == walk.end()) walk.push_back(d);
            }
        }
        break;
    }
    default:
        status = FetchBy(*this, mode, record);
        break;
    }
    int16_t* host = CursorExprStateOf(*this).reportGroupRecord;
    if (host && status >= 0) {
        *host = static_cast<int16_t>(*host & ~(kGroupStart | kGroupEnd));
        if (currentRecord == 1) *host |= kGroupStart;
        if ((stateWord & kStateAllFetched) && currentRecord == recordsRead) *host |= kGroupEnd;
    }
    // The top-level call shows the whole report position in the form.
    if (callType == 1) {
        if (CRtFormBase* form = Form()) form->RefreshExprControls(this, kRefreshAfterFetch);
    }
    return status;
}
