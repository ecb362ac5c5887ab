// The column classes' construction and release, the value address, value
// expressions, the attribute record of action 44 and the dumps.
#include "column.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <ostream>
#include <string>

#include "application.h"
#include "eval_object.h"
#include "kvcommon/farstr.h"
#include "kvutl/bcd.h"
#include "kvutl/evaluator.h"
#include "record_layout.h"
#include "record_object.h"
#include "win/kernel.h"

namespace {

// Part of the text buffer's capacity that is left out of the bufferSize reported for a column
// holding its own text.
constexpr uint16_t kVisualTextSlack = 4;
// Put in place of the last character kept when a value is cut, so that the cut shows in the text
// itself.
constexpr char kOverflowMark = 127;
constexpr int kDumpValueLimit = 80;

}  // namespace

// The table is built on the first call and returned by reference, so an entry assigned through it
// takes effect for every column from then on.
ColumnExprService& ColumnExpressions() {
    static ColumnExprService service = MakeEvalColumnService();
    return service;
}

bool IsTextSqlType(int16_t type) { return type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_LONGVARCHAR; }

// With the limit at 4096, a precision of 4096 is still short, while 4097 and 0 are long.
bool IsLongPrecision(uint32_t precision) {
    return precision == 0 || (precision >> 16) != 0 || precision > kLongDataLimit;
}

// ---------------------------------------------------------------- CColumn

CColumn::CColumn() { SetTypeText("CL"); }

// Frees memory only. The file handle and the port links are given up in Release, which has to run
// first. valuePointer is not deleted because it may point into the owner's record buffer.
CColumn::~CColumn() {
    delete validationEval;
    delete[] ownBuffer_;
}

void CColumn::ReleaseCommon() {
    // Handle 0 counts as open, so only a negative value means no file. Resetting it to -1 keeps a
    // second call from closing the handle again.
    if (longDataFile >= 0) {
        _lclose(longDataFile);
        longDataFile = -1;
    }
    for (int16_t port = 0; port < kPortCount; ++port) CRecordObject::UnbindPort(this, port, columnOwner);
}

// Ports are unbound while the object is still whole. The object deletes itself last, so a caller
// must not touch the column afterwards.
void CColumn::Release() {
    ReleaseCommon();
    Unregister();
    delete this;
}

// The base class keeps no earlier value, so a request for the old one yields null.
char* CColumn::GetValue(bool old) { return old ? nullptr : valuePointer; }

bool CColumn::HasValue() { return valuePointer && valuePointer[0] != '\0'; }

StatusRef CColumn::StatusWord() {
    // The record's status word is used only while valuePointer still addresses this column's slot
    // there. The lower bound on the offset keeps the step back by kColumnAreaSize from landing in
    // the record header. In every other case the column's own four bytes serve.
    if (columnOwner && columnOwner->recordBuffer && valuePointer &&
        valuePointer == reinterpret_cast<char*>(columnOwner->recordBuffer + valueOffset) &&
        valueOffset >= kRecordHeaderSize + kColumnAreaSize) {
        return StatusRef(columnOwner->recordBuffer + valueOffset - kColumnAreaSize);
    }
    return StatusRef(ownStatus_);
}

int16_t CColumn::UseOwnBuffer(uint16_t size) {
    // The new block is obtained before the old one is freed, so a failed allocation leaves the
    // current value intact. Size 0 still allocates one zeroed byte, which makes valuePointer a
    // readable empty text while bufferSize stays 0.
    char* fresh = new (std::nothrow) char[size ? size : 1]();
    if (!fresh) return kErrNoMemory;
    delete[] ownBuffer_;
    ownBuffer_ = fresh;
    bufferSize = size;
    valuePointer = ownBuffer_;
    return 0;
}

// The order matters: the owner's read and the value expression may both change the value, so they
// run before the address is worked out. A computed column comes last, since its service receives
// that address and decides what is returned.
char* CColumn::ValuePtr(uint32_t flags, int16_t flag) {
    if (!ports[kPortIn] && !ports[kPortOut] && columnOwner) columnOwner->ReadColumn(this);
    if (columnFlags & kColValueExpr) EvalValueExpr();
    // The current value is addressed by offset in the owner's record buffer, whatever valuePointer
    // holds. Old values, and columns without such a buffer, go through the virtual GetValue.
    char* place = (columnOwner && columnOwner->recordBuffer && !(flags & kValueOld))
                      ? reinterpret_cast<char*>(columnOwner->recordBuffer + valueOffset)
                      : GetValue((flags & kValueOld) != 0);
    if ((columnFlags & kColComputed) && ColumnExpressions().computedValue) {
        return ColumnExpressions().computedValue(*this, flags, flag, place);
    }
    return place;
}

int16_t CColumn::SetValueExpr(const char* text) {
    // A null or empty text leaves an earlier expression and its flag in place and still returns 0.
    if (text && text[0]) {
        TextBufSet(&valueExpression, text);
        columnFlags |= kColValueExpr;
    }
    return 0;
}

