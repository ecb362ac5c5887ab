// The four export writers, round trip: records made from the input (text,
// memo and number columns, NULLs, values put in pieces) are exported and
// must read back equal, through the import for delimited, fixed-width and
// dBASE files and by walking the worksheet's records for WK1. The values
// avoid only what a format cannot hold: Ctrl-Z (the end-of-file mark),
// CR in fixed-width lines, NUL in worksheet labels.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "kv/le_bytes.h"
#include "kvutl/impexp.h"

namespace {

using kvfuzz::Fail;

// For a NUMERIC column the width covers the whole text, sign and point included; NumberText and
// the width chosen in LLVMFuzzerTestOneInput both depend on that.
struct Column {
    int16_t type;  // CHAR, VARCHAR or NUMERIC
    int32_t width;
    int16_t scale;
};
// A default-built Value is the null; the code below returns `{}` or `Value{}` to mean NULL. A
// value made with null false may still have empty text, which Compare counts as null too.
struct Value {
    bool null = true;
    std::string text;
};
using Record = std::vector<Value>;

// Quoted text for failure messages. The backslash is escaped as well, so a CR (`\x0d`) cannot be
// confused with those four characters typed out. The unsigned loop variable keeps bytes above 127
// at two hex digits.
std::string Show(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 32 && c < 127 && c != '\\')
            out += static_cast<char>(c);
        else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return "\"" + out + "\"";
}

// A number text without blanks, leading zeros, trailing decimal zeros or a
// sign on zero, so that 0012.50 and 12.5 compare equal.
std::string Normal(const std::string& text) {
    std::string t;
    for (char c : text)
        if (c != ' ') t += c;
    // "-0012.50" becomes whole "0012" and fraction "50", then "12" and "5", giving "-12.5".
    // "-0.00" ends as "0", because the sign returns only when the result is not zero.
    bool negative = !t.empty() && t[0] == '-';
    if (negative || (!t.empty() && t[0] == '+')) t.erase(0, 1);
    size_t dot = t.find('.');
    std::string whole = t.substr(0, dot), fraction = dot == std::string::npos ? "" : t.substr(dot + 1);
    // For a whole part of zeros only the search finds nothing, and the minimum then erases all of
    // it; the next step but one puts a single "0" back. ".5" gets its "0" the same way.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (whole.empty()) whole = "0";
    std::string out = whole + (fraction.empty() ? "" : "." + fraction);
    return (negative && out != "0") ? "-" + out : out;
}

// Makes a number that fits the column at its longest. Width 8 with scale 2 leaves room for 8 - 3 -
// 1 = 4 whole digits, so the longest text is like "-1234.56", exactly 8 characters. The widths
// chosen by the caller keep the room at 1 or more, so there is at least one digit.
std::string NumberText(kvfuzz::Input& in, const Column& c) {
    int room = c.width - (c.scale ? c.scale + 1 : 0) - 1;  // one place for a sign
    int digits = 1 + static_cast<int>(in.Below(static_cast<unsigned>(room)));
    std::string t = in.Byte() & 1 ? "-" : "";
    for (int i = 0; i < digits; ++i) t += static_cast<char>('0' + in.Below(10));
    // May be fewer than the scale, down to none, in which case no point is written either.
    int decimals = static_cast<int>(in.Below(static_cast<unsigned>(c.scale + 1)));
    if (decimals) {
        t += '.';
        for (int i = 0; i < decimals; ++i) t += static_cast<char>('0' + in.Below(10));
    }
    return t;
}

// Piece bounds the text by the column width: with width 10, a length byte of 25 gives 25 % 11 = 3
// characters. The result may be empty, and the caller turns that into a NULL. Bytes the format
// cannot hold are replaced, not removed, so the length stays.
std::string TextValue(kvfuzz::Input& in, int16_t format, const Column& c) {
    std::string t = in.Piece(static_cast<size_t>(c.width));
    for (char& ch : t) {
        if (ch == 26) ch = 'Z';
        if (format == IMPEXP_SDF && ch == '\r') ch = 'R';
        if (format == IMPEXP_WK1 && ch == '\0') ch = '0';
    }
    return t;
}

