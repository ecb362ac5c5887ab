// CEval, the run-time's expression object: one parse tree of KVUTL30's
// evaluator, the object it belongs to, and the name and value callbacks it
// hands over with each parse and evaluation; the aggregate accumulators the
// aggregate callback keeps in it; the type mapping between the evaluator and
// ODBC; the one-shot evaluation the column value expressions use.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "kv/evl_types.h"
#include "kvcommon/textbuf.h"

class CColumn;
class CDataStream;
class CRecordObject;
class CRtApplication;
class CRtObject;

inline constexpr int16_t kErrExprSyntax = -14150;     // "  "
inline constexpr int16_t kErrExprNotParsed = -14151;  // group "Expression evaluation failed"
inline constexpr int16_t kErrExprEvaluate = -14152;   // group "Expression evaluation failed"

// State bits.
inline constexpr int16_t kEvalParsed = 0x01;
inline constexpr int16_t kEvalRefersAggregate = 0x10;

// Evaluation flags (shared with the columns and the cursor's passes).
inline constexpr uint32_t kEvalFlagRowsOnly = 0x04;
inline constexpr uint32_t kEvalFlagAggregatesOnly = 0x08;
inline constexpr uint32_t kEvalFlagOnFetch = 0x10;
inline constexpr uint32_t kEvalFlagOnChange = 0x20;
inline constexpr uint32_t kEvalFlagAggregatePass = 0x40;
inline constexpr uint32_t kEvalFlagReset = 0x80;
inline constexpr uint32_t kEvalFlagAdd = 0x100;
inline constexpr uint32_t kEvalFlagValue = 0x200;
inline constexpr uint32_t kEvalFlagReplaced = 0x400;
inline constexpr uint32_t kEvalFlagOld = 0x800;
inline constexpr uint32_t kEvalFlagRemove = 0x2000;
inline constexpr uint32_t kEvalFlagForce = 0x4000;
inline constexpr uint32_t kEvalFlagsCondition = 0xFFFFFFFFu;  // -1: a logical condition's own values

// Host messages of the name and value callbacks.
inline constexpr uint16_t kHostMsgResolveName = 3913;
inline constexpr uint16_t kHostMsgGetPropertyText = 3914;
inline constexpr int16_t kColNumberPageNo = -100;
inline constexpr int16_t kColNumberTotalPages = -101;

// What message 3913 hands the host: the host fills the property index and the object.
struct EvalResolveRequest {
    const char* name;
    int16_t reserved;
    int16_t propertyIndex;
    void* object;
};

// The two accumulator states of the extremes.
inline constexpr int16_t kExtremeNeverReset = -1;
inline constexpr int16_t kExtremeEmpty = 2;
inline constexpr int16_t kExtremeHeld = 1;

// The values a Min or Max aggregate chooses from, ordered by their type
// (numbers by value, texts byte by byte, dates and times by their ISO text),
// each converted once when it is added. The extremes are the two ends, so
// adding, removing and finding the extreme again after a removal take
// logarithmic time.
class ExtremeValues {
public:
    // Adds or removes the value (not NULL); a removal of a value never added does nothing.
    void Add(const EvlResult& value);
    void Remove(const EvlResult& value);
    void Clear() { values_.clear(); }
    bool Empty() const { return values_.empty(); }
    size_t Size() const { return values_.size(); }
    // The lowest or highest value as it was added, with its text (Empty() false).
    const EvlResult& Extreme(bool highest, const std::string** text) const;

private:
    struct Key {
        EvlResult value{};
        long double number = 0;
        bool numeric = false;
        std::string text;
    };
    struct Less {
        bool operator()(const Key& a, const Key& b) const;
    };
    static bool MakeKey(const EvlResult& value, Key* key);
    std::multiset<Key, Less> values_;
};

class CEval {
public:
    CEval();
    ~CEval();
    CEval(const CEval&) = delete;
    CEval& operator=(const CEval&) = delete;

