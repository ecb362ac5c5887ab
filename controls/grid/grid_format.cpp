// The formatting engine: numeric display formats read and stored numbers laid
// out with their decimals, grouping and prefix.
#include "grid_format.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kvgrid {

namespace {

constexpr int kMaxDigits = 28;

void Copy(char* to, size_t size, const std::string& from) {
    const size_t n = std::min(from.size(), size - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// Reads "[blanks][separator]P,S[,...[g]...][,prefix]".
void ParseNumeric(GridEditFormat* f, const char* spec) {
    const char* p = spec;
    while (*p == ' ') ++p;
    if (*p && !std::isdigit(static_cast<unsigned char>(*p))) f->separator = *p++;
    int precision = 0;
    bool any = false;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        precision = std::min(precision * 10 + (*p++ - '0'), 1000);
        any = true;
    }
    f->length = (!any || precision < 1 || precision > kMaxDigits) ? kMaxDigits : precision;
    f->scale = 0;
    if (*p != ',') return;
    ++p;
    int scale = 0;
    any = false;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        scale = std::min(scale * 10 + (*p++ - '0'), 1000);
        any = true;
    }
    f->scale = static_cast<int16_t>(any ? (scale > kMaxDigits ? 2 : scale) : 0);
    while (*p && *p != ',') ++p;
    if (*p != ',') return;
    ++p;
    while (*p && *p != '[' && *p != ',') ++p;
    if (*p == '[') {
        ++p;
        if (*p) f->grouping = *p++;
        while (*p && *p != ']') ++p;
        if (*p == ']') ++p;
    }
    while (*p && *p != ',') ++p;
    if (*p == ',') Copy(f->prefix, sizeof f->prefix, p + 1);
}

// The whole value in the input read into the content: sign, integer digits
// without leading zeros, the separator and exactly S decimals. False when the
// input is not a number or has more than P digits.
bool ReadWholeNumber(GridEditFormat* f, bool keystroke) {
    const char* p = f->input;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    const char point = keystroke ? f->separator : '.';
    std::string integer, decimals;
    bool inDecimals = false;
    int digits = 0;
    for (; *p; ++p) {
        const char c = *p;
        if (std::isdigit(static_cast<unsigned char>(c))) {
            if (inDecimals) {
                if (static_cast<int>(decimals.size()) < f->scale)
                    decimals += c;
                else
                    continue;  // decimals beyond S are cut
            } else {
                integer += c;
            }
            if (++digits > f->length) return false;
        } else if (c == point && !inDecimals) {
            inDecimals = true;
        } else if (keystroke && f->grouping && c == f->grouping && !inDecimals) {
            continue;
        } else {
            return false;
        }
    }
    const size_t nonZero = integer.find_first_not_of('0');
    integer = nonZero == std::string::npos ? "0" : integer.substr(nonZero);
    decimals.resize(static_cast<size_t>(f->scale), '0');
    std::string content = (negative ? "-" : "") + integer;
    if (f->scale > 0) content += f->separator + decimals;
    Copy(f->content, sizeof f->content, content);
    return true;
}

// The content laid out: prefix, sign, grouped integer digits, separator, decimals.
void LayOutNumber(GridEditFormat* f) {
    const char* c = f->content;
    const bool negative = *c == '-';
    if (negative) ++c;
    std::string integer, rest;
    const char* sep = std::strchr(c, f->separator);
    if (f->scale > 0 && sep) {
        integer.assign(c, static_cast<size_t>(sep - c));
        rest = sep;
    } else {
        integer = c;
    }
    std::string grouped;
    for (size_t i = 0; i < integer.size(); ++i) {
        if (f->grouping && i > 0 && (integer.size() - i) % 3 == 0) grouped += f->grouping;
        grouped += integer[i];
    }
    const std::string out = std::string(f->prefix) + (negative ? "-" : "") + grouped + rest;
    Copy(f->output, sizeof f->output, out);
    const uint32_t end = static_cast<uint32_t>(std::strlen(f->output));
    f->outputSel = end | (end << 16);
}

int ApplyNumeric(GridEditFormat* f) {
    if (f->content[0] && !f->wholeValue) return -1;  // keystroke editing is the edit's
    if (!ReadWholeNumber(f, !f->wholeValue)) return -1;
    LayOutNumber(f);
    return 0;
}

}  // namespace

int16_t FormatDataType(int16_t columnType) { return columnType >= 2 && columnType <= 11 ? columnType : 1; }

void FormatParseSpec(GridEditFormat* f, const char* spec) {
    f->grouping = 0;
    f->prefix[0] = '\0';
    f->separator = (f->dataType == 9 || f->dataType == 11) ? 'a' : '.';
    f->output[0] = '\0';
    f->content[0] = '\0';
    Copy(f->format, sizeof f->format, spec ? spec : "");
    if (f->dataType >= 2 && f->dataType <= 8) ParseNumeric(f, f->format);
}

int FormatApply(GridEditFormat* f) {
    if (f->wholeValue) f->content[0] = '\0';
    if (char* cr = std::strchr(f->input, '\r')) *cr = '\0';
    if (f->dataType >= 2 && f->dataType <= 8) return ApplyNumeric(f);
    return -1;  // masks, dates and times are not formatted yet
}

const char* FormatForDisplay(const KVGRIDCOLUMN& column, const char* text) {
    static GridEditFormat f;
    // An empty value stays empty: no invented zero in empty cells and the new row.
    if (!text || !*text) return text;
    f = GridEditFormat{};
    f.dataType = FormatDataType(column.dataType);
    f.length = static_cast<int32_t>(column.maxLength);
    FormatParseSpec(&f, column.text2);
    Copy(f.input, 255, text);
    f.wholeValue = 1;
    // A value the format cannot hold is shown as it is stored, not as an
    // invented zero or date.
    if (FormatApply(&f) < 0) return text;
    return f.output;
}

}  // namespace kvgrid
