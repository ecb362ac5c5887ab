// Moving single column values between a result column and ODBC: the
// connection facts a column reads (quotes, literal affixes), describe, bind,
// reading and storing values.
#include <algorithm>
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

// Carries single values between a column's buffer and an ODBC statement, using connection facts
// gathered once in a ColumnDbLink. Describe learns the type, sizes and permissions and so fixes
// bufferSize; Bind then needs valuePointer to point at storage of that size. After a fetch,
// GetData hands out the bound value or pulls a long one piece by piece, and SetValue writes new
// text into the same buffer. The status word, lengthIndicator and bufferSize are shared by these
// steps. ODBC failures pass through Checked, which queues the diagnostics.
int16_t ColumnFormatDate(int16_t mode, const char* in, char* out, int32_t size, const char* display,
                         const char* driver) {
    return KVFORMATDATE(mode, in, out, static_cast<int16_t>(std::min<int32_t>(size, 0x7FFF)), display, driver);
}

// Fills the link from a connection the application already holds, without asking the driver again.
// An unknown name returns kDbErrConnectionName and leaves the link untouched.
int16_t ColumnDbLinkFromDb(ColumnDbLink* link, CRtApplication& app, const char* connectionName) {
    if (!link) return -1;
    CDbGlobal* db = DbGlobalOf(app);
    CDbConnection* connection = db ? db->FindConnection(connectionName) : nullptr;
    if (!connection) return kDbErrConnectionName;
    link->hdbc = connection->hdbc;
    StrCopyN(link->displayDateFormat, connection->displayDateFormat, kDateFormatSize);
    StrCopyN(link->driverDateFormat, connection->driverDateFormat, kDateFormatSize);
    TextBuf quote;
    if (db->GetQuoteChar(connectionName, &quote) == 0) link->identifierQuote = quote.c_str();
    // The affixes the connection of that name keeps (none without a name),
    // read where they are: a cursor's build asks for every type.
    if (CDbConnection* named = connectionName ? connection : nullptr) {
        for (int16_t type = SQL_BIT; type <= SQL_TIMESTAMP; ++type) {
            // Keeps the index into the literals table within the types it is laid out for.
            if (type < -7 || type > 12) continue;
            const DbLiteral& entry = named->literals[type + kDbLiteralTypeBase];
            // A type without either affix gets no entry; LoadLiteralAffixes then leaves both texts
            // empty.
            if (entry.filled && (entry.prefix.length || entry.suffix.length)) {
                link->affixes[type] = {entry.prefix.c_str(), entry.suffix.c_str()};
            }
        }
    }
    return 0;
}

// Asks the driver itself for the quote, user name and literal affixes. The date formats are not
// set here. If no statement can be allocated it returns -1 with the quote and user name possibly
// filled already.
int16_t ColumnDbLinkLoad(ColumnDbLink* link, SQLHDBC hdbc) {
    if (!link || hdbc == SQL_NULL_HDBC) return -1;
    link->hdbc = hdbc;
    char text[256] = "";
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_IDENTIFIER_QUOTE_CHAR, text, sizeof text, &length))) {
        link->identifierQuote = Trim(text);
    }
    text[0] = '\0';
    if (SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_USER_NAME, text, sizeof text, &length))) link->userName = text;
    SQLHSTMT hstmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocStmt(hdbc, &hstmt))) return -1;
    if (SQL_SUCCEEDED(SQLGetTypeInfo(hstmt, SQL_ALL_TYPES))) {
        while (SQL_SUCCEEDED(DbFetch(hstmt))) {
            SQLSMALLINT type = 0;
            SQLLEN ind = 0;
            char prefix[64] = "", suffix[64] = "";
            // Columns 2, 4 and 5 of the type list are the type code, literal prefix and literal
            // suffix. They are read in ascending order, which some ODBC drivers require of
            // SQLGetData.
            SQLGetData(hstmt, 2, SQL_C_SSHORT, &type, 0, &ind);
            // A negative indicator means NULL, which is stored as an empty affix.
            if (!SQL_SUCCEEDED(SQLGetData(hstmt, 4, SQL_C_CHAR, prefix, sizeof prefix, &ind)) || ind < 0) prefix[0] = 0;
            if (!SQL_SUCCEEDED(SQLGetData(hstmt, 5, SQL_C_CHAR, suffix, sizeof suffix, &ind)) || ind < 0) suffix[0] = 0;
            int16_t t = NormalizeSqlType(type);
            // Several driver types can share one code, and the first row listed wins. The
            // normalized code is the key because a column looks up its affixes by its normalized
            // sqlType.
            if (!link->affixes.count(t)) link->affixes[t] = {prefix, suffix};
        }
    }
    SQLFreeStmt(hstmt, SQL_DROP);
    return 0;
}