bool AllBlank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// What the import gives back for a value put: null, or the text.
Value Expected(int16_t format, const Column& c, const Value& put, bool last) {
    if (put.null) return put;
    // Delimited numbers must come back character for character, leading zeros included. For the
    // other formats both sides are normalised, here and in Compare.
    if (c.type == IMP_SQL_NUMERIC) return {false, format == IMPEXP_CDF ? put.text : Normal(put.text)};
    bool memo = format == IMPEXP_DBF && c.type == IMP_SQL_VARCHAR;
    // In a padded field a value of blanks looks the same as no value, so it is expected back as
    // null. Memo text is exempt and keeps its blanks.
    if ((format == IMPEXP_SDF || (format == IMPEXP_DBF && !memo)) && AllBlank(put.text)) return {};
    std::string text = put.text;
    // Fixed-width fields and dBASE character fields are padded to their
    // width, but the last fixed-width field keeps only what was put.
    if ((format == IMPEXP_SDF && !last) || (format == IMPEXP_DBF && !memo))
        text.resize(static_cast<size_t>(c.width), ' ');
    return {false, text};
}

// Collects one column of the fetched record in pieces of at most `piece` bytes. It relies on each
// call continuing where the last one stopped and on a length of 0 after the final piece.
Value ReadColumn(ImpExpHandle h, uint16_t column, uint16_t piece) {
    Value v;
    v.null = false;
    std::vector<char> buffer(piece);
    for (int guard = 0;; ++guard) {
        // Turns an endless supply of pieces into a reported failure. Values put are at most 60
        // characters, so even one-byte pieces stay far below the limit.
        if (guard > 100000) Fail("GETDATA never ends");
        uint16_t length = 0;
        int16_t null = 0;
        int16_t rc = CIMP_GETDATA(h, column, buffer.data(), piece, &length, 0, &null);
        if (rc != 0) Fail("GETDATA failed " + std::to_string(rc));
        if (null) return Value{};
        if (length == 0) break;
        v.text.append(buffer.data(), length);
    }
    return v;
}

void Compare(int16_t format, const std::vector<Column>& columns, const std::vector<Record>& records, size_t r, size_t k,
             const Value& got) {
    // The last column is judged differently because Expected does not pad it in fixed-width files.
    const Value want = Expected(format, columns[k], records[r][k], k + 1 == columns.size());
    Value have = got;
    if (!have.null && columns[k].type == IMP_SQL_NUMERIC && format != IMPEXP_CDF) have.text = Normal(have.text);
    // An empty text reads as null (the column is nullable).
    if (!have.null && have.text.empty()) have = Value{};
    Value expect = want;
    if (!expect.null && expect.text.empty()) expect = Value{};
    if (have.null != expect.null || have.text != expect.text)
        Fail("record " + std::to_string(r) + " column " + std::to_string(k + 1) + ": put " +
             (records[r][k].null ? "NULL" : Show(records[r][k].text)) + ", read " +
             (have.null ? "NULL" : Show(have.text)) + ", expected " + (expect.null ? "NULL" : Show(expect.text)));
}

