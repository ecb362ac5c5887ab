// Reading a column's attribute text and the attribute defaults after describe.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "column.h"
#include "kv/ascii.h"
#include "kvcommon/farstr.h"
#include "lex_scanner.h"
#include "record_object.h"

namespace {

// Fills a column's display and edit settings in two ways: derived from its described name, type
// and sizes, or read from a comma-separated attribute text. SetDefaultAttributes overwrites
// header, width, alignment, mask and table names, so attribute text has to be applied after it to
// last. ParseAttributes scans the text and hands each position to ApplyField, which stores it or,
// for the flag letters, passes it to ApplyFlagLetters. The letters can only grant what the
// searchable and updatable bits in attributes already permit, so those bits must be known first.
const char kCommaList[] = ",\0";
constexpr int16_t kComma = kLexDelimiterBase + 1;
constexpr int kFieldCount = 15;
constexpr int16_t kMaxDisplayWidth = 255;
constexpr int16_t kDefaultDisplayWidth = 50;

std::string Trimmed(const char* text) { return kv::Trim(text ? text : ""); }

void ApplyFlagLetters(CColumn& c, const std::string& letters) {
    if (letters.empty()) return;
    // The letters are the complete list of permissions: one that isn't named is withdrawn, even if
    // the defaults had granted it. An empty list returns above and leaves the permissions alone.
    c.columnFlags &= ~(kColAllowQuery | kColAllowUpdate | kColAllowI);
    for (char ch : letters) {
        switch (kv::ToUpperAscii(ch)) {
        case 'A':
            c.attributes |= kAttrApply;
            break;
        case 'C':
            c.alignment = kAlignCentre;
            break;
        case 'R':
            c.alignment = kAlignRight;
            break;
        case 'I':
            c.columnFlags |= kColAllowI;
            break;
        case 'Q':
            if (c.attributes & kAttrSearchMask) c.columnFlags |= kColAllowQuery;
            break;
        case 'U':
            if (c.attributes & kAttrUpdatable) c.columnFlags |= kColAllowUpdate;
            break;
        default:
            break;
        }
    }
}

// Applies field `field` (1-based); `given` is false for an empty field.
int16_t ApplyField(CColumn& c, int field, const std::string& raw, bool given) {
    // Header and default value are stored from the raw token, so their blanks survive; the other
    // fields use this trimmed copy.
    std::string v = Trimmed(raw.c_str());
    switch (field) {
    case 1:
        if (given) TextBufSet(&c.header, raw.c_str());
        break;
    case 2:
        if (given) TextBufSet(&c.defaultValue, raw.c_str());
        break;
    case 3:
        if (given) {
            long width = std::strtol(v.c_str(), nullptr, 10);
            // A width of 255 is kept, while 256, -1 or text without digits gives 0.
            c.displayWidth = (width < 0 || width > kMaxDisplayWidth) ? 0 : static_cast<int16_t>(width);
        }
        break;
    case 4:
        // Runs for an empty fourth field too: "a,,,," clears the bit, but "a" ends before this
        // field and leaves it set.
        c.attributes &= ~kAttrApply;
        if (given) ApplyFlagLetters(c, v);
        break;
    case 5:
        if (given) {
            TextBufSet(&c.tableName, v.c_str());
            // The alias follows the table name here; field 6 comes later and may replace it.
            TextBufSet(&c.tableAlias, v.c_str());
        }
        break;
    case 6:
        if (!v.empty()) TextBufSet(&c.tableAlias, v.c_str());
        break;
    case 7:
        // An empty field falls back to the column's own name, but only when the text reaches this
        // position.
        TextBufSet(&c.baseColumnName, v.empty() ? c.name : v.c_str());
        break;
    case 8:
        if (!v.empty()) TextBufSet(&c.inputMask, v.c_str());
        break;
    case 9:
        if (!v.empty()) {
            TextBufSet(&c.validationText, v.c_str());
            // The text is stored before it is parsed, so a failed parse leaves it in place without
            // the state bit. With no parser installed the bit is set directly.
            if (ColumnExpressions().parseValidation && ColumnExpressions().parseValidation(c, v.c_str()) != 0) {
                return kErrAttrSyntax;
            }
            c.validationState |= 0x01;
        }
        break;
    case 10:
        if (!v.empty()) c.validateWhen = static_cast<int16_t>(std::strtol(v.c_str(), nullptr, 10));
        break;
    case 11:
        if (!v.empty()) TextBufSet(&c.outExpression, v.c_str());
        break;
    case 12:
        if (!v.empty()) TextBufSet(&c.inExpression, v.c_str());
        break;
    case 13:
        if (!v.empty()) TextBufSet(&c.twoStateValues, v.c_str());
        break;
    case 14:
        if (!v.empty()) TextBufSet(&c.validationMessage, v.c_str());
        break;
    case 15:
        if (!v.empty()) c.SetValueExpr(v.c_str());
        break;
    default:
        break;
    }
    return 0;
}

}  // namespace

