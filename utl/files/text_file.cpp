// What delimited and fixed-width text files share: opening and closing, the
// record reader, the record writer and the type mapping of the layout.
#include <cstring>

#include "impexp_format.h"

namespace kvutl::impexp {

// Import and export share one object: Open stores the direction in mode_, and the column layout is
// fixed late, at the first Fetch or through FixExportLayout. From then on Fetch pulls one record
// at a time out of buffer_, while Write completes record_, adds the line end and hands it to
// buffer_. state_ decides which call is accepted next. Exported bytes can stay buffered until
// Close flushes them, so the status of Close matters as much as that of Write.
int16_t CTextFormatFile::Open(const char* name, int16_t mode, const ImpExpOptions* options) {
    if (!name) return IMPEXP_BAD_ARGUMENT;
    if (options && Delimited()) {
        // A zero separator falls back to the comma, while a zero quote leaves text unquoted. The
        // two must differ, or a quote could not be told from the end of a field.
        separator_ = options->separator ? options->separator : ',';
        quote_ = options->quote;
        if (separator_ == quote_) return IMPEXP_BAD_ARGUMENT;
    }
    if (int16_t rc = MakeFileName(name, nullptr, fileName_); rc) return rc;
    mode_ = mode;
    if (mode == kImpModeExport) {
        if (int16_t rc = file_.Open(fileName_, OF_CREATE | OF_WRITE | OF_SHARE_EXCLUSIVE); rc) return rc;
        buffer_.Attach(&file_);
    } else {
        if (int16_t rc = file_.Open(fileName_, OF_READ | OF_SHARE_DENY_WRITE); rc) return rc;
        long size = file_.Seek(0, 2);
        if (size < 0) {
            file_.Close();
            return IMPEXP_FILE_ERROR;
        }
        // A Ctrl-Z as the file's last byte is the end-of-file mark, not data.
        if (size > 0) {
            char last = 0;
            if (file_.Seek(size - 1, 0) >= 0 && file_.Read(&last, 1) == 1 && last == kCtrlZ) --size;
        }
        file_.Seek(0, 0);
        // The size without the mark: 101 bytes ending in Ctrl-Z count as 100, so the percentage in
        // Fetch is taken of the data alone.
        fileSize_ = size;
        buffer_.Attach(&file_, fileSize_);
    }
    state_ = kImpStateOpened;
    return IMPEXP_OK;
}

int16_t CTextFormatFile::Close() {
    int16_t rc = IMPEXP_OK;
    // Flushing has to come before the file is closed. A failed flush is reported in preference to
    // the close status, but the file is closed either way.
    if (mode_ == kImpModeExport && file_.IsOpen() && !buffer_.Flush()) rc = IMPEXP_FILE_ERROR;
    buffer_.ClearFailure();
    int16_t closed = file_.Close();
    return rc ? rc : closed;
}

int16_t CTextFormatFile::GetRecInfo(int16_t* columns, int32_t* records) {
    *columns = -1;
    *records = -1;
    return IMPEXP_OK;
}

int16_t CTextFormatFile::ConvertDateText(char* dst, const char* src, int32_t length) {
    std::memmove(dst, src, length);
    return IMPEXP_OK;
}

int16_t CTextFormatFile::FixLayout() {
    // Mapped on a copy, so that a refused layout leaves the declarations as
    // they were.
    std::vector<ImpExpColumn> columns = columns_;
    std::vector<std::string> defaults = defaults_;
    // Starts at 2 for the CR and LF that Write appends. A quoted CHAR of 10 and a NUMERIC of 8 in
    // a delimited file give 2 + 12 + 8 + 1 separator = 23. The 64-bit sum lets an excessive total
    // be capped at INT32_MAX below instead of wrapping.
    int64_t length = 2;
    for (ImpExpColumn& c : columns) {
        int16_t type = c.sqlType;
        // defaultText is a 1-based index into the defaults; zero means the column has none.
        std::string* def = c.defaultText ? &defaults[c.defaultText - 1] : nullptr;
        if (IsNumericSqlType(type)) {
            // A fraction needs room for the point and one digit before it: scale 2 takes a width
            // of at least 4, as in 0.25.
            if (c.scale != 0 && c.width < c.scale + 2) return IMPEXP_BAD_SIZE;
            c.sqlType = IMP_SQL_NUMERIC;
        } else if (type == IMP_SQL_DATE) {
            if (c.scale != 0) return IMPEXP_BAD_SIZE;
            if (!Delimited()) {
                c.width = 8;
                if (def && !def->empty()) {
                    char date[8];
                    if (int16_t rc = ConvertDateText(date, def->data(), static_cast<int32_t>(def->size())); rc)
                        return rc;
                    def->assign(date, 8);
                }
            }
        } else if (type == IMP_SQL_TIME || type == IMP_SQL_TIMESTAMP || type == IMP_SQL_VARCHAR ||
                   type == IMP_SQL_LONGVARCHAR || type == IMP_SQL_CHAR) {
            c.sqlType = IMP_SQL_CHAR;
            if (Delimited() && quote_) length += 2;
        } else if (type == IMP_SQL_BIT) {
            if (c.scale != 0) return IMPEXP_BAD_SIZE;
            if (def && !def->empty()) *def = std::string(1, (*def)[0] == 't' || (*def)[0] == 'T' ? 'T' : 'F');
        } else {
            return IMPEXP_BAD_TYPE;
        }
        length += c.width;
    }
    if (Delimited() && !columns.empty()) length += static_cast<int64_t>(columns.size()) - 1;
    columns_ = std::move(columns);
    defaults_ = std::move(defaults);
    recordLength_ = length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
    FixLayoutState();
    return IMPEXP_OK;
}

int16_t CTextFormatFile::FixExportLayout() {
    // Later calls must stop here, because NewRecord would discard the fields already collected.
    if (LayoutFixed()) return IMPEXP_OK;
    if (int16_t rc = FixLayout(); rc) return rc;
    NewRecord();
    return IMPEXP_OK;
}

int16_t CTextFormatFile::Fetch(int16_t* percent) {
    if (mode_ != kImpModeImport || !(state_ & kImpStateColumnsKnown)) return IMPEXP_WRONG_STATE;
    if (!LayoutFixed()) {
        if (int16_t rc = FixLayout(); rc) {
            *percent = 100;
            state_ = kImpStateClosed;
            return rc;
        }
    }
    unreadable_ = false;
    bool got = ReadRecord();
    // Tested before got, so that a record delivered together with a failure is dropped too.
    if (buffer_.Failed() || unreadable_) {
        // A failing disk or a damaged record must not look like the end of
        // the data.
        *percent = 100;
        state_ = kImpStateClosed;
        return unreadable_ ? IMPEXP_BAD_VALUE : IMPEXP_FILE_ERROR;
    }
    if (!got) {
        *percent = 100;
        state_ = kImpStateClosed;
        return -1;
    }
    // Held in 64 bits because the product with 100 would overflow 32 bits from about 21 MB on; 50
    // of 200 bytes gives 25.
    int64_t consumed = buffer_.Consumed();
    *percent = fileSize_ > 0 ? static_cast<int16_t>(consumed * 100 / fileSize_) : 100;
    state_ = kImpStateCurrent;
    StartRecord();
    return IMPEXP_OK;
}

int16_t CTextFormatFile::Write() {
    if (mode_ != kImpModeExport || (state_ != kImpStateCurrent && state_ != kImpStateWritten))
        return IMPEXP_WRONG_STATE;
    if (int16_t rc = CompleteRecord(); rc) return rc;
    record_ += kCR;
    record_ += kLF;
    bool ok = buffer_.Put(record_.data(), static_cast<uint32_t>(record_.size()));
    // The record is given up and the state advances even when Put failed, so another Write does
    // not send the same record again.
    NewRecord();
    state_ = kImpStateWritten;
    return ok ? IMPEXP_OK : IMPEXP_FILE_ERROR;
}

}  // namespace kvutl::impexp
