// Fixed-width text (SDF): every field as wide as its column, character fields
// left-aligned, numbers right-aligned with their decimals, dates as YYYYMMDD,
// logical values "T" or "F". A record is one line ended by CR LF.
#include <algorithm>
#include <cstring>

#include "impexp_format.h"

namespace kvutl::impexp {

// Cuts lines into fields by column width on import and builds lines of such fields on export.
// ReadRecord fills line_, and GetData finds a column in it by adding up the widths before it,
// handing out long fields piece by piece through fieldOffset_. PutData writes into record_ from
// fieldStart_ on, and FinishColumn fills the field to its width and moves fieldStart_ to the next
// one. Columns are therefore put in ascending order, and valuePut_ tells whether the current one
// needs its default.
bool CSdfFile::ReadRecord() {
    line_.clear();
    // Lines are read whole, however long: a long line is never cut.
    bool sawCR = buffer_.ReadUntil(kCR, &line_);
    // Bytes left without a CR are the last record; an empty line that has its CR is still a
    // record.
    if (!sawCR && line_.empty()) return false;
    // An LF left here would start the next line and shift each of its columns by one.
    if (sawCR && buffer_.Peek() == kLF) buffer_.Get();
    return true;
}

int16_t CSdfFile::ConvertDateText(char* dst, const char* src, int32_t length) {
    if (length != 10) return IMPEXP_BAD_VALUE;
    char date[8];
    CompactDate(date, src);
    std::memcpy(dst, date, 8);
    return IMPEXP_OK;
}

int16_t CSdfFile::GetData(uint16_t column, char* buffer, uint16_t size, uint16_t* length, int16_t reserved,
                          int16_t* nullFlag) {
    if (int16_t rc = BeginGet(column, reserved, length, nullFlag); rc) return rc;
    const ImpExpColumn& c = columns_[column - 1];
    size_t start = 0;
    for (uint16_t k = 1; k < column; ++k) start += static_cast<size_t>(columns_[k - 1].width);
    // A short line may end inside the field: widths 5, 3 and 8 put column 3 at offset 8, so a
    // 12-character line leaves it 4 characters.
    size_t available = start < line_.size() ? std::min<size_t>(line_.size() - start, c.width) : 0;
    const char* field = line_.data() + std::min(start, line_.size());
    // Tested only at offset 0, since blanks in a later piece belong to a value already begun.
    if (fieldOffset_ == 0 && (available == 0 || IsAllBlank(field, available))) {
        if (c.nullable) *nullFlag = 1;
        return IMPEXP_OK;
    }
    if (c.sqlType == IMP_SQL_DATE) {
        if (size < 10) return IMPEXP_BAD_ARGUMENT;
        if (fieldOffset_ >= 8) return IMPEXP_OK;
        if (available < 8) return IMPEXP_BAD_VALUE;
        ExpandDate(buffer, field);
        // Counts the 8 bytes in the file, not the 10 delivered, so the next call for this column
        // returns length 0.
        fieldOffset_ = 8;
        *length = 10;
        return IMPEXP_OK;
    }
    size_t left = available > static_cast<size_t>(fieldOffset_) ? available - fieldOffset_ : 0;
    size_t n = std::min<size_t>(left, size);
    std::memcpy(buffer, field + fieldOffset_, n);
    fieldOffset_ += static_cast<int32_t>(n);
    *length = static_cast<uint16_t>(n);
    return IMPEXP_OK;
}

int16_t CSdfFile::FinishColumn(uint16_t column) {
    const ImpExpColumn& c = columns_[column - 1];
    size_t width = static_cast<size_t>(c.width);
    size_t have = record_.size() - fieldStart_;
    // A put of zero characters to a character column also sets valuePut_, so that field becomes
    // blanks and not the default.
    if (!valuePut_) {
        const std::string& def = DefaultText(c);
        std::string field(width, ' ');
        if (!def.empty()) {
            if (c.sqlType == IMP_SQL_NUMERIC) {
                if (int16_t rc =
                        ImpFormatDecimal(field.data(), c.width, c.scale, def.data(), static_cast<int32_t>(def.size()));
                    rc)
                    return rc;
            } else {
                std::memcpy(field.data(), def.data(), std::min(def.size(), width));
            }
        }
        record_.resize(fieldStart_);
        record_ += field;
    } else if (have < width) {
        record_.append(width - have, ' ');
    }
    NextColumn(column);
    // Taken after the padding, so that the next field starts at its full-width position.
    fieldStart_ = record_.size();
    valuePut_ = false;
    return IMPEXP_OK;
}

int16_t CSdfFile::PutData(uint16_t column, const char* data, uint16_t length, int16_t reserved, int16_t nullFlag) {
    bool done = false;
    if (int16_t rc = BeginPut(column, data, &length, reserved, nullFlag, &done); rc || done) return rc;
    const ImpExpColumn& c = columns_[column - 1];
    // Dates are exempt because 10 characters arrive for 8 stored. In a character column of width
    // 10, pieces of 6 and 4 pass, but 6 and 5 are refused.
    if (c.sqlType != IMP_SQL_DATE && static_cast<int64_t>(fieldOffset_) + length > c.width) return IMPEXP_BAD_ARGUMENT;
    if (nullFlag && (fieldOffset_ > 0 || !c.nullable)) return IMPEXP_BAD_ARGUMENT;
    size_t width = static_cast<size_t>(c.width);
    if (nullFlag) {
        record_.resize(fieldStart_);
        record_.append(width, ' ');
        fieldOffset_ = c.width;
    } else if (c.sqlType == IMP_SQL_BIT) {
        record_.resize(fieldStart_);
        record_ += BitLetter(data, length);
        fieldOffset_ = 1;
    } else if (c.sqlType == IMP_SQL_NUMERIC) {
        // Formatted apart from record_, so a number that fails leaves the record as it was.
        std::string field(width, ' ');
        if (int16_t rc = ImpFormatDecimal(field.data(), c.width, c.scale, data, length); rc) return rc;
        record_.resize(fieldStart_);
        record_ += field;
        fieldOffset_ = c.width;
    } else if (c.sqlType == IMP_SQL_DATE) {
        if (fieldOffset_ != 0) return IMPEXP_BAD_ARGUMENT;
        char date[8];
        if (int16_t rc = ConvertDateText(date, data, length); rc) return rc;
        record_.append(date, 8);
        fieldOffset_ = 8;
    } else {
        record_.append(data, length);
        fieldOffset_ += length;
    }
    valuePut_ = true;
    state_ = kImpStateCurrent;
    return IMPEXP_OK;
}

}  // namespace kvutl::impexp
