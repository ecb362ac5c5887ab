// Computed columns (CExprColumn), column validations, and the cursor services
// built on them: expression-column definitions and their passes, column and
// row validation rules, and group-break definitions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "column.h"
#include "eval_object.h"

class CSqlCursor;

// Evaluation modes of a computed column.
inline constexpr uint32_t kExprRow = 0x01;
inline constexpr uint32_t kExprAggregate = 0x02;
inline constexpr uint32_t kExprPassBits = 0x70;

// Validation error modes (high word of the validation info).
inline constexpr uint32_t kValidAbortOnError = 0x100;
inline constexpr uint32_t kValidContinueOnError = 0x200;
inline constexpr uint32_t kValidRestoreOldData = 0x400;
inline constexpr uint32_t kValidationParsed = 0x01;
// Answers of a validation.
inline constexpr int16_t kValidAccept = 0;
inline constexpr int16_t kValidRestore = 2;
inline constexpr int16_t kValidAbort = 9;
// Validate modes.
inline constexpr int16_t kValidateRow = 0x2;
inline constexpr int16_t kValidateColumnsOnly = 0x4;

// Cursor option flags the expression columns set.
inline constexpr uint32_t kOptAggregates = 0x81;

inline constexpr int16_t kErrGroupColumnNotFound = -11840;
inline constexpr int16_t kErrValidateColumnRange = -11860;
inline constexpr int16_t kErrValidateColumnMissing = -11861;
inline constexpr int16_t kErrGroupNoColumn = -11880;
inline constexpr int16_t kErrGroupsOnOpen = -12460;
inline constexpr int16_t kErrExprColDefinition = -15010;  // "Syntax error in Expression Columns Definition"
inline constexpr int16_t kErrExprColMemory = -15015;
inline constexpr int16_t kErrExprColSyntax = -15020;     // "Syntax error in Expression"
inline constexpr int16_t kErrValidationFailed = -15060;  // "Column Validation Failed"

// Flags of the host group record.
inline constexpr int16_t kGroupStart = 0x02;
inline constexpr int16_t kGroupEnd = 0x04;

class CExprColumn : public CResultColumn {
public:
    CExprColumn();
    ~CExprColumn() override;
    int16_t SetValue(const char* text, int16_t append) override;
    char* GetValue(bool old) override;

    // Parses for the owning cursor. 0 or -14150.
    int16_t ParseExpression(const char* text);
    // Parses and types the column. 0 or the parse error.
    int16_t Describe(const char* text);
    // 1 when nothing was evaluated, else CEval::Evaluate's answer.
    int16_t Refresh(uint32_t flags);
    int16_t GetGroupLevel() const { return (evaluationMode & kExprAggregate) ? eval.groupLevel : -1; }
    bool HasAggregate() const { return (eval.state & kEvalRefersAggregate) != 0; }
    bool IsAggregate() const { return (evaluationMode & kExprAggregate) != 0; }
    CDataStream* Cursor() const;

    TextBuf computedText;
    uint32_t evaluationMode = 0;
    CEval eval;
    int16_t resultSqlType = SQL_CHAR;
    int32_t generationSeen = -1;
    // The widest row mode of the controls it may be bound to.
    int16_t rowModeLimit = 2;
};

// The computed-column step of CColumn::ValuePtr.
char* ComputedColumnValue(CColumn& column, uint32_t flags, int16_t flag, char* place);
// Reads a validation text (expression, optional error mode). 0 or the parse error.
int16_t ColumnParseValidation(CColumn& column, const char* text);
// 0 accept, 9 abort, 2 restore the old data.
int16_t ColumnRunValidation(CColumn& column, uint32_t* info);

// A group break of a cursor.
class CCursorGroup : public CRtObject {
public:
    CCursorGroup() { SetTypeText("GR"); }
    void Destroy() override { delete this; }
    void Dump(std::ostream*, int16_t) override {}

    CColumn* column = nullptr;
    TextBuf aggregateText;
    int16_t* hostRecord = nullptr;
    int16_t descending = 0;
    int32_t firstRecord = 0;
    CEval eval;  // the aggregate expression, when one is given
};

// What a cursor keeps for row validation and its groups.
struct CursorExprState {
    int16_t rowValidationFlags = 0;
    uint32_t rowErrorMode = kValidAbortOnError;
    CEval rowEval;
    std::vector<std::unique_ptr<CCursorGroup>> groups;
    int16_t* reportGroupRecord = nullptr;
};
CursorExprState& CursorExprStateOf(CSqlCursor& cursor);
// Forgets the state of a cursor that is destroyed.
void CursorExprStateRelease(CSqlCursor* cursor);

int16_t DefineExprColumns(CSqlCursor& cursor, const char* text);
int16_t AddExprColumn(CSqlCursor& cursor, const char* definition, CExprColumn** out);
int16_t EvalExprCols(CSqlCursor& cursor, int32_t row, int32_t mode);
int16_t SetValidate(CSqlCursor& cursor, const char* text, int16_t column);
int16_t Validate(CSqlCursor& cursor, int32_t row, int16_t mode, uint32_t* errorMode);
int16_t ValidateColumns(CSqlCursor& cursor, int32_t row, int16_t mode, int16_t column, uint32_t* errorMode);
// The validation before a change is written: 0, or -15065 when a rule refused
// the row (a rule with "RestoreOldData" first brings back the row stored at
// `row` and shows it).
int16_t ValidateChange(CSqlCursor& cursor, int32_t row);
// The evaluation mode of the computed columns of a row just read or inserted.
inline constexpr int32_t kEvalNewRow = 0x0814;
int16_t DefineGroups(CSqlCursor& cursor, const char* text);
int16_t SetGroupInfo(CSqlCursor& cursor, int16_t group, int16_t* hostRecord);
int16_t GroupNumberByName(CSqlCursor& cursor, const char* name);
// The sort text of the groups, or empty when the ORDER BY already gives their order.
std::string GroupSortText(CSqlCursor& cursor, const std::vector<std::string>& orderByColumns);
