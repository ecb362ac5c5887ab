// Value and text conversion of every property data type.
#include "value_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

#include "data_block.h"
#include "data_types.h"
#include "dictionary.h"
#include "kv/ascii.h"
#include "kvcommon/quoting.h"
#include "kvlib/memory.h"
#include "kvprs/errors.h"
#include "value_formats.h"

namespace {

// Caps how far wrapped lines are indented: at two blanks a level, a continuation line starts at
// column 10 at most, so deep nesting can't eat up the line.
constexpr int32_t kMaxIndentLevel = 5;
// Counts significant digits, not decimals; DoubleText derives the number of decimals from it.
constexpr int32_t kDoubleDigits = 7;
constexpr char kQuote = '\'';
constexpr const char kLineBreak[] = "\r\n";
constexpr int32_t kMaxValueSize = kPrsMaxDataLength;

// These four characters are also what the writer puts between wrapped pieces, so trimming and
// skipping blanks in the reader undoes the line breaks.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// ---------------------------------------------------------------- the writer

struct Writer {
    // The text being built belongs to the caller of the writer; the writer appends to it and
    // doesn't take anything back, so a failed conversion leaves the part written so far.
    std::string* out;
    // Points at the caller's column, or is null; with null the count is kept in localColumn and is
    // lost with the writer. Sharing it lets several values continue on one line.
    int16_t* column;
    int32_t width;
    uint16_t flags;
    int16_t localColumn = 0;

    int16_t& Column() { return column ? *column : localColumn; }
    // Wrapping and MultiLine exclude each other: with neither the wrap nor the raw flag, lists are
    // laid out one member to a line; with wrap, lines break by width; with raw alone, no breaks
    // are added.
    bool Wrapping() const { return flags & kPrsTextWrap; }
    bool MultiLine() const { return !(flags & (kPrsTextWrap | kPrsTextRaw)); }

