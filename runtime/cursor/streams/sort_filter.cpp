// The sort-filter engine, its key comparison, and the filter-and-sort and find
// actions of the cursor.
#include "sort_filter.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "application.h"
#include "cursor.h"
#include "cursor_changes.h"
#include "kvcommon/farstr.h"
#include "kvlib/sortfilter.h"
#include "record_layout.h"
#include "signals.h"
#include "win/user.h"

namespace {

// The scanner's delimiter and keyword list: the single entry ",".
constexpr char kCommaList[] = ",\0";

constexpr int kKeyFieldHeader = 4;  // sort word and SQL type in front of a key value
// Four bytes of record number lead the record and a two-byte zero word ends it, so the key fields
// lie between offset 4 and the last two bytes.
constexpr int kRecordFraming = 6;   // the record number and the closing word

// The hourglass while a pass runs.
class WaitCursor {
public:
    // ShowCursor counts its calls, so the TRUE here has to be paired with the FALSE in the
    // destructor. Scoping the object to the pass restores the earlier cursor shape on early
    // returns and breaks too.
    WaitCursor() : previous_(SetCursor(LoadCursor(0, IDC_WAIT))) { ShowCursor(TRUE); }
    ~WaitCursor() {
        SetCursor(previous_);
        ShowCursor(FALSE);
    }
    // A copy would restore the shape and lower the display count a second time.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_;
};

// A record the passes can use: read, or kept in the row file after the
// database lost the row (its stored values are in the buffer).
bool Readable(int16_t rc) { return rc >= 0 || rc == kErrRowDeleted; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int16_t Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// The compare of the types without an order of their own: unsigned bytes while
// the first text has bytes; the shorter text sorts first.
int16_t CompareBytes(const char* first, const char* second) {
    const auto* a = reinterpret_cast<const unsigned char*>(first);
    const auto* b = reinterpret_cast<const unsigned char*>(second);
    for (; *a; ++a, ++b) {
        // If the second text is a prefix of the first, its terminator differs from the current
        // byte here and gives 1, so the loop does not read past its end.
        if (*a != *b) return *a > *b ? 1 : -1;
    }
    // Reached only when the first text ran out: "ab" against "abc" gives -1, equal texts give 0.
    return *b ? -1 : 0;
}

// The longest prefix of `text` that reads as a floating-point number: blanks,
// sign, digits, fraction, exponent.
double LeadingDouble(const char* text) {
    const char* p = text;
    // The accepted characters are copied so that strtod sees only the plain decimal form; words
    // such as "inf" or a hexadecimal prefix never reach it.
    std::string number;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+' || *p == '-') number += *p++;
    bool digits = false;
    while (IsDigit(*p)) {
        number += *p++;
        digits = true;
    }
    if (*p == '.') {
        number += *p++;
        while (IsDigit(*p)) {
            number += *p++;
            digits = true;
        }
    }
    // A lone sign or point counts as zero, while "5." and ".5" both have a digit and go on.
    if (!digits) return 0.0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        std::string exponent = "e";
        if (*q == '+' || *q == '-') exponent += *q++;
        // The exponent is added only when a digit follows, so "12.5e+" is still read as 12.5.
        if (IsDigit(*q)) {
            while (IsDigit(*q)) exponent += *q++;
            number += exponent;
        }
    }
    return std::strtod(number.c_str(), nullptr);
}

bool IsCharacterType(int16_t type) { return type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_LONGVARCHAR; }

bool IsExactNumericType(int16_t type) {
    switch (type) {
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
        return true;
    default:
        return false;
    }
}

bool IsFloatType(int16_t type) { return type == SQL_FLOAT || type == SQL_REAL || type == SQL_DOUBLE; }

// The room a column's value text may take when its key is cut: the precision
// for character values; numbers and other values also carry signs, points and
// separators, so their whole value text counts.
uint32_t KeyLimit(const CResultColumn* column) {
    uint32_t limit = column->precision;
    if (!IsCharacterType(column->sqlType)) {
        // For a number with precision 5 and display size 7 the limit becomes 7, room for a sign
        // and a point. A display size of zero or less is ignored.
        if (column->displaySize > 0 && static_cast<uint32_t>(column->displaySize) > limit) {
            limit = static_cast<uint32_t>(column->displaySize);
        }
        // One byte of the buffer is left out for the terminator. The test for more than 1 also
        // keeps an empty buffer size from wrapping around in the subtraction.
        if (column->bufferSize > 1 && column->bufferSize - 1u > limit) limit = column->bufferSize - 1u;
    }
    return limit;
}

void TraceLine(CRtApplication* app, int16_t level, const std::string& line) {
    if (app) RtTrace(*app, level, line.c_str());
}

}  // namespace