// Null when the owner isn't a data stream, so callers test the result before using it.
CDataStream* CResultColumn::Stream() const { return dynamic_cast<CDataStream*>(columnOwner); }

// The ODBC check of the owning application: diagnostics of a failure are
// queued for KVGETERROR. True when the call succeeded.
bool CResultColumn::Checked(SQLRETURN rc, SQLHSTMT hstmt) {
    // Recorded for successful calls too, so it names the statement used last.
    lastStatement = hstmt;
    // SQL_NO_DATA passes as success here, so a caller that must tell it apart has to test for it
    // first, as GetData does.
    if (SQL_SUCCEEDED(rc) || rc == SQL_NEED_DATA || rc == SQL_NO_DATA) return true;
    CDataStream* stream = Stream();
    // The stream's connection takes precedence; the column's own handle serves a column without a
    // linked stream.
    SQLHDBC hdbc = stream && stream->dbLink ? stream->dbLink->hdbc : connection;
    if (owner) DbCheckResult(*owner, rc, hdbc, hstmt);
    return false;
}

uint16_t CResultColumn::qbfModeOf() const {
    CDataStream* stream = Stream();
    return stream ? stream->qbfMode : 0;
}

// ---------------------------------------------------------------- describe and bind

int16_t CResultColumn::Describe(SQLHSTMT hstmt, int16_t number) {
    // The order below matters: the type and precision size the buffer, the affixes may resize it,
    // and the attributes must be complete before the defaults are derived. An early return leaves
    // the fields set so far, with described not set to 1 by this call.
    columnNumber = number;
    lastStatement = hstmt;
    bindingType = SQL_C_CHAR;
    SQLCHAR nameBuffer[kDescribeNameSize] = "";
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullability = 0;
    SQLULEN size = 0;
    if (!Checked(SQLDescribeCol(hstmt, static_cast<SQLUSMALLINT>(number), nameBuffer, sizeof nameBuffer, &nameLength,
                                &type, &size, &digits, &nullability),
                 hstmt)) {
        return kErrDescribe;
    }
    const char* describedName = reinterpret_cast<const char*>(nameBuffer);
    StrCopyN(name, describedName, kObjectKeySize);
    StrTrimRight(name);
    // Takes the name as the driver gave it, before the cut to kObjectKeySize and the trim that
    // apply to name.
    TextBufSet(&baseColumnName, describedName);
    sqlType = NormalizeSqlType(type);
    precision = static_cast<uint32_t>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size);
    scale = digits;
    nullable = nullability;

    uint32_t base = precision;
    // A long value is read in pieces, so its buffer is sized by longDataLimit instead of the whole
    // precision. Such a column can't serve as a key.
    if (IsLongPrecision(precision)) {
        columnFlags |= kColLong;
        if (columnFlags & kColKey) return kErrKeyTooLong;
        base = longDataLimit;
    }
    CDataStream* stream = Stream();
    uint32_t access = stream ? stream->accessMode : 0;
    if (access & kAccQuery) {
        columnFlags |= kColAllowQuery;
        // Query mode adds 32 bytes where plain values get 2: precision 20 gives 52 instead of 22.
        // The cap keeps the sum within the 16-bit size.
        bufferSize = static_cast<uint16_t>(std::min<uint32_t>(base + kQueryRoom, 0xFFFF));
    } else {
        bufferSize = static_cast<uint16_t>(std::min<uint32_t>(base + kValueRoom, 0xFFFF));
    }
    // Comes after the sizes above because date types replace bufferSize with a fixed one, and
    // after sqlType, which selects the affixes.
    LoadLiteralAffixes(stream ? stream->dbLink : nullptr);
    TextBufSet(&tableName, "");
    TextBufSet(&tableAlias, "");

    SQLLEN value = 0;
    bool designMode = owner && owner->designMode == 1;
    // Granted first from the access mode or design mode, then withdrawn below if the driver
    // reports the column as read-only.
    if ((access & kAccUpdate) || designMode) attributes |= kAttrUpdatable;
    if (!Checked(SQLColAttributes(hstmt, number, SQL_COLUMN_UPDATABLE, nullptr, 0, nullptr, &value), hstmt)) {
        return kErrColAttrFlags;
    }
    if (value == SQL_ATTR_READONLY) attributes &= ~kAttrUpdatable;
    if (!Checked(SQLColAttributes(hstmt, number, SQL_COLUMN_NULLABLE, nullptr, 0, nullptr, &value), hstmt)) {
        return kErrColAttrFlags;
    }
    if (value == SQL_NULLABLE) attributes |= kAttrNullable;
    if (!Checked(SQLColAttributes(hstmt, number, SQL_COLUMN_MONEY, nullptr, 0, nullptr, &value), hstmt)) {
        return kErrColAttrFlags;
    }
    if (value) attributes |= kAttrMoney;
    if (!Checked(SQLColAttributes(hstmt, number, SQL_COLUMN_SEARCHABLE, nullptr, 0, nullptr, &value), hstmt)) {
        return kErrColAttrSearchable;
    }
    if (value == SQL_SEARCHABLE) attributes |= kAttrSearchable;
    if (value == SQL_LIKE_ONLY) attributes |= kAttrLikeOnly;
    if (value == SQL_ALL_EXCEPT_LIKE) attributes |= kAttrExceptLike;
    if (!Checked(SQLColAttributes(hstmt, number, SQL_COLUMN_DISPLAY_SIZE, nullptr, 0, nullptr, &value), hstmt)) {
        return kErrColAttrDisplaySize;
    }
    // The cap leaves room for the additions here and below without overflowing 32 bits.
    displaySize = static_cast<int32_t>(std::min<SQLLEN>(value, 0x7FFFFFF0)) + 2;
    // Widens a buffer that is too small for the displayed form: a reported size of 100 gives
    // displaySize 102, and a buffer of 52 grows to 104 when longDataLimit allows it.
    if (displaySize >= 0 && displaySize > bufferSize && bufferSize < longDataLimit) {
        bufferSize = static_cast<uint16_t>(std::min<int32_t>(displaySize + 2, longDataLimit + kValueRoom));
    }
    char typeText[kTypeNameSize + 1] = "";
    SQLSMALLINT typeLength = 0;
    if (!Checked(SQLColAttributes(hstmt, number, SQL_COLUMN_TYPE_NAME, typeText, sizeof typeText, &typeLength, nullptr),
                 hstmt)) {
        return kErrColAttrTypeName;
    }
    StrCopyN(typeName, typeText, kTypeNameSize);
    // Runs last because it reads the attribute bits, precision, displaySize and displayDateFormat
    // settled above.
    SetDefaultAttributes();
    described = 1;
    return 0;
}

