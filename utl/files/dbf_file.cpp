// dBASE III tables: the 32-byte header, the field descriptors ended by CR,
// and fixed-length records each led by a deletion flag. Memo fields keep the
// number of their first block in the DBT file (dbt_memo.cpp).
#include <algorithm>
#include <cstring>

#include "impexp_format.h"
#include "kv/ascii.h"
#include "kv/le_bytes.h"

namespace kvutl::impexp {

namespace {
constexpr uint8_t kDbfVersion = 3;
// Marks a table with memo fields. On import it makes Open look for the DBT file, and on export
// WriteHeader sets it as soon as one column becomes a memo.
constexpr uint8_t kDbfVersionMemo = 0x83;
constexpr size_t kDbfHeaderSize = 32;
constexpr size_t kDbfDescriptorSize = 32;
constexpr size_t kDbfMaxNameLength = 10;
// Counts the deletion flag too, so the fields of an exported table may add up to 3999 bytes at
// most.
constexpr int32_t kDbfMaxRecordLength = 4000;
constexpr int32_t kDbfMaxNumericWidth = 19;
constexpr int16_t kDbfMaxNumericScale = 15;
constexpr int32_t kDbfMaxCharWidth = 254;
// A date takes 8 characters in the record and 10 in the caller's buffer, so lengths on the two
// sides must not be mixed up.
constexpr int32_t kDbfDateLength = 8;
constexpr int32_t kDbfDateDisplay = 10;
constexpr int32_t kDbfMemoLength = 10;
constexpr char kDeletedFlagValid = ' ';
}  // namespace

// Import reads and checks the whole header here. Export only creates the file, because the header
// depends on columns that are defined later, and WriteHeader produces it. The state becomes opened
// only when everything has succeeded, and a failed import closes both files first.
int16_t CDbfFile::Open(const char* name, int16_t mode, const ImpExpOptions*) {
    if (!name) return IMPEXP_BAD_ARGUMENT;
    if (int16_t rc = MakeFileName(name, "DBF", fileName_); rc) return rc;
    mode_ = mode;
    if (mode == kImpModeExport) {
        if (int16_t rc = dbf_.Open(fileName_, OF_CREATE | OF_WRITE | OF_SHARE_EXCLUSIVE); rc) return rc;
        // The date is taken once at opening, so the header written first and the one Close puts
        // over it carry the same day.
        std::tm now = win::LocalTime();
        // Years since 1900, as dBASE and its readers count them.
        date_[0] = static_cast<uint8_t>(std::clamp(now.tm_year, 0, 255));
        date_[1] = static_cast<uint8_t>(now.tm_mon + 1);
        date_[2] = static_cast<uint8_t>(now.tm_mday);
        buffer_.Attach(&dbf_);
    } else {
        FindExistingCase(fileName_);
        if (int16_t rc = dbf_.Open(fileName_, OF_READ | OF_SHARE_DENY_WRITE); rc) return rc;
        // ReadHeader reads through the buffer, so the buffer has to be attached to the file before
        // it is called.
        buffer_.Attach(&dbf_);
        int16_t rc = ReadHeader();
        if (!rc && version_ == kDbfVersionMemo) rc = OpenMemoForRead();
        if (rc) {
            dbt_.Close();
            dbf_.Close();
            return rc;
        }
    }
    state_ = kImpStateOpened;
    return IMPEXP_OK;
}

// Turns the header into columns and fields. Both lists are built locally and moved into the object
// only after the last check, so a refused file leaves no half-filled layout. Version, date, record
// count and header length are stored on the way and do change on failure.
int16_t CDbfFile::ReadHeader() {
    uint8_t header[kDbfHeaderSize];
    if (buffer_.Read(header, sizeof header) != sizeof header) return IMPEXP_FILE_ERROR;
    version_ = header[0];
    if (version_ != kDbfVersion && version_ != kDbfVersionMemo) return IMPEXP_FILE_ERROR;
    date_[0] = header[1];
    date_[1] = header[2];
    // The date is kept as stored: years since 1900, or two digits from some
    // writers (DbfYear tells the calendar year); neither form is refused.
    date_[2] = header[3];
    uint32_t count = kv::LoadU32(header + 4);
    // Counts beyond the signed range are cut to INT32_MAX. Fetch then meets the end of the file
    // before that number is reached and reports an error.
    headerRecords_ = count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
    headerLength_ = kv::LoadU16(header + 8);
    uint32_t recordLength = kv::LoadU16(header + 10);
    if (headerLength_ < kDbfHeaderSize + 1) return IMPEXP_FILE_ERROR;
    // The most descriptors the header length leaves room for: 97 bytes give (97 - 32 - 1) / 32 =
    // 2. Rounding down lets extra bytes follow the terminator.
    size_t n = (headerLength_ - kDbfHeaderSize - 1) / kDbfDescriptorSize;
    if (n == 0) return IMPEXP_FILE_ERROR;

    std::vector<ImpExpColumn> columns;
    std::vector<Field> fields;
    // Starts at 1 because byte 0 of a record is the deletion flag. The same variable gives each
    // field its start and ends as the record length.
    int32_t sum = 1;
    bool terminated = false;
    bool memo = false;
    for (size_t i = 0; i < n; ++i) {
        uint8_t d[kDbfDescriptorSize];
        // One byte is read ahead, since the terminator can come before the header's room for
        // descriptors is used up. If it is not CR it is the first byte of a name and the other 31
        // follow.
        if (buffer_.Read(d, 1) != 1) return IMPEXP_FILE_ERROR;
        if (d[0] == kCR) {
            terminated = true;
            break;
        }
        if (buffer_.Read(d + 1, kDbfDescriptorSize - 1) != kDbfDescriptorSize - 1) return IMPEXP_FILE_ERROR;
        ImpExpColumn c{};
        std::memcpy(c.name, d, strnlen(reinterpret_cast<const char*>(d), 11));
        char type = static_cast<char>(d[11]);
        Field f{type, sum, d[16]};
        c.nullable = 1;
        switch (type) {
        case 'C':
            // Character fields use two bytes for the length, so the byte that holds the scale of a
            // number is the high half here: 0x2C followed by 0x01 is 300.
            f.length = kv::LoadU16(d + 16);
            c.sqlType = IMP_SQL_CHAR;
            c.width = f.length;
            break;
        case 'N':
        case 'F':  // dBASE IV's float field holds the same text as N
            c.sqlType = IMP_SQL_NUMERIC;
            c.width = f.length;
            c.scale = d[17];
            break;
        case 'D':
            c.sqlType = IMP_SQL_DATE;
            c.width = f.length;
            break;
        case 'L':
            c.sqlType = IMP_SQL_BIT;
            c.width = f.length;
            break;
        case 'M':
            c.sqlType = IMP_SQL_VARCHAR;
            // This is the width of the block number in the record, not the length of the memo
            // text.
            c.width = f.length;
            memo = true;
            break;
        default:
            // Later dBASE types are delivered as their raw bytes.
            f.type = 'C';
            c.sqlType = IMP_SQL_CHAR;
            c.width = f.length;
            break;
        }
        c.displaySize = type == 'D' ? kDbfDateDisplay : c.width;
        sum += f.length;
        columns.push_back(c);
        fields.push_back(f);
    }
    // When descriptors filled all the room, the loop ended without seeing the terminator, so it
    // must be the next byte.
    if (!terminated) {
        uint8_t cr = 0;
        if (buffer_.Read(&cr, 1) != 1 || cr != kCR) return IMPEXP_FILE_ERROR;
    }
    // Records are cut into fields by these sums alone. If the total differed from the header's
    // record length, each record after the first would be read from the wrong place.
    if (columns.empty() || static_cast<uint32_t>(sum) != recordLength) return IMPEXP_FILE_ERROR;
    // Open looks for the DBT file by the version byte, so a memo field under the plain version
    // would have no file to read from.
    if (memo && version_ != kDbfVersionMemo) return IMPEXP_FILE_ERROR;
    // GetData passes a date field on without its length, so one shorter than 8 bytes has to be
    // refused here.
    for (const Field& f : fields)
        if ((f.type == 'D' && f.length < kDbfDateLength) || (f.type == 'M' && f.length < 1)) return IMPEXP_FILE_ERROR;
    // Writers may keep more after the terminator; records begin at the header length.
    int64_t read = static_cast<int64_t>(kDbfHeaderSize + kDbfDescriptorSize * columns.size() + 1);
    // With two columns 32 + 64 + 1 = 97 bytes have been read. A header length of 129 leaves 32 to
    // skip before the first record.
    int64_t rest = static_cast<int64_t>(headerLength_) - read;
    if (rest < 0) return IMPEXP_FILE_ERROR;
    std::vector<char> skip(static_cast<size_t>(rest));
    if (rest > 0 && buffer_.Read(skip.data(), static_cast<uint32_t>(rest)) != static_cast<uint32_t>(rest))
        return IMPEXP_FILE_ERROR;
    columns_ = std::move(columns);
    fields_ = std::move(fields);
    recordLength_ = sum;
    record_.assign(static_cast<size_t>(sum), ' ');
    return IMPEXP_OK;
}

int16_t CDbfFile::GetRecInfo(int16_t* columns, int32_t* records) {
    *columns = static_cast<int16_t>(ColumnCount());
    *records = mode_ == kImpModeImport ? headerRecords_ : records_;
    // On import the count is the header's and includes deleted records, so Fetch may deliver
    // fewer. On export it is the number written so far.
    return IMPEXP_OK;
}

// Moves to the next record that is not deleted. At the end of the data it returns -1, and it sets
// the closed state there and after a read error, so later calls return -1 without touching the
// file.
int16_t CDbfFile::Fetch(int16_t* percent) {
    if (mode_ != kImpModeImport) return IMPEXP_WRONG_STATE;
    if (state_ != kImpStateClosed) {
        FixLayoutState();
        while (records_ < headerRecords_) {
            uint32_t got = buffer_.Read(record_.data(), static_cast<uint32_t>(record_.size()));
            if (buffer_.Failed()) {
                *percent = 100;
                state_ = kImpStateClosed;
                return IMPEXP_FILE_ERROR;
            }
            if (got != record_.size()) {
                // The header counts records the file does not hold: the
                // table is cut short, which is not the end of its data.
                *percent = 100;
                state_ = kImpStateClosed;
                return IMPEXP_FILE_ERROR;
            }
            // Deleted records count as well, so the percentage tells the position in the file: if
            // the first of 8 records is deleted, the first one delivered reports 2 * 100 / 8 = 25.
            ++records_;
            if (record_[0] != kDeletedFlagValid) continue;
            state_ = kImpStateCurrent;
            *percent = static_cast<int16_t>(static_cast<int64_t>(records_) * 100 / headerRecords_);
            StartRecord();
            // Steps past the deletion flag to the first field.
            recordOffset_ = 1;
            memoActive_ = memoDone_ = false;
            return IMPEXP_OK;
        }
    }
    *percent = 100;
    state_ = kImpStateClosed;
    return -1;
}

// Delivers a value in pieces when the buffer is small. fieldOffset_ remembers how much has gone
// out, so repeated calls for a 25-character field with room for 10 give 10, 10 and 5 characters.
// Dates and logical values are delivered whole.
int16_t CDbfFile::GetData(uint16_t column, char* buffer, uint16_t size, uint16_t* length, int16_t reserved,
                          int16_t* nullFlag) {
    // Kept before BeginGet is given the new column, so that the test below can still tell a
    // repeated call from a change of column.
    const uint16_t previous = currentColumn_;
    if (int16_t rc = BeginGet(column, reserved, length, nullFlag); rc) return rc;
    // A memo fetched anew is read again from its first block.
    if (column != previous) memoActive_ = memoDone_ = false;
    size_t k = column - 1u;
    const Field& f = fields_[k];
    const char* field = record_.data() + f.start;
    if (f.type == 'M') return ReadMemo(k, buffer, size, length, nullFlag);
    // A field blank over its whole length is reported as null, character fields included. It
    // matches PutData, which stores a null as blanks.
    if (fieldOffset_ == 0 && IsAllBlank(field, static_cast<size_t>(f.length))) {
        *nullFlag = 1;
        return IMPEXP_OK;
    }
    if (fieldOffset_ >= f.length) return IMPEXP_OK;
    if (f.type == 'D') {
        // A date is not split, so the buffer must hold all 10 characters at once.
        if (size < 10) return IMPEXP_BAD_ARGUMENT;
        ExpandDate(buffer, field);
        *length = 10;
        fieldOffset_ = f.length;
        return IMPEXP_OK;
    }
    if (f.type == 'L') {
        buffer[0] = (field[0] == 'T' || field[0] == 't') ? 'T' : 'F';
        *length = 1;
        fieldOffset_ = f.length;
        return IMPEXP_OK;
    }
    uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(f.length - fieldOffset_), size);
    std::memcpy(buffer, field + fieldOffset_, n);
    fieldOffset_ += static_cast<int32_t>(n);
    *length = static_cast<uint16_t>(n);
    return IMPEXP_OK;
}