// Null or empty text changes nothing and returns 0. Fields applied before a syntax error stay
// applied.
int16_t CColumn::ParseAttributes(const char* text) {
    if (!text || !text[0]) return 0;
    LexScanner s;
    LexInit(owner, text, kCommaList, nullptr, nullptr, &s);
    TextBuf token;
    for (int field = 1; field <= kFieldCount; ++field) {
        int16_t code = LexNext(&s, &token);
        if (code == kLexEnd) return 0;
        if (code < 0) return kErrAttrSyntax;
        // A comma where a value is expected marks an empty field: "Name,,20" sets the header,
        // skips the default value and sets width 20.
        if (code == kComma) {
            if (int16_t rc = ApplyField(*this, field, "", false); rc < 0) return rc;
            continue;
        }
        if (int16_t rc = ApplyField(*this, field, token.c_str(), true); rc < 0) return rc;
        code = LexNext(&s, &token);
        if (code == kLexEnd) return 0;
        if (code < 0) return kErrAttrSyntax;
        // Something other than a comma after a value ends the parse as a success, and the rest
        // isn't read.
        if (code != kComma) return 0;
    }
    return 0;
}

void CColumn::SetDefaultAttributes() {
    std::string h = name;
    bool startWord = true;
    for (char& ch : h) {
        if (ch == '_' || ch == '-' || ch == ' ') {
            ch = ' ';
            // FIRST_NAME becomes "First Name". A digit doesn't end the word start, so 2ND becomes
            // "2Nd".
            startWord = true;
            continue;
        }
        bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        if (letter) {
            ch = startWord ? kv::ToUpperAscii(ch) : kv::ToLowerAscii(ch);
            startWord = false;
        }
    }
    TextBufSet(&header, h.c_str());

    auto length = static_cast<int32_t>(std::strlen(name));
    int32_t limit = (displaySize >= 1 && displaySize <= kMaxDisplayWidth) ? displaySize : kMaxDisplayWidth;
    // A name of 4 characters with display size 12 leaves 8, which falls under the step below 12
    // and adds 12: the width is 4 + 2 + 12 = 18.
    int32_t shorter = limit - length;
    int32_t allowance = 0;
    if (shorter > 0) {
        static const struct {
            int32_t below, add;
        } kSteps[] = {{4, 4}, {8, 8}, {12, 12}, {20, 14}, {30, 16}, {50, 18}, {100, 20}, {200, 24}};
        allowance = 30;
        for (const auto& step : kSteps) {
            if (shorter < step.below) {
                allowance = step.add;
                break;
            }
        }
    }
    int32_t width = length + 2 + allowance;
    // The width is cut to the precision but never below the name's length, so 18 with precision 10
    // becomes 10. Capping the precision first keeps it within the signed 16-bit width.
    int32_t cut = std::max<int32_t>(length, static_cast<int32_t>(std::min<uint32_t>(precision, 32767)));
    width = std::min(width, cut);
    displayWidth = static_cast<int16_t>(width == 0 ? kDefaultDisplayWidth : width);

    if (attributes & kAttrUpdatable) columnFlags |= kColAllowUpdate;
    if (attributes & kAttrSearchMask) columnFlags |= kColAllowQuery;
    attributes |= kAttrApply;

    // The range test relies on the ODBC codes from SQL_NUMERIC to SQL_DOUBLE being contiguous; the
    // other two lie outside it.
    bool numeric = (sqlType >= SQL_NUMERIC && sqlType <= SQL_DOUBLE) || sqlType == SQL_TINYINT || sqlType == SQL_BIGINT;
    alignment = numeric ? kAlignRight : kAlignLeft;

    switch (sqlType) {
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        TextBufSet(&inputMask, (attributes & kAttrMoney) ? ".10,2,[,],$" : ".10,2");
        break;
    case SQL_INTEGER:
        TextBufSet(&inputMask, ".10,0");
        break;
    case SQL_SMALLINT:
        TextBufSet(&inputMask, ".5,0");
        break;
    case SQL_DATE:
        TextBufSet(&inputMask, displayDateFormat);
        break;
    case SQL_TIME:
        TextBufSet(&inputMask, "%H:%M %p");
        break;
    case SQL_TIMESTAMP: {
        // Uses displayDateFormat as it stands now, so the connection's formats must be loaded
        // before.
        std::string mask = std::string(displayDateFormat) + " %H:%M:%S";
        TextBufSet(&inputMask, mask.c_str());
        break;
    }
    default:
        TextBufSet(&inputMask, "");
        break;
    }
    TextBufSet(&tableName, "");
    TextBufSet(&tableAlias, "");
}