// Clears both affixes first, so a type the link doesn't know ends with none. Without a link the
// date formats already in the column are kept.
void CResultColumn::LoadLiteralAffixes(const ColumnDbLink* link) {
    TextBufSet(&literalPrefix, "");
    TextBufSet(&literalSuffix, "");
    if (link) {
        StrCopyN(displayDateFormat, link->displayDateFormat, kDateFormatSize);
        StrCopyN(driverDateFormat, link->driverDateFormat, kDateFormatSize);
        if (auto it = link->affixes.find(sqlType); it != link->affixes.end()) {
            TextBufSet(&literalPrefix, it->second.first.c_str());
            TextBufSet(&literalSuffix, it->second.second.c_str());
        }
    }
    if (!IsDateType(sqlType)) return;
    // Date texts change length between formats, so their buffer doesn't follow the described
    // precision.
    bufferSize = kDateBufferSize;
    // The marker stands for ODBC escape syntax: the value itself is kept in ISO form and the
    // affixes supply the rest, as in { d '2024-03-05'}. They replace those loaded from the link.
    if (StrCompareNoCase(driverDateFormat, kOdbcDate) == 0) {
        StrCopyN(driverDateFormat, kIsoDate, kDateFormatSize);
        TextBufSet(&literalPrefix, sqlType == SQL_DATE ? "{ d '" : sqlType == SQL_TIME ? "{ t '" : "{ ts '");
        TextBufSet(&literalSuffix, "'}");
    }
    if (StrCompareNoCase(displayDateFormat, kOdbcDate) == 0) StrCopyN(displayDateFormat, kIsoDate, kDateFormatSize);
}