// ---------------------------------------------------------------- key compare

int16_t CompareKeyText(const char* first, const char* second, uint16_t sortWord) {
    // Ignoring case takes precedence: when both bits are set, the unsigned byte compare below is
    // not reached.
    if (sortWord & kSortIgnoreCase) return CompareText(first, second, true);
    if (!(sortWord & kSortUnsigned)) return CompareText(first, second, false);
    const auto* a = reinterpret_cast<const unsigned char*>(first);
    const auto* b = reinterpret_cast<const unsigned char*>(second);
    for (; *a; ++a, ++b) {
        if (*a != *b) break;
    }
    // This is the plain byte difference, not -1, 0 or 1: "ab" against "abc" gives -99. Callers may
    // rely on the sign only.
    return static_cast<int16_t>(static_cast<int>(*a) - static_cast<int>(*b));
}

// Compares the digits as text, without converting them, so values too long for an integer or a
// double keep their full precision. The Number fields point into the two texts and own nothing.
int16_t CompareNumericText(const char* first, const char* second, uint16_t sortWord) {
    struct Number {
        int sign = 1;
        const char* integer = "";
        int integerLength = 0;
        const char* fraction = "";
    };
    auto read = [sortWord](const char* text) {
        Number n;
        const char* p = text;
        while (*p == ' ') ++p;
        if (*p == '+') {
            ++p;
        } else if (*p == '-') {
            ++p;
            // With the unsigned attribute the minus is skipped but not recorded, so -5 and 5
            // compare as equal magnitudes.
            if (!(sortWord & kSortUnsigned)) n.sign = -1;
        }
        while (*p == '0') ++p;
        // Leading zeros are gone by now, which lets the length of the integer part decide the
        // size: "0123" has length 3 and beats "45" with length 2.
        n.integer = p;
        while (IsDigit(*p)) ++p;
        n.integerLength = static_cast<int>(p - n.integer);
        // The fraction keeps no length; its readers stop at the first character that is not a
        // digit. Without a point it stays the empty text.
        if (*p == '.') n.fraction = p + 1;
        return n;
    };
    Number a = read(first), b = read(second);
    auto zero = [](const Number& n) {
        if (n.integerLength > 0) return false;
        for (const char* f = n.fraction; IsDigit(*f); ++f) {
            if (*f != '0') return false;
        }
        return true;
    };
    // Zero has no sign: "-0" equals "0".
    if (zero(a)) a.sign = 1;
    if (zero(b)) b.sign = 1;
    // With different signs the magnitudes do not matter: the positive value is the greater one,
    // and the first value's sign is already the answer.
    if (a.sign != b.sign) return static_cast<int16_t>(a.sign);
    int magnitude = 0;
    if (a.integerLength != b.integerLength) {
        magnitude = a.integerLength > b.integerLength ? 1 : -1;
    } else {
        for (int i = 0; i < a.integerLength && magnitude == 0; ++i) {
            if (a.integer[i] != b.integer[i]) magnitude = a.integer[i] > b.integer[i] ? 1 : -1;
        }
        const char* fa = a.fraction;
        const char* fb = b.fraction;
        // The shorter fraction is filled up with zeros, so 1.5 equals 1.50 and 1.5 is less than
        // 1.51.
        while (magnitude == 0 && (IsDigit(*fa) || IsDigit(*fb))) {
            char da = IsDigit(*fa) ? *fa++ : '0';
            char db = IsDigit(*fb) ? *fb++ : '0';
            if (da != db) magnitude = da > db ? 1 : -1;
        }
    }
    // Among negative values the larger magnitude sorts first: for -12 against -3 the magnitude is
    // 1 and the result -1.
    return static_cast<int16_t>(magnitude * a.sign);
}