    // Parses `text` for `owner` (a column or record object, may be null); the
    // SQL type of the result goes to *sqlType. 0 or -14150.
    int16_t Parse(const char* text, CRtObject* owner, CRtApplication* app, int16_t* sqlType, void* resolveHost);
    // Parses a cursor expression; with `logical` the result must be logical. 0 or -14150.
    int16_t ParseForCursor(CDataStream* cursor, const char* text, bool logical, void* resolveHost);
    // Evaluates into `out` (may be null). 0, 1 (skipped), -14151 or -14152.
    int16_t Evaluate(TextBuf* out, uint32_t flags);
    // 1 true, 0 false, -14151 or -14152.
    int16_t EvaluateCondition();
    void FreeTree();
    // The text of the current result (null for NULL).
    const char* ResultText();
    bool IsParsed() const { return (state & kEvalParsed) != 0; }
    bool HasAggregates() const { return aggregateCount > 0; }
    // The cursor's pass level for a reset or another pass.
    int16_t PassLevel(bool reset) const;

    char name[8] = "Eval";
    char separator[4] = ",";
    CRtApplication* application = nullptr;
    CRtObject* owner = nullptr;
    CDataStream* cursor = nullptr;
    int16_t state = 0;
    EvlResult result{};
    int32_t errorPosition = 0;
    EvlTree* tree = nullptr;
    int16_t resultType = 0;
    int16_t aggregateCount = 0;
    EvlColCallback columnCallback = nullptr;
    EvlDataCallback dataCallback = nullptr;
    char resultText[34] = "";
    int32_t resultLength = 0;
    int16_t resultScale = 0;
    uint32_t evaluationFlags = 0;
    int16_t groupLevel = 0;
    CRtObject* dependency = nullptr;
    void* resolveHost = nullptr;
    // Aggregate accumulators.
    int32_t count = 0;
    EvlResult running{};
    TextBuf extremeText;
    int16_t extremeState = kExtremeNeverReset;
    // Every value the extreme was chosen from, so that removing the extreme
    // can choose again from what remains.
    ExtremeValues extremeValues;

private:
    int16_t ParseCommon(const char* text, int16_t* sqlType);
};

// EvlValueType -> SQL type, or -1 (the numeric type and unknown values).
int16_t EvlTypeToSqlType(int16_t evlType);
// SQL type -> EvlValueType, or -1.
int16_t SqlTypeToEvlType(int16_t sqlType);
// Reads a value text of `type` into `out` (a result's value area, or for
// character values a buffer of at least *length + 1 bytes: the text and its
// length go there; decimals are given as decimal text). 0 or -1.
int16_t EvlValueFromText(int16_t type, const char* text, void* out, int16_t* length);
// A long, decimal or numeric result as a decimal of scale 4 (precision 18). 0 or -1.
int16_t EvlResultToBcd(const EvlResult* value, EvlBcd* out);
// The text of a result as CEval::ResultText writes it; false for NULL or an unknown type.
bool EvlResultAsText(const EvlResult& value, TextBuf* out);
// Orders two value texts by the SQL type of their values: -1, 0 or 1.
int16_t CompareTypedText(int16_t sqlType, const char* first, const char* second);

// One-shot parse and evaluation for `column` (may be null). 0 or the error.
int16_t EvalExpressionText(const char* text, CColumn* column, CRtApplication* app, TextBuf* out, int16_t* sqlType);
// The date pattern the date callback reads texts in.
const char* EvalCurrentDatePattern();
struct ColumnExprService;
// The expression services the columns use: value and default expressions,
// validations and the computed columns' values.
ColumnExprService MakeEvalColumnService();
// Registers the date, LIKE, Soundex and aggregate callbacks (once per load).
void RegisterEvalCallbacks();

// Cell accumulators for crosstab cells, on a CEval used only for its accumulator fields.
int16_t CellAggReset(CEval& eval, int16_t kind);
int16_t CellAggAdd(CEval& eval, int16_t kind, const char* value);
int16_t CellAggResult(CEval& eval, int16_t kind, TextBuf* out);
// mode 0 reset, 1 add, 2 result (into `out`).
int16_t CellAggDispatch(CEval& eval, int16_t kind, int16_t mode, const char* text, TextBuf* out);

// The byte-wise text order every text comparison of the cursor engine uses:
// with `ignoreCase`, ASCII letters compare folded to lower case.
int16_t CompareText(const char* first, const char* second, bool ignoreCase);