// ---------------------------------------------------------------- export
void CDbfFile::BuildHeaderBytes(uint8_t (&out)[32]) const {
    // Bytes 12 to 31 are not set below and stay zero.
    std::memset(out, 0, sizeof out);
    out[0] = version_;
    out[1] = date_[0];
    out[2] = date_[1];
    out[3] = date_[2];
    // The count is still 0 when WriteHeader calls this and final when Close does, which is why
    // Close writes the header a second time.
    kv::StoreU32(out + 4, static_cast<uint32_t>(records_));
    kv::StoreU16(out + 8, headerLength_);
    kv::StoreU16(out + 10, static_cast<uint16_t>(recordLength_));
}

// Checks the columns, lays out the record and writes the header. Column types and defaults are
// changed in copies and taken over only after all checks and the creation of the memo file have
// passed, so a refused definition leaves the originals as they were.
int16_t CDbfFile::WriteHeader() {
    std::vector<ImpExpColumn> columns = columns_;
    std::vector<std::string> defaults = defaults_;
    std::vector<Field> fields;
    std::string descriptors;
    uint8_t version = kDbfVersion;
    int32_t length = 1;
    for (ImpExpColumn& c : columns) {
        size_t nameLength = strnlen(c.name, kImpColumnNameSize);
        if (nameLength == 0 || nameLength > kDbfMaxNameLength) return IMPEXP_BAD_NAME;
        // defaultText is an index counted from 1, and 0 means that the column has no default.
        std::string* def = c.defaultText ? &defaults[c.defaultText - 1] : nullptr;
        Field f{0, length, 0};
        int16_t type = c.sqlType;
        // Times and timestamps are stored as plain text, so the width and scale limits of
        // character columns apply to them.
        if (type == IMP_SQL_TIME || type == IMP_SQL_TIMESTAMP) type = IMP_SQL_CHAR;
        if (type == IMP_SQL_LONGVARCHAR) type = IMP_SQL_VARCHAR;
        if (IsNumericSqlType(type)) {
            // A number with decimals needs room for the point and one digit before it: width 5
            // with scale 3 passes, width 4 with scale 3 is refused.
            if (c.width > kDbfMaxNumericWidth || c.scale > kDbfMaxNumericScale ||
                (c.scale != 0 && c.width < c.scale + 2))
                return IMPEXP_BAD_SIZE;
            f = {'N', length, c.width};
            c.sqlType = IMP_SQL_NUMERIC;
        } else if (type == IMP_SQL_DATE) {
            if (c.scale != 0) return IMPEXP_BAD_SIZE;
            f = {'D', length, kDbfDateLength};
            if (def && !def->empty()) {
                if (def->size() != 10) return IMPEXP_BAD_VALUE;
                char date[kDbfDateLength];
                CompactDate(date, def->data());
                def->assign(date, sizeof date);
            }
        } else if (type == IMP_SQL_CHAR) {
            if (c.width > kDbfMaxCharWidth || c.scale != 0) return IMPEXP_BAD_SIZE;
            f = {'C', length, c.width};
            c.sqlType = IMP_SQL_CHAR;
        } else if (type == IMP_SQL_BIT) {
            if (c.width != 1 || c.scale != 0) return IMPEXP_BAD_SIZE;
            f = {'L', length, 1};
            if (def && !def->empty()) *def = std::string(1, (*def)[0] == 't' || (*def)[0] == 'T' ? 'T' : 'F');
        } else if (type == IMP_SQL_VARCHAR) {
            if (c.scale != 0) return IMPEXP_BAD_SIZE;
            f = {'M', length, kDbfMemoLength};
            c.sqlType = IMP_SQL_VARCHAR;
            version = kDbfVersionMemo;
        } else {
            return IMPEXP_BAD_TYPE;
        }
        length += f.length;
        if (length > kDbfMaxRecordLength) return IMPEXP_BAD_ARGUMENT;
        // The descriptor starts as zeros, so a name shorter than 10 characters is padded and ended
        // by them.
        char d[kDbfDescriptorSize] = {};
        for (size_t i = 0; i < nameLength; ++i) d[i] = kv::ToUpperAscii(c.name[i]);
        d[11] = f.type;
        d[16] = static_cast<char>(f.length);
        d[17] = f.type == 'N' ? static_cast<char>(c.scale) : 0;
        descriptors.append(d, sizeof d);
        fields.push_back(f);
    }
    // The memo file first: when it cannot be made, nothing has been written.
    if (version == kDbfVersionMemo) {
        char dbtName[kImpMaxFileName + 1];
        if (int16_t rc = CompanionFileName(fileName_, "DBT", dbtName); rc) return rc;
        if (int16_t rc = dbt_.Open(dbtName, OF_CREATE | OF_WRITE | OF_SHARE_EXCLUSIVE); rc) return rc;
        nextFreeBlock_ = 0;
        memoBytes_ = 0;
    }
    columns_ = std::move(columns);
    defaults_ = std::move(defaults);
    fields_ = std::move(fields);
    version_ = version;
    recordLength_ = length;
    // The 1 stands for the terminator, which is appended only further down. Three columns give 32
    // + 96 + 1 = 129.
    headerLength_ = static_cast<uint16_t>(kDbfHeaderSize + descriptors.size() + 1);
    uint8_t header[kDbfHeaderSize];
    BuildHeaderBytes(header);
    descriptors += kCR;
    buffer_.Put(header, sizeof header);
    buffer_.Put(descriptors.data(), static_cast<uint32_t>(descriptors.size()));
    record_.assign(static_cast<size_t>(recordLength_), ' ');
    headerWritten_ = true;
    FixLayoutState();
    StartRecord();
    // The results of the two Put calls are not looked at one by one, because the buffer remembers
    // a failure and it is reported here.
    return buffer_.Failed() ? IMPEXP_FILE_ERROR : IMPEXP_OK;
}