// The sort word has no effect here, and text without a leading number compares as 0.
int16_t CompareFloatText(const char* first, const char* second, uint16_t) {
    double a = LeadingDouble(first), b = LeadingDouble(second);
    if (a > b) return 1;
    if (a < b) return -1;
    return 0;
}

// Orders two key records built by Run. It serves as the callback of the sort and also tells Next
// whether two records are duplicates under "distinct".
int16_t KVCOMPARECURSOR(const void* record1, const void* record2, void*) {
    const auto* r1 = static_cast<const uint8_t*>(record1);
    const auto* r2 = static_cast<const uint8_t*>(record2);
    // The record number in the first four bytes is skipped, so records with the same key values
    // compare equal whatever their position in the cursor.
    int p = 4;
    for (;;) {
        if (p + kKeyFieldHeader > kSortKeyRecordMax) return 0;
        // Length, flags and type are taken from the first record only; both records must come from
        // the same column list. The zero word that Run stores last ends the walk.
        int16_t word = LoadI16(r1 + p);
        if (word <= 0) return 0;
        auto sortWord = static_cast<uint16_t>(word);
        int16_t type = LoadI16(r1 + p + 2);
        const char* v1 = reinterpret_cast<const char*>(r1 + p + kKeyFieldHeader);
        const char* v2 = reinterpret_cast<const char*>(r2 + p + kKeyFieldHeader);
        int16_t result = 0;
        if (IsCharacterType(type)) {
            result = CompareKeyText(v1, v2, sortWord);
        } else if (IsExactNumericType(type)) {
            result = CompareNumericText(v1, v2, sortWord);
        } else if (IsFloatType(type)) {
            result = CompareFloatText(v1, v2, sortWord);
        } else {
            result = CompareBytes(v1, v2);
        }
        // The first differing column decides. For a descending column the result is reduced to its
        // sign before it is turned round.
        if (result != 0) return (sortWord & kSortDescending) ? static_cast<int16_t>(-Sign(result)) : result;
        // The masked length includes the value's terminator: a 20-character key has length 21, and
        // the next field starts 25 bytes further on.
        p += (sortWord & kSortLengthMask) + kKeyFieldHeader;
    }
}

// ---------------------------------------------------------------- CSortFilter

CSortFilter::CSortFilter() {
    LexInit(nullptr, nullptr, kCommaList, kCommaList, nullptr, &scanner);
    scanner.delimiters = kCommaList;
    scanner.keywords = kCommaList;
}

CSortFilter::~CSortFilter() { Reset(); }

// Clearing the handle makes a repeated call do nothing and lets Next recognise that there is no
// sort to read.
void CSortFilter::FreeSortFile() {
    if (sortHandle) {
        SRTFREE(sortHandle);
        sortHandle = nullptr;
    }
}

// Leaves evaluationError and the two item texts as they are; Open clears those itself. With the
// flags at 0, Run and Next refuse to work until the next Open.
void CSortFilter::Reset() {
    FreeSortFile();
    application = nullptr;
    owner = nullptr;
    flags = 0;
    counter = 0;
    keyRecordLength = 0;
    filter.FreeTree();
    keyColumns.clear();
}

