// A column's statement parameters, data-at-execution values included.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "application.h"
#include "column.h"
#include "column_odbc_shared.h"
#include "data_stream.h"
#include "db_global.h"
#include "kvcommon/farstr.h"
#include "kvcommon/quoting.h"
#include "kvlib/database.h"
#include "kvutl/dates.h"
#include "record_layout.h"
#include "row_files.h"
#include "win/kernel.h"

using namespace column_odbc;

// Binds a column's value to its statement parameter and feeds long values to the driver in pieces.
// BindParameter announces the length of a long value before execution; PutData answers the
// driver's request for the bytes once execution has begun. Both ask LongSegmentFor first whether a
// file supplies the value, so the length and the bytes come from the same segment. valuePointer
// ties the two together: it is the bound address, the token that names the parameter, and the
// buffer the pieces pass through.
bool CResultColumn::LongSegmentFor(LongSegment* segment) {
    CDataStream* stream = Stream();
    // A host length of zero marks the host memory as a segment descriptor instead of text: offset
    // at byte 0, length at byte 4, file handle at byte 8.
    if (hostPointer && hostLength == 0 && stream && (stream->stateWord & kStateHostBound)) {
        const auto* d = static_cast<const uint8_t*>(hostPointer);
        segment->offset = std::max<int32_t>(LoadI32(d), 0);
        int32_t length = LoadI32(d + 4);
        segment->length = length <= 0 ? kLongSegmentMax : length;
        segment->file = LoadI16(d + 8);
        return true;
    }
    if (longDataFile >= 0) {
        segment->offset = 0;
        segment->length = kLongSegmentMax;
        segment->file = longDataFile;
        return true;
    }
    return false;
}

// The parameter number is given out by AppendLiteral when it writes the "?", so the SQL text has
// to be built before binding; without a mark there is nothing to bind and the result is 0.
int16_t CResultColumn::BindParameter(SQLHSTMT hstmt) {
    if (parameterNumber <= 0) return 0;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLULEN columnSize = precision ? precision : 1;
    SQLSMALLINT digits = sqlType == SQL_TIMESTAMP ? scale : (IsDateType(sqlType) ? 0 : scale);
    if (!IsLong()) {
        // A short value is bound as it stands in the buffer.
        dataAtExec = SQL_NTS;
    } else {
        // Long values go in pieces at execution. The length is that of the
        // file segment, the host's text, the form's value or the column's own;
        // SQLite takes several pieces only when told the whole length first.
        LongSegment segment;
        CDataStream* stream = Stream();
        SQLLEN length = -1;
        if (LongSegmentFor(&segment)) {
            cType = SQL_C_BINARY;
            LONG size = _llseek(segment.file, 0, 2);
            // The seek yields the file's size, so the announced length does not pass the end: 1000
            // bytes with offset 900 and length 500 announce 100.
            length = std::min<SQLLEN>(std::max<LONG>(size - segment.offset, 0), segment.length);
        } else if (hostPointer && hostLength > 0 && stream && (stream->stateWord & kStateHostBound)) {
            length = StrLength(static_cast<const char*>(hostPointer));
        } else if (stream && (stream->runningAction == KVACT_UPDATE || stream->runningAction == KVACT_INSERT) &&
                   ports[kPortIn]) {
            const char* v = ports[kPortIn]->GetValue(false);
            length = StrLength(v ? v : "");
        } else if (valuePointer) {
            length = StrLength(valuePointer);
        }
        if (length < 0) return kErrLongNoLength;
        if (IsBinaryType(sqlType)) cType = SQL_C_BINARY;
        columnSize = static_cast<SQLULEN>(std::max<SQLLEN>(length, 1));
        // ODBC codes the length as -100 minus the length: 20 bytes give -120.
        dataAtExec = SQL_LEN_DATA_AT_EXEC(length);
    }
    // The driver reads valuePointer and dataAtExec at execution, not here, so both must stay in
    // place until then.
    if (!Checked(DbBindParameter(hstmt, static_cast<SQLUSMALLINT>(parameterNumber), SQL_PARAM_INPUT, cType, sqlType,
                                 columnSize, digits, valuePointer, bufferSize, &dataAtExec),
                 hstmt)) {
        return kErrSetParam;
    }
    return 0;
}

int16_t CResultColumn::PutData(SQLHSTMT hstmt, const char* text, int16_t append) {
    if (!IsLong() || parameterNumber <= 0 || !valuePointer || bufferSize < 4) return kRtEndOfData;
    StatusRef status = StatusWord();
    if (!append) {
        writtenLength = 0;
        columnFlags &= ~kColTruncated;
        *status = 0;
        TextBufSet(&longValue, "");
        SQLPOINTER token = nullptr;
        SQLRETURN rc = SQLParamData(hstmt, &token);
        if (rc != SQL_NEED_DATA) {
            if (!SQL_SUCCEEDED(rc)) Checked(rc, hstmt);
            return kErrParamData;
        }
        // The driver returns the address given at binding; another address means it waits for a
        // different parameter's data.
        if (token != valuePointer) return kErrParamMismatch;
    }
    auto put = [&](const void* data, SQLLEN n) {
        if (!Checked(SQLPutData(hstmt, const_cast<void*>(data), n), hstmt)) {
            dataAtExec = SQL_DATA_AT_EXEC;
            return false;
        }
        return true;
    };
    LongSegment segment;
    if (LongSegmentFor(&segment)) {
        if (_llseek(segment.file, segment.offset, 0) < 0) return kErrLongSeek;
        int32_t remaining = segment.length;
        // Room for two bytes is kept free and the piece made even: a buffer of 4097 reads 4094.
        // The minimum size of 4 checked above keeps this at 2 or more.
        auto chunk = static_cast<int32_t>((bufferSize - 2) & ~1);
        while (remaining > 0) {
            int32_t want = std::min(chunk, remaining);
            UINT got = _lread(segment.file, valuePointer, static_cast<UINT>(want));
            if (got == static_cast<UINT>(-1)) got = 0;
            if (got > 0 && !put(valuePointer, got)) return kErrSqlPutData;
            remaining -= static_cast<int32_t>(got);
            if (static_cast<int32_t>(got) < want) break;
            columnFlags |= kColTruncated;
        }
    } else {
        const char* p = text ? text : "";
        size_t total = std::strlen(p);
        // Empty text on the first call sends NULL; on a later call it sends nothing.
        if (total == 0 && !append) {
            if (!put(nullptr, SQL_NULL_DATA)) return kErrSqlPutData;
            dataAtExec = SQL_NULL_DATA;
            return 0;
        }
        size_t room = bufferSize - 1u;
        size_t at = 0;
        bool first = true;
        while (at < total) {
            size_t n = std::min(room, total - at);
            std::memcpy(valuePointer, p + at, n);
            valuePointer[n] = '\0';
            // longValue keeps the first piece: ten characters through a buffer of 5 go out as 4, 4
            // and 2, and the first 4 are kept.
            if (first && at + n < total) {
                columnFlags |= kColTruncated;
                TextBufSetN(&longValue, valuePointer, static_cast<int32_t>(n));
            }
            first = false;
            if (!put(valuePointer, static_cast<SQLLEN>(n))) return kErrSqlPutData;
            at += n;
        }
    }
    if (columnFlags & kColTruncated) *status |= kValueTruncated;
    dataAtExec = SQL_DATA_AT_EXEC;
    return 0;
}