// Long columns are skipped, since GetData fetches them by SQLGetData. The driver keeps the
// addresses of the buffer and lengthIndicator, so both must stay in place while the column is
// bound.
int16_t CResultColumn::Bind(SQLHSTMT hstmt) {
    if (IsLong()) return 0;
    if (!Checked(SQLBindCol(hstmt, static_cast<SQLUSMALLINT>(columnNumber), bindingType, valuePointer, bufferSize,
                            &lengthIndicator),
                 hstmt)) {
        return kErrBindCol;
    }
    return 0;
}

// ---------------------------------------------------------------- reading

char* CResultColumn::GetData(int16_t continuation, SQLHSTMT hstmt, int16_t force) {
    bool binary = false;
    // A long column shown by a picture column is fetched as raw bytes; other values arrive as
    // text.
    if ((sqlType == SQL_LONGVARCHAR || sqlType == SQL_LONGVARBINARY) &&
        dynamic_cast<CPictureColumn*>(ports[kPortOut])) {
        binary = true;
    }
    bindingType = binary ? SQL_C_BINARY : SQL_C_CHAR;
    StatusRef status = StatusWord();
    pieceLength = 0;
    if (!continuation) {
        // A first call starts the value afresh; a continuation keeps the count and status of the
        // pieces before it.
        receivedLength_ = 0;
        *status = 0;
        // Emptied only when it holds something: most values never use it.
        if (longValue.length != 0 || !longValue.text) TextBufSet(&longValue, "");
        gotAll_ = false;
    } else if (gotAll_) {
        // Null tells a caller that loops over pieces that the value is complete.
        return nullptr;
    }
    if (!valuePointer || bufferSize == 0) return nullptr;
    // A bound value is already in the buffer after the fetch, so only its length is interpreted.
    // With force set it is fetched by SQLGetData like a long one.
    if (!IsLong() && !force) {
        if (lengthIndicator == SQL_NULL_DATA) *status |= kValueNull;
        // Covers NULL and other negative indicators as well as an empty value, where the buffer
        // could still hold an earlier row's text.
        if (lengthIndicator < 1) valuePointer[0] = '\0';
        // A driver that keeps values longer than their declared size (SQLite
        // does) fills the bound buffer with the start of one: it is cut, and
        // says so, as a long value's start does.
        if (bindingType == SQL_C_CHAR && lengthIndicator >= bufferSize) *status |= kValueTruncated;
        pieceLength = static_cast<int32_t>(std::strlen(valuePointer));
        gotAll_ = true;
        return valuePointer;
    }
    SQLLEN ind = 0;
    SQLRETURN rc =
        SQLGetData(hstmt, static_cast<SQLUSMALLINT>(columnNumber), bindingType, valuePointer, bufferSize, &ind);
    // Tested before Checked, which would let it pass as a success.
    if (rc == SQL_NO_DATA) {
        gotAll_ = true;
        return nullptr;
    }
    if (!Checked(rc, hstmt)) {
        // The return value is a pointer and can't carry an error code, so the owner keeps it for
        // later.
        if (columnOwner) columnOwner->deferredError = kErrColAttrSearchable;
        return nullptr;
    }
    lengthIndicator = ind;
    if (ind == SQL_NULL_DATA) {
        *status |= kValueNull;
        valuePointer[0] = '\0';
        gotAll_ = true;
        return valuePointer;
    }
    if (!binary) {
        // The indicator counts what was left before this call. With a buffer of 100, a text of 250
        // gives 250, 151 and 52: two pieces of 99, then the last of 52.
        if (ind != SQL_NO_TOTAL && ind >= 0 && ind < bufferSize) {
            valuePointer[ind] = '\0';
            gotAll_ = true;
            // An empty last piece is reported as the end, not as one more piece.
            if (continuation && ind == 0) return nullptr;
        } else {
            *status |= kValueTruncated;
            // Only the first piece of a cut text is kept in longValue; continuations don't add to
            // it.
            if (!continuation) TextBufSetN(&longValue, valuePointer, bufferSize - 1);
        }
        pieceLength = static_cast<int32_t>(std::strlen(valuePointer));
        receivedLength_ += pieceLength;
    } else {
        // Raw bytes carry no terminator, so a piece may fill the whole buffer, and an indicator
        // equal to bufferSize still means complete.
        int32_t got = (ind == SQL_NO_TOTAL || ind > bufferSize) ? bufferSize : static_cast<int32_t>(ind);
        pieceLength = got;
        receivedLength_ += got;
        if (ind == SQL_NO_TOTAL || ind > bufferSize) {
            *status |= kValueTruncated;
        } else {
            gotAll_ = true;
        }
    }
    return valuePointer;
}

