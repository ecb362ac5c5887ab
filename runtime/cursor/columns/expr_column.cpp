// Computed columns: typing, evaluation when due, and the value a computed
// column gives through CColumn::ValuePtr; the cursor's expression-column
// definitions and pass.
#include "expr_column.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "application.h"
#include "cursor.h"
#include "data_stream.h"
#include "kv/ascii.h"
#include "kvcommon/farstr.h"
#include "kvcommon/scanners.h"

namespace {

// Gives a cursor columns whose values come from parsed expressions. A definition is inserted into
// the column list, then parsed and typed by Describe, and taken out again if that fails. After a
// row arrives, EvalExprCols walks the columns, Refresh decides from row stamp and flags whether to
// evaluate, and the text goes from computedText into a record buffer. ComputedColumnValue reaches
// the same result on demand. columnOwner must be set before Describe, because the expression is
// parsed against that cursor.
constexpr uint16_t kExprBufferSize = 256;

// Copies at most size - 1 bytes and terminates them, so a 5-byte place given "INTEGER" holds
// "INTE". The zero test must come first, since size - 1u would wrap to a huge length.
void CopyInto(char* place, uint16_t size, const char* text) {
    if (!place || size == 0) return;
    size_t n = std::min<size_t>(std::strlen(text ? text : ""), size - 1u);
    std::memcpy(place, text ? text : "", n);
    place[n] = '\0';
}

int32_t RowStampOf(const CColumn& c) {
    auto* stream = dynamic_cast<CDataStream*>(c.columnOwner);
    return stream ? stream->rowStamp : 0;
}

}  // namespace

CExprColumn::CExprColumn() {
    SetTypeText("CLc");
    columnFlags |= kColComputed;
}

CExprColumn::~CExprColumn() { TextBufFree(&computedText); }

int16_t CExprColumn::SetValue(const char* text, int16_t) {
    TextBufSet(&computedText, text ? text : "");
    return 1;
}

char* CExprColumn::GetValue(bool) { return valuePointer; }

CDataStream* CExprColumn::Cursor() const { return dynamic_cast<CDataStream*>(columnOwner); }

int16_t CExprColumn::ParseExpression(const char* text) {
    int16_t rc = eval.ParseForCursor(Cursor(), text, false, nullptr);
    if (rc == 0) resultSqlType = EvlTypeToSqlType(eval.resultType);
    return rc;
}

// The mode is cleared before parsing, so after a parse error the column counts neither as a row
// nor as an aggregate column.
int16_t CExprColumn::Describe(const char* text) {
    evaluationMode = 0;
    if (int16_t rc = ParseExpression(text); rc != 0) return rc;
    bufferSize = kExprBufferSize;
    sqlType = resultSqlType;
    auto set = [&](uint32_t p, int16_t s, const char* typeNameText) {
        precision = p;
        scale = s;
        StrCopyN(typeName, typeNameText, kTypeNameSize);
    };
    switch (resultSqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_LONGVARBINARY:
        precision = 256;
        StrCopyN(typeName, "CHARACTER", kTypeNameSize);
        break;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        set(18, 4, "NUMERIC");
        break;
    case SQL_INTEGER:
        set(10, 0, "INTEGER");
        break;
    case SQL_SMALLINT:
        set(5, 0, "SMALLINT");
        break;
    case SQL_DATE:
        set(10, 0, "DATE");
        break;
    case SQL_TIME:
        set(8, 0, "TIME");
        break;
    case SQL_TIMESTAMP:
        set(19, 0, "TIMESTAMP");
        break;
    default:
        break;
    }
    // INTEGER gets 10 + 2 = 12 bytes, enough for the 11 characters of -2147483648 and the
    // terminator; text gets 256 + 2 = 258.
    bufferSize = static_cast<uint16_t>(precision + 2);
    displaySize = static_cast<int32_t>(precision + 2);
    if (CDataStream* stream = Cursor(); stream && stream->dbLink) LoadLiteralAffixes(stream->dbLink);
    SetDefaultAttributes();
    if (eval.HasAggregates() || HasAggregate()) {
        evaluationMode = kExprAggregate | kEvalFlagAggregatePass;
        rowModeLimit = 1;
    } else {
        evaluationMode = kExprRow | kEvalFlagOnChange;
        rowModeLimit = 2;
    }
    return 0;
}