// Walks the worksheet's records: row 0 holds the column names as labels,
// row r + 1 the record r; a null is no cell at all.
void CheckWorksheet(const std::string& path, const std::vector<Column>& columns, const std::vector<Record>& records) {
    std::string f = kvfuzz::ReadBytes(path);
    // Both maps are keyed by row, then column. Labels and numbers are kept apart so that a cell of
    // the wrong kind counts as absent.
    std::map<std::pair<unsigned, unsigned>, Value> cells;
    std::map<std::pair<unsigned, unsigned>, double> numbers;
    size_t at = 0;
    bool eof = false;
    auto u16 = [&](size_t p) { return static_cast<unsigned>(kv::LoadU16(f.data() + p)); };
    while (at + 4 <= f.size()) {
        unsigned op = u16(at), len = u16(at + 2);
        // Checked before the body is used, so a length running past the end of the file fails
        // here.
        if (at + 4 + len > f.size()) Fail("worksheet record beyond the file");
        size_t d = at + 4;
        if (op == 1) {
            eof = true;
            break;
        }
        // In both kinds the column is at body offset 1, the row at 3 and the value at 5. Other
        // record types are stepped over by their length.
        if (op == 15 || op == 14) {
            unsigned col = u16(d + 1), row = u16(d + 3);
            if (op == 15) {
                // Five bytes of cell header, the apostrophe and the closing NUL make 7, the least
                // length. A label "abc" has length 10, and its 10 - 7 = 3 characters start at
                // offset 6. The length test must come first, since the last one indexes by it.
                if (len < 7 || f[d + 5] != '\'' || f[d + len - 1] != '\0') Fail("malformed label");
                cells[{row, col}] = Value{false, f.substr(d + 6, len - 7)};
            } else {
                double v;
                // Copied bytewise because the double can lie at any alignment in the file.
                std::memcpy(&v, f.data() + d + 5, 8);
                numbers[{row, col}] = v;
            }
        }
        at += 4 + len;
    }
    if (!eof) Fail("worksheet without EOF");
    for (size_t r = 0; r < records.size(); ++r) {
        for (size_t k = 0; k < columns.size(); ++k) {
            std::pair<unsigned, unsigned> key{static_cast<unsigned>(r + 1), static_cast<unsigned>(k)};
            const Value& put = records[r][k];
            bool numeric = columns[k].type == IMP_SQL_NUMERIC;
            if (put.null || (!numeric && put.text.empty())) {
                if (cells.count(key) || numbers.count(key)) Fail("a cell for a NULL");
            } else if (numeric) {
                // The comparison is exact, with no tolerance. The count test comes first because
                // indexing a map would insert a zero for a missing cell.
                if (!numbers.count(key) || numbers[key] != std::strtod(put.text.c_str(), nullptr))
                    Fail("number cell of record " + std::to_string(r) + " differs from " + put.text);
            } else if (!cells.count(key) || cells[key].text != put.text) {
                Fail("label of record " + std::to_string(r) + " differs from " + Show(put.text));
            }
        }
    }
}

}  // namespace

// The sandbox must exist before the first library call, so that settings and temporary files go to
// this process's own folder.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kvfuzz::Sandbox();
    return 0;
}