    // A piece of text, after a line break when it would reach the width.
    void Piece(const std::string& text, int16_t indent) {
        if (Wrapping()) {
            int32_t blanks = 2 * std::min<int32_t>(indent, kMaxIndentLevel);
            // Breaks before the text when it would come within two columns of the width: at width
            // 80 and column 70, 8 characters give 78 >= 78 and move to a new line. The first test
            // stops a break when the line holds nothing but its indent, since a piece too long for
            // a line would gain nothing from another one.
            if (Column() > blanks && Column() + static_cast<int32_t>(text.size()) >= width - 2) {
                *out += kLineBreak;
                out->append(static_cast<size_t>(blanks), ' ');
                Column() = static_cast<int16_t>(blanks);
            }
        }
        *out += text;
        Column() = static_cast<int16_t>(Column() + text.size());
    }
    // Appends without a width check, for text that holds its own line breaks or was already cut to
    // fit. The column becomes the number of characters after the last line feed: "\r\n" and two
    // blanks give 2.
    void Raw(const std::string& text) {
        *out += text;
        size_t nl = text.rfind('\n');
        Column() = static_cast<int16_t>(nl == std::string::npos ? Column() + text.size() : text.size() - nl - 1);
    }
};

const char kHex[] = "0123456789ABCDEF";

// Writes the number's digits from the highest down, whatever the byte order of the machine: 0x1A
// with 8 digits gives "0000001A". HexBytes below follows storage order instead, so the two aren't
// interchangeable.
std::string HexOf(uint32_t value, int32_t digits) {
    std::string s;
    for (int32_t i = digits - 1; i >= 0; --i) s += kHex[(value >> (i * 4)) & 0xF];
    return s;
}

// Two digits a byte in the order the bytes lie in memory, which PrsHexToBytes reads back the same
// way.
std::string HexBytes(const uint8_t* p, int32_t n) {
    std::string s;
    for (int32_t i = 0; i < n; ++i) {
        s += kHex[p[i] >> 4];
        s += kHex[p[i] & 0xF];
    }
    return s;
}

// Hex digits, broken after an even number of digits when they pass the line.
void WriteHexRun(Writer& w, const std::string& digits, int16_t indent) {
    if (!w.Wrapping()) {
        w.Piece(digits, indent);
        return;
    }
    size_t at = 0;
    while (at < digits.size()) {
        // Cuts the run so that a byte's two digits stay on one line: at width 80 and column 71
        // there is room for 7, so 6 are taken. With room for two or fewer, 2 are still taken, so
        // the loop always moves on.
        int32_t room = w.width - 2 - w.Column();
        size_t take = room > 2 ? static_cast<size_t>(room - room % 2) : 2;
        std::string part = digits.substr(at, take);
        at += part.size();
        w.Raw(part);
        if (at < digits.size()) {
            int32_t blanks = 2 * std::min<int32_t>(indent, kMaxIndentLevel);
            w.Raw(kLineBreak + std::string(static_cast<size_t>(blanks), ' '));
        }
    }
}

// Drops zero bytes at the end to shorten the hex text. The size written in front of the digits
// keeps the full length, and the reader fills the rest with zeros.
int32_t TrimmedLength(const uint8_t* p, int32_t n) {
    while (n > 0 && p[n - 1] == 0) --n;
    return n;
}

// Cuts a comma-separated list without trimming and keeps empty items, so an item's position
// counts. An empty text gives one empty item, a null pointer gives none; callers test for both.
std::vector<std::string> EnumItems(const char* text) {
    std::vector<std::string> items;
    if (!text) return items;
    std::string s(text);
    size_t start = 0;
    for (;;) {
        size_t comma = s.find(',', start);
        items.push_back(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

// The four readers copy the bytes instead of casting the pointer, because a member inside a
// structure may lie at an address not aligned for its type.
int16_t ReadI16(const void* v) {
    int16_t x;
    std::memcpy(&x, v, sizeof x);
    return x;
}
uint16_t ReadU16(const void* v) {
    uint16_t x;
    std::memcpy(&x, v, sizeof x);
    return x;
}
int32_t ReadI32(const void* v) {
    int32_t x;
    std::memcpy(&x, v, sizeof x);
    return x;
}
uint32_t ReadU32(const void* v) {
    uint32_t x;
    std::memcpy(&x, v, sizeof x);
    return x;
}

// Gives up to seven significant digits with trailing zeros removed. Values from 1e7 up or below
// 0.1 use the exponent form, so 10000000 becomes "1e+07"; text longer than seven digits is rounded
// and won't read back to the same value.
std::string DoubleText(double v) {
    if (v == 0) return "0";
    char buf[64];
    double a = std::fabs(v);
    if (a >= 1e7 || a < 0.1) {
        std::snprintf(buf, sizeof buf, "%.*e", kDoubleDigits - 1, v);
        std::string s(buf);
        size_t e = s.find('e');
        // The zeros to drop stand before the exponent, so the two parts are separated, trimmed and
        // joined again.
        std::string mantissa = s.substr(0, e), exponent = s.substr(e);
        if (mantissa.find('.') != std::string::npos) {
            while (mantissa.back() == '0') mantissa.pop_back();
            if (mantissa.back() == '.') mantissa.pop_back();
        }
        return mantissa + exponent;
    }
    // Digits before the point: 1234.5 gives 4, leaving 3 decimals, so "1234.500" and then
    // "1234.5". For 0.5 the result is 0, which leaves all seven decimals.
    int32_t before = static_cast<int32_t>(std::floor(std::log10(a))) + 1;
    std::snprintf(buf, sizeof buf, "%.*f", std::max(0, kDoubleDigits - before), v);
    std::string s(buf);
    // Without this test a whole number such as 1234560, printed with no decimals, would lose its
    // own final zero.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

int16_t WriteValue(Writer& w, const PrsPropertyDef* def, const void* value, int16_t indent, int32_t depth);

// Writes a braced list for a BitMask with fields or for a structure. It first collects the
// members' values, then writes them through WriteValue, which comes back here for nested
// structures. Collecting first gives both kinds one layout loop and lets it know which member is
// the last.
int16_t WriteMembers(Writer& w, const PrsPropertyDef* def, const void* value, int16_t indent, int32_t depth) {
    bool bitMask = PrsDefBitFields(def) != nullptr;
    struct Member {
        const PrsPropertyDef* def;
        std::vector<uint8_t> bytes;
    };
    std::vector<Member> members;
    if (bitMask) {
        uint32_t word = ReadU32(value);
        for (const PrsBitFieldDef* const* f = PrsDefBitFields(def); *f; ++f) {
            // Shifts the field down and masks it: for word 0x57, position 4 and width 3, 0x57 >> 4
            // is 5 and 5 & 7 is 5. Width 32 has its own mask because shifting a 32-bit one by 32
            // is undefined in C++.
            uint32_t field = (word >> (*f)->position) & ((*f)->width >= 32 ? 0xFFFFFFFFu : ((1u << (*f)->width) - 1));
            std::vector<uint8_t> bytes(4);
            std::memcpy(bytes.data(), &field, 4);
            members.push_back({(*f)->definition, bytes});
        }
    } else {
        auto* base = static_cast<const uint8_t*>(value);
        for (const PrsPropertyDef* const* s = PrsDefSubProperties(def); *s; ++s) {
            // ReadMembers leaves out the same members. Both filters must agree, or a list without
            // names would put values into the wrong members.
            if ((*s)->flags & kPrsPropRunTimeOnly) continue;
            const uint8_t* at = base + (*s)->offset;
            // The size is asked for with the value at hand, since the size of some types depends
            // on their content. A result of zero or less leaves the copy empty, and zeroed scratch
            // bytes stand in for it below.
            int32_t size = PrsDataTypeSize(at, (*s)->type);
            members.push_back({*s, std::vector<uint8_t>(at, at + std::max(size, 0))});
        }
    }
    bool multi = w.MultiLine();
    w.Piece("{", indent);
    if (multi) w.Raw(kLineBreak);
    for (size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        // In the multi-line layout a member line starts with 2 x indent + 1 blanks and one tab
        // more than the depth: indent 1 at depth 0 gives three blanks and one tab.
        if (multi)
            w.Raw(std::string(static_cast<size_t>(2 * indent + 1), ' ') +
                  std::string(static_cast<size_t>(depth + 1), '\t'));
        if (w.flags & kPrsTextMemberNames) w.Piece(std::string(m.def->name) + "=", indent);
        if (w.flags & kPrsTextTypeNames) w.Piece(std::string("(") + PrsDataTypeName(m.def->type) + ")", indent);
        uint8_t scratch[kPrsInlineLimit * 2] = {};
        const void* v = m.bytes.empty() ? scratch : m.bytes.data();
        // A default left out by WriteValue returns 0 with nothing written, but the name and comma
        // around it stay. Three numbers with a default in the middle become "{1,,3}", so the
        // positions hold for the reader. An error stops the list and leaves the text unfinished.
        if (int16_t rc = WriteValue(w, m.def, v, indent, depth + 1); rc < 0) return rc;
        if (i + 1 < members.size()) {
            w.Piece(",", indent);
            if (multi) w.Raw(kLineBreak);
        }
    }
    if (multi) {
        w.Raw(kLineBreak);
        w.Raw(std::string(static_cast<size_t>(2 * indent + (bitMask ? 1 : 0)), ' ') +
              std::string(static_cast<size_t>(depth), '\t'));
    }
    w.Piece("}", indent);
    return 0;
}

int16_t WriteString(Writer& w, const char* text, int16_t indent) {
    // Raw text is for display: it gets no quotes or escapes, so characters such as a quote or a
    // line break appear as they are.
    if (w.flags & kPrsTextRaw) {
        w.Piece(text, indent);
        return 0;
    }
    std::string s(text);
    // Pieces follow one another only across a line break: without wrapping
    // the text stays one piece, so that no two pieces meet as a doubled quote.
    if (!w.Wrapping()) {
        TextBuf q;
        TextBufSet(&q, s.c_str());
        TextBufQuote(&q, kQuote);
        // Covers the case where the buffer holds no text after quoting; an empty value must still
        // appear as a pair of quotes.
        if (!q.text) TextBufSet(&q, "''");
        w.Piece(q.c_str(), indent);
        TextBufFree(&q);
        return 0;
    }
    // Cuts the text into quoted pieces, one to a line, which ReadQuotedPieces joins again. The
    // loop runs once even for an empty text, so that it still writes its pair of quotes.
    size_t at = 0;
    do {
        // Columns left for a piece, quotes included: at width 80 and column 60 there are 19,
        // enough for 17 plain characters. Below 8 the text moves to a new line first, unless it is
        // already at the indent.
        int32_t room = w.width - w.Column() - 1;
        if (room < 8) {
            int32_t blanks = 2 * std::min<int32_t>(indent, kMaxIndentLevel);
            if (w.Column() > blanks) {
                w.Raw(kLineBreak + std::string(static_cast<size_t>(blanks), ' '));
                room = w.width - w.Column() - 1;
            }
            if (room < 8) room = 8;
        }
        // Quoting makes a piece longer than its characters; count them as written.
        std::string piece;
        // Starts at 2 for the opening and closing quotes.
        int32_t written = 2;
        while (at < s.size()) {
            char c = s[at];
            int32_t cost = (c == '\\' || c == '\r' || c == '\n' || c == kQuote) ? 2 : 1;
            // An empty piece accepts a character even if it doesn't fit; otherwise the outer loop
            // could go on without end.
            if (written + cost > room && !piece.empty()) break;
            piece += c;
            written += cost;
            ++at;
        }
        TextBuf q;
        TextBufSet(&q, piece.c_str());
        TextBufQuote(&q, kQuote);
        if (!q.text) TextBufSet(&q, "''");
        w.Raw(q.c_str());
        TextBufFree(&q);
        if (at < s.size()) {
            int32_t blanks = 2 * std::min<int32_t>(indent, kMaxIndentLevel);
            w.Raw(kLineBreak + std::string(static_cast<size_t>(blanks), ' '));
        }
    } while (at < s.size());
    return 0;
}

// Decides whether a value can be left out because the reader would fill in the default for it.
// Types not listed are written in full even when they equal their default. Strings are compared
// without regard to case, and a missing default counts as the empty text.
bool OmitAsDefault(const Writer& w, const PrsPropertyDef* def, const void* value) {
    if (!(w.flags & kPrsTextOmitDefault)) return false;
    switch (def->type) {
    case kPrsTypeShort:
    case kPrsTypeUShort:
    case kPrsTypeLong:
    case kPrsTypeULong:
    case kPrsTypeBoolean:
    case kPrsTypeEnum:
    case kPrsTypeDouble:
        return PrsIsDefaultValue(value, def);
    case kPrsTypeString:
    case kPrsTypeName: {
        const char* d = static_cast<const char*>(PrsDefaultValue(def));
        return kv::EqualNoCase(static_cast<const char*>(value), d ? d : "");
    }
    default:
        return false;
    }
}

// Writes one value in the form its type calls for and that ReadInto or PrsTextToValue expects. The
// two sides must change together: a new form here needs its counterpart in the reader. The value's
// bytes are not changed; depth matters only to nested lists.
int16_t WriteValue(Writer& w, const PrsPropertyDef* def, const void* value, int16_t indent, int32_t depth) {
    if (OmitAsDefault(w, def, value)) return 0;
    char buf[64];
    switch (def->type) {
    case kPrsTypeShort:
        std::snprintf(buf, sizeof buf, "%d", ReadI16(value));
        w.Piece(buf, indent);
        return 0;
    case kPrsTypeUShort:
        // The hex form shows the two bytes in storage order, so on a little-endian machine 0x1234
        // appears as "0X3412". ReadInto has a special case that reverses exactly this form.
        if (def->flags & kPrsPropHexText) {
            auto* p = static_cast<const uint8_t*>(value);
            w.Piece("0X" + HexBytes(p, 2), indent);
        } else {
            std::snprintf(buf, sizeof buf, "%u", ReadU16(value));
            w.Piece(buf, indent);
        }
        return 0;
    case kPrsTypeBoolean: {
        int16_t v = ReadI16(value);
        if (!PrsDefHasEnumText(def)) {
            w.Piece(v ? "True" : "False", indent);
            return 0;
        }
        std::vector<std::string> items = EnumItems(static_cast<const char*>(def->list));
        // With its own texts, a Boolean shows the first item for 0 and the second for any other
        // number. ReadInto compares just the first letters, so the two items of a list have to
        // begin differently to be told apart.
        if (items.empty() || items[0].empty()) return kPrsErrTextBoolFirst;
        if (v == 0) {
            w.Piece(items[0], indent);
            return 0;
        }
        if (items.size() < 2 || items[1].empty()) return kPrsErrTextBoolSecond;
        w.Piece(items[1], indent);
        return 0;
    }
    case kPrsTypeEnum: {
        int16_t v = ReadI16(value);
        if (!PrsDefHasEnumText(def)) {
            // Without a list the number is written with a dash, as in "3-", the same shape as a
            // list item with an empty name, which PrsParseEnumItem reads back as 3.
            std::snprintf(buf, sizeof buf, "%d-", v);
            w.Piece(buf, indent);
            return 0;
        }
        for (const std::string& item : EnumItems(static_cast<const char*>(def->list))) {
            int32_t number;
            std::string name;
            if (PrsParseEnumItem(item.c_str(), &number, &name) == 0 && number == v) {
                // Writes the whole list item, such as "2-Red", and not just its name, so the
                // reader can go by the number.
                w.Piece(item, indent);
                return 0;
            }
        }
        return kPrsErrTextEnumValue;
    }
    case kPrsTypeLong:
        std::snprintf(buf, sizeof buf, "%d", ReadI32(value));
        w.Piece(buf, indent);
        return 0;
    case kPrsTypeULong:
        // Unlike the UShort form, this shows the number with its highest digit first, so the
        // reader can take it as an ordinary hex number.
        if (def->flags & kPrsPropHexText)
            w.Piece("0X" + HexOf(ReadU32(value), 8), indent);
        else {
            std::snprintf(buf, sizeof buf, "%u", ReadU32(value));
            w.Piece(buf, indent);
        }
        return 0;
    case kPrsTypeTimeStamp: {
        std::time_t t = static_cast<std::time_t>(ReadU32(value));
        std::tm local{};
        // The time is shown in the local zone of the machine, and ReadTimeStamp converts from the
        // local zone too; text moved between zones therefore stands for another moment. Hours,
        // minutes and seconds have no leading zeros, as in "9:5:0".
        if (!localtime_r(&t, &local)) return kPrsErrTextTime;
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %d:%d:%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour, local.tm_min, local.tm_sec);
        w.Piece(buf, indent);
        return 0;
    }
    case kPrsTypeBitMask:
        if (PrsPropHasValueList(def)) return WriteMembers(w, def, value, indent, depth);
        w.Piece("0X" + HexOf(ReadU32(value), 8), indent);
        return 0;
    case kPrsTypeDouble: {
        double d;
        std::memcpy(&d, value, sizeof d);
        w.Piece(DoubleText(d), indent);
        return 0;
    }
    case kPrsTypeCurrency:
        return 0;
    case kPrsTypeString:
        return WriteString(w, static_cast<const char*>(value), indent);
    case kPrsTypeName:
        // A Name goes out without quotes or escapes, and ReadInto likewise takes it as plain
        // trimmed text.
        w.Piece(static_cast<const char*>(value), indent);
        return 0;
    case kPrsTypeBlob: {
        auto* p = static_cast<const uint8_t*>(value);
        // A Blob begins with its total length, which includes the four length bytes. A length of 8
        // with data 01 02 00 00 becomes "{8,0X0102}": the full length is written, the trailing
        // zeros are not.
        uint32_t length = ReadU32(value);
        int32_t n = TrimmedLength(p + 4, static_cast<int32_t>(length) - 4);
        w.Piece("{" + std::to_string(length) + ",0X", indent);
        WriteHexRun(w, HexBytes(p + 4, n), indent);
        w.Piece("}", indent);
        return 0;
    }
    default:
        break;
    }
    if (PrsTypeGroup(def->type) == 5) {
        if (PrsPropHasValueList(def)) return WriteMembers(w, def, value, indent, depth);
        // For group 5 the size is part of the type number itself, so a structure without described
        // members can still be written as plain bytes.
        int32_t size = def->type % kPrsTypeGroupDivisor;
        auto* p = static_cast<const uint8_t*>(value);
        w.Piece("{" + std::to_string(size) + ",0X", indent);
        WriteHexRun(w, HexBytes(p, TrimmedLength(p, size)), indent);
        w.Piece("}", indent);
        return 0;
    }
    return PrsTypeGroup(def->type) == 6 ? kPrsErrTextGroup6 : kPrsErrTextType;
}

// ---------------------------------------------------------------- the reader

// The top-level items of a list, split at commas outside quotes and groups.
std::vector<std::string> SplitItems(const std::string& text) {
    // Works in one pass with a nesting depth and an in-quotes flag: "1,{2,3},'a,b'" gives three
    // items. Quotes and braces stay in the items because the nested readers need them. An empty
    // text gives one empty item, not none.
    std::vector<std::string> items;
    std::string current;
    int32_t depth = 0;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            current += c;
            // The character after a backslash is copied along with it, so an escaped quote can't
            // end the quoted part. Decoding the pair is left to ReadQuotedPieces.
            if (c == '\\' && i + 1 < text.size()) {
                current += text[++i];
            } else if (c == kQuote) {
                if (i + 1 < text.size() && text[i + 1] == kQuote)
                    current += text[++i];
                else
                    quoted = false;
            }
            continue;
        }
        if (c == kQuote) quoted = true;
        if (c == '{' || c == '(') ++depth;
        // An unmatched closing bracket doesn't take the depth below zero, where later commas would
        // no longer split.
        if ((c == '}' || c == ')') && depth > 0) --depth;
        if (c == ',' && depth == 0) {
            items.push_back(Trim(current));
            current.clear();
            continue;
        }
        current += c;
    }
    items.push_back(Trim(current));
    return items;
}

// The inside of a braced list, or the text itself.
std::string Unbrace(const std::string& text) {
    std::string t = Trim(text);
    if (t.size() >= 2 && t.front() == '{' && t.back() == '}') return Trim(t.substr(1, t.size() - 2));
    return t;
}

// "name=value" at the start of a member item.
bool SplitNamed(const std::string& item, std::string* name, std::string* value) {
    // The name ends at a blank, an equals sign, a bracket or a quote, and blanks may stand before
    // the equals sign: "Left = 5" gives "Left" and "5". A nested list or quoted text that merely
    // contains an equals sign further on isn't taken for a name. Without a match the outputs stay
    // untouched.
    size_t i = 0;
    while (i < item.size() && !IsBlank(item[i]) && item[i] != '=' && item[i] != '(' && item[i] != '{' &&
           item[i] != kQuote)
        ++i;
    size_t j = i;
    while (j < item.size() && IsBlank(item[j])) ++j;
    if (i == 0 || j >= item.size() || item[j] != '=') return false;
    *name = item.substr(0, i);
    *value = Trim(item.substr(j + 1));
    return true;
}

// Removes a leading "(TypeName)" of the member's type.
int16_t StripTypeName(const PrsPropertyDef* def, std::string* text) {
    // The type name is optional, so "5" passes unchanged and "(Short)5" loses its prefix; a name
    // of another type is an error, not a request to convert.
    if (text->empty() || (*text)[0] != '(') return 0;
    size_t close = text->find(')');
    if (close == std::string::npos) return kPrsErrReadTypeName;
    if (!kv::EqualNoCase(Trim(text->substr(1, close - 1)), PrsDataTypeName(def->type))) return kPrsErrReadTypeName;
    *text = Trim(text->substr(close + 1));
    return 0;
}

// Quoted pieces joined, each unquoted.
bool ReadQuotedPieces(const std::string& text, std::string* out) {
    // Scans in one pass: blanks and line breaks between pieces are skipped, and a doubled quote
    // inside a piece stands for one quote. Anything else between pieces, or a missing closing
    // quote, fails, and the output may then be partly filled.
    out->clear();
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        if (i >= text.size()) break;
        if (text[i] != kQuote) return false;
        ++i;
        bool closed = false;
        while (i < text.size()) {
            char c = text[i];
            if (c == '\\' && i + 1 < text.size()) {
                // After a backslash, r and n give the control characters and other characters
                // stand for themselves, so a doubled backslash gives one.
                char n = text[i + 1];
                *out += n == 'r' ? '\r' : n == 'n' ? '\n' : n;
                i += 2;
                continue;
            }
            if (c == kQuote) {
                if (i + 1 < text.size() && text[i + 1] == kQuote) {
                    *out += kQuote;
                    i += 2;
                    continue;
                }
                ++i;
                closed = true;
                break;
            }
            *out += c;
            ++i;
        }
        if (!closed) return false;
    }
    return true;
}

int16_t ReadInto(const PrsPropertyDef* def, void* value, const std::string& text, uint16_t flags);

// Reads a braced list into the fields of a BitMask word or the members of a structure, by name or
// by position. Each item goes through ReadInto, which returns here for nested lists. The target
// must hold a valid value beforehand, since members left out of a named list keep what is there.
int16_t ReadMembers(const PrsPropertyDef* def, void* value, const std::string& text, uint16_t flags) {
    std::vector<std::string> items = SplitItems(Unbrace(text));
    // Empty braces come back from SplitItems as one empty item, which must not count as a value
    // for the first member.
    if (items.size() == 1 && items[0].empty()) items.clear();
    std::string firstName, firstValue;
    // The first item decides for the whole list unless the flag already asks for names; the two
    // styles can't be mixed, and in a named list an item without a name is an error.
    bool byName = (flags & kPrsTextMemberNames) || (!items.empty() && SplitNamed(items[0], &firstName, &firstValue));
    if (const PrsBitFieldDef* const* fields = PrsDefBitFields(def)) {
        std::vector<const PrsBitFieldDef*> list;
        for (; *fields; ++fields) list.push_back(*fields);
        uint32_t word = ReadU32(value);
        for (size_t i = 0; i < items.size(); ++i) {
            const PrsBitFieldDef* field = nullptr;
            std::string memberText = items[i];
            if (byName) {
                std::string name;
                if (!SplitNamed(items[i], &name, &memberText)) return kPrsErrReadMemberName;
                for (const PrsBitFieldDef* f : list)
                    if (kv::EqualNoCase(name, f->definition->name)) field = f;
                if (!field) return kPrsErrReadMemberName;
            } else {
                // Items beyond the last field are ignored, so a longer list still reads.
                if (i >= list.size()) break;
                field = list[i];
            }
            if (int16_t rc = StripTypeName(field->definition, &memberText); rc < 0) return rc;
            uint8_t member[8] = {};
            if (int16_t rc = ReadInto(field->definition, member, memberText, flags); rc < 0) return rc;
            // Group 3 types are four bytes wide; the others are read back as two.
            uint32_t v = PrsTypeGroup(field->definition->type) == 3 ? ReadU32(member) : ReadU16(member);
            uint32_t mask = field->width >= 32 ? 0xFFFFFFFFu : ((1u << field->width) - 1);
            // Clears the field and puts in the new bits: for position 4 and width 3, the value 5
            // clears 0x70 and sets 0x50. The mask keeps a value that is too large out of the
            // neighbouring fields, so 9 is stored as 1.
            word = (word & ~(mask << field->position)) | ((v & mask) << field->position);
        }
        // A BitMask list without names has to give all fields, whereas a structure may stop early
        // and keep its remaining members. The word is stored after this test, so a failed list
        // doesn't change it.
        if (!byName && items.size() < list.size()) return kPrsErrReadTooFewItems;
        std::memcpy(value, &word, sizeof word);
        return 0;
    }
    std::vector<const PrsPropertyDef*> list;
    for (const PrsPropertyDef* const* s = PrsDefSubProperties(def); s && *s; ++s)
        if (!((*s)->flags & kPrsPropRunTimeOnly)) list.push_back(*s);
    auto* base = static_cast<uint8_t*>(value);
    for (size_t i = 0; i < items.size(); ++i) {
        const PrsPropertyDef* sub = nullptr;
        std::string memberText = items[i];
        if (byName) {
            std::string name;
            if (!SplitNamed(items[i], &name, &memberText)) return kPrsErrReadStructMember;
            for (const PrsPropertyDef* s : list)
                if (kv::EqualNoCase(name, s->name)) sub = s;
            if (!sub) return kPrsErrReadStructMember;
        } else {
            if (i >= list.size()) break;
            sub = list[i];
        }
        if (int16_t rc = StripTypeName(sub, &memberText); rc < 0) return rc;
        // Writes straight into the structure, so an error further on leaves the earlier members
        // changed. ReadInto guards against that by passing a working copy.
        if (int16_t rc = ReadInto(sub, base + sub->offset, memberText, flags); rc < 0) return rc;
    }
    return 0;
}

int16_t ReadTimeStamp(const std::string& text, uint32_t* out) {
    const char* p = text.c_str();
    int32_t fields[6];
    const char kSeparators[] = {'-', '-', ' ', ':', ':', '\0'};
    const int32_t kMaxDigits[] = {4, 2, 2, 2, 2, 2};
    for (int32_t f = 0; f < 6; ++f) {
        int32_t digits = 0, v = 0;
        // Each number has at least one digit and at most the count in the table, so "9:5:0" and
        // "09:05:00" both read. One digit too many leaves a character that doesn't match the
        // separator.
        while (*p >= '0' && *p <= '9' && digits < kMaxDigits[f]) {
            v = v * 10 + (*p - '0');
            ++p;
            ++digits;
        }
        if (digits == 0) return kPrsErrReadTimeStamp;
        fields[f] = v;
        if (f < 5) {
            if (*p != kSeparators[f]) return kPrsErrReadTimeStamp;
            ++p;
        }
    }
    if (*p) return kPrsErrReadTimeStamp;
    if (fields[0] < 1 || fields[1] < 1 || fields[1] > 12 || fields[2] < 1 || fields[2] > 31 || fields[3] > 23 ||
        fields[4] > 59 || fields[5] > 59)
        return kPrsErrReadTimeStamp;
    std::tm local{};
    local.tm_year = fields[0] - 1900;
    local.tm_mon = fields[1] - 1;
    local.tm_mday = fields[2];
    local.tm_hour = fields[3];
    local.tm_min = fields[4];
    local.tm_sec = fields[5];
    // Minus one lets mktime work out whether daylight saving time applies; a fixed value could
    // shift the result by an hour for part of the year.
    local.tm_isdst = -1;
    std::time_t t = std::mktime(&local);
    // The stored value is an unsigned 32-bit count of seconds, so moments before 1970 or too late
    // for 32 bits are refused and not cut off.
    if (t == static_cast<std::time_t>(-1) || t < 0 || t > static_cast<std::time_t>(UINT32_MAX))
        return kPrsErrReadTimeStamp;
    *out = static_cast<uint32_t>(t);
    return 0;
}

int16_t ReadBlobHex(const std::string& hexText, uint8_t* bytes, int32_t room) {
    std::string h = Trim(hexText);
    // Missing digits are allowed and leave the zeros the caller put there. With digits, the 0X
    // prefix is required, and a non-hex character, an odd digit count or more bytes than fit is an
    // error.
    if (h.empty()) return 0;
    if (h[0] != '0') return kPrsErrReadBlobZero;
    if (h.size() < 2 || (h[1] != 'X' && h[1] != 'x')) return kPrsErrReadBlobX;
    if (PrsHexToBytes(h.c_str() + 2, bytes, room) < 0) return kPrsErrReadBlobX;
    return 0;
}

// Reads the text of one value whose size is fixed by its type. The target is written after the
// text has been checked, so a negative code leaves it as it was. For a BitMask with fields and for
// structures, the old content is the starting point and must be valid.
int16_t ReadInto(const PrsPropertyDef* def, void* value, const std::string& rawText, uint16_t flags) {
    std::string text = Trim(rawText);
    int32_t n = 0;
    // Empty text stands for the default value in the types that call this, which is how values the
    // writer left out come back.
    auto defaultInto = [&]() {
        int32_t size = PrsDataTypeSize(nullptr, def->type);
        if (size > 0) std::memcpy(value, PrsDefaultValue(def), static_cast<size_t>(size));
        return int16_t{0};
    };
    switch (def->type) {
    case kPrsTypeShort: {
        if (text.empty()) return defaultInto();
        if (PrsParseNumber(text.c_str(), 0, &n, false) < 0) return kPrsErrReadShort;
        // PrsParseNumber checks for 32 bits, so the narrower range needs its own test before the
        // cast.
        if (n < std::numeric_limits<int16_t>::min() || n > std::numeric_limits<int16_t>::max()) return -1;
        auto v = static_cast<int16_t>(n);
        std::memcpy(value, &v, sizeof v);
        return 0;
    }
    case kPrsTypeUShort: {
        if (text.empty()) return defaultInto();
        // The hex form of the writer gives the two bytes in storage order.
        if ((def->flags & kPrsPropHexText) && text.size() == 6 && text[0] == '0' && Upper(text[1]) == 'X') {
            uint8_t bytes[2];
            if (PrsHexToBytes(text.c_str() + 2, bytes, 2) == 2) {
                std::memcpy(value, bytes, sizeof bytes);
                return 0;
            }
        }
        if (PrsParseNumber(text.c_str(), 0, &n, true) < 0) return kPrsErrReadUShort;
        // The number comes back as 32 bits in a signed variable, so 4294967295 arrives as -1; the
        // cast makes the comparison see its true size.
        if (static_cast<uint32_t>(n) > std::numeric_limits<uint16_t>::max()) return kPrsErrReadUShortRange;
        auto v = static_cast<uint16_t>(n);
        std::memcpy(value, &v, sizeof v);
        return 0;
    }
    case kPrsTypeBoolean: {
        if (text.empty()) return defaultInto();
        int16_t v;
        if (!PrsDefHasEnumText(def)) {
            // The first character alone decides, so the rest of the word is not checked.
            char c = text[0];
            if (c == 'T' || c == 't' || c == '1' || c == 'Y')
                v = kPrsBooleanTrue;
            else if (c == 'F' || c == 'f' || c == '0' || c == 'N')
                v = 0;
            else
                return kPrsErrReadBoolean;
        } else {
            std::vector<std::string> items = EnumItems(static_cast<const char*>(def->list));
            if (items.empty() || (items.size() == 1 && items[0].empty())) return kPrsErrReadBoolNoItems;
            if (items.size() < 2) return kPrsErrReadBoolOneItem;
            // The first item is tried first, so it wins if both begin with the same letter.
            if (!items[0].empty() && Upper(text[0]) == Upper(Trim(items[0])[0]))
                v = 0;
            else if (!items[1].empty() && Upper(text[0]) == Upper(Trim(items[1])[0]))
                v = kPrsBooleanTrue;
            else
                return kPrsErrReadBoolItem;
        }
        std::memcpy(value, &v, sizeof v);
        return 0;
    }
    case kPrsTypeEnum: {
        if (text.empty()) return defaultInto();
        int32_t number = -1;
        std::string name;
        // The result isn't tested: the text isn't empty here, so the call gives either a number or
        // -1 with the whole text as a name, and the sign of the number tells which.
        PrsParseEnumItem(text.c_str(), &number, &name);
        if (!PrsDefHasEnumText(def)) {
            if (number < 0 && PrsParseNumber(text.c_str(), 0, &number, false) < 0) return kPrsErrReadEnumName;
            auto v = static_cast<int16_t>(number);
            std::memcpy(value, &v, sizeof v);
            return 0;
        }
        int16_t v = -1;
        for (const std::string& item : EnumItems(static_cast<const char*>(def->list))) {
            int32_t itemNumber;
            std::string itemName;
            if (PrsParseEnumItem(item.c_str(), &itemNumber, &itemName) < 0) continue;
            // A leading number outranks the name, so "2-Old" still finds the item "2-New" after a
            // renaming. Text without a number is compared by name, without regard to case.
            if (number >= 0 ? itemNumber == number : kv::EqualNoCase(Trim(itemName), Trim(name)))
                v = static_cast<int16_t>(itemNumber);
        }
        if (v < 0) {
            // A number that names no item reads as 0; a name that names none fails.
            if (number < 0) return kPrsErrReadEnumNoItem;
            v = 0;
        }
        std::memcpy(value, &v, sizeof v);
        return 0;
    }
    case kPrsTypeLong:
    case kPrsTypeULong: {
        if (text.empty()) return defaultInto();
        bool isUnsigned = def->type == kPrsTypeULong;
        if (PrsParseNumber(text.c_str(), 0, &n, isUnsigned) < 0) return isUnsigned ? kPrsErrReadULong : kPrsErrReadLong;
        // Copying the four bytes works for both types, since PrsParseNumber returns an unsigned
        // number as the same bits.
        std::memcpy(value, &n, sizeof n);
        return 0;
    }
    case kPrsTypeTimeStamp: {
        if (text.empty()) return defaultInto();
        uint32_t t;
        if (int16_t rc = ReadTimeStamp(text, &t); rc < 0) return rc;
        std::memcpy(value, &t, sizeof t);
        return 0;
    }
    case kPrsTypeBitMask: {
        if (PrsPropHasValueList(def)) {
            // Starts from the present word, so fields a named list doesn't mention keep their
            // bits.
            uint32_t word = ReadU32(value);
            if (int16_t rc = ReadMembers(def, &word, text, flags); rc < 0) return rc;
            std::memcpy(value, &word, sizeof word);
            return 0;
        }
        if (text.empty()) return defaultInto();
        if (PrsParseNumber(text.c_str(), 0, &n, true) < 0) return kPrsErrReadBitMaskNumber;
        std::memcpy(value, &n, sizeof n);
        return 0;
    }
    case kPrsTypeDouble: {
        if (text.empty()) return defaultInto();
        // strtod reports overflow through errno but doesn't clear it on success, so an old error
        // would otherwise be taken for this one.
        errno = 0;
        char* end = nullptr;
        double d = std::strtod(text.c_str(), &end);
        if (end == text.c_str()) return kPrsErrReadDoubleTrailing;
        if (errno == ERANGE || std::fabs(d) >= std::numeric_limits<double>::max()) return kPrsErrReadDoubleRange;
        if (*end) return kPrsErrReadDoubleTrailing;
        std::memcpy(value, &d, sizeof d);
        return 0;
    }
    case kPrsTypeCurrency:
        return 0;
    case kPrsTypeName: {
        // The text must be shorter than the field to leave room for the closing zero. Clearing the
        // whole field first removes remains of a longer name.
        if (text.size() >= static_cast<size_t>(kPrsNameSize)) return kPrsErrReadNameLength;
        std::memset(value, 0, kPrsNameSize);
        std::memcpy(value, text.data(), text.size());
        return 0;
    }
    default:
        break;
    }
    if (PrsTypeGroup(def->type) == 5) {
        int32_t size = def->type % kPrsTypeGroupDivisor;
        // A structure is read into a copy and stored when all of it has been read, so an error in
        // a late member doesn't leave a half-changed value behind.
        std::vector<uint8_t> work(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
        if (PrsPropHasValueList(def)) {
            if (int16_t rc = ReadMembers(def, work.data(), text, flags); rc < 0) return rc;
        } else {
            std::string inner = Unbrace(text);
            // The size before the comma isn't used, because the type fixes it. For a four-byte
            // type "{4,0X0102}" gives 01 02 00 00; text without a comma gives zeros throughout.
            size_t comma = inner.find(',');
            std::string hex = Trim(comma == std::string::npos ? std::string() : inner.substr(comma + 1));
            if (hex.size() >= 2 && hex[0] == '0' && (hex[1] == 'X' || hex[1] == 'x')) hex = hex.substr(2);
            std::fill(work.begin(), work.end(), 0);
            if (PrsHexToBytes(hex.c_str(), work.data(), size) < 0) return kPrsErrReadBlobX;
        }
        std::memcpy(value, work.data(), work.size());
        return 0;
    }
    return PrsTypeGroup(def->type) == 6 ? kPrsErrTextGroup6 : kPrsErrTextType;
}

// Reads a Blob's "{size,0Xhex}" into a new block.
int16_t ReadBlob(const std::string& text, std::vector<uint8_t>* out) {
    std::vector<std::string> items = SplitItems(Unbrace(text));
    if (items.empty() || items[0].empty()) return kPrsErrReadBlobNoSize;
    int32_t size = 0;
    if (PrsParseNumber(items[0].c_str(), 0, &size, true) < 0) return kPrsErrReadBlobNoSize;
    // The size includes the four length bytes, so 4 is the smallest. A number above 2147483647
    // arrives here as negative and is caught by the same test.
    if (size < 4 || size > kMaxValueSize) return kPrsErrReadBlobSize;
    bool more = items.size() > 1 && !items[1].empty();
    if (more && size <= 4) return kPrsErrReadBlobEmpty;
    // Zero-filling restores the trailing zeros that the writer left out: "{8,0X0102}" becomes the
    // length 8 followed by 01 02 00 00.
    out->assign(static_cast<size_t>(size), 0);
    uint32_t length = static_cast<uint32_t>(size);
    std::memcpy(out->data(), &length, sizeof length);
    if (more) return ReadBlobHex(items[1], out->data() + 4, size - 4);
    return 0;
}

}  // namespace

int16_t PrsValueToText(const PrsPropertyDef* def, const void* value, TextBuf* out, int16_t* column, int16_t indent,
                       uint16_t flags) {
    if (!def || !out) return kPrsErrTextType;
    std::string text;
    // The line width shares the flags word with the option bits; a width that is too small, or
    // none, is raised to the minimum so the wrapping sums keep some room.
    int32_t width = flags & kPrsTextWidthMask;
    if (width < kPrsTextMinWidth) width = kPrsTextMinWidth;
    Writer w{&text, column, width, flags};
    // A null value stands for the property's default; if there is no default either, the result is
    // an empty text and 0.
    if (!value) value = PrsDefaultValue(def);
    int16_t rc = value ? WriteValue(w, def, value, indent, 0) : 0;
    // The text is handed over on failure as well and then holds what was written before the error,
    // so callers have to check the code before using it.
    TextBufSet(out, text.c_str());
    return rc;
}

int16_t PrsTextToValueInto(const PrsPropertyDef* def, void* value, const char* text, uint16_t flags) {
    if (!def || !value) return kPrsErrReadNoTarget;
    std::string t = text ? text : "";
    // String and Blob vary in size, and this call isn't told how large the target is; they go
    // through PrsTextToValue, which allocates a fitting block.
    if (def->type == kPrsTypeString || def->type == kPrsTypeBlob) return kPrsErrTextType;
    if (int16_t rc = PrsStripPropertyPrefix(def, &t); rc < 0) return rc;
    return ReadInto(def, value, t, flags);
}

// Builds the value in a local buffer and then allocates a block for it, which the caller has to
// free. On an error *var stays as it was; on success it is overwritten without freeing what it
// pointed to.
int16_t PrsTextToValue(const PrsPropertyDef* def, void** var, const char* text, uint16_t flags) {
    if (!var) return kPrsErrReadNoTarget;
    if (!def) return kPrsErrTextType;
    std::string t = text ? text : "";
    if (int16_t rc = PrsStripPropertyPrefix(def, &t); rc < 0) return rc;
    std::vector<uint8_t> bytes;
    uint16_t group = PrsTypeGroup(def->type);
    if (group >= 2 && group <= 5) {
        int32_t size = PrsDataTypeSize(nullptr, def->type);
        if (size <= 0) return kPrsErrTextType;
        // ReadInto uses the existing content of BitMasks and structures, so the buffer has to be
        // defined; members that a list leaves out are therefore zero here, not their defaults.
        bytes.assign(static_cast<size_t>(size), 0);
        if (int16_t rc = ReadInto(def, bytes.data(), t, flags); rc < 0) return rc;
    } else if (def->type == kPrsTypeString || def->type == kPrsTypeName) {
        // An empty text is the empty value, not the default: a text the user
        // emptied (a folder without a connection) must stay empty when the
        // set is saved and read again.
        std::string s;
        if (t.empty()) {
        } else if (def->type == kPrsTypeString && t[0] == kQuote) {
            if (!ReadQuotedPieces(t, &s)) return kPrsErrReadToken;
        } else {
            s = t;
        }
        if (def->type == kPrsTypeName && s.size() > static_cast<size_t>(kPrsNameSize)) return kPrsErrReadNameLength;
        if (s.size() >= static_cast<size_t>(kMaxValueSize)) return kPrsErrReadToken;
        bytes.assign(s.begin(), s.end());
        bytes.push_back(0);
    } else if (def->type == kPrsTypeBlob) {
        if (t.empty()) {
            const void* d = PrsDefaultValue(def);
            // A Blob's size lies in its own first bytes, so the default itself has to be passed to
            // learn how much to copy.
            int32_t size = PrsDataTypeSize(d, def->type);
            bytes.assign(static_cast<const uint8_t*>(d), static_cast<const uint8_t*>(d) + size);
        } else if (int16_t rc = ReadBlob(t, &bytes); rc < 0) {
            return rc;
        }
    } else {
        return group == 6 ? kPrsErrTextGroup6 : kPrsErrTextType;
    }
    void* block = nullptr;
    if (KVALLOCMEMORY(&block, bytes.data(), static_cast<uint16_t>(bytes.size()), kPrsTextValueTag) < 0) return -1;
    *var = block;
    return 0;
}

// Reads a whole decimal or hex number; a length of 0 or less means up to the closing zero. The
// result is 32 bits, so with isUnsigned "4000000000" gives -294967296 and the caller casts it
// back. Leading spaces are skipped, other extra characters are errors, and *out is left alone on
// failure.
int16_t PrsParseNumber(const char* text, int32_t length, int32_t* out, bool isUnsigned) {
    if (!text) return -1;
    std::string s = length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string(text);
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        if (negative && isUnsigned) return -1;
        ++i;
    }
    bool hex = false;
    if (i + 1 < s.size() && ((s[i] == '0' && (s[i + 1] == 'X' || s[i + 1] == 'x')) ||
                             (s[i] == '&' && (s[i + 1] == 'H' || s[i + 1] == 'h')))) {
        hex = true;
        i += 2;
    }
    if (i >= s.size()) return -1;
    uint64_t v = 0;
    int32_t digits = 0;
    // Leading zeros are skipped so they don't count towards the limit of eight digits; the last
    // one is kept, so that "0x0" still has a digit.
    if (hex) {
        while (i < s.size() && s[i] == '0' && i + 1 < s.size()) ++i;
        for (; i < s.size(); ++i) {
            char c = s[i];
            int32_t d = (c >= '0' && c <= '9')                 ? c - '0'
                        : (Upper(c) >= 'A' && Upper(c) <= 'F') ? Upper(c) - 'A' + 10
                                                               : -1;
            if (d < 0) break;
            v = v * 16 + static_cast<uint32_t>(d);
            if (++digits > 8) return -1;
        }
        // One type suffix may follow, so "&HFF&" and "0xFFL" both give 255.
        if (i < s.size() && (s[i] == 'L' || s[i] == 'l' || s[i] == '&')) ++i;
        if (i != s.size() || digits == 0) return -1;
        // Hex digits are taken as a bit pattern without a sign check: 0xFFFFFFFF gives -1 even for
        // a signed number, where the same value in decimal would be refused.
        uint32_t word = static_cast<uint32_t>(v);
        *out = negative ? -static_cast<int32_t>(word) : static_cast<int32_t>(word);
        return 0;
    }
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c < '0' || c > '9') return -1;
        v = v * 10 + static_cast<uint32_t>(c - '0');
        ++digits;
        // Testing after each digit keeps the 64-bit sum from overflowing, however long the text
        // is.
        if (v > 0xFFFFFFFFull) return -1;
    }
    if (digits == 0) return -1;
    if (negative) {
        // Allows one more than the positive limit, so -2147483648 can be read; the sign is changed
        // in 64 bits because that number has no positive 32-bit counterpart.
        if (v > 0x80000000ull) return -1;
        *out = static_cast<int32_t>(-static_cast<int64_t>(v));
        return 0;
    }
    if (!isUnsigned && v > 0x7FFFFFFFull) return -1;
    *out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return 0;
}

