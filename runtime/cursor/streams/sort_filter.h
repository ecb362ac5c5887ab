// CSortFilter: filters and sorts the records of a cursor that keeps its rows in
// its temporary row file, through a sort file of KVUTL30, and hands back the
// record numbers in order. The filter-and-sort and find actions of the cursor.
//
// Sort-filter text: up to three items separated by "," at the top level (a
// group in braces, brackets or quotes may hold commas): a logical filter over
// the owner's columns, a sort list of pairs "column,attributes" (attributes:
// key length digits and D descending, I ignore case, U unsigned), and the word
// "distinct".
//
// Sort key record (little-endian): record number (32 bits), then per key the
// sort word (flags + key length + 1), the SQL type and the value cut to the key
// length with its terminator (key length + 1 bytes), then a closing 0 word.
#pragma once

#include <cstdint>
#include <vector>

#include "eval_object.h"
#include "kvcommon/textbuf.h"
#include "kvutl/sortfile.h"
#include "lex_scanner.h"

class CRtApplication;
class CResultColumn;
class CSqlCursor;

// Sort word flags.
inline constexpr uint16_t kSortDescending = 0x4000;
inline constexpr uint16_t kSortUnsigned = 0x2000;
inline constexpr uint16_t kSortIgnoreCase = 0x1000;
inline constexpr uint16_t kSortLengthMask = 0x0FFF;

// CSortFilter flags.
inline constexpr uint16_t kSortFilterOpen = 0x01;
inline constexpr uint16_t kSortFilterSortList = 0x02;
inline constexpr uint16_t kSortFilterFilter = 0x04;
inline constexpr uint16_t kSortFilterDistinct = 0x08;
inline constexpr uint16_t kSortFilterExhausted = 0x10;
inline constexpr uint16_t kSortFilterDelivered = 0x20;

inline constexpr int kSortKeyRecordMax = 1024;
inline constexpr int kSortKeyBufferSize = 1026;

// Error codes.
inline constexpr int16_t kErrSortFilterMemory = -10122;
inline constexpr int16_t kErrSortDistinctExpected = -12143;  // "Sort Filter - <distinct> keywork expected "
inline constexpr int16_t kErrSortExtraItems = -12149;        // "Sort Filter - sort list has extra items "
inline constexpr int16_t kErrSortNotOpenRun = -12435;
inline constexpr int16_t kErrSortNotOpenNext = -12436;
inline constexpr int16_t kErrSortRead = -14910;            // "Read failed"
inline constexpr int16_t kErrSortAlloc = -14911;           // "Allocation failed"
inline constexpr int16_t kErrSortOpen = -14912;            // "Open failed"
inline constexpr int16_t kErrSortKeyBuffer = -14913;       // "Sort key buffer must be less than 1000"
inline constexpr int16_t kErrSortWrite = -14914;           // "Write failed"
inline constexpr int16_t kErrSortRewind = -14915;          // "Rewind failed"
inline constexpr int16_t kErrSortColumnNotFound = -14916;  // "Sort List - Column name or number not found "
inline constexpr int16_t kErrSortColumnRepeated = -14917;  // "Sort List - Column name or number repeated "
inline constexpr int16_t kErrSortAttribute = -14918;       // "Sort List - Illegal sort attribute. ..."
inline constexpr int16_t kErrSortPrecision = -14919;       // "Sort List - Precision of the Column exceeds 1000 "
inline constexpr int16_t kErrSortKeyLength = -14920;       // "Sort List - sort key size exceeded 1000 "
inline constexpr int16_t kErrSortRecordLength = -14921;    // "Sort List - sort key size exceeded 1000 "
inline constexpr int16_t kErrSortNoColumns = -14922;       // "Sort List - No columns selected "

class CSortFilter {
public:
    CSortFilter();
    ~CSortFilter();
    CSortFilter(const CSortFilter&) = delete;
    CSortFilter& operator=(const CSortFilter&) = delete;

    // Reads `text` and, with a filter or a sort list, runs the sort pass. 0 or
    // an error (the object is then reset).
    int16_t Open(CSqlCursor* owner, const char* text);
    // The sort pass again over the owner's current records, with the kept
    // filter and sort list. 0, -300 when the owner has no record, or an error.
    int16_t Run();
    // The next owner record number in order: 0, -300 at the end, or an error.
    // Without a sort list the numbers run 1, 2, 3 ... without end (the filter
    // is not applied then: the caller stops at a number without a record).
    int16_t Next(int32_t* recordNumber);
    // Frees the sort file and the filter's tree and clears the object.
    void Reset();
    // Frees the sort file of the last pass (its order has been read or is
    // no longer wanted).
    void FreeSortFile();
    // Reads the kept sort text into the key columns. 0 or an error.
    int16_t ParseSortList();

    bool IsOpen() const { return (flags & kSortFilterOpen) != 0; }
    bool HasSortList() const { return (flags & kSortFilterSortList) != 0; }
    bool HasFilter() const { return (flags & kSortFilterFilter) != 0; }
    bool IsDistinct() const { return (flags & kSortFilterDistinct) != 0; }
    // The kept texts (for dumps).
    const char* FilterText() const { return filterText.c_str(); }
    const char* SortText() const { return sortText.c_str(); }
    // Whether the current owner record passes the filter (true without one).
    // An evaluation error rejects the record.
    bool Accepts();

    CRtApplication* application = nullptr;
    LexScanner scanner;
    CSqlCursor* owner = nullptr;
    CEval filter;
    uint16_t flags = 0;
    TextBuf sortText;
    TextBuf filterText;
    int32_t counter = 0;
    SrtHandle sortHandle = nullptr;
    uint16_t keyRecordLength = 0;
    uint8_t keyRecord[kSortKeyBufferSize] = {};
    std::vector<CResultColumn*> keyColumns;
    // The first evaluation error of the last pass (0 when none).
    int16_t evaluationError = 0;
};

// The comparisons of one key field: negative, 0 or positive.
int16_t CompareKeyText(const char* first, const char* second, uint16_t sortWord);
int16_t CompareNumericText(const char* first, const char* second, uint16_t sortWord);
int16_t CompareFloatText(const char* first, const char* second, uint16_t sortWord);

// Filter and sort (action 36): rewrites the cursor's row index in the order of
// `text` and drops the records that fail its filter; the data file stays.
// With a null `sortFilter` a local one is used.
int16_t FilterAndSort(CSqlCursor& cursor, const char* text, CSortFilter* sortFilter);
int16_t FilterAndSort(CSqlCursor& cursor, const char* text);
// Find (action 37): the first record after `start` (-1: after the current
// record, 0: from record 1) for which `condition` is true. 0 with *found set,
// -300 with *found 0 when none, or an error.
int16_t FindRecord(CSqlCursor& cursor, const char* condition, int32_t start, int32_t* found);
