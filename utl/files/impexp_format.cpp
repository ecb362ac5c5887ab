// The format-file base: platform files, the 4096-byte buffered reader and
// writer, and the column descriptions that every format keeps.
#include <algorithm>
#include <cstring>
#include <new>

#include "impexp_format.h"

namespace kvutl::impexp {

// ---------------------------------------------------------------- platform files
int16_t PlatformFile::Open(const char* path, UINT style) {
    // The object holds one handle, so a file still open is given up before the new one takes its
    // place.
    Close();
    OFSTRUCT of{};
    HFILE h = OpenFile(path, &of, style);
    if (h == HFILE_ERROR) {
        UINT err = of.nErrCode ? of.nErrCode : win::LastFileError();
        // Callers test for non-zero; a platform that names no cause still fails.
        return static_cast<int16_t>(err ? err : static_cast<UINT>(win::kDosAccessDenied));
    }
    handle_ = h;
    return IMPEXP_OK;
}

int16_t PlatformFile::Close() {
    if (handle_ == HFILE_ERROR) return IMPEXP_OK;
    HFILE h = handle_;
    // Cleared before the close, so that a failed close is not tried again by the destructor.
    handle_ = HFILE_ERROR;
    if (_lclose(h) == HFILE_ERROR) {
        UINT err = win::LastFileError();
        return static_cast<int16_t>(err ? err : static_cast<UINT>(win::kDosInvalidHandle));
    }
    return IMPEXP_OK;
}

long PlatformFile::Read(void* dst, long count) {
    if (handle_ == HFILE_ERROR) return -1;
    return _hread(handle_, dst, count);
}

bool PlatformFile::WriteAll(const void* src, long count) {
    if (handle_ == HFILE_ERROR) return false;
    // _hwrite takes a count of zero as an order to cut or extend the file at its position, so zero
    // never reaches it.
    if (count == 0) return true;
    return _hwrite(handle_, src, count) == count;
}

long PlatformFile::Seek(long offset, int origin) {
    if (handle_ == HFILE_ERROR) return -1;
    return _llseek(handle_, static_cast<LONG>(offset), origin);
}

// ---------------------------------------------------------------- the file buffer
void FileBuffer::Attach(PlatformFile* file, int64_t limit) {
    // Bytes still held for the previous file are dropped, not written, so a writer must call Flush
    // before attaching another. The limit counts bytes read from here on, not offsets in the file.
    file_ = file;
    limit_ = limit;
    fileRead_ = 0;
    pos_ = fill_ = 0;
    failed_ = false;
}

// Called once the held bytes are used up, since it discards whatever is in the buffer. The end of
// the data, the limit and a read error all give false; only the error sets failed_.
bool FileBuffer::Refill() {
    pos_ = fill_ = 0;
    if (!file_) return false;
    long want = static_cast<long>(data_.size());
    // With a limit of 5000 and a 4096-byte buffer the reads ask for 4096, then 904, then stop.
    if (limit_ >= 0) want = static_cast<long>(std::min<int64_t>(want, limit_ - fileRead_));
    if (want <= 0) return false;
    long got = file_->Read(data_.data(), want);
    if (got < 0) {
        failed_ = true;
        return false;
    }
    fill_ = static_cast<uint32_t>(got);
    fileRead_ += got;
    return got > 0;
}

uint32_t FileBuffer::Read(void* dst, uint32_t count) {
    char* out = static_cast<char*>(dst);
    uint32_t done = 0;
    while (done < count) {
        // Held bytes go first to keep the file's order. With 100 held and 5000 asked, 100 are
        // copied and the other 4900 are read directly.
        if (pos_ < fill_) {
            uint32_t n = std::min(count - done, fill_ - pos_);
            std::memcpy(out + done, data_.data() + pos_, n);
            pos_ += n;
            done += n;
            continue;
        }
        uint32_t rest = count - done;
        if (rest >= data_.size() && file_) {
            // A large request goes straight into the caller's memory.
            long want = static_cast<long>(rest);
            if (limit_ >= 0) want = static_cast<long>(std::min<int64_t>(want, limit_ - fileRead_));
            if (want <= 0) break;
            long got = file_->Read(out + done, want);
            if (got < 0) failed_ = true;
            if (got <= 0) break;
            fileRead_ += got;
            done += static_cast<uint32_t>(got);
            continue;
        }
        if (!Refill()) break;
    }
    return done;
}

bool FileBuffer::ReadUntil(char delim, std::string* out) {
    for (;;) {
        // The delimiter may lie several buffers ahead; the parts before it are already in out,
        // also when the data ends here.
        if (pos_ == fill_ && !Refill()) return false;
        const char* start = data_.data() + pos_;
        const void* hit = std::memchr(start, delim, fill_ - pos_);
        if (hit) {
            uint32_t n = static_cast<uint32_t>(static_cast<const char*>(hit) - start);
            out->append(start, n);
            pos_ += n + 1;
            return true;
        }
        out->append(start, fill_ - pos_);
        pos_ = fill_;
    }
}

bool FileBuffer::Put(const void* src, uint32_t count) {
    const char* in = static_cast<const char*>(src);
    // A buffer filled exactly to its end is not written yet; that waits for the next Put or Flush.
    if (fill_ + count <= data_.size()) {
        std::memcpy(data_.data() + fill_, in, count);
        fill_ += count;
        return !failed_;
    }
    // Top up and write the full buffer, then keep the rest (or write a large
    // rest straight from the caller's memory).
    uint32_t first = static_cast<uint32_t>(data_.size()) - fill_;
    // With 4000 bytes held, a Put of 200 adds 96, writes the full 4096 and keeps 104. A Put of
    // 10000 writes the remaining 9904 directly, after the flush so that the bytes stay in order.
    std::memcpy(data_.data() + fill_, in, first);
    fill_ += first;
    if (!Flush()) return false;
    uint32_t rest = count - first;
    if (rest > data_.size()) {
        if (!file_ || !file_->WriteAll(in + first, static_cast<long>(rest))) failed_ = true;
        return !failed_;
    }
    std::memcpy(data_.data(), in + first, rest);
    fill_ = rest;
    return !failed_;
}

// For writing only: while reading, fill_ counts bytes that came from the file, and they would be
// written back to it.
bool FileBuffer::Flush() {
    if (fill_ > 0) {
        if (!file_ || !file_->WriteAll(data_.data(), static_cast<long>(fill_))) failed_ = true;
        // The bytes are let go even when the write failed. failed_ stays set, so later calls keep
        // returning false until ClearFailure or Attach.
        fill_ = 0;
    }
    return !failed_;
}

// ---------------------------------------------------------------- the format base
int16_t CFormatFile::ConvertDateText(char*, const char*, int32_t) { return IMPEXP_BAD_ARGUMENT; }

const std::string& CFormatFile::DefaultText(const ImpExpColumn& column) const {
    static const std::string kNone;
    // The number in defaultText counts from 1, so 0 can mean that the column has no text.
    if (column.defaultText == 0 || column.defaultText > defaults_.size()) return kNone;
    return defaults_[column.defaultText - 1];
}

void CFormatFile::SetDefaultText(ImpExpColumn& column, std::string text) {
    if (column.defaultText == 0 || column.defaultText > defaults_.size()) {
        if (text.empty()) return;
        defaults_.push_back(std::move(text));
        // Set after the append, when the size equals the new text's number counted from 1. If the
        // append throws, the column still has none.
        column.defaultText = static_cast<uint32_t>(defaults_.size());
        return;
    }
    defaults_[column.defaultText - 1] = std::move(text);
}

int16_t CFormatFile::CheckColumn(uint16_t column, int16_t reserved) const {
    if (column < 1 || column > ColumnCount() || reserved != 0) return IMPEXP_BAD_ARGUMENT;
    return IMPEXP_OK;
}

int16_t CFormatFile::BeginGet(uint16_t column, int16_t reserved, uint16_t* length, int16_t* nullFlag) {
    if (mode_ != kImpModeImport || state_ != kImpStateCurrent) return IMPEXP_WRONG_STATE;
    if (int16_t rc = CheckColumn(column, reserved); rc) return rc;
    *length = 0;
    *nullFlag = 0;
    // Asking for the same column again continues its value; going to another column and back
    // starts it from the beginning.
    if (column != currentColumn_) {
        currentColumn_ = column;
        fieldOffset_ = 0;
    }
    return IMPEXP_OK;
}

int16_t CFormatFile::FinishColumnsBefore(uint32_t end) {
    // 32-bit, so that the last of 65535 columns ends the loop.
    for (uint32_t k = currentColumn_; k < end; ++k)
        if (int16_t rc = FinishColumn(static_cast<uint16_t>(k)); rc) return rc;
    return IMPEXP_OK;
}

int16_t CFormatFile::CompleteColumnsBefore(uint32_t end) {
    if (complete_) return IMPEXP_OK;
    if (int16_t rc = FinishColumnsBefore(end); rc) return rc;
    // Set only on success, so a completion that failed can be called again and resumes at
    // currentColumn_.
    complete_ = true;
    return IMPEXP_OK;
}

int16_t CFormatFile::BeginPut(uint16_t column, const char* data, uint16_t* length, int16_t reserved, int16_t nullFlag,
                              bool* done) {
    *done = false;
    if (mode_ != kImpModeExport || !(state_ & kImpStateColumnsKnown)) return IMPEXP_WRONG_STATE;
    // Comes before any value is stored, as the record is built to the fixed layout.
    if (int16_t rc = FixExportLayout(); rc) return rc;
    if (int16_t rc = CheckColumn(column, reserved); rc) return rc;
    if (nullFlag) *length = 0;
    // No data, no length and no null flag together mean the completion call; its column number
    // must still be valid.
    if (!data && *length == 0 && !nullFlag) {
        *done = true;
        return CompleteRecord();
    }
    // A lower column is already finished in this record. The current column is allowed, as its
    // value may come in pieces.
    if (complete_ || column < currentColumn_) return IMPEXP_BAD_ARGUMENT;
    // A put to column 4 while column 2 is current finishes 2 and 3 first, giving a column without
    // a value its default.
    return FinishColumnsBefore(column);
}

int16_t CFormatFile::DeclareColumn(uint16_t column, const char* name, const char* defaultText, int16_t sqlType,
                                   int32_t width, int16_t scale, int16_t nullable) {
    if (state_ != kImpStateOpened && state_ != kImpStateDeclared) return IMPEXP_WRONG_STATE;
    if (!AcceptsDeclarations()) return IMPEXP_WRONG_STATE;
    if (column != ColumnCount() && column != ColumnCount() + 1) return IMPEXP_BAD_ARGUMENT;
    if (sqlType < kImpSqlTypeMin || sqlType > kImpSqlTypeMax) return IMPEXP_BAD_ARGUMENT;
    size_t nameLength = name ? std::strlen(name) : 0;
    // The name is copied without its terminator, which the zeroed description supplies, so one
    // place must stay free.
    if (nameLength >= kImpColumnNameSize) return IMPEXP_BAD_NAME;
    // A negative size has no field to describe.
    if (width < 0 || scale < 0) return IMPEXP_BAD_ARGUMENT;
    size_t defaultLength = defaultText ? std::strlen(defaultText) : 0;
    // Measured against the width as declared, before it may be widened below.
    if (defaultLength > static_cast<size_t>(width)) return IMPEXP_BAD_ARGUMENT;
    // ColumnCount returns 16 bits, so one more column would wrap it to 0.
    if (columns_.size() >= UINT16_MAX) return IMPEXP_NO_HANDLE;

    ImpExpColumn c{};
    if (nameLength) std::memcpy(c.name, name, nameLength);
    c.sqlType = sqlType;
    // Widened below when scale leaves a single place: width 5 with scale 4 becomes 6, while width
    // 6 with scale 4 stays.
    c.width = width;
    c.scale = scale;
    c.nullable = nullable;
    // Room for the decimal point when only one digit would be left for it.
    if (scale != 0 && width - scale == 1) c.width = width + 1;
    try {
        columns_.push_back(c);
    } catch (const std::bad_alloc&) {
        return IMPEXP_NO_HANDLE;
    }
    try {
        if (defaultLength) SetDefaultText(columns_.back(), std::string(defaultText, defaultLength));
    } catch (const std::bad_alloc&) {
        // As the block of descriptions was given up with its texts.
        columns_.clear();
        // Cleared together with the columns, whose defaultText numbers point into this list.
        // Columns declared earlier are lost too, so declaring starts again from the first.
        defaults_.clear();
        state_ = kImpStateOpened;
        return IMPEXP_NO_HANDLE;
    }
    state_ = kImpStateDeclared;
    return IMPEXP_OK;
}

}  // namespace kvutl::impexp