// Stores one piece of a value in the record, or in the memo file for type M. Character and memo
// values grow from piece to piece, the other types are set in one call. PutData uses it for the
// caller's values and FinishColumn for defaults.
int16_t CDbfFile::PutValue(size_t k, const char* data, uint32_t length) {
    const ImpExpColumn& c = columns_[k];
    const Field& f = fields_[k];
    char* field = record_.data() + f.start;
    switch (f.type) {
    case 'C':
        // There is no length check here: PutData has already refused a piece that would run past
        // the field.
        std::memcpy(field + fieldOffset_, data, length);
        fieldOffset_ += static_cast<int32_t>(length);
        return IMPEXP_OK;
    case 'N': {
        // The number is formatted in a text of its own, so a value that does not fit leaves the
        // record unchanged.
        std::string text(static_cast<size_t>(f.length), ' ');
        if (int16_t rc = ImpFormatDecimal(text.data(), f.length, c.scale, data, static_cast<int32_t>(length)); rc)
            return rc;
        std::memcpy(field, text.data(), text.size());
        // Marks the field as full, which makes PutData refuse a further piece.
        fieldOffset_ = f.length;
        return IMPEXP_OK;
    }
    case 'D':
        if (fieldOffset_ != 0) return IMPEXP_BAD_ARGUMENT;
        if (length != 10) return IMPEXP_BAD_VALUE;
        CompactDate(field, data);
        fieldOffset_ = f.length;
        return IMPEXP_OK;
    case 'L':
        field[0] = BitLetter(data, length);
        fieldOffset_ = 1;
        return IMPEXP_OK;
    case 'M':
        // Only the first piece starts a memo. PutData sets valuePut_ after it, so later pieces are
        // added to the same one.
        if (!valuePut_)
            if (int16_t rc = BeginMemo(k); rc) return rc;
        if (int16_t rc = WriteMemoBytes(data, length); rc) return rc;
        fieldOffset_ += static_cast<int32_t>(length);
        return IMPEXP_OK;
    default:
        return IMPEXP_BAD_TYPE;
    }
}

