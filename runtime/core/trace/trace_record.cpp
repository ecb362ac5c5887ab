// Trace line records and the cutting of long lines.
#include "trace_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Turns a trace line into pieces and each piece into a fixed-size text record, and reads such
// records back. TraceSplitLine cuts the line, TraceRecordMake fills one record per piece, and
// TraceRecordRead and TraceRecordRebuild work from the length field stored in the record. Numbers
// are kept as zero-padded decimal digits, so a record stays readable as plain text.
constexpr int kWideColumns = 5;
constexpr int kHardBreakColumns = 73;
constexpr int kSoftBreakColumns = 66;
constexpr unsigned char kSoftBreakLimit = '0';
constexpr int kFieldModulo = 1000;

bool IsShownAsHex(unsigned char c) { return c < 32 || c > 127; }

// Fills from the right and pads with zeros; digits that do not fit are dropped, so 1234 in a width
// of 3 becomes "234".
void PutDigits(char* out, size_t width, uint32_t value) {
    for (size_t i = width; i-- > 0;) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// The value of up to three leading digits; other bytes end the number.
int ReadDigits(const char* field, size_t width) {
    int value = 0;
    for (size_t i = 0; i < width && field[i] >= '0' && field[i] <= '9'; ++i) value = value * 10 + (field[i] - '0');
    return value;
}

void Finish(TraceLineRecord* record, int mark, size_t length) {
    PutDigits(record->startMark, sizeof record->startMark, static_cast<uint32_t>(mark % kFieldModulo));
    record->colon1 = ':';
    PutDigits(record->length, sizeof record->length, static_cast<uint32_t>(length % kFieldModulo));
    record->colon2 = ':';
    record->crlf[0] = '\r';
    record->crlf[1] = '\n';
}

}  // namespace

void TraceRecordMake(TraceLineRecord* record, int mark, int32_t lineNumber, const std::string& piece) {
    std::memset(record, ' ', sizeof *record);
    PutDigits(record->lineNumber, sizeof record->lineNumber,
              static_cast<uint32_t>(lineNumber % kTraceLineNumberModulo));
    record->dash = '-';
    size_t n = std::min(piece.size(), sizeof record->text);
    std::memcpy(record->text, piece.data(), n);
    // The length is that of the whole piece plus kTraceLengthExtra, even where the text was cut: a
    // piece of 70 characters is noted as 78. Readers must therefore cap it.
    Finish(record, mark, piece.size() + kTraceLengthExtra);
}

// The view's body points into `record`, so it must not outlive it.
TraceRecordView TraceRecordRead(const TraceLineRecord& record) {
    TraceRecordView view;
    view.mark = ReadDigits(record.startMark, sizeof record.startMark);
    view.length = ReadDigits(record.length, sizeof record.length);
    view.body = reinterpret_cast<const char*>(&record) + kTraceBodyOffset;
    view.bodyLength = std::min(static_cast<size_t>(view.length), kTraceBodyMax);
    return view;
}

void TraceRecordRebuild(const TraceLineRecord& in, TraceLineRecord* out) {
    TraceRecordView view = TraceRecordRead(in);
    // Built in a local copy, so `in` and `out` may be the same record.
    TraceLineRecord copy;
    std::memset(&copy, ' ', sizeof copy);
    std::memcpy(reinterpret_cast<char*>(&copy) + kTraceBodyOffset, view.body, view.bodyLength);
    Finish(&copy, view.mark, static_cast<size_t>(view.length));
    *out = copy;
}

// An empty line gives no piece, while a lone line feed gives one empty piece. Eighty letters give
// pieces of 74 and 6. A blank met at column 67 or later opens the next piece instead of ending
// this one. Each pass starts at column 0 and so takes at least one character, which keeps the
// outer loop moving.
std::vector<std::string> TraceSplitLine(const std::string& line) {
    std::vector<std::string> pieces;
    size_t at = 0;
    const size_t end = line.size();
    while (at < end) {
        std::string piece;
        int columns = 0;
        while (at < end) {
            auto c = static_cast<unsigned char>(line[at]);
            if (c == '\n') {
                ++at;
                break;
            }
            if (columns > kHardBreakColumns) break;
            // Bytes above 127 are signed in the comparison, so they count as below "0".
            if (columns > kSoftBreakColumns && (c <= kSoftBreakLimit || c > 127)) break;
            if (IsShownAsHex(c)) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "<X%02X>", c);
                piece += hex;
                columns += kWideColumns;
            } else {
                piece += static_cast<char>(c);
                columns += 1;
            }
            ++at;
        }
        pieces.push_back(std::move(piece));
    }
    return pieces;
}