// Returns the number of bytes read, or -1 for a character that isn't hex, an odd number of digits
// or more bytes than room. Null text gives 0. Bytes before the error have already been stored.
int32_t PrsHexToBytes(const char* text, uint8_t* out, int32_t room) {
    int32_t n = 0;
    int32_t high = -1;
    for (const char* p = text; p && *p; ++p) {
        char c = *p;
        // Skips the breaks and blanks that WriteHexRun puts in, even between the two digits of a
        // byte, because the first digit waits in high.
        if (c == '\r' || c == '\n' || c == ' ') continue;
        int32_t d = (c >= '0' && c <= '9') ? c - '0' : (Upper(c) >= 'A' && Upper(c) <= 'F') ? Upper(c) - 'A' + 10 : -1;
        if (d < 0) return -1;
        if (high < 0) {
            high = d;
            continue;
        }
        if (n >= room) return -1;
        out[n++] = static_cast<uint8_t>(high << 4 | d);
        high = -1;
    }
    return high < 0 ? n : -1;
}

// Splits at the first dash: "2-Red" gives 2 and "Red", "3" gives 3 and an empty name, "Red" gives
// -1 and "Red". Empty text returns -1 without setting the outputs, so callers must test the code
// or rule that case out first.
int16_t PrsParseEnumItem(const char* item, int32_t* number, std::string* name) {
    std::string s = Trim(item ? item : "");
    if (s.empty()) return -1;
    size_t dash = s.find('-');
    if (!(s[0] >= '0' && s[0] <= '9')) {
        *number = -1;
        *name = s;
        return 0;
    }
    std::string head = Trim(dash == std::string::npos ? s : s.substr(0, dash));
    int32_t n = 0;
    // Text that starts with a digit but has no proper number before the dash, such as "3D-View",
    // is a name as a whole.
    if (PrsParseNumber(head.c_str(), 0, &n, true) < 0) {
        *number = -1;
        *name = s;
        return 0;
    }
    *number = n;
    *name = dash == std::string::npos ? std::string() : Trim(s.substr(dash + 1));
    return 0;
}