// Takes up to three comma-separated items: a filter condition, a sort list and the word
// "distinct". Empty text succeeds and leaves the object open with neither filter nor sort. After
// success Next can be called at once, because the sort pass has already run.
int16_t CSortFilter::Open(CSqlCursor* ownerCursor, const char* text) {
    Reset();
    TextBufSet(&filterText, "");
    TextBufSet(&sortText, "");
    evaluationError = 0;
    if (!ownerCursor) return kErrSortNotOpenRun;
    application = ownerCursor->owner;
    owner = ownerCursor;
    flags |= kSortFilterOpen;
    if (!text || !*text) return 0;

    auto item = [this](TextBuf* out) { return LexCollectWords(&scanner, out); };
    int16_t status = 0;
    LexInit(application, text, kCommaList, kCommaList, nullptr, &scanner);
    do {
        int16_t rc = item(&filterText);
        if (rc < 0 && rc != kLexEnd) {
            status = rc;
            break;
        }
        if (filterText.length > 0) {
            flags |= kSortFilterFilter;
            if (int16_t parsed = filter.ParseForCursor(owner, filterText.c_str(), true, nullptr); parsed < 0) {
                status = parsed;
                break;
            }
        }
        rc = item(&sortText);
        if (rc < 0 && rc != kLexEnd) {
            status = rc;
            break;
        }
        // The third item is read only after a sort list. Without a list it stays in the scanner
        // and is reported as an extra item further down.
        if (sortText.length > 0) {
            flags |= kSortFilterSortList;
            TextBuf third;
            rc = item(&third);
            if (rc < 0 && rc != kLexEnd) {
                status = rc;
                break;
            }
            if (rc > 0) {
                if (CompareText(third.c_str(), "distinct", true) != 0) {
                    status = kErrSortDistinctExpected;
                    break;
                }
                flags |= kSortFilterDistinct;
            }
        }
        TextBuf rest;
        if (LexCollectWords(&scanner, &rest) != kLexEnd) {
            status = kErrSortExtraItems;
            break;
        }
        // With a filter alone Run only resets the counters; the condition is then applied by the
        // caller of Next through Accepts.
        if (flags & (kSortFilterSortList | kSortFilterFilter)) {
            WaitCursor wait;
            status = Run();
        }
    } while (false);

    if (status < 0) {
        // Traced before Reset, which clears the application pointer the trace needs.
        TraceLine(application, 5, "Error -SortFilter Open Error " + std::to_string(status) + "\n" + text);
        Reset();
    }
    return status;
}

// Reads pairs of column name and attributes, where "20DI" means 20 characters, descending,
// ignoring case. It stores the result in each column's sortWord and adds up the key record length:
// columns of 20 and 8 characters give 6 + 25 + 13 = 44 bytes.
int16_t CSortFilter::ParseSortList() {
    keyRecordLength = 0;
    keyColumns.clear();
    int offset = kRecordFraming;
    if (!(flags & kSortFilterSortList) || !owner) return 0;
    int16_t visible = owner->GetColumnCount();
    for (int16_t i = 1; i <= visible; ++i) {
        // Words left from an earlier list must go, because a nonzero word is the mark by which a
        // repeated column is detected below.
        if (auto* column = dynamic_cast<CResultColumn*>(owner->GetColumn(i))) column->sortWord = 0;
    }
    LexScanner list;
    LexInit(application, sortText.c_str(), kCommaList, kCommaList, nullptr, &list);
    for (;;) {
        TextBuf item;
        int16_t rc = LexCollectWords(&list, &item);
        if (rc < 0 && rc != kLexEnd) return rc;
        if (rc <= 0) break;
        if (application) TextBufSet(&application->currentObject, item.c_str());
        int16_t number = owner->ColumnNumberFromName(item.c_str());
        // Only the owner's own columns sort: the hidden ones are not part of the list.
        CResultColumn* column =
            number >= 1 && number <= visible ? dynamic_cast<CResultColumn*>(owner->GetColumn(number)) : nullptr;
        if (!column) return kErrSortColumnNotFound;
        if (column->sortWord != 0) return kErrSortColumnRepeated;

        TextBuf attributes;
        rc = LexCollectWords(&list, &attributes);
        if (rc < 0 && rc != kLexEnd) return rc;
        uint32_t length = 0;
        uint16_t word = 0;
        // A missing attribute item counts as empty text, which means ascending order and the
        // column's full length.
        for (const char* p = rc > 0 ? attributes.c_str() : ""; *p; ++p) {
            if (IsDigit(*p)) {
                length = length * 10 + static_cast<uint32_t>(*p - '0');
                // Capping at each digit keeps a long run of digits from overflowing; "70000"
                // becomes 65535 and is then cut to the column's limit.
                if (length > 0xFFFF) length = 0xFFFF;
            } else if (*p == 'D' || *p == 'd') {
                word |= kSortDescending;
            } else if (*p == 'I' || *p == 'i') {
                word |= kSortIgnoreCase;
            } else if (*p == 'U' || *p == 'u') {
                word |= kSortUnsigned;
            } else {
                return kErrSortAttribute;
            }
        }
        uint32_t limit = KeyLimit(column);
        if (length == 0) {
            if (limit > kSortKeyRecordMax) return kErrSortPrecision;
            length = limit;
        }
        // A requested length beyond what the column can hold is shortened without an error. A
        // limit of 0 means no size is known, and the request stands.
        if (limit != 0 && limit < length) length = limit;
        if (length > kSortKeyRecordMax) return kErrSortKeyLength;
        // The flags and the length share one word. The extra 1 is the terminator, so the word is
        // never zero for a column in the list.
        word = static_cast<uint16_t>(word + length + 1);
        offset += static_cast<int>(length) + 1 + kKeyFieldHeader;
        if (offset > kSortKeyRecordMax) return kErrSortRecordLength;
        column->sortWord = static_cast<int16_t>(word);
        keyColumns.push_back(column);
    }
    if (offset == kRecordFraming) return kErrSortNoColumns;
    keyRecordLength = static_cast<uint16_t>(offset);
    return 0;
}

