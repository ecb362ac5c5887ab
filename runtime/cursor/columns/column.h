// The column classes: CColumn (the fields every value slot carries), the result
// column of a data stream with its ODBC value exchange, the port column of a
// visual control or memory variable, and the picture column.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

#include "db_sql.h"
#include "kv/le_bytes.h"
#include "kv/rt_errors.h"
#include "kvcommon/textbuf.h"
#include "kvlib/cursor.h"
#include "rt_object.h"

class CRecordObject;
class CDataStream;
class CResultColumn;

// Attribute word.
inline constexpr int16_t kAttrNullable = 0x01;
inline constexpr int16_t kAttrUpdatable = 0x02;
inline constexpr int16_t kAttrSearchable = 0x04;
inline constexpr int16_t kAttrLikeOnly = 0x08;
inline constexpr int16_t kAttrExceptLike = 0x10;
inline constexpr int16_t kAttrSearchMask = 0x1c;
inline constexpr int16_t kAttrMoney = 0x20;
inline constexpr int16_t kAttrApply = 0x40;

// Column flags.
inline constexpr uint32_t kColChanged = 0x08;
inline constexpr uint32_t kColLong = 0x10;
inline constexpr uint32_t kColKey = 0x20;
inline constexpr uint32_t kColTruncated = 0x40;
inline constexpr uint32_t kColAllowQuery = 0x100;
inline constexpr uint32_t kColAllowUpdate = 0x200;
inline constexpr uint32_t kColAllowI = 0x400;
inline constexpr uint32_t kColComputed = 0x2000;
inline constexpr uint32_t kColValueExpr = 0x4000;

// ValuePtr flags.
inline constexpr uint32_t kValueOld = 0x800;
inline constexpr uint32_t kValueReevaluate = 0x4000;

inline constexpr uint16_t kLongDataLimit = 4096;
inline constexpr uint16_t kVisualLongDataLimit = 27904;
inline constexpr int kDateFormatSize = 64;
inline constexpr int kTypeNameSize = 32;
inline constexpr int16_t kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2;
inline constexpr int16_t kValidateWhenDefault = 16;
inline constexpr int32_t kLongSegmentMax = 268435456;
inline constexpr int16_t kEndOfDataPicture = -300;  // the spill file cannot be used

inline constexpr int16_t kErrAttrSyntax = -12110;  // "Column attribute string syntax error"
inline constexpr int16_t kErrDescribe = -11051;
inline constexpr int16_t kErrColAttrFlags = -11052;
inline constexpr int16_t kErrColAttrSearchable = -11053;
inline constexpr int16_t kErrColAttrDisplaySize = -11054;
inline constexpr int16_t kErrColAttrTypeName = -11055;
inline constexpr int16_t kErrBindCol = -11056;
inline constexpr int16_t kErrSetParam = -11057;
inline constexpr int16_t kErrParamData = -11058;
inline constexpr int16_t kErrSqlPutData = -11059;
inline constexpr int16_t kErrKeyTooLong = -12910;     // "Primary key size has exceeded limit"
inline constexpr int16_t kErrParamMismatch = -13710;  // "ODBC param data buffer mismatch"
inline constexpr int16_t kErrLongSeek = -13740;
inline constexpr int16_t kErrLongNoLength = -13741;
inline constexpr int16_t kErrQueryTruncated = -13810;
inline constexpr int16_t kErrSyntax = -12100;  // "Syntax Error"
// Date conversions of KVFORMATDATE's modes.
inline constexpr int16_t kDateDisplayToIso = 100, kDateDriverToIso = 101, kDateIsoToDisplay = 102,
                         kDateIsoToDriver = 103;
inline constexpr int16_t kErrToDisplay = -14520, kErrFromDisplay = -14521, kErrDisplayToIso = -14522,
                         kErrToDriver = -14523, kErrFromDriver = -14524, kErrDriverToIso = -14525;

// What a result column needs of its data stream's connection: the identifier
// quote, the date formats and the literal affixes of the driver's types.
struct ColumnDbLink {
    SQLHDBC hdbc = SQL_NULL_HDBC;
    std::string identifierQuote;
    std::string userName;
    char displayDateFormat[kDateFormatSize] = "%Y-%m-%d";
    char driverDateFormat[kDateFormatSize] = "%Y-%m-%d";
    std::map<int16_t, std::pair<std::string, std::string>> affixes;
};
// Fills a link from a live connection: identifier quote, user name and the
// literal prefix and suffix of each type the driver lists. 0 or -1.
int16_t ColumnDbLinkLoad(ColumnDbLink* link, SQLHDBC hdbc);
// Fills a link from the application's named connection (its date formats,
// identifier quote and literal affixes). 0 or -14226.
int16_t ColumnDbLinkFromDb(ColumnDbLink* link, CRtApplication& app, const char* connectionName);