// Fills in the default of a column that got no value, then moves on to the next. A null put by the
// caller counts as a value, so it is kept and not replaced by the default.
int16_t CDbfFile::FinishColumn(uint16_t column) {
    size_t k = column - 1u;
    if (!valuePut_) {
        const std::string& def = DefaultText(columns_[k]);
        if (!def.empty()) {
            fieldOffset_ = 0;
            // Date and logical defaults were given their field form with the header.
            if (fields_[k].type == 'C' || fields_[k].type == 'D' || fields_[k].type == 'L') {
                // A default longer than the field is cut, and a shorter one leaves the blanks of
                // the cleared record behind it.
                std::memcpy(record_.data() + fields_[k].start, def.data(),
                            std::min<size_t>(def.size(), static_cast<size_t>(fields_[k].length)));
            } else if (int16_t rc = PutValue(k, def.data(), static_cast<uint32_t>(def.size())); rc) {
                return rc;
            }
        }
    }
    NextColumn(column);
    // The flag belongs to the current column only. Left set, it would keep the next column from
    // getting its default.
    valuePut_ = false;
    return IMPEXP_OK;
}

int16_t CDbfFile::PutData(uint16_t column, const char* data, uint16_t length, int16_t reserved, int16_t nullFlag) {
    bool done = false;
    if (int16_t rc = BeginPut(column, data, &length, reserved, nullFlag, &done); rc || done) return rc;
    size_t k = column - 1u;
    const ImpExpColumn& c = columns_[k];
    char type = fields_[k].type;
    // Dates are left out because their 10 characters go into a field of 8, and memos because their
    // text goes into the DBT file and not into the record.
    if (type != 'D' && type != 'M' && static_cast<int64_t>(fieldOffset_) + length > fields_[k].length)
        return IMPEXP_BAD_ARGUMENT;
    // A null has to be the only thing put into its column: it is refused after an earlier piece
    // and for a column that is not nullable.
    if (nullFlag && (fieldOffset_ > 0 || valuePut_ || !c.nullable)) return IMPEXP_BAD_ARGUMENT;
    if (nullFlag) {
        std::memset(record_.data() + fields_[k].start, ' ', static_cast<size_t>(fields_[k].length));
    } else if (int16_t rc = PutValue(k, data, length); rc) {
        return rc;
    }
    valuePut_ = true;
    state_ = kImpStateCurrent;
    return IMPEXP_OK;
}