// On a reset, a row column takes the text now in its buffer back into computedText and evaluates
// nothing. An aggregate column goes on to the tests below.
int16_t CExprColumn::Refresh(uint32_t flags) {
    if ((flags & kEvalFlagReset) && (evaluationMode & kExprRow)) {
        TextBufSet(&computedText, valuePointer ? valuePointer : "");
        return 1;
    }
    int32_t stamp = RowStampOf(*this);
    bool due = (flags & kEvalFlagForce) || stamp > evaluationStamp;
    // Keeps the pass bits that the column's mode and the caller's flags share. A shared on-change
    // or aggregate-pass bit makes the column due without a newer stamp; a shared on-fetch bit does
    // not, so that column waits for the stamp or the force flag.
    uint32_t pass = evaluationMode & flags & kExprPassBits;
    if (pass & (kEvalFlagOnChange | kEvalFlagAggregatePass)) due = true;
    // These two filters come last so that they win over the stamp, the pass bits and even the
    // force flag.
    if ((flags & kEvalFlagRowsOnly) && !(evaluationMode & kExprRow)) due = false;
    if ((flags & kEvalFlagAggregatesOnly) && !(evaluationMode & kExprAggregate)) due = false;
    if (!due) return 1;
    // A replaced row is evaluated twice for an aggregate, first as old values to remove, then as
    // new values to add. For a sum of 100 whose row goes from 30 to 50 that means 100 - 30 = 70,
    // then 70 + 50 = 120. An error in the first step returns without advancing the stamp.
    if ((flags & kEvalFlagReplaced) && IsAggregate()) {
        if (int16_t rc = eval.Evaluate(&computedText, flags | kEvalFlagOld | kEvalFlagRemove); rc < 0) return rc;
        flags = (flags & ~kEvalFlagOld) | kEvalFlagAdd;
    }
    int16_t rc = eval.Evaluate(&computedText, flags);
    evaluationStamp = stamp;
    return rc;
}

// An aggregate asked for with flag 0 is answered from computedText without evaluation, so the
// caller gets a pointer into the column instead of place. Otherwise a stale computed column is
// evaluated here and its text copied to place.
char* ComputedColumnValue(CColumn& column, uint32_t flags, int16_t flag, char* place) {
    auto* expr = dynamic_cast<CExprColumn*>(&column);
    if (!expr) return place;
    if (expr->IsAggregate() && !flag) return expr->computedText.text ? expr->computedText.text : place;
    int32_t stamp = RowStampOf(column);
    if ((flags & kEvalFlagForce) || stamp > column.evaluationStamp) {
        if (expr->Refresh(flags) == 0) CopyInto(place, column.bufferSize, expr->computedText.c_str());
        column.evaluationStamp = stamp;
    }
    return place;
}

// ---------------------------------------------------------------- cursor definitions

namespace {

void SetErrorInfo(CSqlCursor& cursor, const char* text) {
    if (cursor.owner) TextBufSet(&cursor.owner->currentObject, text ? text : "");
}

// parts holds expression, name and keyword; the last two may be missing. position counts from 0,
// columnNumber and the default name from 1, so position 3 gives column 4, "Expr4".
int16_t InsertExprColumn(CSqlCursor& cursor, const std::vector<std::string>& parts, int16_t position,
                         CExprColumn** out) {
    std::string expression = parts.empty() ? std::string() : kv::Trim(parts[0], kv::kBlanks);
    if (expression.empty()) {
        SetErrorInfo(cursor, expression.c_str());
        return kErrExprColDefinition;
    }
    auto* column = new (std::nothrow) CExprColumn();
    if (!column) {
        SetErrorInfo(cursor, "No Memory");
        return kErrExprColMemory;
    }
    column->columnOwner = &cursor;
    column->owner = cursor.owner;
    column->columnNumber = static_cast<int16_t>(position + 1);
    std::string name = parts.size() > 1 ? kv::Trim(parts[1], kv::kBlanks) : std::string();
    if (name.empty()) name = "Expr" + std::to_string(position + 1);
    column->SetName(name.c_str());
    TextBufSet(&column->header, name.c_str());
    StrCopyN(column->displayDateFormat, cursor.link.displayDateFormat, kDateFormatSize);
    StrCopyN(column->driverDateFormat, cursor.link.driverDateFormat, kDateFormatSize);
    if (position > 0 && position <= static_cast<int16_t>(cursor.columns.size())) {
        column->columnFlags |= cursor.columns[position - 1]->columnFlags & kColLong;
    }
    // The column joins the list and both counts before Describe runs, so the failure branch has to
    // undo all three before releasing it. The columns behind it are renumbered after success and
    // need no undoing.
    cursor.columns.insert(cursor.columns.begin() + position, column);
    ++cursor.columnCount;
    ++cursor.expressionColumnCount;
    if (column->Describe(expression.c_str()) != 0) {
        cursor.columns.erase(cursor.columns.begin() + position);
        --cursor.columnCount;
        --cursor.expressionColumnCount;
        column->Release();
        SetErrorInfo(cursor, expression.c_str());
        return kErrExprColSyntax;
    }
    if (column->IsAggregate()) cursor.optionFlags |= kOptAggregates;
    std::string keyword = parts.size() > 2 ? kv::Trim(parts[2], kv::kBlanks) : std::string();
    // A keyword swaps the pass bits and keeps the row or aggregate bit. Without a known keyword,
    // the pass chosen by Describe stands.
    if (CompareText(keyword.c_str(), "OnDbFetch", true) == 0) {
        column->evaluationMode = (column->evaluationMode & ~kExprPassBits) | kEvalFlagOnFetch;
    } else if (CompareText(keyword.c_str(), "OnChange", true) == 0) {
        column->evaluationMode = (column->evaluationMode & ~kExprPassBits) | kEvalFlagOnChange;
    }
    // Columns behind the new one move up by one.
    for (size_t i = static_cast<size_t>(position) + 1; i < cursor.columns.size(); ++i) {
        cursor.columns[i]->columnNumber = static_cast<int16_t>(i + 1);
    }
    if (out) *out = column;
    return 0;
}

}  // namespace