// Evaluates the condition on the owner's current record, so the record must have been brought
// before the call. Only the first evaluation error is kept, and a failing condition does not stop
// the pass.
bool CSortFilter::Accepts() {
    if (!(flags & kSortFilterFilter)) return true;
    int16_t rc = filter.EvaluateCondition();
    if (rc < 0) {
        // The evaluator has traced the error; a condition that cannot be
        // evaluated does not let the record through.
        if (evaluationError == 0) evaluationError = rc;
        if (owner) owner->Trace("Filter condition failed", 5, 0, filterText.c_str());
        return false;
    }
    return rc != 0;
}

int16_t CSortFilter::Run() {
    if (!(flags & kSortFilterOpen) || !owner) return kErrSortNotOpenRun;
    flags &= ~(kSortFilterExhausted | kSortFilterDelivered);
    counter = 0;
    evaluationError = 0;
    // Without a sort list nothing is read here; Next then simply counts up.
    if (!(flags & kSortFilterSortList)) return 0;
    if (int16_t rc = ParseSortList(); rc < 0) return rc;

    SrtOpenDesc description{this, keyRecordLength, 100, &KVCOMPARECURSOR};
    FreeSortFile();
    // After a failure the sort is released and marked exhausted, so a later Next reports the end
    // of the data instead of reading a half-written sort.
    auto fail = [this](int16_t code) {
        FreeSortFile();
        flags |= kSortFilterExhausted;
        return code;
    };
    if (SRTALLOC(&sortHandle) < 0 || !sortHandle) return fail(kErrSortAlloc);
    if (SRTOPEN(sortHandle, &description, 0) < 0) return fail(kErrSortOpen);

    int32_t n = 1;
    int32_t written = 0;
    int16_t ended = 0;
    for (;; ++n) {
        ended = owner->BringRecord(n, kRefetchNoShow | kRefetchOnlyInRefetchMode);
        if (!Readable(ended)) break;
        if (!Accepts()) continue;
        // The zeros provide the terminator and padding of each value, and remove what a longer
        // value of the previous record left behind.
        std::memset(keyRecord, 0, keyRecordLength);
        StoreI32(keyRecord, n);
        int offset = 4;
        for (CResultColumn* column : keyColumns) {
            int length = static_cast<uint16_t>(column->sortWord) & kSortLengthMask;
            // The last two bytes are held back for the closing word, so a field may not reach into
            // them.
            if (keyRecordLength - 2 < offset + length + kKeyFieldHeader) return fail(kErrSortKeyBuffer);
            StoreI16(keyRecord + offset, column->sortWord);
            StoreI16(keyRecord + offset + 2, column->sqlType);
            const char* value = column->GetValue(false);
            // A null value leaves its field zeroed and therefore sorts, and counts under
            // "distinct", like an empty text.
            if (value && length > 0) {
                // One byte of the field stays zero as the terminator: with a length of 21, a value
                // of 30 characters is cut to 20.
                size_t room = static_cast<size_t>(length - 1);
                size_t size = std::strlen(value);
                std::memcpy(keyRecord + offset + kKeyFieldHeader, value, size < room ? size : room);
            }
            offset += kKeyFieldHeader + length;
        }
        StoreI16(keyRecord + keyRecordLength - 2, 0);
        if (SRTWRITE(sortHandle, keyRecord, keyRecordLength) < 0) return fail(kErrSortWrite);
        ++written;
    }
    // Reading stops at the end of the records; any other failure is the pass's.
    if (ended != kEndOfData) return fail(ended);
    // A cursor without records ends with kEndOfData, unlike one whose records were all filtered
    // out, which returns 0 below.
    if (n == 1) return fail(kEndOfData);
    if (written == 0) {
        // Records, but none passed the filter: an empty sort.
        fail(0);
        return 0;
    }
    if (SRTREWIND(sortHandle, 0) < 0) return fail(kErrSortRewind);
    return 0;
}