int16_t CColumn::EvalValueExpr() {
    if (!ColumnExpressions().evalToText || valueExpression.length == 0) return 0;
    // The flag is down during evaluation so that an expression reading this same column through
    // ValuePtr does not start the evaluation again. It is raised afterwards even on an error, so
    // the next ValuePtr call tries once more.
    columnFlags &= ~kColValueExpr;
    TextBuf result;
    int16_t rc = ColumnExpressions().evalToText(*this, valueExpression.c_str(), kValueOld, &result);
    if (rc == 0) SetValue(result.c_str(), 0);
    columnFlags |= kColValueExpr;
    return rc;
}

int16_t CColumn::RefreshDisplay() {
    if (columnOwner && ports[kPortOut]) columnOwner->ShowColumn(this);
    return 0;
}

// The texts are handed out as pointers into the column's own buffers, so they must not be used
// after those texts change or the column is released. A null record is accepted and returns 0.
int16_t CColumn::GetAttrInfo(KVCOLATTRINFO* r) {
    if (!r) return 0;
    r->header = header.c_str();
    r->defaultValue = defaultValue.c_str();
    r->displayWidth = displayWidth;
    r->allowUpdate = (columnFlags & kColAllowUpdate) ? 1 : 0;
    r->allowQuery = (columnFlags & kColAllowQuery) ? 1 : 0;
    r->applyToBound = (attributes & kAttrApply) ? 1 : 0;
    r->allowI = (columnFlags & kColAllowI) ? 1 : 0;
    r->always1 = 1;
    r->tableName = tableName.c_str();
    r->baseColumnName = baseColumnName.c_str();
    r->inputMask = inputMask.c_str();
    r->validation = validationText.c_str();
    r->validationMessage = validationMessage.c_str();
    r->validateWhen = validateWhen;
    r->outExpression = outExpression.c_str();
    r->inExpression = inExpression.c_str();
    r->twoStateValues = twoStateValues.c_str();
    return 0;
}

namespace {

void DumpCommon(CColumn& c, TextBuf* t) {
    // Emit traces through the owner, so a missing one is taken from the record object first.
    if (!c.owner && c.columnOwner) c.owner = c.columnOwner->owner;
    TextBufCat(t, c.name);
    TextBufCat(t, "\n column number  =  ");
    TextBufAppendNumber(t, c.columnNumber);
    if (c.header.length) TextBufCat(TextBufCat(t, "\n Header name = "), c.header.c_str());
    if (c.defaultValue.length) TextBufCat(TextBufCat(t, "\n Default value = "), c.defaultValue.c_str());
    TextBufCat(t, "\n SqlType,Ctype  = ");
    TextBufAppendNumber(t, c.sqlType);
    TextBufCat(t, " , ");
    TextBufAppendNumber(t, c.bindingType);
    TextBufCat(t, "\n Prec, Scale    = ");
    TextBufAppendNumber(t, static_cast<int32_t>(c.precision));
    TextBufCat(t, " , ");
    TextBufAppendNumber(t, c.scale);
    TextBufCat(t, "\n buffer = ");
    if (c.valuePointer) {
        // The value need not end in a zero byte, so the scan is bounded by the buffer as well as
        // by 80: a 200-byte buffer shows at most 80 bytes, a 10-byte one at most 10.
        int32_t limit = std::min<int32_t>(kDumpValueLimit, c.bufferSize);
        int32_t n = 0;
        while (n < limit && c.valuePointer[n]) ++n;
        TextBufAppendBytes(t, c.valuePointer, n);
    }
    for (int16_t port = 0; port < kPortCount; ++port) {
        CColumn* partner = c.ports[port];
        if (!partner) continue;
        TextBufCat(t, "\n port ");
        TextBufAppendNumber(t, port);
        TextBufCat(t, "  Bound to ");
        TextBufCat(t, partner->columnOwner ? partner->columnOwner->name : "");
        TextBufCat(t, " . ");
        TextBufAppendNumber(t, partner->columnNumber);
        TextBufCat(TextBufCat(TextBufCat(t, "("), partner->name), ")");
    }
    if (c.outExpression.length) TextBufCat(TextBufCat(t, "\n outexp = "), c.outExpression.c_str());
    if (c.inExpression.length) TextBufCat(TextBufCat(t, "\n inexp = "), c.inExpression.c_str());
    TextBufCat(TextBufCat(t, "\n display date format "), c.displayDateFormat);
    TextBufCat(TextBufCat(t, "\n driver date format "), c.driverDateFormat);
}

// Mode 1 writes to the stream and any other mode to the owner's trace. Without the matching target
// the text is dropped.
void Emit(CColumn& c, std::ostream* stream, int16_t mode, const TextBuf& t) {
    if (mode == 1) {
        if (stream) *stream << t.c_str();
    } else if (c.owner) {
        RtTrace(*c.owner, 0, t.c_str());
    }
}

}  // namespace

// ---------------------------------------------------------------- CResultColumn