// Removes an optional "Name=" and "(Type)" before the value, so that the readers see the value
// alone. It runs before them in both public text-to-value calls. The text is replaced on success
// and left alone on an error.
int16_t PrsStripPropertyPrefix(const PrsPropertyDef* def, std::string* text) {
    std::string t = Trim(*text);
    // Quoted text is content from its first character, so nothing inside it is taken for a prefix.
    if (t.empty() || t[0] == kQuote) {
        *text = t;
        return 0;
    }
    bool isString = def->type == kPrsTypeString;
    if (t[0] == '=') {
        // For a String a leading equals sign or bracket belongs to the content; for other types
        // the sign has no name before it and is an error.
        if (!isString) return kPrsErrReadEquals;
        *text = t;
        return 0;
    }
    if (t[0] == '(') {
        if (isString) {
            *text = t;
            return 0;
        }
        if (int16_t rc = StripTypeName(def, &t); rc < 0) return kPrsErrReadTypeGroup;
        *text = Unbrace(t) == t ? t : "{" + Unbrace(t) + "}";
        return 0;
    }
    // None of these characters can begin a value of another type, so they are refused here, before
    // the type's own reader sees them.
    if (!isString && std::strchr("*/\\><)}", t[0])) return kPrsErrReadToken;
    std::string name, rest;
    // The name is removed when it is the property's own. Another name, as in the member list
    // "Left=5", stays in place for ReadMembers to match.
    if (SplitNamed(t, &name, &rest) && kv::EqualNoCase(name, def->name)) {
        if (int16_t rc = StripTypeName(def, &rest); rc < 0) return rc;
        *text = rest;
        return 0;
    }
    *text = t;
    return 0;
}