// Hands out record numbers in sorted order, or 1, 2, 3 and so on when there is no sort list. That
// count has no upper end, so the caller must stop at the last record.
int16_t CSortFilter::Next(int32_t* recordNumber) {
    int32_t local = 0;
    int32_t* n = recordNumber ? recordNumber : &local;
    *n = 0;
    if (!(flags & kSortFilterOpen)) return kErrSortNotOpenNext;
    if (flags & kSortFilterExhausted) return kEndOfData;
    if (!(flags & kSortFilterSortList)) {
        *n = ++counter;
        return 0;
    }
    if (!sortHandle) {
        flags |= kSortFilterExhausted;
        return kEndOfData;
    }
    // The sort returns equal keys next to each other, so comparing with the last delivered record
    // is enough: keys A, A, B deliver the first and the third. Nothing is compared before the
    // first delivery.
    bool compare = (flags & kSortFilterDistinct) && (flags & kSortFilterDelivered);
    uint8_t last[kSortKeyBufferSize];
    // The copy is needed because SRTREAD overwrites keyRecord, which still holds the record
    // delivered last.
    if (compare) std::memcpy(last, keyRecord, keyRecordLength);
    for (;;) {
        uint16_t count = 0;
        int16_t rc = SRTREAD(sortHandle, keyRecord, keyRecordLength, &count);
        if (rc == kSrtEnd) break;
        if (rc < 0 || count != keyRecordLength) return kErrSortRead;
        if (!compare || KVCOMPARECURSOR(last, keyRecord, nullptr) != 0) {
            *n = LoadI32(keyRecord);
            flags |= kSortFilterDelivered;
            return 0;
        }
    }
    flags |= kSortFilterExhausted;
    return kEndOfData;
}

// ---------------------------------------------------------------- cursor actions

int16_t FilterAndSort(CSqlCursor& c, const char* text) {
    CSortFilter sortFilter;
    return FilterAndSort(c, text, &sortFilter);
}