CResultColumn::CResultColumn() { SetTypeText("CLc"); }
CResultColumn::~CResultColumn() = default;

void CResultColumn::Dump(std::ostream* stream, int16_t mode) {
    TextBuf t;
    TextBufCat(&t, "------------ RESULT SET COLUMN   ");
    DumpCommon(*this, &t);
    TextBufCat(&t, "bufsize = ");
    TextBufAppendNumber(&t, bufferSize);
    TextBufCat(&t, " , offset");
    TextBufAppendNumber(&t, valueOffset);
    TextBufCat(&t, "\n flags and col attributes = ");
    TextBufAppendHex(&t, columnFlags);
    TextBufCat(&t, " , ");
    TextBufAppendNumber(&t, attributes);
    Emit(*this, stream, mode, t);
}

// ---------------------------------------------------------------- CVisualColumn

CVisualColumn::CVisualColumn(CRecordObject* columnOwnerIn, int16_t number) {
    SetTypeText("CLg");
    columnOwner = columnOwnerIn;
    columnNumber = number;
    if (columnOwnerIn) owner = columnOwnerIn->owner;
    // The limit must fit the signed 16-bit text length that SetValue stores, which 27904 does.
    longDataLimit = kVisualLongDataLimit;
}

CVisualColumn::~CVisualColumn() { TextBufFree(&ownText); }

void CVisualColumn::Dump(std::ostream* stream, int16_t mode) {
    TextBuf t;
    TextBufCat(&t, "------------- VISUAL COLUMN ");
    DumpCommon(*this, &t);
    Emit(*this, stream, mode, t);
}

char* CVisualColumn::GetValue(bool old) {
    if (old) return nullptr;
    if (valuePointer) return valuePointer;
    // Gives the text a buffer on first use, so a column never set reads as an empty string.
    if (!ownText.text) TextBufSet(&ownText, "");
    return ownText.text;
}

// Writes into the record's fixed slot when there is one, otherwise into ownText, which can grow up
// to longDataLimit. A cut value is still stored, and kRtEndOfData reports the cut.
int16_t CVisualColumn::SetValue(const char* text, int16_t append) {
    if (!text) text = "";
    if (columnOwner && columnOwner->recordBuffer && valuePointer && bufferSize > 0) {
        // The result is assembled in a separate string first, so a text that points into the slot
        // itself is read before the slot is overwritten.
        std::string value = append ? std::string(valuePointer) + text : std::string(text);
        size_t room = bufferSize - 1u;
        if (value.size() <= room) {
            std::memcpy(valuePointer, value.c_str(), value.size() + 1);
            return 0;
        }
        // With bufferSize 6, room is 5: "abcdefg" is stored as "abcd", the mark and the end zero.
        // With bufferSize 1 only the end zero fits and no mark is written.
        std::memcpy(valuePointer, value.data(), room);
        valuePointer[room] = '\0';
        if (room > 0) valuePointer[room - 1] = kOverflowMark;
        columnFlags &= ~kColAllowUpdate;
        columnFlags |= kColTruncated;
        return kRtEndOfData;
    }
    if (append) {
        TextBufAppend(&ownText, text);
    } else {
        TextBufSet(&ownText, text);
    }
    int16_t rc = 0;
    // Equality is cut too, because the end zero needs a place: at limit 27904 the stored length
    // becomes 27903, with the mark as its last character.
    if (ownText.length >= longDataLimit) {
        ownText.text[longDataLimit - 1] = '\0';
        ownText.length = static_cast<int16_t>(longDataLimit - 1);
        ownText.text[longDataLimit - 2] = kOverflowMark;
        columnFlags |= kColTruncated;
        rc = kRtEndOfData;
    }
    // The comparison keeps the subtraction from going below zero: capacity 20 gives 16, capacity 4
    // or less gives 0.
    bufferSize = static_cast<uint16_t>(ownText.capacity > kVisualTextSlack ? ownText.capacity - kVisualTextSlack : 0);
    return rc;
}

// ---------------------------------------------------------------- CPictureColumn

CPictureColumn::CPictureColumn(CRecordObject* columnOwnerIn, int16_t number) : CVisualColumn(columnOwnerIn, number) {
    SetTypeText("CLp");
}

void CPictureColumn::Release() {
    // The spill file is closed before it is deleted by name, since Windows may refuse to delete a
    // file that is still open.
    if (spillFile >= 0) {
        _lclose(spillFile);
        spillFile = -1;
    }
    if (spillName[0]) {
        OFSTRUCT of{};
        OpenFile(spillName, &of, OF_DELETE);
        spillName[0] = '\0';
    }
    delete[] binaryBlock;
    binaryBlock = nullptr;
    // Must stay last, because it deletes the object.
    CColumn::Release();
}

bool CPictureColumn::HasValue() {
    const char* v = CVisualColumn::GetValue(false);
    // An open long-data file counts as a value even when the text is empty.
    return (v && v[0]) || longDataFile >= 0;
}