// The computed columns go behind the result columns and in front of the
// hidden key columns; key columns that are selected stay where they are.
int16_t DefineExprColumns(CSqlCursor& cursor, const char* text) {
    // With 5 columns of which 1 is hidden, position is 4: the first computed column becomes number
    // 5 and the hidden one moves to 6.
    int16_t position = static_cast<int16_t>(cursor.columns.size() - cursor.hiddenColumnCount);
    cursor.expressionColumnCount = 0;
    for (const std::string& item : TokenizerItems(text)) {
        if (position != static_cast<int16_t>(cursor.columns.size() - cursor.hiddenColumnCount)) {
            SetErrorInfo(cursor, text);
            return kErrExprColDefinition;
        }
        if (int16_t rc = InsertExprColumn(cursor, TokenizerItems(item.c_str()), position, nullptr); rc < 0) return rc;
        ++position;
    }
    cursor.rebindFlag = 1;
    return 0;
}

int16_t AddExprColumn(CSqlCursor& cursor, const char* definition, CExprColumn** out) {
    int16_t position = static_cast<int16_t>(cursor.columns.size() - cursor.hiddenColumnCount);
    if (int16_t rc = InsertExprColumn(cursor, TokenizerItems(definition), position, out); rc < 0) return rc;
    cursor.rebindFlag = 1;
    return 0;
}

int16_t EvalExprCols(CSqlCursor& cursor, int32_t row, int32_t mode) {
    cursor.Trace("EvalExprCols", 6);
    // The generation counts the rows brought into the record; computed columns
    // read it as the owner's row stamp.
    if (cursor.rowStamp < cursor.generation) cursor.rowStamp = cursor.generation;
    for (CColumn* c : cursor.columns) {
        auto* expr = dynamic_cast<CExprColumn*>(c);
        if (!expr) continue;
        // Row -1 with mode -1 evaluates nothing and just copies the finished aggregate texts into
        // their buffers. For any other pair, mode is read as evaluation flags.
        if (row == -1 && mode == -1) {
            if (expr->IsAggregate()) CopyInto(expr->valuePointer, expr->bufferSize, expr->computedText.c_str());
            continue;
        }
        uint32_t flags = static_cast<uint32_t>(mode);
        // generationSeen starts at -1 and is brought level below, so without the force flag a
        // column is refreshed once per generation.
        if ((flags & kEvalFlagForce) || expr->generationSeen < cursor.generation) {
            int16_t rc = expr->Refresh(flags);
            if (rc < 0) return rc;
            // An answer of 1 means nothing was evaluated, and the record keeps the value it has.
            if (rc == 0) {
                uint8_t* record = (flags & kEvalFlagOld) ? cursor.recordBuffer : cursor.workRecordBuffer;
                if (record) {
                    CopyInto(reinterpret_cast<char*>(record + expr->valueOffset), expr->bufferSize,
                             expr->computedText.c_str());
                }
            }
        }
        expr->generationSeen = cursor.generation;
    }
    return 0;
}