// Also allowed straight after another Write, so a record can be written without a single value put
// into it.
int16_t CDbfFile::Write() {
    if (mode_ != kImpModeExport || (state_ != kImpStateCurrent && state_ != kImpStateWritten))
        return IMPEXP_WRONG_STATE;
    if (int16_t rc = CompleteRecord(); rc) return rc;
    bool ok = buffer_.Put(record_.data(), static_cast<uint32_t>(record_.size()));
    // Only records the buffer has accepted are counted, since this number ends up in the header.
    if (ok) ++records_;
    // Blanks reset all fields and the flag in byte 0 as well, where a blank marks a record that is
    // not deleted.
    std::fill(record_.begin(), record_.end(), ' ');
    complete_ = false;
    valuePut_ = false;
    state_ = kImpStateWritten;
    StartRecord();
    recordOffset_ = 1;
    return ok ? IMPEXP_OK : IMPEXP_FILE_ERROR;
}

// On export this completes the files. The first error is kept while the remaining steps still run,
// so both files get closed even after a failure.
int16_t CDbfFile::Close() {
    if (mode_ != kImpModeExport) {
        dbt_.Close();
        return dbf_.Close();
    }
    if (!dbf_.IsOpen()) return IMPEXP_OK;
    int16_t rc = IMPEXP_OK;
    // A table into which nothing was put still gets its header.
    if (!headerWritten_) rc = WriteHeader();
    // The flush must come before the seek: the header below goes to the file directly and not
    // through the buffer, so records still waiting would otherwise land behind the wrong position.
    if (!buffer_.Flush() && !rc) rc = IMPEXP_FILE_ERROR;
    if (headerWritten_) {
        uint8_t header[kDbfHeaderSize];
        BuildHeaderBytes(header);
        // Replaces the header in place, now with the final record count. Its length has not
        // changed, so descriptors and records stay where they are.
        if ((dbf_.Seek(0, 0) != 0 || !dbf_.WriteAll(header, sizeof header)) && !rc) rc = IMPEXP_FILE_ERROR;
    }
    if (dbt_.IsOpen()) {
        // The last memo is ended before the next free block number is stored in the first four
        // bytes of the DBT file.
        if (int16_t m = EndMemo(); m && !rc) rc = m;
        uint8_t next[4];
        kv::StoreU32(next, static_cast<uint32_t>(nextFreeBlock_));
        if ((dbt_.Seek(0, 0) != 0 || !dbt_.WriteAll(next, sizeof next)) && !rc) rc = IMPEXP_FILE_ERROR;
        if (int16_t m = dbt_.Close(); m && !rc) rc = m;
    }
    buffer_.ClearFailure();
    int16_t closed = dbf_.Close();
    // An earlier error takes precedence over the result of closing the table.
    return rc ? rc : closed;
}

}  // namespace kvutl::impexp