// Long-data file segment.
struct LongSegment {
    int32_t offset = 0;
    int32_t length = 0;
    int16_t file = -1;
};

// The 32-bit status word in front of a value. It lies at any byte offset of a
// record buffer, so it is read and written byte by byte.
class StatusRef {
public:
    explicit StatusRef(uint8_t* at) : at_(at) {}
    operator uint32_t() const { return kv::LoadU32(at_); }
    StatusRef& operator=(uint32_t v) {
        kv::StoreU32(at_, v);
        return *this;
    }
    StatusRef& operator|=(uint32_t v) { return *this = static_cast<uint32_t>(*this) | v; }
    StatusRef& operator&=(uint32_t v) { return *this = static_cast<uint32_t>(*this) & v; }
    StatusRef& operator*() { return *this; }

private:
    uint8_t* at_;
};

class CColumn;
class CEval;
// The expression services columns use (value, default and validation
// expressions); the expression objects install their own, the default reads
// expressions without column references through the evaluator directly.
struct ColumnExprService {
    // Evaluates `expression` for `column` into `out` as text. 0 or an error.
    int16_t (*evalToText)(CColumn& column, const char* expression, int16_t flags, TextBuf* out) = nullptr;
    // Parses a validation text for `column`. 0 or an error.
    int16_t (*parseValidation)(CColumn& column, const char* text) = nullptr;
    // The value of a computed column at `place` (its place in the record),
    // refreshed when due; `flag` nonzero suppresses the aggregate shortcut.
    char* (*computedValue)(CColumn& column, uint32_t flags, int16_t flag, char* place) = nullptr;
};
ColumnExprService& ColumnExpressions();

class CColumn : public CRtObject {
public:
    CColumn();
    ~CColumn() override;

    void Destroy() override { Release(); }
    virtual void Release();
    void Dump(std::ostream* stream, int16_t mode) override = 0;
    virtual char* GetValue(bool old);
    virtual int16_t SetValue(const char* text, int16_t append) = 0;
    virtual bool HasValue();
    // The column as a result column, null when it is none: asked per column
    // of every row fetched or inserted, where a dynamic_cast compares type names.
    virtual CResultColumn* AsResult() { return nullptr; }

    char* ValuePtr(uint32_t flags, int16_t flag);
    int16_t SetValueExpr(const char* text);
    int16_t EvalValueExpr();
    int16_t RefreshDisplay();
    int16_t GetAttrInfo(KVCOLATTRINFO* record);
    int16_t ParseAttributes(const char* text);
    void SetDefaultAttributes();
    int16_t ToDisplayFormat(int16_t mode, char* text, int16_t useIsoForTimestamp);
    // Normalises a time text in place; 0, or -1 for a text that is no time.
    static int16_t NormalizeTime(char* text, int32_t size);

    // The status word in front of the value (record area, or the column's own).
    StatusRef StatusWord();
    // The buffer of `size` bytes that the value lives in when the owner has no
    // record buffer.
    int16_t UseOwnBuffer(uint16_t size);
    // Closes the long-data file and unbinds every port.
    void ReleaseCommon();

    TextBuf longValue;
    TextBuf tableName;
    TextBuf tableAlias;
    TextBuf baseColumnName;
    TextBuf validationText;
    TextBuf inputMask;
    TextBuf inExpression;
    TextBuf outExpression;
    TextBuf header;
    TextBuf defaultValue;
    TextBuf valueExpression;
    char displayDateFormat[kDateFormatSize] = "";
    char driverDateFormat[kDateFormatSize] = "";
    int16_t alignment = kAlignLeft;
    int16_t attributes = 0;
    uint32_t columnFlags = 0;
    CRecordObject* columnOwner = nullptr;
    int16_t columnNumber = 0;
    int16_t sqlType = SQL_CHAR;
    uint32_t precision = 0;
    int16_t scale = 0;
    int32_t displaySize = 0;
    int16_t nullable = 0;
    int16_t bindingType = SQL_C_CHAR;
    int16_t displayWidth = 0;
    int16_t valueOffset = 0;
    char typeName[kTypeNameSize] = "CHARACTER";
    char* valuePointer = nullptr;
    uint16_t bufferSize = 0;
    uint16_t longDataLimit = kLongDataLimit;
    CColumn* ports[3] = {nullptr, nullptr, nullptr};
    uint32_t validationState = 0;
    int32_t evaluationStamp = 0;
    uint32_t validationInfo = 0;
    TextBuf validationMessage;
    int16_t validateWhen = kValidateWhenDefault;
    TextBuf twoStateValues;
    // How a bound grid shows the column: 16 text, 22 check box, 26 combo box,
    // 28 picture, 29 two-state picture; with the check box's two value texts.
    int16_t displayKind = 16;
    TextBuf checkValues[2];
    int16_t longDataFile = -1;
    // The parsed validation expression (owned; null until a validation is set).
    CEval* validationEval = nullptr;

protected:
    char* ownBuffer_ = nullptr;
    uint8_t ownStatus_[4] = {};
};