// ---------------------------------------------------------------- storing

int16_t CResultColumn::SetValue(const char* text, int16_t append) {
    if (!text) text = "";
    if (!valuePointer || bufferSize == 0) return kRtEndOfData;
    StatusRef status = StatusWord();
    // Noted before anything is written, because the length is replaced further down.
    bool wasNull = lengthIndicator == SQL_NULL_DATA;
    if (!append) {
        // Appending goes on from writtenLength and keeps an earlier truncation flag, so one cut
        // piece marks the whole value.
        writtenLength = 0;
        columnFlags &= ~kColTruncated;
        *status = 0;
    }
    uint16_t room = bufferSize - 1;
    uint16_t at = writtenLength;
    int16_t rc = 0;
    // What fits is copied; the column is changed when a byte of it differs,
    // and cut when more is given than fits.
    size_t space = at < room ? room - at : 0;
    // Looks one byte past the free space, enough to know that the text doesn't fit. With a buffer
    // of 10 and 7 written, 2 are free: "abcd" counts as 3, "ab" is copied and the value is marked
    // cut.
    size_t given = strnlen(text, space + 1);
    size_t n = std::min(given, space);
    if (std::memcmp(valuePointer + at, text, n) != 0) columnFlags |= kColChanged;
    std::memmove(valuePointer + at, text, n);  // the text may be the column's own
    at = static_cast<uint16_t>(at + n);
    if (given > space) {
        columnFlags |= kColChanged | kColTruncated;
        rc = kRtEndOfData;
    }
    // Catches a shorter text that matches the start of the old one: "ab" over "abc" copies equal
    // bytes, but the old "c" stands where the terminator goes.
    if (valuePointer[at] != '\0') columnFlags |= kColChanged;
    valuePointer[at] = '\0';
    writtenLength = at;
    // A NULL column stays NULL only while nothing is written into it.
    if (wasNull && at == 0) {
        *status = kValueNull;
    } else {
        // Holds the length of the whole value so far, including earlier appended pieces.
        lengthIndicator = at;
        *status &= ~kValueNull;
    }
    if (columnFlags & kColTruncated) *status |= kValueTruncated;
    return rc;
}