// Builds a second index whose entries stand in the new order and swaps it in for the cursor's own.
// The row blobs are not moved. Until the swap the old index stays in use, so a failure can return
// to it.
int16_t FilterAndSort(CSqlCursor& c, const char* text, CSortFilter* sortFilter) {
    std::unique_ptr<CSortFilter> own;
    if (!sortFilter) {
        own.reset(new (std::nothrow) CSortFilter);
        if (!own) return kErrSortFilterMemory;
        sortFilter = own.get();
    }
    std::unique_ptr<CTempCursorFile> second(new (std::nothrow) CTempCursorFile);
    if (!second) return kErrNoMemory;
    if (int16_t rc = c.RunCursor(); rc < 0) return rc;
    c.Trace("SortFilter ", 5, c.recordsRead, text ? text : "");
    // The passes move through the records; a failure puts the cursor back.
    const int32_t savedRecord = c.currentRecord;
    const int16_t savedRead = c.rowReadFlag, savedPositioned = c.positioned;
    auto restore = [&](int16_t code) {
        // The record is brought back first and the two flags are set afterwards, so they end with
        // their saved values whatever the read did to them.
        if (savedRecord > 0 && c.currentRecord != savedRecord) c.BringRecord(savedRecord, kRefetchNoShow);
        c.rowReadFlag = savedRead;
        c.positioned = savedPositioned;
        return code;
    };
    if (int16_t rc = sortFilter->Open(&c, text); rc < 0) return restore(rc);
    CTempCursorFile* rows = c.rowFilePtr;
    // The second file shares the data handle and is given no index handle, so only index entries
    // are written through it.
    if (int16_t rc = second->Open(&c, rows->dataFile, -1); rc < 0) {
        sortFilter->Reset();
        return restore(rc);
    }

    int16_t status = 0;
    int32_t k = 0;
    {
        WaitCursor wait;
        // With a sort list Run has already applied the filter to what it wrote; only a filter on
        // its own has to be tested in this loop.
        bool filterOnly = !sortFilter->HasSortList() && sortFilter->HasFilter();
        uint8_t entry[kIndexEntrySize];
        for (;;) {
            int32_t n = 0;
            if (int16_t rc = sortFilter->Next(&n); rc < 0) {
                status = rc;
                break;
            }
            if (filterOnly) {
                if (int16_t rc = c.BringRecord(n, kRefetchNoShow | kRefetchOnlyInRefetchMode); !Readable(rc)) {
                    status = rc;
                    break;
                }
                if (!sortFilter->Accepts()) continue;
            }
            // Without a sort list the numbers run on past the last record.
            if (!sortFilter->HasSortList() && n > c.recordsRead) break;
            // Next counts logical records, while the row file is addressed by physical row, so the
            // number is mapped past the deleted ranges first.
            if (int16_t rc = rows->ReadEntry(rows->MapRecordNumber(n), entry, kRowFileIndex); rc < 0) {
                status = rc;
                break;
            }
            ++k;
            // Only the row number changes; the blob offset and length still lead to the old data.
            // If record 7 sorts first, its entry becomes row 1 and points to the same blob.
            StoreI32(entry + kEntryRow, k);
            if (int16_t rc = second->WriteEntry(k, entry, kIndexEntrySize, kRowFileIndex); rc < 0) {
                status = rc;
                break;
            }
        }
    }
    if (status == kEndOfData) status = 0;

    if (status >= 0) {
        c.recordsRead = k;
        // The old index is closed before its place is taken by the new one.
        rows->Close(kRowFileIndex);
        rows->TakeOverFiles(kRowFileIndex, second.get());
        rows->rowCount = second->rowCount;
        // The cached entry belongs to the old index.
        std::memset(rows->entry, 0, sizeof rows->entry);
        // The data file is shared and the index now belongs to the cursor's row file, so the
        // second object must let go of both before it is destroyed.
        second->ForgetFiles(kRowFileBoth);
        // The record in the buffer no longer has its number.
        c.positioned = 0;
        c.rowReadFlag = 0;
        c.ShowRecord(kShowClear);
        // Raised before the signal, which carries the new count.
        ++c.openCount;
        if (c.accessMode & kAccQueryEvents) FireCursorEvent(c, kEvPreOpen, 0, nullptr, kOffPreOpen, 0);
        SignalSend(&c, kSignalListData, nullptr, c.openCount, KVSIG_OPENED);
        if (k == 0) {
            second.reset();
            sortFilter->Reset();
            // With no records left, the cursor goes through an ordinary fetch of the first record,
            // and that result is returned.
            return c.Fetch(nullptr, nullptr, 0, kFetchFirst);
        }
    }
    second.reset();
    sortFilter->Reset();
    // A negative status means the swap was skipped, so the saved record number still fits the
    // index.
    return status < 0 ? restore(status) : status;
}

// Searches forward from the record after start: 0 begins at record 1, and a negative start means
// the current record. The number found goes to the caller, or 0 if there is none. The cursor is
// not moved back after a search without a match.
int16_t FindRecord(CSqlCursor& c, const char* condition, int32_t start, int32_t* found) {
    int32_t local = 0;
    int32_t* out = found ? found : &local;
    c.Trace("Find Record", 5, start, condition ? condition : "");
    *out = 0;
    if (start < 0) {
        if (int16_t rc = EstablishCurrency(c, nullptr); rc < 0) return rc;
        start = c.currentRecord;
    }
    CEval eval;
    if (int16_t rc = eval.ParseForCursor(&c, condition ? condition : "", true, nullptr); rc < 0) return rc;
    int16_t evaluationError = 0;
    int16_t status = 0;
    for (int32_t n = start + 1;; ++n) {
        status = c.BringRecord(n, kRefetchNoShow | kRefetchOnlyInRefetchMode);
        if (status < 0) break;
        int16_t answer = eval.EvaluateCondition();
        // Only an answer of exactly 1 is a match; zero and errors move on to the next record.
        if (answer == 1) {
            *out = n;
            return status;
        }
        // A condition that cannot be evaluated finds nothing on the record.
        if (answer < 0 && evaluationError == 0) evaluationError = answer;
    }
    // Searched to the end while the condition failed: that failure is the answer.
    if (status == kEndOfData && evaluationError < 0) return evaluationError;
    return status;
}