// The order of the reads from `in` is the input format: adding, removing or moving one changes
// what saved inputs mean. Once the input runs out every read gives 0, so later values become NULL.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kvfuzz::Input in(data, size);
    const int16_t format = static_cast<int16_t>(1 + in.Below(4));
    static const char kSeparators[] = {',', ';', '\t', '|'};
    static const char kQuotes[] = {0, '"', '\''};
    ImpExpOptions options{kSeparators[in.Below(4)], kQuotes[in.Below(3)]};
    uint16_t piece = static_cast<uint16_t>(1 + in.Below(64));
    std::vector<Column> columns(1 + in.Below(5));
    for (Column& c : columns) {
        unsigned kind = in.Below(3);
        if (kind == 2) {
            // Room for a sign, a digit, the point and the decimals.
            int16_t scale = static_cast<int16_t>(in.Below(4));
            // Scale 2 gives widths from 5, just enough for "-1.23", to 14.
            c = {IMP_SQL_NUMERIC, static_cast<int32_t>(scale + 3 + in.Below(10)), scale};
        } else {
            c = {kind ? IMP_SQL_VARCHAR : IMP_SQL_CHAR, static_cast<int32_t>(1 + in.Below(60)), 0};
        }
    }
    std::vector<Record> records(in.Below(40));
    for (Record& record : records) {
        record.resize(columns.size());
        for (size_t k = 0; k < columns.size(); ++k) {
            if (in.Below(8) == 0) continue;  // NULL
            record[k].text =
                columns[k].type == IMP_SQL_NUMERIC ? NumberText(in, columns[k]) : TextValue(in, format, columns[k]);
            // Empty text has to be a NULL, because the put loop below would make no call for it.
            record[k].null = record[k].text.empty();
        }
    }

    const char* names[] = {"in.txt", "in.txt", "in.dbf", "in.wk1"};
    std::string path = kvfuzz::SandboxPath(names[format - 1]);
    ImpExpHandle h = 0;
    if (int16_t rc = CEXP_OPEN(path.c_str(), &h, format, format == IMPEXP_CDF ? &options : nullptr); rc)
        Fail("export open failed " + std::to_string(rc));
    // Used for the export and again for the import, so both sides get the same names, types and
    // widths.
    auto declare = [&](ImpExpHandle handle) {
        for (size_t k = 0; k < columns.size(); ++k) {
            std::string name = "C" + std::to_string(k + 1);
            if (int16_t rc = CEXP_DESCRIBECOL(handle, static_cast<uint16_t>(k + 1), name.c_str(), nullptr,
                                              columns[k].type, columns[k].width, columns[k].scale, 1);
                rc)
                Fail("declaring a column failed " + std::to_string(rc));
        }
    };
    declare(h);
    for (const Record& record : records) {
        for (size_t k = 0; k < columns.size(); ++k) {
            const Value& v = record[k];
            uint16_t column = static_cast<uint16_t>(k + 1);
            if (v.null) {
                // Not put at all (a first record needs one put to be written).
                if (k > 0 && (in.Byte() & 1)) continue;
                if (int16_t rc = CEXP_PUTDATA(h, column, nullptr, 0, 0, 1); rc)
                    Fail("putting NULL failed " + std::to_string(rc));
                continue;
            }
            // Numbers go in one call, texts in steps: 10 characters with a piece of 4 are put as
            // 4, 4 and 2. The step is never 0, as a non-null value has text.
            size_t step = columns[k].type == IMP_SQL_NUMERIC ? v.text.size() : piece;
            for (size_t at = 0; at < v.text.size(); at += step) {
                uint16_t n = static_cast<uint16_t>(std::min(step, v.text.size() - at));
                if (int16_t rc = CEXP_PUTDATA(h, column, v.text.data() + at, n, 0, 0); rc)
                    Fail("putting " + Show(v.text) + " failed " + std::to_string(rc));
            }
        }
        if (int16_t rc = CEXP_WRITE(h); rc) Fail("writing a record failed " + std::to_string(rc));
    }
    // The file is read back only after this close, and the handle variable is then reused for the
    // import.
    if (int16_t rc = CIMPEXP_CLOSE(h); rc) Fail("closing the export failed " + std::to_string(rc));

    if (format == IMPEXP_WK1) {
        CheckWorksheet(path, columns, records);
        return 0;
    }
    if (int16_t rc = CIMP_OPEN(path.c_str(), &h, format, format == IMPEXP_CDF ? &options : nullptr); rc)
        Fail("import open failed " + std::to_string(rc));
    int16_t count = 0;
    int32_t total = 0;
    CIMP_GETRECINFO(h, &count, &total);
    // A dBASE import is not given the columns; its own count of columns and records is checked
    // instead.
    if (format != IMPEXP_DBF)
        declare(h);
    else if (count != static_cast<int16_t>(columns.size()) || total != static_cast<int32_t>(records.size()))
        Fail("the table describes other columns or records");
    // Any nonzero fetch result ends the loop, so the record count is what tells a proper end from
    // an early failure.
    for (size_t r = 0;; ++r) {
        int16_t percent = 0;
        int16_t rc = CIMP_FETCH(h, &percent);
        if (rc != 0) {
            if (r != records.size())
                Fail("the import ended after " + std::to_string(r) + " of " + std::to_string(records.size()) +
                     " records");
            break;
        }
        // Must precede Compare, which indexes `records` by r.
        if (r >= records.size()) Fail("the import has more records than were written");
        for (size_t k = 0; k < columns.size(); ++k)
            Compare(format, columns, records, r, k, ReadColumn(h, static_cast<uint16_t>(k + 1), piece));
    }
    if (int16_t rc = CIMPEXP_CLOSE(h); rc) Fail("closing the import failed " + std::to_string(rc));
    return 0;
}
