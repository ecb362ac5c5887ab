// The action table and its look-up.
#include "action_table.h"

#include <iterator>
#include "kv/ascii.h"

#include "data_stream.h"

namespace {
// Holds the fixed data behind the action lists: a table of actions, a table of argument hints
// paired with it by position, and the look-up by name. FindAction turns a name into its row, whose
// kind, code and defaults tell the caller what to run, while ActionTemplates hands out the hints
// for registration as string resources. As position alone pairs the two tables, a new action needs
// a row in its alphabetical place, a hint with the matching number, and every later hint
// renumbered. The constants here are the wParam of the rows that share KVACT_FETCH and tell those
// rows apart.
constexpr int16_t kFetchNext = 0, kFetchFirst = 1, kFetchLast = 2, kFetchPrevious = 3, kFetchAbsolute = 4,
                  kFetchRelative = 5, kFetchCurrent = 7;
}  // namespace

// The editor's binary search relies on the alphabetical order.
const ActionEntry kActionTable[kActionCount] = {
    {"ClearForm", kActionForm, kActClearForm, 0, 0, 0},
    {"ClearQueryFields", kActionCursor, KVACT_CLEAR, kArgString, 0, 0},
    {"CloseCursor", kActionCursor, KVACT_CLOSE, 0, 0, 0},
    {"CommitToDb", kActionCursor, kActCommitToDb, kArgString, 0, 0},
    {"DeleteCurrent", kActionCursor, KVACT_DELETE, 0, 0, 0},
    {"DeleteRecord", kActionCursor, KVACT_DELETE_RECORD, kArgLParam, 0, 0},
    {"ExecuteQueries", kActionGeneral, kActExecuteQueries, 0, 0, 0},
    {"FetchAbsolute", kActionCursor, KVACT_FETCH, kArgLParam, kFetchAbsolute, 0},
    {"FetchCurrent", kActionCursor, KVACT_FETCH, 0, kFetchCurrent, 0},
    {"FetchFirst", kActionCursor, KVACT_FETCH, 0, kFetchFirst, 0},
    {"FetchLast", kActionCursor, KVACT_FETCH, 0, kFetchLast, 0},
    {"FetchNext", kActionCursor, KVACT_FETCH, 0, kFetchNext, 0},
    {"FetchPrevious", kActionCursor, KVACT_FETCH, 0, kFetchPrevious, 0},
    {"FetchRelative", kActionCursor, KVACT_FETCH, kArgLParam, kFetchRelative, 0},
    {"FilterAndSort", kActionCursor, KVACT_FILTER_SORT, kArgString, 1, 0},
    {"Find", kActionCursor, KVACT_FIND, kArgString | kArgWParam, 1, 0},
    {"GenerateNewCode", kActionGeneral, kActGenerateNewCode, 0, 0, 0},
    {"InsertCurrent", kActionCursor, KVACT_INSERT_CURRENT, 0, 0, 0},
    {"InsertFromForm", kActionCursor, KVACT_INSERT, 0, 0, 0},
    {"LoadForm", kActionGeneral, kActLoadForm, 0, 0, 0},
    {"LoadModalForm", kActionGeneral, kActLoadModalForm, 0, 0, 0},
    {"NewRecord", kActionCursor, KVACT_NEW_RECORD, 0, 0, 0},
    {"OnError", kActionGeneral, kActOnError, 0, 0, 0},
    {"OpenCursor", kActionCursor, KVACT_OPEN, kArgString, 0, 0},
    {"PreviewReport", kActionGeneral, kActPreviewReport, 0, 0, 0},
    {"QuerybyForm", kActionCursor, KVACT_QBF, kArgString, 0, 0},
    {"RunReport", kActionGeneral, kActRunReport, 0, 0, 0},
    {"SaveCurrent", kActionCursor, kActSaveCurrent, 0, 0, 0},
    {"SaveRecord", kActionCursor, KVACT_SAVE, 0, 0, 0},
    {"Search", kActionCursor, KVACT_SEARCH, kArgString | kArgLParam | kArgWParam, 0, 0},
    {"Set", kActionGeneral, kActSet, 0, 0, 0},
    {"UnloadForm", kActionGeneral, kActUnloadForm, 0, 0, 0},
    {"UpdateCurrent", kActionCursor, KVACT_UPDATE_CURRENT, 0, 0, 0},
    {"UpdateFromForm", kActionCursor, KVACT_UPDATE, 0, 0, 0},
};

// Scans the table from the top, so it does not depend on the alphabetical order. The result points
// into the static table: it stays valid for the whole run and the caller must not free it. Blanks
// are not trimmed, so " Set" finds nothing.
const ActionEntry* FindAction(const char* name) {
    if (!name) return nullptr;
    for (const ActionEntry& entry : kActionTable) {
        const char* a = entry.name;
        const char* b = name;
        while (*a && *b && kv::ToUpperAscii(*a) == kv::ToUpperAscii(*b)) ++a, ++b;
        // Both names must end together, otherwise a prefix would count as a match: "find" stops
        // with both at their end and returns the Find row, while "fetch" runs out before
        // "FetchNext" does and the scan goes on.
        if (!*a && !*b) return &entry;
    }
    return nullptr;
}

// The argument templates the editor shows: 20002 belongs to no entry, entry n
// (from 1) has 20002 + n.
const StringEntry kActionTemplates[] = {
    {20002, "QueryName, FilterCondition"},
    {20003, "FormName"},
    {20004, "QueryName"},
    {20005, "QueryName"},
    {20006, "QueryName, [TableName]"},
    {20007, "QueryName"},
    {20008, "QueryName, RecordNumber"},
    {20009, "QueryName, QueryName, ..."},
    {20010, "QueryName,,RecordNumberToFetch"},
    {20011, "QueryName"},
    {20012, "QueryName"},
    {20013, "QueryName"},
    {20014, "QueryName"},
    {20015, "QueryName"},
    {20016, "QueryName,,RelativePosition"},
    {20017, "QueryName, {{},{ColumnName,..}}"},
    {20018, "QueryName, Find Condition, [ Starting Record Number]"},
    {20019, "TableName, ColumnName, [WhereClause], IncrementBy, AssignTo"},
    {20020, "QueryName"},
    {20021, "QueryName"},
    {20022, "FormName, FormName, ..."},
    {20023, "FormName, FormName, ..."},
    {20024, "QueryName"},
    {20025, "Continue | Abort"},
    {20026, "QueryName, QueryModifier"},
    {20027, "ReportName, ReportName, ..."},
    {20028, "QueryName"},
    {20029, "ReportName, ReportName, ..."},
    {20030, "QueryName"},
    {20031, "QueryName"},
    {20032, "QueryName, StringToSearch, StartingRec, ColumnNum"},
    {20033, "Object or Property = Expression"},
    {20034, "FormName, FormName, ..."},
    {20035, "QueryName"},
    {20036, "QueryName"},
};
// One hint more than there are actions: 20002 to 20036 makes 35 for 34 entries, and entry 17,
// GenerateNewCode, gets 20019. Only the count is checked here; wrong order or numbering still
// compiles.
static_assert(std::size(kActionTemplates) == kActionCount + 1);

// A view of the static array, not a copy, so it stays valid while the library is loaded.
std::span<const StringEntry> ActionTemplates() { return kActionTemplates; }
