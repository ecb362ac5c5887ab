// Delimited text (CDF): fields separated by the separator, character fields
// enclosed in the quote character when one is set. A value holding the quote
// has it doubled; with no quote character set, a value holding the separator,
// a double quote or a line break is enclosed in double quotes. Reading undoes
// both, so every record written reads back as it was put. A record ends at
// CR LF, at a CR alone or at an LF alone, so that files whose lines end in LF
// only (as most tools of this platform write them) read line by line.
#include <algorithm>
#include <cstring>

#include "impexp_format.h"

namespace kvutl::impexp {

namespace {
constexpr char kStandInQuote = '"';
constexpr long kRecInfoScanBytes = 16383;

bool IsLineEnd(int c) { return c == kCR || c == kLF; }

// The first line of a file, scanned by GetRecInfo.
struct MemorySource {
    const char* data;
    size_t size;
    size_t pos = 0;
    int Get() { return pos < size ? static_cast<uint8_t>(data[pos++]) : -1; }
    int Peek() const { return pos < size ? static_cast<uint8_t>(data[pos]) : -1; }
};
}  // namespace

char CCdfFile::FieldQuote(size_t field, bool typed) const {
    if (quote_) {
        // Only character fields are ever enclosed; before the columns are
        // known any field may be.
        if (typed && field < columns_.size() && columns_[field].sqlType != IMP_SQL_CHAR) return 0;
        return quote_;
    }
    return separator_ == kStandInQuote ? 0 : kStandInQuote;
}

template <class Source>
bool CCdfFile::ParseRecord(Source& source, bool typed, std::string* text, std::vector<Span>* fields,
                           bool* unclosed) const {
    text->clear();
    fields->clear();
    int c = source.Get();
    if (c < 0) return false;
    const int sep = static_cast<uint8_t>(separator_);
    for (size_t field = 0;; ++field) {
        size_t start = text->size();
        const char q = FieldQuote(field, typed);
        if (q && c == static_cast<uint8_t>(q)) {
            // Inside quotes the separator and line breaks are data; a doubled
            // quote is one quote; a quote before the separator or the line's
            // end closes the field; any other quote is kept as it is.
            for (;;) {
                c = source.Get();
                if (c < 0) {
                    if (unclosed) *unclosed = true;
                    break;
                }
                if (c == static_cast<uint8_t>(q)) {
                    int next = source.Peek();
                    if (next == static_cast<uint8_t>(q)) {
                        source.Get();
                        *text += q;
                        continue;
                    }
                    if (next == sep || IsLineEnd(next) || next < 0) {
                        c = source.Get();
                        break;
                    }
                }
                *text += static_cast<char>(c);
            }
        } else {
            while (c >= 0 && c != sep && !IsLineEnd(c)) {
                *text += static_cast<char>(c);
                c = source.Get();
            }
        }
        fields->push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(text->size() - start)});
        if (c == sep) {
            c = source.Get();
            continue;
        }
        // The record ends here: CR LF is one line end, as is a CR or an LF
        // alone.
        if (c == kCR && source.Peek() == kLF) source.Get();
        return true;
    }
}

bool CCdfFile::ReadRecord() {
    // A quote still open at the end of the file would take every line after
    // it into one value: the record cannot be read.
    bool unclosed = false;
    bool got = ParseRecord(buffer_, true, &text_, &fields_, &unclosed);
    unreadable_ = unclosed;
    return got;
}

int16_t CCdfFile::GetRecInfo(int16_t* columns, int32_t* records) {
    *records = -1;
    *columns = 1;
    if (mode_ != kImpModeImport) return IMPEXP_OK;
    long here = file_.Seek(0, 1);
    if (here < 0 || file_.Seek(0, 0) < 0) return IMPEXP_FILE_ERROR;
    std::vector<char> head(static_cast<size_t>(std::min<int64_t>(kRecInfoScanBytes, fileSize_)));
    long got = head.empty() ? 0 : file_.Read(head.data(), static_cast<long>(head.size()));
    file_.Seek(here, 0);
    if (got < 0) return IMPEXP_FILE_ERROR;
    MemorySource source{head.data(), static_cast<size_t>(got)};
    std::string text;
    std::vector<Span> fields;
    if (ParseRecord(source, false, &text, &fields))
        *columns = static_cast<int16_t>(std::min<size_t>(fields.size(), INT16_MAX));
    return IMPEXP_OK;
}

int16_t CCdfFile::GetData(uint16_t column, char* buffer, uint16_t size, uint16_t* length, int16_t reserved,
                          int16_t* nullFlag) {
    if (int16_t rc = BeginGet(column, reserved, length, nullFlag); rc) return rc;
    const ImpExpColumn& c = columns_[column - 1];
    // Fields beyond the end of a short line are empty.
    Span span = column <= fields_.size() ? fields_[column - 1] : Span{0, 0};
    if (span.length == 0) {
        if (fieldOffset_ == 0 && c.nullable) *nullFlag = 1;
        return IMPEXP_OK;
    }
    uint32_t left = span.length - static_cast<uint32_t>(fieldOffset_);
    uint32_t n = std::min<uint32_t>(left, size);
    std::memcpy(buffer, text_.data() + span.offset + fieldOffset_, n);
    fieldOffset_ += static_cast<int32_t>(n);
    *length = static_cast<uint16_t>(n);
    return IMPEXP_OK;
}

void CCdfFile::AppendField(const ImpExpColumn& column, const std::string& value) {
    char q = 0;
    if (quote_) {
        if (column.sqlType == IMP_SQL_CHAR) q = quote_;
    } else if (separator_ != kStandInQuote) {
        for (char ch : value)
            if (ch == separator_ || ch == kStandInQuote || ch == kCR || ch == kLF) {
                q = kStandInQuote;
                break;
            }
    }
    if (!q) {
        record_ += value;
        return;
    }
    record_ += q;
    for (char ch : value) {
        record_ += ch;
        if (ch == q) record_ += q;
    }
    record_ += q;
}

int16_t CCdfFile::FinishColumn(uint16_t column) {
    const ImpExpColumn& c = columns_[column - 1];
    // A column that was not put, or only put null or empty, takes its default.
    AppendField(c, valuePut_ ? value_ : DefaultText(c));
    if (column < ColumnCount()) record_ += separator_;
    value_.clear();
    valuePut_ = false;
    NextColumn(column);
    return IMPEXP_OK;
}

int16_t CCdfFile::PutData(uint16_t column, const char* data, uint16_t length, int16_t reserved, int16_t nullFlag) {
    bool done = false;
    if (int16_t rc = BeginPut(column, data, &length, reserved, nullFlag, &done); rc || done) return rc;
    const ImpExpColumn& c = columns_[column - 1];
    if (static_cast<int64_t>(fieldOffset_) + length > c.width) return IMPEXP_BAD_ARGUMENT;
    if (nullFlag && (fieldOffset_ > 0 || !c.nullable)) return IMPEXP_BAD_ARGUMENT;
    if (length > 0) {
        value_.append(data, length);
        valuePut_ = true;
        fieldOffset_ += length;
    }
    state_ = kImpStateCurrent;
    return IMPEXP_OK;
}

}  // namespace kvutl::impexp
