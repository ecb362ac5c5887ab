// Lotus 1-2-3 worksheets in the WK1 record format: BOF, WINDOW1, one COLW1
// per column, a row of column-name labels, one row of cells per record, EOF.
// Worksheets are written only; an import reports the end of its data at once.
#include <cstdlib>
#include <cstring>

#include "impexp_format.h"
#include "kv/le_bytes.h"

namespace kvutl::impexp {

namespace {
// An export builds the sheet out of order: WriteHeader checks the columns, leaves a gap for the
// sheet's head and puts the name labels behind it, and Close goes back to fill the gap. In
// between, PutData collects one cell in the cell members, FinishColumn encodes it into rowCells_,
// and Write sends the finished row to buffer_ and moves row_ on. The sizes below position the
// first cell, so they must agree byte for byte with what SheetHead produces.
constexpr uint16_t kOpBof = 0, kOpEof = 1, kOpWindow1 = 7, kOpColw1 = 8, kOpNumber = 14, kOpLabel = 15;
constexpr uint16_t kWk1Version = 0x0404;
constexpr size_t kRecordHead = 4;  // opcode and data length
constexpr size_t kBofSize = kRecordHead + 2;
constexpr size_t kWindow1Size = kRecordHead + 32;
constexpr size_t kColw1Size = kRecordHead + 3;
constexpr int32_t kMaxLabel = 240;
constexpr int32_t kMaxNumericWidth = 19;
constexpr int16_t kMaxNumericScale = 15;
constexpr uint8_t kFormatDefault = 0xFF;
constexpr uint8_t kFormatFixed = 0x80;  // + decimals
constexpr uint8_t kFormatDate = 0xF2;
constexpr char kLabelPrefix = '\'';
constexpr uint32_t kMaxRow = 0xFFFF;

void PutRecordHead(std::string* out, uint16_t opcode, uint16_t length) {
    kv::AppendU16(*out, opcode);
    kv::AppendU16(*out, length);
}

// Builds exactly the bytes that WriteHeader skipped: 6 for BOF, 36 for WINDOW1 and 7 for each
// column. A field added here without changing the size constants would overwrite the first label.
std::string SheetHead(const std::vector<ImpExpColumn>& columns) {
    std::string out;
    PutRecordHead(&out, kOpBof, 2);
    kv::AppendU16(out, kWk1Version);
    PutRecordHead(&out, kOpWindow1, 32);
    kv::AppendU16(out, 0);  // cursor column
    kv::AppendU16(out, 0);  // cursor row
    out += static_cast<char>(kFormatDefault);
    out += '\0';
    // These twelve words, the three around them and the two single bytes make up the 32 data bytes
    // announced in the record head.
    for (uint16_t v : {10, 6, 20, 0, 0, 0, 0, 0, 0, 4, 4, 72}) kv::AppendU16(out, v);
    kv::AppendU16(out, 0);
    for (size_t i = 0; i < columns.size(); ++i) {
        PutRecordHead(&out, kOpColw1, 3);
        kv::AppendU16(out, static_cast<uint16_t>(i));
        out += static_cast<char>(columns[i].width & 0xFF);
    }
    return out;
}

// The number of a text as the ordinary decimal-to-double rules read it.
int16_t ParseNumber(const std::string& text, bool* blank, double* value) {
    *blank = IsAllBlank(text.data(), text.size());
    // A blank text is no error and leaves value untouched, so callers initialize it and look at
    // blank first.
    if (*blank) return IMPEXP_OK;
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    // strtod leaves end at the start when it finds no number, so a text such as "abc" is refused
    // rather than stored as 0.
    if (end == text.c_str()) return IMPEXP_BAD_VALUE;
    return IMPEXP_OK;
}
}  // namespace

int16_t CWk1File::Open(const char* name, int16_t mode, const ImpExpOptions*) {
    if (!name) return IMPEXP_BAD_ARGUMENT;
    if (int16_t rc = MakeFileName(name, "WK1", fileName_); rc) return rc;
    mode_ = mode;
    // Only a file to be read has to exist already, so an export keeps the name as MakeFileName
    // built it.
    if (mode != kImpModeExport) FindExistingCase(fileName_);
    UINT style = mode == kImpModeExport ? OF_CREATE | OF_WRITE | OF_SHARE_EXCLUSIVE : OF_READ | OF_SHARE_DENY_WRITE;
    if (int16_t rc = file_.Open(fileName_, style); rc) return rc;
    buffer_.Attach(&file_);
    state_ = kImpStateOpened;
    return IMPEXP_OK;
}

int16_t CWk1File::GetRecInfo(int16_t* columns, int32_t* records) {
    *columns = -1;
    *records = -1;
    return IMPEXP_OK;
}

int16_t CWk1File::Fetch(int16_t* percent) {
    if (mode_ != kImpModeImport) return IMPEXP_WRONG_STATE;
    *percent = 100;
    // The sheet's cells are not read: the first fetch already reports 100 percent and the end of
    // the data.
    state_ = kImpStateClosed;
    return -1;
}

int16_t CWk1File::GetData(uint16_t, char*, uint16_t, uint16_t* length, int16_t, int16_t* nullFlag) {
    if (mode_ != kImpModeImport) return IMPEXP_WRONG_STATE;
    *length = 0;
    *nullFlag = 0;
    return IMPEXP_OK;
}

void CWk1File::AppendLabel(uint16_t column, const std::string& text) {
    // The 7 bytes besides the text are the format, two each for column and row, the prefix and the
    // closing NUL; "Name" gives a data length of 11.
    PutRecordHead(&rowCells_, kOpLabel, static_cast<uint16_t>(text.size() + 7));
    rowCells_ += static_cast<char>(kFormatDefault);
    kv::AppendU16(rowCells_, column);
    kv::AppendU16(rowCells_, static_cast<uint16_t>(row_));
    rowCells_ += kLabelPrefix;
    rowCells_ += text;
    rowCells_ += '\0';
}

void CWk1File::AppendNumber(uint16_t column, uint8_t format, double value) {
    // 13 is one format byte, two bytes each for column and row, and eight for the double.
    PutRecordHead(&rowCells_, kOpNumber, 13);
    rowCells_ += static_cast<char>(format);
    kv::AppendU16(rowCells_, column);
    kv::AppendU16(rowCells_, static_cast<uint16_t>(row_));
    uint64_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    // Shifting the bits out writes the lowest byte first whatever the byte order of the machine.
    for (int i = 0; i < 8; ++i) rowCells_ += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

int16_t CWk1File::WriteHeader() {
    // Types are mapped on a copy, so a refused column leaves the declarations unchanged.
    std::vector<ImpExpColumn> columns = columns_;
    for (ImpExpColumn& c : columns) {
        // The name may fill its array without a NUL, hence the bounded length. It becomes a label
        // in row 0 and so must not be empty or exceed the label limit.
        size_t nameLength = strnlen(c.name, kImpColumnNameSize);
        if (nameLength == 0 || nameLength > static_cast<size_t>(kMaxLabel)) return IMPEXP_BAD_NAME;
        int16_t type = c.sqlType == IMP_SQL_LONGVARCHAR ? int16_t{IMP_SQL_VARCHAR} : c.sqlType;
        if (IsNumericSqlType(type)) {
            if (c.width > kMaxNumericWidth || c.scale > kMaxNumericScale || (c.scale != 0 && c.width < c.scale + 2))
                return IMPEXP_BAD_SIZE;
            type = IMP_SQL_NUMERIC;
        } else if (type == IMP_SQL_DATE) {
            if (c.scale != 0) return IMPEXP_BAD_SIZE;
        } else if (type == IMP_SQL_TIME || type == IMP_SQL_TIMESTAMP || type == IMP_SQL_CHAR ||
                   type == IMP_SQL_VARCHAR) {
            // VARCHAR keeps its type while times, timestamps and CHAR become CHAR; the cell code
            // treats both as labels.
            if (type != IMP_SQL_VARCHAR) type = IMP_SQL_CHAR;
            if (c.width > kMaxLabel || c.scale != 0) return IMPEXP_BAD_SIZE;
        } else if (type == IMP_SQL_BIT) {
            if (c.width != 1 || c.scale != 0) return IMPEXP_BAD_SIZE;
        } else {
            return IMPEXP_BAD_TYPE;
        }
        c.sqlType = type;
    }
    columns_ = std::move(columns);
    // The cells start behind the head that Close writes later: with three columns at 6 + 36 + 3 *
    // 7 = 63.
    long start = static_cast<long>(kBofSize + kWindow1Size + kColw1Size * columns_.size());
    if (file_.Seek(start, 0) != start) return IMPEXP_FILE_ERROR;
    row_ = 0;
    rowCells_.clear();
    for (size_t i = 0; i < columns_.size(); ++i)
        AppendLabel(static_cast<uint16_t>(i),
                    std::string(columns_[i].name, strnlen(columns_[i].name, kImpColumnNameSize)));
    bool ok = buffer_.Put(rowCells_.data(), static_cast<uint32_t>(rowCells_.size()));
    rowCells_.clear();
    row_ = 1;
    // Set even if Put failed, so that Close takes the path that completes the sheet with its head.
    // Row 0 holds the names, hence the first record goes to row 1.
    headerWritten_ = true;
    FixLayoutState();
    StartRecord();
    cellKind_ = CellKind::None;
    return ok ? IMPEXP_OK : IMPEXP_FILE_ERROR;
}

int16_t CWk1File::DefaultCell(uint16_t column) {
    const ImpExpColumn& c = columns_[column];
    const std::string& def = DefaultText(c);
    // Without a default no cell is written at all, and the row has a gap at this column.
    if (def.empty()) return IMPEXP_OK;
    switch (c.sqlType) {
    case IMP_SQL_NUMERIC: {
        bool blank = false;
        double value = 0;
        if (int16_t rc = ParseNumber(def, &blank, &value); rc) return rc;
        // The format byte carries the decimals: scale 2 gives 0x82. The value itself is not
        // rounded to them.
        if (!blank) AppendNumber(column, static_cast<uint8_t>(kFormatFixed + c.scale), value);
        return IMPEXP_OK;
    }
    case IMP_SQL_DATE: {
        int32_t serial = 0;
        if (def.size() != 10) return IMPEXP_BAD_VALUE;
        if (int16_t rc = Wk1Serial(def.data(), &serial); rc) return rc;
        AppendNumber(column, kFormatDate, serial);
        return IMPEXP_OK;
    }
    case IMP_SQL_BIT:
        AppendLabel(column, std::string(1, BitLetter(def.data(), def.size())));
        return IMPEXP_OK;
    default:
        AppendLabel(column, def);
        return IMPEXP_OK;
    }
}

int16_t CWk1File::FinishColumn(uint16_t column) {
    // Callers count columns from 1, the sheet counts them from 0.
    uint16_t index = static_cast<uint16_t>(column - 1);
    int16_t rc = IMPEXP_OK;
    // Kind None means that no cell was collected, for instance because the number was blank, and
    // then the default steps in.
    if (cellKind_ == CellKind::Label)
        AppendLabel(index, cellText_);
    else if (cellKind_ == CellKind::Number)
        AppendNumber(index, cellFormat_, cellNumber_);
    else
        rc = DefaultCell(index);
    // Cleared even when the default was refused, so that nothing of this cell leaks into the next
    // column.
    cellKind_ = CellKind::None;
    cellText_.clear();
    NextColumn(column);
    return rc;
}

int16_t CWk1File::PutData(uint16_t column, const char* data, uint16_t length, int16_t reserved, int16_t nullFlag) {
    bool done = false;
    if (int16_t rc = BeginPut(column, data, &length, reserved, nullFlag, &done); rc || done) return rc;
    const ImpExpColumn& c = columns_[column - 1];
    // Counts the pieces already taken: with a width of 10, six bytes followed by five make 11 and
    // are refused. The sum is 64 bits wide so that it cannot wrap.
    if (static_cast<int64_t>(fieldOffset_) + length > c.width) return IMPEXP_BAD_ARGUMENT;
    // NULL has to be the column's only piece, and the column must allow it.
    if (nullFlag && (fieldOffset_ > 0 || cellKind_ != CellKind::None || !c.nullable)) return IMPEXP_BAD_ARGUMENT;
    if (!nullFlag) {
        switch (c.sqlType) {
        case IMP_SQL_NUMERIC: {
            bool blank = false;
            double value = 0;
            if (int16_t rc = ParseNumber(std::string(data, length), &blank, &value); rc) return rc;
            cellKind_ = blank ? CellKind::None : CellKind::Number;
            cellNumber_ = value;
            cellFormat_ = static_cast<uint8_t>(kFormatFixed + c.scale);
            // Marks the column as full, so a further piece with any bytes fails the width check: a
            // number must arrive in one call.
            fieldOffset_ = c.width;
            break;
        }
        case IMP_SQL_DATE: {
            int32_t serial = 0;
            // A date must come whole, as ten characters; like a number it fills the column at
            // once.
            if (length != 10) return IMPEXP_BAD_VALUE;
            if (int16_t rc = Wk1Serial(data, &serial); rc) return rc;
            cellKind_ = CellKind::Number;
            cellNumber_ = serial;
            cellFormat_ = kFormatDate;
            fieldOffset_ = c.width;
            break;
        }
        case IMP_SQL_BIT:
            cellKind_ = CellKind::Label;
            cellText_.assign(1, BitLetter(data, length));
            fieldOffset_ += length;
            break;
        default:
            // Pieces of a label add up to its text.
            cellKind_ = CellKind::Label;
            cellText_.append(data, length);
            fieldOffset_ += length;
            break;
        }
    }
    state_ = kImpStateCurrent;
    return IMPEXP_OK;
}

int16_t CWk1File::Write() {
    // Written is accepted as well, so a record for which no data was put can still be written.
    if (mode_ != kImpModeExport || (state_ != kImpStateCurrent && state_ != kImpStateWritten))
        return IMPEXP_WRONG_STATE;
    // Row numbers are 16 bits: a further row would overwrite the first ones.
    if (row_ > kMaxRow) return IMPEXP_BAD_VALUE;
    // Has to run before rowCells_ is sent, since the row is only then complete.
    if (int16_t rc = CompleteRecord(); rc) return rc;
    bool ok = buffer_.Put(rowCells_.data(), static_cast<uint32_t>(rowCells_.size()));
    rowCells_.clear();
    // The row is used up even if Put failed. The last one accepted is 65535, which leaves 65535
    // records below the name row.
    ++row_;
    complete_ = false;
    cellKind_ = CellKind::None;
    cellText_.clear();
    state_ = kImpStateWritten;
    StartRecord();
    return ok ? IMPEXP_OK : IMPEXP_FILE_ERROR;
}

int16_t CWk1File::Close() {
    // An import has nothing to finish, and a file that is no longer open must not be completed a
    // second time.
    if (mode_ != kImpModeExport || !file_.IsOpen()) return file_.Close();
    int16_t rc = IMPEXP_OK;
    std::string tail;
    PutRecordHead(&tail, kOpEof, 0);
    // This sheet is 10 bytes long, 6 for BOF and 4 for the empty EOF record.
    if (!headerWritten_) {
        // Nothing was put: BOF and EOF only.
        std::string sheet;
        PutRecordHead(&sheet, kOpBof, 2);
        kv::AppendU16(sheet, kWk1Version);
        sheet += tail;
        if (!file_.WriteAll(sheet.data(), static_cast<long>(sheet.size()))) rc = IMPEXP_FILE_ERROR;
    } else {
        buffer_.Put(tail.data(), static_cast<uint32_t>(tail.size()));
        // The flush must come before the seek to 0: buffered cells written after it would land
        // where the head belongs.
        if (!buffer_.Flush()) rc = IMPEXP_FILE_ERROR;
        std::string head = SheetHead(columns_);
        if (file_.Seek(0, 0) != 0 || !file_.WriteAll(head.data(), static_cast<long>(head.size())))
            rc = IMPEXP_FILE_ERROR;
    }
    buffer_.ClearFailure();
    int16_t closed = file_.Close();
    // An earlier write error outranks the close status, though the file is closed in both cases.
    return rc ? rc : closed;
}

}  // namespace kvutl::impexp