class CResultColumn : public CColumn {
public:
    CResultColumn();
    ~CResultColumn() override;
    void Dump(std::ostream* stream, int16_t mode) override;
    int16_t SetValue(const char* text, int16_t append) override;
    CResultColumn* AsResult() override { return this; }

    int16_t Describe(SQLHSTMT hstmt, int16_t number);
    int16_t Bind(SQLHSTMT hstmt);
    char* GetData(int16_t continuation, SQLHSTMT hstmt, int16_t force);
    int16_t AppendColumnTerm(TextBuf* statementText, const char* op);
    int16_t AppendLiteral(TextBuf* statementText, int32_t start);
    int16_t AppendQueryCondition(TextBuf* condition);
    int16_t BindParameter(SQLHSTMT hstmt);
    int16_t PutData(SQLHSTMT hstmt, const char* text, int16_t append);
    int16_t SetDefaultValue();
    void LoadLiteralAffixes(const ColumnDbLink* link);
    int16_t WriteHexChunk(LongSegment* segment, char* text);
    int32_t ReadFileChunk(LongSegment* segment);

    bool IsLong() const { return (columnFlags & kColLong) != 0; }
    CDataStream* Stream() const;

    int16_t parameterNumber = 0;
    SQLHDBC connection = SQL_NULL_HDBC;
    void* hostPointer = nullptr;
    uint32_t hostLength = 0;
    SQLHSTMT lastStatement = SQL_NULL_HSTMT;
    SQLLEN lengthIndicator = 0;
    SQLLEN dataAtExec = 0;
    uint16_t writtenLength = 0;
    TextBuf literalPrefix;
    TextBuf literalSuffix;
    int16_t described = 0;
    // The sort-filter's key word: sort flags plus key length + 1, 0 when the
    // column is no sort key.
    int16_t sortWord = 0;
    // The bytes of the piece GetData gave last (a binary piece has no end mark).
    int32_t pieceLength = 0;

private:
    bool Checked(SQLRETURN rc, SQLHSTMT hstmt);
    uint16_t qbfModeOf() const;
    int16_t AppendOperand(std::string* out, const std::string& operand, bool displayForm);
    int16_t LiteralText(const char* value, std::string* out);
    bool LongSegmentFor(LongSegment* segment);
    int32_t receivedLength_ = 0;
    bool gotAll_ = false;
};

class CVisualColumn : public CColumn {
public:
    CVisualColumn(CRecordObject* owner, int16_t number);
    ~CVisualColumn() override;
    void Dump(std::ostream* stream, int16_t mode) override;
    char* GetValue(bool old) override;
    int16_t SetValue(const char* text, int16_t append) override;

    TextBuf ownText;
};

class CPictureColumn : public CVisualColumn {
public:
    CPictureColumn(CRecordObject* owner, int16_t number);
    void Release() override;
    bool HasValue() override;
    // A text (a name, or nothing) goes in as a picture value of its own length.
    int16_t SetValue(const char* text, int16_t append) override;

    // Stores a picture value (LONGVARBINARY: `count` bytes of `data`; other
    // types: text), appending when asked; spills to a temporary file at the
    // long-data limit. 0 or -300.
    int16_t SetPictureValue(const char* data, int16_t append, int32_t count);
    // The whole value as bytes, from memory or from the spill file. 0 or -300.
    int16_t GetPictureBytes(std::string* out);

    int16_t spillFile = -1;
    char spillName[256] = "";
    int16_t spilled = 0;
    int32_t heldLength = 0;
    // The bytes of a LONGVARBINARY value.
    char* binaryBlock = nullptr;
};

// The SQL types whose values are text.
bool IsTextSqlType(int16_t type);
// A long column: precision with a nonzero high word, above the limit, or 0.
bool IsLongPrecision(uint32_t precision);
// The date modes of KVFORMATDATE on a column's formats. 0 or the mode's error.
int16_t ColumnFormatDate(int16_t mode, const char* in, char* out, int32_t size, const char* display,
                         const char* driver);
